#include "platform/filemanager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int ShowItemsTimeout = 3000; // ms; a file manager that starts on demand needs a moment

bool showItemsOverDBus(const QString &filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, ShowItemsTimeout);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool showInFileManager(const QString &filePath)
{
    if (showItemsOverDBus(filePath))
        return true;
    const QString folder = QFileInfo(filePath).absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
