#pragma once

#include "common/searchparam.h"

#include <string>
#include <vector>

// One run of the console front end in this process, with what it wrote.
struct CliResult
{
    int status = 0;
    std::string out, err;
};

CliResult runCliCaptured(const std::vector<std::string> &args);

// The console's directory search of request, as it prints it.
CliResult runDirectorySearchCaptured(const SearchRequest &request);
