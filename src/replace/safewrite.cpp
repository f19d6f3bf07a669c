#include "replace/safewrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

IoResult failure(const char *what, const std::string &path, int err)
{
    return IoResult::failure(std::string(what) + " " + path + ": " + std::strerror(err), err);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

IoResult writeOverFile(const std::string &path, std::string_view bytes,
                       std::optional<timespec> modified)
{
    // A link's target is written, and the link stays. Only a link is resolved: the temporary
    // file beside any other path is in the same folder whatever links the path runs through,
    // and resolving every path asks the system once per folder of it.
    std::string target = path;
    struct stat own
    {};
    if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
        char real[PATH_MAX];
        if (!::realpath(path.c_str(), real))
            return failure("Cannot find file", path, errno);
        target = real;
    }
    struct stat st
    {};
    if (::stat(target.c_str(), &st) != 0)
        return failure("Cannot read file", path, errno);
    const size_t slash = target.rfind('/');
    std::string temporary
        = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".vxreplace-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failure("Cannot create a file beside", path, errno);
    // The owner can only be kept by a privileged process; a user's own file keeps it anyway.
    (void)!::fchown(fd, st.st_uid, st.st_gid);
    int err = 0;
    if (::fchmod(fd, st.st_mode & 07777) != 0 || !writeAll(fd, bytes))
        err = errno;
    if (!err && modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, *modified};
        if (::futimens(fd, times) != 0)
            err = errno;
    }
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (err) {
        ::unlink(temporary.c_str());
        return failure("Cannot write", path, err);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(temporary.c_str());
        return failure("Cannot replace", path, renameErr);
    }
    return IoResult::success();
}

uint64_t contentHash(std::string_view bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace vx
