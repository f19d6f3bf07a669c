/*
 * Shows a file dialog that lists folders only, and splits paths on "/" for the dialogs. PickFolder
 * cleans the chosen path and ends it with "/" through withTrailingSlash. folderPart also keeps the
 * final "/", so folder texts from both can be joined directly with a file name.
 */
#include "dialogs/folderpicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::optional<std::string> PickFolder(QWidget *parent, const std::string &initial)
{
    const QString start = QString::fromStdString(initial);
    QFileDialog picker(parent);
    picker.setObjectName(QStringLiteral("BrowseFolder1"));
    // The desktop's own dialog cannot be driven by tests or restricted the same way everywhere.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setOption(QFileDialog::ShowDirsOnly);
    picker.setFileMode(QFileDialog::Directory);
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    picker.setDirectory(!start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::homePath());
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = picker.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    // cleanPath drops a trailing "/" except on the root, so it is added back: "/home/u/src/" comes
    // back unchanged, and "/" stays "/".
    return withTrailingSlash(QDir::cleanPath(chosen).toStdString());
}

std::string folderPart(const std::string &path)
{
    const auto slash = path.rfind('/');
    // For "a/b/c.txt" this gives "a/b/", and fileNamePart gives "c.txt".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNamePart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withTrailingSlash(std::string path)
{
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}
