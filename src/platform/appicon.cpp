#include "platform/appicon.h"

#include <QDir>

QIcon applicationIcon()
{
    // One folder per size, as the hicolor theme lays them out: hicolor/NxN/apps/vexlorin.png.
    QIcon icon;
    const QDir theme(QStringLiteral(":/icons/hicolor"));
    for (const QString &size : theme.entryList(QDir::Dirs))
        icon.addFile(theme.filePath(size + QStringLiteral("/apps/vexlorin.png")));
    return icon;
}
