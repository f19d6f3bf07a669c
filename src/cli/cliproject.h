#pragma once

#include "index/projectgenerator.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class ProgramDir;

// The console front end's work with the program directory: making a project and saving a
// search's result as a result file, both where the window keeps them.

// Generates a new project in the project directory; reports on out and err; exit status.
// fileLimit: the most files the project may list (nothing is written past it).
int runMakeProject(const ProjectSetup &setup, const ProgramDir &dir, std::FILE *out, std::FILE *err,
                   int64_t fileLimit = vx::kDefaultProjectFileLimit);

// Re-indexes the changed files of a project's content index (makes the index when the project
// has none); reports on out and err; exit status. A project listing more than fileLimit files
// is left as it is.
int runUpdateProject(const std::string &listFileName, const ProgramDir &dir, std::FILE *out,
                     std::FILE *err, int64_t fileLimit = vx::kDefaultProjectFileLimit);

// The limit given on the command line, else the ProjectFileLimit setting of the program
// directory's settings file.
int64_t projectFileLimit(const std::optional<int64_t> &given, const ProgramDir &dir);

// Saves the result lines under the next free result file name of today and these words in the
// history directory; the full path, or empty after reporting the failure on err.
std::string saveResultFile(const std::vector<std::string> &lines, const std::string &searchText,
                           const ProgramDir &dir, std::FILE *err);
