#include "windowtest.h"

#include "mainwindow/mainform.h"

#include <QCoreApplication>
#include <QtTest>

bool runUntil(const std::function<bool()> &done)
{
    // Returns as soon as done() holds; the bound only stops a test that would hang (a search's
    // threads need real time, more so under the sanitizers).
    return QTest::qWaitFor(done, 60000);
}

std::unique_ptr<TVXMainForm> startWindow(const QStringList &arguments)
{
    auto window = std::make_unique<TVXMainForm>(arguments);
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}
