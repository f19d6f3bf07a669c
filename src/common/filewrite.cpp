/*
 * Implements the program's bounded reads and its writes, which go to a temporary file beside the
 * target and are then renamed into place. writeTemporary creates the temporary with mkstemp, gives
 * it the target's mode, writes the pieces and optionally fsyncs. commitTemporary or
 * commitTemporaryAsNew then renames it, and writeFileReplacing chains the two. openUnnamed and
 * commitUnnamed do the same with an O_TMPFILE file, which gets a name only at commit. readFile
 * refuses anything but a regular file, then reads through readFileAt.
 */
#include "common/filewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vx {

namespace {

// The message reads: what, the path in quotes, then the system's text. For example: Cannot write
// file "a.ini": No space left on device.
IoResult failure(const std::string &what, const std::string &path, int err)
{
    return IoResult::failure(what + " \"" + path + "\": " + std::strerror(err));
}

std::string temporaryTemplate(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // Short, so a target name of the longest length still has a temporary beside it; the
    // leading "." keeps the half-written file out of every listing of the program.
    return dir + ".vx-write-XXXXXX";
}

// The umask can only be read by setting it, so it is set to 0 and put straight back. With a 022
// mask this gives 0644.
mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file's own mode (writable by its owner) when it is there, else a new file's.
mode_t replacingMode(const std::string &path)
{
    struct stat st
    {};
    // The owner's write bit is added so the replacement of a read-only target can be written
    // again: a 0444 file becomes 0644.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) | S_IWUSR : creationMode();
}

} // namespace

// Many pieces go out in few calls.
bool writePieces(int fd, const std::vector<std::string_view> &pieces)
{
    // Each writev gets at most 256 vectors. The batch is refilled from the pieces as written
    // vectors leave it.
    constexpr size_t kBatch = 256;
    size_t next = 0; // the first piece not yet in the batch
    std::vector<iovec> batch;
    // Runs while pieces remain to be batched or a partly written batch is left.
    while (next < pieces.size() || !batch.empty()) {
        while (batch.size() < kBatch && next < pieces.size()) {
            const std::string_view piece = pieces[next++];
            // Empty pieces are skipped, so no zero-length vector is ever sent.
            if (!piece.empty())
                batch.push_back({const_cast<char *>(piece.data()), piece.size()});
        }
        if (batch.empty())
            break;
        const ssize_t n = ::writev(fd, batch.data(), int(batch.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Drops what was written, the first piece left perhaps in part.
        size_t left = size_t(n);
        size_t done = 0;
        while (done < batch.size() && left >= batch[done].iov_len)
            left -= batch[done++].iov_len;
        batch.erase(batch.begin(), batch.begin() + ptrdiff_t(done));
        // Worked example: for pieces of 3 and 5 bytes with n = 4, the first piece is dropped and
        // left = 1. The second piece then continues from its second byte with 4 bytes.
        if (left > 0) {
            batch[0].iov_base = static_cast<char *>(batch[0].iov_base) + left;
            batch[0].iov_len -= left;
        }
    }
    return true;
}

IoResult writeTemporary(const std::string &path, std::string_view bytes, std::string &temporary)
{
    return writeTemporary(path, std::vector<std::string_view>{bytes}, temporary);
}

IoResult writeTemporary(const std::string &path, const std::vector<std::string_view> &pieces,
                        std::string &temporary, Flush flush)
{
    temporary.clear();
    std::string tmp = temporaryTemplate(path);
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return failure("Cannot create file", path, errno);
    ::fchmod(fd, replacingMode(path));
    if (!writePieces(fd, pieces) || (flush == Flush::Wait && ::fsync(fd) != 0)) {
        // errno is saved first because close and unlink may change it.
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return failure("Cannot write file", path, err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failure("Cannot write file", path, err);
    }
    // temporary is set only on success, so a caller never commits or removes a name that does not
    // exist.
    temporary = std::move(tmp);
    return IoResult::success();
}

IoResult commitTemporary(const std::string &temporary, const std::string &path)
{
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return failure("Cannot replace file", path, err);
    }
    return IoResult::success();
}

int openUnnamed(const std::string &folder)
{
    // Returns -1, with errno set, where the kernel or file system does not support O_TMPFILE.
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

IoResult commitUnnamed(int fd, const std::string &path)
{
    // The mode is set before the file gets a name, so it never appears at the target with the 0600
    // it was opened with.
    if (::fchmod(fd, replacingMode(path)) != 0 || ::fsync(fd) != 0)
        return failure("Cannot write file", path, errno);
    // A name beside the target first (a link cannot replace a file), then the usual rename.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // mkstemp only reserves a fresh name, and that file is removed at once because linkat needs a
    // free name. Another process may take the name in between, so EEXIST leads to a new try, nine
    // attempts in all.
    for (int attempt = 0;; ++attempt) {
        std::string tmp = temporaryTemplate(path);
        const int taken = ::mkstemp(tmp.data());
        if (taken < 0)
            return failure("Cannot create file", path, errno);
        ::close(taken);
        ::unlink(tmp.c_str());
        // Linking the /proc/self/fd entry with AT_SYMLINK_FOLLOW gives the unnamed file that name,
        // which needs /proc to be mounted.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return commitTemporary(tmp, path);
        if (errno != EEXIST || attempt == 8)
            return failure("Cannot create file", path, errno);
    }
}

IoResult commitTemporaryAsNew(const std::string &temporary, const std::string &path)
{
    // RENAME_NOREPLACE makes the check and the rename one step, so a file that appears meanwhile
    // is never replaced.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return IoResult::success();
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the exclusive rename: a hard link fails on a taken name too.
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return IoResult::success();
        }
        err = errno;
    }
    // This is the only way out that leaves the temporary in place.
    if (err == EEXIST)
        return IoResult::failure("File exists \"" + path + "\"", EEXIST);
    ::unlink(temporary.c_str());
    return failure("Cannot create file", path, err);
}

IoResult createNewEmptyFile(const std::string &path)
{
    // O_EXCL makes creation fail if anything already has the name, a dangling link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST)
            return IoResult::failure("File exists \"" + path + "\"", EEXIST);
        return failure("Cannot create file", path, err);
    }
    ::close(fd);
    return IoResult::success();
}

IoResult checkFreeSpace(const std::string &folder, uint64_t bytes)
{
    struct statvfs fs
    {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        return IoResult::success(); // the write itself will tell
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize. For example,
    // 1000 blocks of 4096 bytes allow 4096000 bytes.
    const uint64_t free = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    if (bytes <= free)
        return IoResult::success();
    return IoResult::failure("Not enough free space in \"" + folder + "\": " + std::to_string(bytes)
                                 + " bytes to write, " + std::to_string(free) + " free",
                             ENOSPC);
}

IoResult writeFileReplacing(const std::string &path, std::string_view bytes)
{
    std::string tmp;
    IoResult result = writeTemporary(path, bytes, tmp);
    if (result)
        result = commitTemporary(tmp, path);
    return result;
}

std::string joinCrLf(const std::vector<std::string> &lines)
{
    // The exact size, each line plus two bytes, is reserved before building.
    size_t size = 0;
    for (const auto &l : lines)
        size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto &l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

IoResult writeLinesCrLf(const std::string &path, const std::vector<std::string> &lines)
{
    return writeFileReplacing(path, joinCrLf(lines));
}

OwnedFd::~OwnedFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileBytes readFileAt(int fd, size_t limit, int64_t offset)
{
    FileBytes result;
    // A 64 KiB stack buffer: each pread asks for at most that, or for what remains of the limit.
    char buffer[65536];
    while (result.bytes.size() < limit) {
        const size_t want = std::min(sizeof buffer, limit - result.bytes.size());
        // pread reads at an explicit offset and leaves the descriptor's position untouched, so one
        // descriptor can serve many reads.
        const ssize_t n = ::pread(fd, buffer, want, off_t(offset + int64_t(result.bytes.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result.error = std::strerror(errno);
        // 0 means end of file. An error keeps the bytes read before it.
        if (n <= 0)
            break;
        result.bytes.append(buffer, size_t(n));
    }
    return result;
}

FileBytes readFile(const std::string &path, size_t limit, int64_t offset)
{
    // A fifo (or a device) where a file was would block the open or the read for ever: opened
    // without waiting, and read only when it is a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    FileBytes result;
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    struct stat st
    {};
    // fstat on the open descriptor checks the very file that will be read, not whatever the path
    // names afterwards.
    if (::fstat(fd, &st) != 0)
        result.error = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        result.error = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        result.error = "not a regular file";
    if (!result.ok()) {
        ::close(fd);
        return result;
    }
    // O_NONBLOCK stays set, which does not change reads of a regular file.
    result = readFileAt(fd, limit, offset);
    ::close(fd);
    return result;
}

std::optional<std::string> readWholeFile(const std::string &path)
{
    // Read with no limit; any failure, even after some bytes were read, gives nothing.
    FileBytes read = readFile(path);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

bool fileExists(const std::string &path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string &path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

} // namespace vx
