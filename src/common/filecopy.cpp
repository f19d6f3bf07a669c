/*
 * Copies one regular file over a destination path. The copy goes into a mkstemp temporary in the
 * destination's folder, which is renamed over the target only after the data, mode, times and
 * fsync are done. CopyFiles holds both descriptors and the temporary's name, so every early return
 * closes them and deletes the partial copy. The progress callback is asked before the first block
 * and after each one; a false answer ends the copy as Cancelled.
 */
#include "common/filecopy.h"

#include "common/filewrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr size_t BlockSize = 1 << 20; // one progress step; small enough to cancel at once

CopyOutcome failed(int err)
{
    return {CopyOutcome::Kind::Failed, std::strerror(err)};
}

// Loops because write may take fewer bytes than asked. An interrupted call is retried; any other
// error returns false with errno left for the caller.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Closes the descriptors and removes the temporary file on every way out but the rename.
struct CopyFiles
{
    int in = -1;
    int out = -1;
    std::string temporary;

    ~CopyFiles()
    {
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        if (!temporary.empty())
            ::unlink(temporary.c_str());
    }
};

} // namespace

CopyDestinationCheck checkCopyDestination(const std::string &destination)
{
    const size_t slash = destination.rfind('/');
    // A path ending in '/' names a folder, not a file, so "dir/" gives NoFileName.
    if (destination.empty() || slash == destination.size() - 1)
        return CopyDestinationCheck::NoFileName;
    // A name without a folder would land wherever the program happens to run.
    if (slash == std::string::npos || !directoryExists(destination.substr(0, slash + 1)))
        return CopyDestinationCheck::NoFolder;
    return CopyDestinationCheck::Accepted;
}

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat sa
    {};
    struct stat sb
    {};
    // If either path fails stat the answer is false, so a missing file is never the same file.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

CopyOutcome copyFileReplacing(const std::string &source, const std::string &destination,
                              const CopyProgress &progress)
{
    CopyFiles files;
    files.in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (files.in < 0)
        return failed(errno);
    struct stat st
    {};
    if (::fstat(files.in, &st) != 0)
        return failed(errno);
    // Only regular files are copied; a directory or device is refused with EINVAL's message.
    if (!S_ISREG(st.st_mode))
        return failed(EINVAL);
    struct stat target
    {};
    // Compared by device and inode, so a hard link or another spelling of the source path is
    // caught before anything is written. A missing destination just fails stat and goes on.
    if (::stat(destination.c_str(), &target) == 0 && target.st_dev == st.st_dev
        && target.st_ino == st.st_ino)
        return {CopyOutcome::Kind::SameFile, {}};

    const size_t slash = destination.rfind('/');
    // The temporary lies beside the destination so the final rename stays on one file system. A
    // destination without '/' puts it in the working directory.
    std::string temporary
        = (slash == std::string::npos ? std::string() : destination.substr(0, slash + 1))
          + ".vx-copy-XXXXXX";
    files.out = ::mkstemp(temporary.data());
    if (files.out < 0)
        return failed(errno);
    files.temporary = temporary;

    const std::uint64_t total = std::uint64_t(st.st_size);
    std::uint64_t copied = 0;
    std::vector<char> block(BlockSize);
    // A false answer before any data leaves nothing behind, because the destructor removes the
    // empty temporary.
    if (progress && !progress(0, total))
        return {CopyOutcome::Kind::Cancelled, {}};
    for (;;) {
        const ssize_t n = ::read(files.in, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(errno);
        if (n == 0)
            break;
        if (!writeAll(files.out, block.data(), size_t(n)))
            return failed(errno);
        copied += std::uint64_t(n);
        if (progress && !progress(copied, total))
            return {CopyOutcome::Kind::Cancelled, {}};
    }
    ::fchmod(files.out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(files.out, times);
    if (::fsync(files.out) != 0)
        return failed(errno);
    // The descriptor is taken out of files before closing, so the destructor does not close it a
    // second time and close's own error can be reported.
    const int out = files.out;
    files.out = -1;
    if (::close(out) != 0)
        return failed(errno);
    if (::rename(files.temporary.c_str(), destination.c_str()) != 0)
        return failed(errno);
    // Clearing the name stops the destructor from unlinking the file that now sits at the
    // destination.
    files.temporary.clear();
    return {};
}

} // namespace vx
