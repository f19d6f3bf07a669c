#pragma once

#include "common/ioresult.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Whole-file reads and writes of the program's own files (settings, list files, result files,
// project files). A write goes to a temporary file beside the target and is renamed over it
// at the end, so a failed write leaves the old file as it was and never a partial one; a
// read-only target is replaced as long as its folder is writable.

namespace vx {

IoResult writeFileReplacing(const std::string &path, std::string_view bytes);
// The two halves of writeFileReplacing, for files that must change together: write each to
// its temporary file first, then rename them all. A failed commit removes the temporary.
IoResult writeTemporary(const std::string &path, std::string_view bytes, std::string &temporary);
// Whether a write waits for its bytes to reach the disk before the rename. Only a file whose
// reader detects damage, and that can be made again, may skip it.
enum class Flush { Wait, Skip };
// The same with the bytes in pieces, written one after the other.
IoResult writeTemporary(const std::string &path, const std::vector<std::string_view> &pieces,
                        std::string &temporary, Flush flush = Flush::Wait);
IoResult commitTemporary(const std::string &temporary, const std::string &path);
// A file without a name in `folder` (O_TMPFILE), or -1 where the file system has none: its bytes
// are gone with the descriptor unless commitUnnamed names it, so a killed writer leaves nothing.
int openUnnamed(const std::string &folder);
// Appends the pieces, one after the other.
bool writePieces(int fd, const std::vector<std::string_view> &pieces);
// Flushes the unnamed file to the disk and renames it over `path`, which lies in the folder it
// was opened in, with the mode writeTemporary gives.
IoResult commitUnnamed(int fd, const std::string &path);
// Renames the temporary to `path` only when nothing is there: a file that appeared at `path`
// meanwhile is never replaced. Then the failure's code is EEXIST and the temporary is kept for
// another name; any other failure removes it.
IoResult commitTemporaryAsNew(const std::string &temporary, const std::string &path);
// Creates `path` as an empty file, only when nothing is there (EEXIST otherwise): claims a
// name that a later writeFileReplacing fills.
IoResult createNewEmptyFile(const std::string &path);
// A failure when `bytes` more would not fit on the file system of `folder`: better said before
// than found out with a full disk.
IoResult checkFreeSpace(const std::string &folder, uint64_t bytes);
// Each line followed by CR LF, the last one included; no lines give an empty file.
IoResult writeLinesCrLf(const std::string &path, const std::vector<std::string> &lines);
std::string joinCrLf(const std::vector<std::string> &lines);

// Up to limit bytes of a file from offset on (fewer at its end); error is the system's message
// when the file cannot be opened or read, and bytes then hold what was read before.
struct FileBytes
{
    std::string bytes;
    std::string error; // empty when the read worked

    bool ok() const { return error.empty(); }
};
FileBytes readFile(const std::string &path, size_t limit = SIZE_MAX, int64_t offset = 0);
// The same from a file already open, for many reads of one file.
FileBytes readFileAt(int fd, size_t limit, int64_t offset);

// A file descriptor closed with its owner; -1 when the open failed.
class OwnedFd
{
public:
    explicit OwnedFd(int fd)
        : m_fd(fd)
    {}
    ~OwnedFd();
    OwnedFd(OwnedFd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {}
    OwnedFd &operator=(OwnedFd &&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};
// The whole file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string &path);

bool fileExists(const std::string &path); // a regular file (links followed)
bool directoryExists(const std::string &path);

// A name that may be joined to one of the program's folders: not empty, no "/", not "." or "..".
bool isPlainFileName(std::string_view name);

} // namespace vx
