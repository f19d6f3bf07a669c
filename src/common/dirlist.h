#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One directory's entries as every scanner sees them. Names starting with "." are hidden and
// left out, so is anything that is neither a regular file nor a directory (sockets, fifos,
// devices). A link to a file is listed as that file; a link to a directory is left out, so a
// walk never loops. Each list is sorted by the names with "a".."z" upper-cased, byte by byte,
// ties by the raw bytes, so a walk's order is stable. A name holding "/" or "\0" never comes
// from the system, and "." and ".." are hidden, so every listed name is a plain file name.
struct DirEntry
{
    std::string name;
    int64_t size = -1; // with stat only
    time_t mtime = 0;  // with stat only
};

struct DirListing
{
    bool ok = false; // false: the directory could not be opened
    int error = 0;   // errno when not ok
    std::vector<DirEntry> files;
    std::vector<std::string> dirs;
};

// `withStat`: fill the files' size and last-write time (costs one stat per file).
// With `keptFd` the directory stays open and its descriptor is stored there for the caller to
// close (-1 when it could not be opened).
DirListing listDirectory(const std::string &dir, bool withStat, int *keptFd = nullptr);

bool nameOrderLess(const std::string &a, const std::string &b);
