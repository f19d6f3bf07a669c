#pragma once

#include "common/searchparam.h"
#include "index/projectgenerator.h"

#include <array>
#include <optional>
#include <span>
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
    // --project-limit N: the most files the made or updated project may list; without it
    // the ProjectFileLimit setting holds.
    std::optional<int64_t> projectLimit;
    std::optional<std::string> replace; // --replace TEXT: replace the hits with TEXT
    bool dryRun = false;                // --dry-run: show the replace as a diff only
    std::string error; // not empty: the arguments are unusable; the message says why
};

CliOptions parseCliArguments(const std::vector<std::string> &args);

enum class CliOptionId {
    IgnoreCase,
    Word,
    Regex,
    SubDirs,
    Names,
    Encoding,
    Level,
    Exclude,
    Newer,
    On,
    Older,
    Between,
    Larger,
    Size,
    Smaller,
    SizeBetween,
    Project,
    MakeProject,
    Index,
    UpdateProject,
    ProjectLimit,
    Save,
    Replace,
    DryRun,
    Json,
    Documents,
    Archives,
    DocumentsAndArchives,
    Help,
    EndOfOptions,
};

// One option of the console: its names (short first), the names of the values it takes
// ("" for none, "D1 D2" for two) and its --help text (lines joined by "\n").
struct CliOption
{
    CliOptionId id;
    std::array<std::string_view, 2> names;
    std::string_view values;
    std::string_view help;
};

// The console's options; --help, the bash completion and the manual page list these.
std::span<const CliOption> cliOptionTable();

// The text of --help.
std::string cliUsage();
