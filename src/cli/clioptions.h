#pragma once

#include "common/searchparam.h"
#include "projects/projectgenerator.h"

#include <optional>
#include <string>
#include <vector>

// What the command line of vexlorin-cli asks for.
struct CliOptions
{
    SearchRequest request;
    bool help = false;
    bool save = false;                       // --save: also write a result file
    bool json = false;                       // --json: JSON records instead of result lines
    std::optional<ProjectSetup> makeProject; // --make-project NAME DIR MASKS
    bool index = false;                      // --index: the made project gets a content index
    std::string updateProject;               // --update-project NAME: its list file name
    std::string error; // not empty: the arguments are unusable; the message says why
};

CliOptions parseCliArguments(const std::vector<std::string> &args);

extern const char kCliUsage[];
