#pragma once

#include "common/searchparam.h"

#include <string>
#include <vector>

// What the command line of vexlorin-cli asks for.
struct CliOptions
{
    SearchRequest request;
    bool help = false;
    std::string error; // not empty: the arguments are unusable; the message says why
};

CliOptions parseCliArguments(const std::vector<std::string> &args);

extern const char kCliUsage[];
