#include "replace/safewrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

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

// Local disk file systems whose flush of the whole file system reports a failed write (and
// tmpfs, which has no disk): there a batch of files may wait for one flush. Anywhere else
// (network and user-space file systems) each file is flushed on its own, as they promise
// nothing for the whole.
bool flushesAsAWhole(int fd, dev_t device)
{
    // Asked once per file system and thread: a replace's files mostly share one.
    thread_local std::pair<dev_t, bool> last{dev_t(-1), false};
    if (last.first == device)
        return last.second;
    struct statfs fs
    {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    bool whole = false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        whole = true;
        break;
    default:
        break;
    }
    last = {device, whole};
    return whole;
}

IoResult syncFileSystem(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failure("Cannot open folder", folder, errno);
    const int err = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (err)
        return failure("Cannot bring to the disk the files written in", folder, err);
    return IoResult::success();
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

IoResult stageWrite(const std::string &path, std::string_view bytes,
                    std::optional<timespec> modified, bool flushNow, StagedWrite &staged)
{
    staged = {};
    staged.path = path;
    // A link's target is written, and the link stays. Only a link is resolved: the temporary
    // file beside any other path is in the same folder whatever links the path runs through,
    // and resolving every path asks the system once per folder of it.
    staged.target = path;
    struct stat st
    {};
    if (::lstat(path.c_str(), &st) != 0)
        return failure("Cannot read file", path, errno);
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!::realpath(path.c_str(), real))
            return failure("Cannot find file", path, errno);
        staged.target = real;
        if (::stat(staged.target.c_str(), &st) != 0)
            return failure("Cannot read file", path, errno);
    }
    const size_t slash = staged.target.rfind('/');
    std::string temporary = staged.target.substr(0, slash + 1) + "."
                            + staged.target.substr(slash + 1) + ".vxreplace-XXXXXX";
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
    staged.flushed = flushNow || !flushesAsAWhole(fd, st.st_dev);
    if (!err && staged.flushed && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (err) {
        ::unlink(temporary.c_str());
        return failure("Cannot write", path, err);
    }
    staged.device = st.st_dev;
    staged.temporary = std::move(temporary);
    return IoResult::success();
}

std::vector<IoResult> flushStaged(const std::vector<const StagedWrite *> &staged)
{
    std::map<dev_t, IoResult> flushOf;
    std::vector<IoResult> results(staged.size(), IoResult::success());
    for (size_t i = 0; i < staged.size(); ++i) {
        const StagedWrite &s = *staged[i];
        if (s.flushed || s.temporary.empty())
            continue;
        auto it = flushOf.find(s.device);
        if (it == flushOf.end())
            it = flushOf.emplace(s.device, syncFileSystem(folderOf(s.temporary))).first;
        results[i] = it->second;
    }
    return results;
}

IoResult putInPlace(StagedWrite &staged)
{
    const std::string temporary = std::exchange(staged.temporary, {});
    if (::rename(temporary.c_str(), staged.target.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(temporary.c_str());
        return failure("Cannot replace", staged.path, renameErr);
    }
    return IoResult::success();
}

void dropStaged(StagedWrite &staged)
{
    if (!staged.temporary.empty())
        ::unlink(std::exchange(staged.temporary, {}).c_str());
}

IoResult flushFileSystemOf(const std::string &path)
{
    return syncFileSystem(folderOf(path));
}

IoResult writeOverFile(const std::string &path, std::string_view bytes,
                       std::optional<timespec> modified)
{
    StagedWrite staged;
    const IoResult result = stageWrite(path, bytes, modified, true, staged);
    return result ? putInPlace(staged) : result;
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
