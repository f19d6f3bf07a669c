#pragma once

#include <QList>
#include <QStringList>

#include <memory>

class QTimer;

// Answers the program's message boxes as they appear, in order, and remembers their texts.
// Any other modal dialog is cancelled. Answers beyond the list are "no".
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QList<bool> answers = {});
    ~BoxAnswerer();
    const QStringList &texts() const { return m_texts; }

private:
    void poll();

    QList<bool> m_answers;
    QStringList m_texts;
    std::unique_ptr<QTimer> m_timer;
};
