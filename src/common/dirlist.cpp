/*
 * Lists one directory with getdents64, keeping subdirectory names and regular files, links to
 * regular files included. Names starting with '.' are skipped, and both lists are sorted by
 * nameOrderLess. Entry types come from the directory record; fstatat is called only when that type
 * is unknown, for links, or when withStat needs a size and time that no earlier stat gave. With
 * keptFd the open descriptor is handed back instead of being closed.
 */
#include "common/dirlist.h"

#include "common/bytes.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void addEntry(DirListing &listing, int dfd, const char *name, unsigned char type, bool withStat)
{
    // Skips ".", ".." and every other name starting with a dot.
    if (name[0] == '.')
        return;
    struct stat st;
    bool haveStat = false;
    // Some file systems leave the type unknown. The lstat then decides, and a link found this way
    // still goes through the link branch below.
    if (type == DT_UNKNOWN) {
        if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        type = S_ISLNK(st.st_mode)   ? DT_LNK
               : S_ISDIR(st.st_mode) ? DT_DIR
               : S_ISREG(st.st_mode) ? DT_REG
                                     : DT_UNKNOWN;
        // Only a regular file's lstat can be reused; a link's lstat describes the link itself.
        haveStat = type == DT_REG;
    }
    if (type == DT_DIR) {
        listing.dirs.emplace_back(name);
        return;
    }
    if (type == DT_LNK) {
        // Only links to regular files take part, as the file they name.
        if (::fstatat(dfd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            return;
        haveStat = true;
        type = DT_REG;
    }
    if (type != DT_REG)
        return;
    DirEntry entry{name};
    // If this stat fails, the file is still listed, with size and mtime left at their defaults.
    if (withStat && !haveStat)
        haveStat = ::fstatat(dfd, name, &st, 0) == 0;
    if (withStat && haveStat) {
        entry.size = st.st_size;
        entry.mtime = st.st_mtime;
    }
    listing.files.push_back(std::move(entry));
}

} // namespace

bool nameOrderLess(const std::string &a, const std::string &b)
{
    // Example: "aB" sorts before "a_", since 'B' (0x42) is below '_' (0x5F). "B" and "b" tie when
    // folded, so the byte comparison puts "B" first.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = vx::asciiUpper(static_cast<unsigned char>(a[i]));
        const auto cb = vx::asciiUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b; // std::string compares as unsigned bytes
}

DirListing listDirectory(const std::string &dir, bool withStat, int *keptFd)
{
    DirListing listing;
    if (keptFd)
        *keptFd = -1;
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    // An unopenable directory gives ok false, its errno and empty lists.
    if (dfd < 0) {
        listing.error = errno;
        return listing;
    }
    listing.ok = true;
    alignas(dirent64) char buffer[32 << 10];
    for (;;) {
        const ssize_t got = ::getdents64(dfd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the end, or an error part way: what was listed stands
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const dirent64 *>(buffer + at);
            // Advanced before addEntry, by the record's own length, since records differ in size.
            at += e->d_reclen;
            addEntry(listing, dfd, e->d_name, e->d_type, withStat);
        }
    }
    // With keptFd the caller owns the descriptor and must close it.
    if (keptFd)
        *keptFd = dfd;
    else
        ::close(dfd);
    std::sort(listing.files.begin(), listing.files.end(),
              [](const DirEntry &a, const DirEntry &b) { return nameOrderLess(a.name, b.name); });
    std::sort(listing.dirs.begin(), listing.dirs.end(), nameOrderLess);
    return listing;
}
