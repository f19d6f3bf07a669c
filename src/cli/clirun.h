#pragma once

#include "common/searchparam.h"
#include "common/searchtexts.h"

#include <cstdio>
#include <string>
#include <vector>

enum CliExit : int { CliFound = 0, CliNothingFound = 1, CliError = 2 };

// The console's words for the first check the request fails (see checkSearchRequest); empty
// when it can run.
std::string requestProblemText(const SearchRequest &request, const std::string &projectDir);

// Runs one search and writes its result lines to `out`: over the directory, or over the
// project named by ProjectName (a list file in projectDir). With `kept`, the result lines are
// also collected there, unless writing them to `out` failed. Exits 2 (CliError) when `out`
// could not be written or any file or folder could not be read. With `json`, JSON records take
// the place of the result lines (see JsonHost); `kept` is not filled then. The summary and
// time lines take their forms from `texts`.
int runDirectorySearch(const SearchRequest &request, std::FILE *out, std::FILE *err,
                       const std::string &projectDir = {}, std::vector<std::string> *kept = nullptr,
                       bool json = false, const SummaryTexts &texts = {});

// The whole console front end: arguments (without the program name) to exit status.
int runCli(const std::vector<std::string> &args, std::FILE *out, std::FILE *err);
