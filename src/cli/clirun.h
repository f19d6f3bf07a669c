#pragma once

#include "common/searchparam.h"

#include <cstdio>
#include <string>
#include <vector>

enum CliExit : int { CliFound = 0, CliNothingFound = 1, CliError = 2 };

// Checks the request as the window's search start does; empty when it can run.
std::string checkSearchRequest(const SearchRequest &request);

// Runs one directory search and writes its result lines to `out`.
int runDirectorySearch(const SearchRequest &request, std::FILE *out, std::FILE *err);

// The whole console front end: arguments (without the program name) to exit status.
int runCli(const std::vector<std::string> &args, std::FILE *out, std::FILE *err);
