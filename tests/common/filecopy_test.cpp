// The program's own file copy: destination checks, replace, cancel and failure.
#include "common/filecopy.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fcntl.h>

#include <string>
#include <vector>

namespace {

using Kind = vx::CopyOutcome::Kind;

// The names in a directory, hidden ones included, without "." and "..".
std::vector<std::string> namesIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Three and a half blocks, so a copy goes through several progress steps.
std::string bigContent()
{
    std::string bytes(3 * (1 << 20) + 12345, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

} // namespace

// checkCopyDestination sorts a path by whether it has a file-name part and whether its folder part
// is an existing folder. "new.txt" has no folder part at all, so it gets NoFolder even though the
// working directory exists. "/new.txt" has the root as its folder, so it is accepted.
TEST(FileCopy, DestinationChecks)
{
    TempTree tree({{"to/", ""}, {"to/file", "x"}});
    struct Case
    {
        const char *name;
        std::string destination;
        vx::CopyDestinationCheck expected;
    };
    using C = vx::CopyDestinationCheck;
    const std::vector<Case> cases = {
        {"folder and name", tree.path("to/new.txt"), C::Accepted},
        {"existing file", tree.path("to/file"), C::Accepted},
        {"ends in a slash", tree.path("to/"), C::NoFileName},
        {"empty", "", C::NoFileName},
        {"missing folder", tree.path("gone/new.txt"), C::NoFolder},
        {"folder part is a file", tree.path("to/file/new.txt"), C::NoFolder},
        {"no folder at all", "new.txt", C::NoFolder},
        {"root folder", "/new.txt", C::Accepted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::checkCopyDestination(c.destination), c.expected) << c.name;
}

// The same source is copied twice: once over an existing "old" file and once to a new name. Both
// results must get the source's bytes, its permission bits and its modification time, and report
// progress from 0 up to the full size.
TEST(FileCopy, CopiesAndReplacesKeepingModeAndDate)
{
    const std::string big = bigContent();
    TempTree tree({{"src/a.txt", big}, {"to/a.txt", "old"}});
    ::chmod(tree.path("src/a.txt").c_str(), 0640);
    // utimensat takes access time first and modification time second, so 1200000000 is the
    // modification time that the copies must carry.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ::utimensat(AT_FDCWD, tree.path("src/a.txt").c_str(), times, 0);

    std::vector<std::uint64_t> steps;
    for (const char *target : {"to/a.txt", "to/b.txt"}) {
        // Cleared for each target, so the first and last steps checked below belong to this copy
        // only.
        steps.clear();
        const vx::CopyOutcome outcome
            = vx::copyFileReplacing(tree.path("src/a.txt"), tree.path(target),
                                    [&](std::uint64_t copied, std::uint64_t total) {
                                        // Every progress call reports the same total, the source's
                                        // whole size, whatever has been copied so far.
                                        EXPECT_EQ(total, big.size());
                                        steps.push_back(copied);
                                        return true;
                                    });
        EXPECT_EQ(outcome.kind, Kind::Done) << target << outcome.message;
        EXPECT_EQ(readFileBytes(tree.path(target)), big) << target;
        struct stat st
        {};
        ASSERT_EQ(::stat(tree.path(target).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << target;
        EXPECT_EQ(st.st_mtim.tv_sec, 1200000000) << target;
        // At least one call, the first reporting 0 bytes and the last the full size, so a caller's
        // progress starts at empty and ends at complete.
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), 0u);
        EXPECT_EQ(steps.back(), big.size());
    }
    // Only the two targets remain in "to": no temporary file is left next to them after either
    // copy.
    EXPECT_EQ(namesIn(tree.path("to")), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Cancelling at any progress call, even the first or one after all bytes are written, must yield
// Cancelled. It must leave no new file and no temporary, and must not touch the file that would
// have been replaced.
TEST(FileCopy, CancelLeavesNoPartialFileAndTheOldOneIntact)
{
    TempTree tree({{"src/a.txt", bigContent()}, {"to/old.txt", "old bytes"}});
    struct Case
    {
        const char *name;
        const char *target;
        int cancelAtStep; // the progress call that answers false
    };
    const std::vector<Case> cases = {
        {"new file, before the first block", "to/new.txt", 0},
        {"new file, in the middle", "to/new.txt", 2},
        {"new file, after the last block", "to/new.txt", 4},
        {"existing file, in the middle", "to/old.txt", 2},
        {"existing file, after the last block", "to/old.txt", 4},
    };
    for (const Case &c : cases) {
        int step = 0;
        const vx::CopyOutcome outcome = vx::copyFileReplacing(
            tree.path("src/a.txt"), tree.path(c.target),
            [&](std::uint64_t, std::uint64_t) { return step++ < c.cancelAtStep; });
        EXPECT_EQ(outcome.kind, Kind::Cancelled) << c.name;
        // Even for the "to/new.txt" cases nothing new appears, so a cancelled copy removes
        // whatever it had written.
        EXPECT_EQ(namesIn(tree.path("to")), std::vector<std::string>{"old.txt"}) << c.name;
        EXPECT_EQ(readFileBytes(tree.path("to/old.txt")), "old bytes") << c.name;
    }
}

// Each failure must come back as Failed with the system's error text. The destination folder keeps
// exactly its two entries and the old file's bytes.
TEST(FileCopy, FailureCarriesTheSystemMessageAndLeavesNothingBehind)
{
    TempTree tree({{"src/a.txt", "new"}, {"to/old.txt", "old bytes"}, {"to/dir/", ""}});
    struct Case
    {
        const char *name;
        std::string source;
        std::string target;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"missing source", tree.path("src/gone.txt"), tree.path("to/old.txt"),
         "No such file or directory"},
        {"source is a folder", tree.path("src"), tree.path("to/old.txt"), "Invalid argument"},
        {"destination is a folder", tree.path("src/a.txt"), tree.path("to/dir"), "Is a directory"},
        {"destination folder missing", tree.path("src/a.txt"), tree.path("gone/x.txt"),
         "No such file or directory"},
    };
    for (const Case &c : cases) {
        // Called without a progress callback, so the copy must also work with none.
        const vx::CopyOutcome outcome = vx::copyFileReplacing(c.source, c.target);
        EXPECT_EQ(outcome.kind, Kind::Failed) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
        EXPECT_EQ(namesIn(tree.path("to")), (std::vector<std::string>{"dir", "old.txt"})) << c.name;
        EXPECT_EQ(readFileBytes(tree.path("to/old.txt")), "old bytes") << c.name;
    }
}

namespace {

// The file itself under another name: the copy would be renamed over that name, so a hard link
// would become a file of its own. Refused before anything is written; a mere copy of the bytes
// (another file with the same content) is still replaced.
TEST(FileCopy, TheFileItselfUnderAnotherNameIsRefused)
{
    TempTree tree({{"src/a.txt", "bytes"}, {"to/twin.txt", "bytes"}});
    // A hard link to the source: another name for the very same file.
    ASSERT_EQ(::link(tree.path("src/a.txt").c_str(), tree.path("to/link.txt").c_str()), 0);
    // A symbolic link to the source folder, so "to/srcdir/a.txt" reaches the source by a path that
    // differs from it.
    ASSERT_EQ(::symlink(tree.path("src").c_str(), tree.path("to/srcdir").c_str()), 0);
    struct Case
    {
        const char *name;
        std::string target;
        Kind expected;
    };
    const std::vector<Case> cases = {
        {"the same path", tree.path("src/a.txt"), Kind::SameFile},
        {"typed with ./ and //", tree.root() + "src/.//a.txt", Kind::SameFile},
        {"through a linked folder", tree.path("to/srcdir/a.txt"), Kind::SameFile},
        {"a hard link", tree.path("to/link.txt"), Kind::SameFile},
        {"another file with the same bytes", tree.path("to/twin.txt"), Kind::Done},
    };
    for (const Case &c : cases) {
        // sameFile must agree with the expected outcome: true for the four ways of naming the
        // source, false for the separate file with equal bytes.
        EXPECT_TRUE(vx::sameFile(tree.path("src/a.txt"), c.target)
                    == (c.expected == Kind::SameFile))
            << c.name;
        const vx::CopyOutcome outcome = vx::copyFileReplacing(tree.path("src/a.txt"), c.target);
        EXPECT_EQ(outcome.kind, c.expected) << c.name;
        // The source keeps its bytes in every case, including those where the target names the
        // source itself.
        EXPECT_EQ(readFileBytes(tree.path("src/a.txt")), "bytes") << c.name;
        // The hard link still names the source after every case, so a refused copy never replaced
        // it by a file of its own.
        EXPECT_TRUE(vx::sameFile(tree.path("src/a.txt"), tree.path("to/link.txt"))) << c.name;
        // The source folder holds only a.txt, so the cases aimed at it leave no temporary there.
        EXPECT_EQ(namesIn(tree.path("src")), std::vector<std::string>{"a.txt"}) << c.name;
    }
    // A target that does not exist is never the same file.
    EXPECT_FALSE(vx::sameFile(tree.path("src/a.txt"), tree.path("to/gone.txt")));
}

} // namespace
