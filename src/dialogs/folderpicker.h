#pragma once

#include <optional>
#include <string>

class QWidget;

// The folder picker of the search and directory dialogs: file-system folders only. Starts in
// `initial` when that folder exists (the home folder otherwise) and returns the chosen folder
// with a trailing "/", or nothing when the user cancels.
std::optional<std::string> PickFolder(QWidget *parent, const std::string &initial);

// The folder part of a path: everything up to and including its last "/" (empty without one).
std::string folderPart(const std::string &path);
// The file-name part of a path: everything after its last "/".
std::string fileNamePart(const std::string &path);
// The path with a trailing "/" unless it already has one.
std::string withTrailingSlash(std::string path);
