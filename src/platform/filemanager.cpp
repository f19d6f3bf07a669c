/*
 * Shows a file in the desktop's file manager by asking a file manager on the session bus to select
 * it. When that call gets no proper reply, it opens the file's folder through the desktop's folder
 * handler instead.
 */
#include "platform/filemanager.h"

#include "platform/pathtext.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace {

constexpr int ShowItemsTimeout = 3000; // ms; a file manager that starts on demand needs a moment

bool showItemsOverDBus(const std::string &filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(fileUrlOf(filePath))} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, ShowItemsTimeout);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool showInFileManager(const std::string &filePath)
{
    if (showItemsOverDBus(filePath))
        return true;
    // For "/home/u/a.txt" the folder is "/home/u/". A path with no slash makes rfind return npos,
    // and npos + 1 wraps to 0, so the folder is empty and "/" is opened.
    const std::string folder = filePath.substr(0, filePath.rfind('/') + 1);
    return QDesktopServices::openUrl(QUrl::fromEncoded(fileUrlOf(folder.empty() ? "/" : folder)));
}
