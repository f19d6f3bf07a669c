#include "mainwindow/mainform.h"
#include "platform/appicon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setDesktopFileName(QStringLiteral("vexlorin"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TVXMainForm window(arguments);
    window.show();
    return app.exec();
}
