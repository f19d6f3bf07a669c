#pragma once

#include "common/searchparam.h"

#include <cstdio>
#include <string>
#include <vector>

// One run of the console front end in this process, with what it wrote.
struct CliResult
{
    int status = 0;
    std::string out, err;
};

// Everything written to f from its start; closes f.
std::string drainFile(std::FILE *f);

CliResult runCliCaptured(const std::vector<std::string> &args);

// The lines of text that end in LF, without their LF (a last line without one is left out).
std::vector<std::string> lfLines(const std::string &text);

// The console's directory search of request, as it prints it.
CliResult runDirectorySearchCaptured(const SearchRequest &request);
