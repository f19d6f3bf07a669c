#include "platform/programstart.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

QString startDetachedProgram(const vx::ProgramCall &call)
{
    const QString program = QString::fromStdString(call.program);
    // Found first, so the common failure gets the system's own words rather than Qt's.
    const QString found
        = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty() || !QFileInfo::exists(found))
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    const QFileInfo info(found);
    if (info.isDir() || !info.isExecutable())
        return QString::fromLocal8Bit(std::strerror(EACCES));

    QStringList arguments;
    for (const std::string &argument : call.arguments)
        arguments.push_back(QString::fromStdString(argument));
    QProcess process;
    process.setProgram(found);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        const QString message = process.errorString();
        return message.isEmpty() ? QString::fromLocal8Bit(std::strerror(ENOEXEC)) : message;
    }
    return {};
}
