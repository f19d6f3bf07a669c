#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

// Answers the program's message boxes as they appear, in order, and remembers their texts.
// Any other modal dialog is cancelled, except the directory dialog when a path for it was
// given: that one gets the path and OK. Answers beyond the list are "no".
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QList<bool> answers = {}, QString askDirPath = {});
    ~BoxAnswerer();
    const QStringList &texts() const { return m_texts; }

private:
    void poll();

    QList<bool> m_answers;
    QString m_askDirPath;
    QStringList m_texts;
    std::unique_ptr<QTimer> m_timer;
};
