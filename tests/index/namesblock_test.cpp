/*
 * Tests NamesBlock::load, which takes a names file, one list line of the form
 * folder(offset,length) and a byte limit, and returns the names of that block with its last line
 * break dropped, plus a Problem saying why the block is short or missing. A table of sound and
 * damaged lines is checked against the 29-byte worked example. Further cases cover a names file
 * that is missing or is a folder, a block longer than three 8192-byte spans, and a 100 MB file.
 */
#include "index/namesblock.h"

#include "temptree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using Problem = NamesBlock::Problem;

namespace {

// The names file of the worked example: "/src/" holds main.c, util.c and util.h (0,24),
// "/src/lib/" holds a.c (24,5); 29 bytes in all.
const std::string kNames = "main.c\r\nutil.c\r\nutil.h\r\na.c\r\n";

// One row of the table: the list line given, the names expected back, and the problem expected.
struct Case
{
    const char *name;
    const char *line;
    std::string names;
    Problem problem;
    // Rows without a limit of their own use the usual shown limit.
    int64_t maxBytes = NamesBlock::kMaxShownBytes;
};

} // namespace

TEST(NamesBlock, DamagedAndSoundLines)
{
    // Offsets count from 0 in kNames, so (29,5) starts just past its last byte and gives PastEnd.
    // A length running past the end keeps what is there and gives Truncated. Negative numbers,
    // letters, a missing bracket or a value past 32 bits give NoBlock. Under a limit, "main.c" (6
    // bytes) fits in 10 but not in 4, so the second row gives nothing.
    const std::vector<Case> cases = {
        {"first block", "/src/(0,24)", "main.c\r\nutil.c\r\nutil.h", Problem::None},
        {"last block", "/src/lib/(24,5)", "a.c", Problem::None},
        {"empty block", "/src/(3,0)", "", Problem::None},
        {"overlapping blocks are each shown", "/x/(8,16)", "util.c\r\nutil.h", Problem::None},
        {"a block that is not whole names", "/x/(2,8)", "in.c\r\nut", Problem::None},
        {"offset at the end", "/x/(29,5)", "", Problem::PastEnd},
        {"offset far past the end", "/x/(2000000000,5)", "", Problem::PastEnd},
        {"length past the end", "/src/lib/(24,100)", "a.c", Problem::Truncated},
        {"largest length", "/src/lib/(24,2147483647)", "a.c", Problem::Truncated},
        {"negative offset", "/src/(-8,16)", "", Problem::NoBlock},
        {"negative length", "/src/(8,-16)", "", Problem::NoBlock},
        {"letters", "/src/(a,b)", "", Problem::NoBlock},
        {"letters among digits", "/src/(8,1x6)", "", Problem::NoBlock},
        {"one number", "/src/(8)", "", Problem::NoBlock},
        {"no closing bracket", "/src/(0,24", "", Problem::NoBlock},
        {"past 32 bits", "/src/(0,99999999999)", "", Problem::NoBlock},
        {"header line", "/src/*.c;*.h;(s)", "", Problem::NoBlock},
        {"empty line", "", "", Problem::NoBlock},
        {"cut to whole names", "/src/(0,24)", "main.c", Problem::TooLarge, 10},
        {"cut before the first name ends", "/src/(0,24)", "", Problem::TooLarge, 4},
    };
    TempTree tree(TempTree::Entries{{"p.vxj", kNames}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NamesBlock block = NamesBlock::load(tree.path("p.vxj"), c.line, c.maxBytes);
        EXPECT_EQ(block.names, c.names);
        EXPECT_EQ(block.problem, c.problem);
    }
}

// A path that is missing and a path that is a folder both give Unreadable and no names.
TEST(NamesBlock, NamesFileThatCannotBeRead)
{
    TempTree tree(TempTree::Entries{{"dir.vxj/", ""}});
    for (const std::string &path : {tree.path("missing.vxj"), tree.path("dir.vxj")}) {
        SCOPED_TRACE(path);
        const NamesBlock block = NamesBlock::load(path, "/src/(0,24)");
        EXPECT_EQ(block.names, "");
        EXPECT_EQ(block.problem, Problem::Unreadable);
    }
}

// Pieces of a large block join without breaking a name.
TEST(NamesBlock, LargeBlockWhole)
{
    std::string names;
    for (int i = 0; i < 2000; ++i)
        names += "name_" + std::to_string(i) + ".c\r\n";
    ASSERT_GT(names.size(), 8192u * 3);
    // The "x\r\n" in front puts the block at offset 3, not at the file's start.
    TempTree tree(TempTree::Entries{{"p.vxj", "x\r\n" + names}});
    const NamesBlock block
        = NamesBlock::load(tree.path("p.vxj"), "/d/(3," + std::to_string(names.size()) + ")");
    EXPECT_EQ(block.problem, Problem::None);
    // The block ends in "\r\n", which the loaded names leave off.
    EXPECT_EQ(block.names, names.substr(0, names.size() - 2));
}

// A names file of 100 MB: a block at its end reads at once, a block of the whole file is cut
// to the limit at a name's end.
TEST(NamesBlock, HundredMegabyteNamesFile)
{
    TempTree tree;
    const std::string path = tree.path("big.vxj");
    const int64_t size = 100 * 1024 * 1024;
    std::string head;
    // The head runs 4096 bytes past the limit, so a block over the whole file must be cut.
    while (int64_t(head.size()) < NamesBlock::kMaxShownBytes + 4096)
        head += "file_" + std::to_string(head.size()) + ".txt\r\n";
    const std::string tail = "last.c\r\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Only the head and the tail are written, and the bytes between read as zeros.
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), off_t(size - int64_t(tail.size()))),
              ssize_t(tail.size()));
    ::close(fd);

    // The tail's 8 bytes are the file's last, so "last.c\r\n" is loaded whole.
    const NamesBlock last
        = NamesBlock::load(path, "/d/(" + std::to_string(size - int64_t(tail.size())) + ",8)");
    EXPECT_EQ(last.problem, Problem::None);
    EXPECT_EQ(last.names, "last.c");

    const NamesBlock whole = NamesBlock::load(path, "/d/(0," + std::to_string(size) + ")");
    EXPECT_EQ(whole.problem, Problem::TooLarge);
    EXPECT_LE(int64_t(whole.names.size()), NamesBlock::kMaxShownBytes);
    // A cut at a name's end means the shown names, with a line break added, are the head's own
    // start.
    EXPECT_TRUE(head.starts_with(whole.names + "\r\n"));
    EXPECT_GT(int64_t(whole.names.size()), NamesBlock::kMaxShownBytes - 64);
}
