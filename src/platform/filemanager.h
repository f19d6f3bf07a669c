#pragma once

#include <QString>

// Shows a file in the desktop's file manager: first asks a file manager on the session bus to
// show the file selected, then opens its folder with the desktop's handler for folders.
// False when neither could.
bool showInFileManager(const QString &filePath);
