#include "common/runstate.h"
#include "mainwindow/mainform.h"
#include "platform/appicon.h"

#include <QApplication>
#include <QClipboard>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setDesktopFileName(QStringLiteral("vexlorin"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TVXMainForm window(arguments);
    window.show();
    const int status = app.exec();
    const bool searchedAndQuit = isStartQuitState(window.runState());
    const int written = window.finish();
    const int code = status != 0 ? status : written;
    // A run that searched once and quit has nothing left to save once finish() has its result
    // file on disk: its pages and the toolkit are not taken apart piece by piece. Text it put
    // on the clipboard is handed over by the toolkit's own end.
    if (searchedAndQuit && !QApplication::clipboard()->ownsClipboard()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
