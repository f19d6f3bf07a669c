#pragma once

#include "common/searchparam.h"
#include "engine/scanthread.h"

#include <memory>
#include <string>

class ListedFileWatch;

// The scanner for a request: the project scanner when the request names a project (a list
// file in projectDir, which ends in "/"), the directory scanner otherwise. Either searches
// contents or lists names, as the request's kind says. Not started yet.
// watch: a project search's ListedFileWatch, when the caller keeps one for the project.
std::unique_ptr<TScanThread> makeScanner(SearchHost &host, const SearchRequest &request,
                                         const std::string &projectDir,
                                         ListedFileWatch *watch = nullptr);
