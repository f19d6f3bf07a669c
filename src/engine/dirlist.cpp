/*
 * Lists one directory's regular files (optionally with size and time) and its sub-directories.
 * Names starting with "." are skipped, and links count only when they point at regular files. Both
 * lists are sorted by nameOrderLess.
 */
#include "engine/dirlist.h"

#include "common/bytes.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Names are compared byte by byte with ASCII letters upper-cased, and the shorter name comes first
// on a shared prefix. Names that differ only in case fall back to raw bytes, so the order stays
// total. For example, "ab" < "ABC" < "abd", and "Abc" < "abc" because 'A' < 'a'.
bool nameOrderLess(const std::string &a, const std::string &b)
{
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

DirListing listDirectory(const std::string &dir, bool withStat)
{
    DirListing listing;
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
        // The lists stay empty, and ok is set only once opendir succeeds.
        listing.error = errno;
        return listing;
    }
    listing.ok = true;
    const int dfd = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
        // This check also drops "." and "..".
        if (e->d_name[0] == '.')
            continue;
        unsigned char type = e->d_type;
        struct stat st;
        bool haveStat = false;
        // d_type may be unknown on some file systems, so lstat-style fstatat gives the type, and
        // entries that fail it are dropped. haveStat is set only for regular files, because a
        // link's stat is redone below with the link followed.
        if (type == DT_UNKNOWN) {
            if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISLNK(st.st_mode)   ? DT_LNK
                   : S_ISDIR(st.st_mode) ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                                         : DT_UNKNOWN;
            haveStat = type == DT_REG;
        }
        // Sub-directories need no stat. A link to a directory never gets here, because links go
        // through the regular-file check below.
        if (type == DT_DIR) {
            listing.dirs.emplace_back(e->d_name);
            continue;
        }
        if (type == DT_LNK) {
            // Only links to regular files take part, as the file they name.
            if (::fstatat(dfd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            haveStat = true;
            type = DT_REG;
        }
        if (type != DT_REG)
            continue;
        DirEntry entry{e->d_name};
        // A stat is made only when the caller wants sizes and none was taken yet. If it fails, the
        // entry keeps DirEntry's default size and mtime.
        if (withStat && !haveStat)
            haveStat = ::fstatat(dfd, e->d_name, &st, 0) == 0;
        if (withStat && haveStat) {
            entry.size = st.st_size;
            entry.mtime = st.st_mtime;
        }
        listing.files.push_back(std::move(entry));
    }
    ::closedir(d);
    // Sorting after reading makes the order independent of readdir's order.
    std::sort(listing.files.begin(), listing.files.end(),
              [](const DirEntry &a, const DirEntry &b) { return nameOrderLess(a.name, b.name); });
    std::sort(listing.dirs.begin(), listing.dirs.end(), nameOrderLess);
    return listing;
}
