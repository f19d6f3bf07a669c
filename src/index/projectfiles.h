#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The project file format, written by the generator and read by the project scanner, the
// console and the dialogs. Built into the engine library, below all of them.
//
// A project is two files in the project directory. The list file "<name>.vxi": a header line
// (root directory with "/", the masks ending in ";", "(s)" with sub-directories), then one
// line per directory that holds listed files: its path with "/", "(", the byte offset of its
// block in the names file, ",", the block's length, ")". The names file "<name>.vxj": one
// file name per line, a directory's names together as its block. Lines end in CR LF; paths
// and names keep their real case.

namespace vx {

struct ProjectPaths
{
    std::string listFile;  // full path of the .vxi file
    std::string namesFile; // the same with its last character replaced by "j"
};

// The project's files for a name typed by the user or given on a command line: the name
// lower-cased (ASCII), ".vxi" appended unless it holds ".vxi". Nothing for a name that is
// empty or not a plain file name.
std::optional<ProjectPaths> projectPaths(const std::string &projectDir, std::string_view name);
// The names file of a list file path.
std::string namesFileOf(std::string_view listFile);

// A header line taken apart again.
struct ProjectHeader
{
    std::string dir;   // up to and including the last "/", empty without one
    std::string masks; // the rest, with its final ";"
    bool subDirs = false;
};
ProjectHeader splitProjectHeader(std::string_view header);
std::string projectHeaderLine(std::string_view dir, std::string_view masks, bool subDirs);
// "<dir>(<offset>,<length>)"
std::string projectDirectoryLine(std::string_view dir, int64_t offset, int64_t length);

// A directory line taken apart from its end. Other bytes among the digits are passed over.
// ok is false when the numbers are missing, "0" or do not fit 32 bits.
struct ProjectBlockRef
{
    std::string dir;
    int64_t offset = 0;
    int64_t length = 0;
    bool ok = false;
};
ProjectBlockRef parseProjectDirectoryLine(std::string_view line);
// The next name of a names-file block from cursor on: the bytes up to the next CR; the cursor
// moves past the CR and the byte after it. Empty at the end of the block.
std::string nextProjectName(std::string_view block, size_t &cursor);

// The first line of a list file; nothing when it cannot be read.
std::optional<std::string> readProjectHeader(const std::string &listFile);
// The "*.vxi" names in the project directory, in listing order.
std::vector<std::string> listProjects(const std::string &projectDir);

} // namespace vx
