#pragma once

#include "common/searchparam.h"

#include <cstdio>
#include <string>

class ProgramDir;

struct ReplaceRun
{
    std::string replacement;
    bool dryRun = false; // print a unified diff, write nothing
    bool json = false;   // one JSON record per file instead of the page's lines
    bool save = false;   // keep the page as a result file, with undo data beside it
};

// Searches as the request says, then replaces the hits in the files found (or shows the change
// as a diff); exits 0 when something was (or would be) replaced, 1 when nothing, 2 when a file
// failed or could not be searched.
int runReplace(const SearchRequest &request, const ReplaceRun &run, const ProgramDir &dir,
               std::FILE *out, std::FILE *err);
