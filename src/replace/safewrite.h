#pragma once

#include "common/ioresult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <time.h>

// Writing over a user's file so that it is never left half written: the new bytes go to a
// temporary file in the same folder, which gets the file's mode and owner, reaches the disk,
// and is renamed over the file. Any failure removes the temporary and leaves the file as it
// was. A symbolic link stays a link: the file it points to is replaced.
//
// Many files are written in two steps: each one's new bytes staged beside it, then one flush
// of each file system for all of them (a disk's journal commits once, not once a file), then
// each renamed into place.

namespace vx {

// `modified`: the modification time the new file gets; none keeps the time of writing.
IoResult writeOverFile(const std::string &path, std::string_view bytes,
                       std::optional<timespec> modified = std::nullopt);

// A file's new bytes, written beside it and not yet in its place.
struct StagedWrite
{
    std::string path;      // as given
    std::string target;    // the file written over: a link's target
    std::string temporary; // empty once renamed or dropped
    dev_t device = 0;
    bool flushed = false; // reached the disk on its own: its file system has no flush of many
};

// Writes `bytes` beside the file. With `flushNow`, or on a file system that cannot flush many
// files at once, they also reach the disk now.
IoResult stageWrite(const std::string &path, std::string_view bytes,
                    std::optional<timespec> modified, bool flushNow, StagedWrite &staged);

// Brings every staged file that is not flushed yet to the disk, one flush per file system; the
// outcome of each, in order.
std::vector<IoResult> flushStaged(const std::vector<const StagedWrite *> &staged);

// Renames the staged bytes over the file; the temporary goes on failure.
IoResult putInPlace(StagedWrite &staged);
// Removes the staged bytes: the file stays as it was.
void dropStaged(StagedWrite &staged);

// Flushes the file system that holds `path`.
IoResult flushFileSystemOf(const std::string &path);

// A 64-bit FNV-1a hash of the bytes, to tell later whether a file is still as written.
uint64_t contentHash(std::string_view bytes);

} // namespace vx
