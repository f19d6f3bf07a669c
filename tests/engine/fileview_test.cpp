#include "engine/fileview.h"
#include "temptree.h"

#include <gtest/gtest.h>

namespace {

// Files are read into one buffer kept from file to file up to 4 MiB, and mapped beyond: each
// size around that edge, in an order that puts small files after large ones, must give the
// file's own bytes, never what an earlier file left in the buffer.
TEST(FileView, EverySizeAroundTheReadLimitGivesTheFilesOwnBytes)
{
    constexpr size_t kLimit = size_t(4) << 20;
    const size_t sizes[]
        = {kLimit + 1, 1, kLimit, kLimit - 1, 5, (size_t(9) << 20) + 7, kLimit - 1, 300000};
    TempTree tree;
    FileView view;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        std::string bytes(sizes[i], char('a' + i));
        bytes.back() = '!';
        const std::string name = "f" + std::to_string(i);
        tree.write(name, bytes);
        ASSERT_TRUE(view.MapFile(tree.path(name))) << sizes[i];
        EXPECT_EQ(view.bytes().size(), bytes.size());
        EXPECT_TRUE(view.bytes() == bytes) << sizes[i];
        view.UnmapFile();
    }
}

TEST(FileView, EmptyMissingAndDirectoryGiveNothing)
{
    TempTree tree{{"empty", ""}, {"dir/x", "x"}};
    FileView view;
    EXPECT_FALSE(view.MapFile(tree.path("empty")));
    EXPECT_EQ(view.error(), 0);
    EXPECT_FALSE(view.MapFile(tree.path("missing")));
    EXPECT_NE(view.error(), 0);
    EXPECT_FALSE(view.MapFile(tree.path("dir")));
    EXPECT_TRUE(view.bytes().empty());
}

} // namespace
