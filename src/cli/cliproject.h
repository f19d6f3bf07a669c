#pragma once

#include "index/projectgenerator.h"

#include <cstdio>
#include <string>
#include <vector>

class ProgramDir;

// The console front end's work with the program directory: making a project and saving a
// search's result as a result file, both where the window keeps them.

// Generates a new project in the project directory; reports on out and err; exit status.
int runMakeProject(const ProjectSetup &setup, const ProgramDir &dir, std::FILE *out,
                   std::FILE *err);

// Re-indexes the changed files of a project's content index (makes the index when the project
// has none); reports on out and err; exit status.
int runUpdateProject(const std::string &listFileName, const ProgramDir &dir, std::FILE *out,
                     std::FILE *err);

// Saves the result lines under the next free result file name of today and these words in the
// history directory; the full path, or empty after reporting the failure on err.
std::string saveResultFile(const std::vector<std::string> &lines, const std::string &searchText,
                           const ProgramDir &dir, std::FILE *err);
