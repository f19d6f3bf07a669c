/*
 * Builds and writes a per-user desktop entry that opens folders with this program. The write is
 * skipped when an installed entry already exists beside the program.
 */
#include "platform/desktopentry.h"

#include "common/filewrite.h"

#include <QDir>
#include <QFileInfo>

namespace {

// An Exec argument in double quotes: ", `, $ and \ are escaped with a backslash, and every
// backslash of the result is doubled again as the desktop file's string escape; % is doubled
// so it is not taken for a field code.
QString quotedExecArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        // For example, /a$b%c becomes "/a\\$b%%c".
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString desktopEntryPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME falls back to ~/.local/share.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/applications/vexlorin.desktop");
}

QString desktopEntryText(const QString &programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vexlorin\n"
                          "GenericName=File Search\n"
                          "Comment=Search the contents or the names of the files in a folder\n"
                          "Exec=%1 %f\n"
                          "MimeType=inode/directory;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n"
                          "Categories=Utility;\n")
        .arg(quotedExecArgument(programPath));
}

QString installedDesktopEntryPath(const QString &programPath)
{
    // For /usr/bin/vexlorin this gives /usr/bin/../share/applications/vexlorin.desktop.
    return QFileInfo(programPath).absolutePath()
           + QStringLiteral("/../share/applications/vexlorin.desktop");
}

IoResult writeDesktopEntry(const QString &programPath)
{
    // An installed entry already serves, so no per-user copy is written.
    if (QFileInfo::exists(installedDesktopEntryPath(programPath)))
        return IoResult::success();
    const QString path = desktopEntryPath();
    // The applications folder may not exist yet; failing to create it stops the write with that
    // folder's path.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return IoResult::failure("cannot create " + QFileInfo(path).absolutePath().toStdString());
    return vx::writeFileReplacing(path.toStdString(), desktopEntryText(programPath).toStdString());
}
