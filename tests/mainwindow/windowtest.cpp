#include "windowtest.h"

#include "mainwindow/mainform.h"

#include <QCoreApplication>
#include <QFile>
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

bool searchAndSave(TVXMainForm &window, const SearchRequest &request)
{
    window.setSearchRequest(request);
    window.StartSearch();
    return runUntil([&] { return !window.isSearching() && !window.historyWriting(); });
}

void writeEnglishSettings(const TestHome &home)
{
    home.write(QStringLiteral("Vexseek.ini"),
               "[Setup]\r\nBeepAfterEnd=0\r\nSaveHistory=1\r\nLanguage=English.lng\r\n");
    QFile shipped(QStringLiteral(VX_LANGUAGE_SOURCE_DIR "English.lng"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    home.write(QStringLiteral("language/English.lng"), shipped.readAll());
}
