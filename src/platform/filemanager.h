#pragma once

#include <string>

// Shows a file in the desktop's file manager: first asks a file manager on the session bus to
// show the file selected, then opens its folder with the desktop's handler for folders.
// False when neither could. The path's bytes reach both as they are, percent-encoded in a URL.
bool showInFileManager(const std::string &filePath);
