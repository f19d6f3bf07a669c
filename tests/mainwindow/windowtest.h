#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TVXMainForm;
class QTimer;

// A fresh program directory (VEXLORIN_HOME) and XDG data folder for one window.
class TestHome
{
public:
    TestHome();
    QString path(const QString &relative = QString()) const;
    void write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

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

// Creates the window with the command line, shows it and lets its start action run.
std::unique_ptr<TVXMainForm> startWindow(const QStringList &arguments = {});
// Lets posted calls and other threads run until done() holds (false after a long bound).
bool runUntil(const std::function<bool()> &done);
