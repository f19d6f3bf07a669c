#include "common/filewrite.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

// Two windows closing at once write the history list and the settings file together: the
// last writer may win, but a reader never sees a torn or missing file.
TEST(FileWrite, WritersAtTheSameMomentNeverTearTheFile)
{
    TempTree tree{{"HistoryList.txt", std::string(3000, 'a')}};
    const std::string path = tree.path("HistoryList.txt");
    const std::string texts[2] = {std::string(3000, 'a'), std::string(5000, 'b')};
    std::atomic<bool> done{false};
    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread([&, w] {
            for (int i = 0; i < 200; ++i)
                EXPECT_TRUE(vx::writeFileReplacing(path, texts[w]).ok());
        });
    std::thread reader([&] {
        while (!done) {
            const auto text = vx::readWholeFile(path);
            ASSERT_TRUE(text.has_value());
            EXPECT_TRUE(*text == texts[0] || *text == texts[1]) << text->size();
        }
    });
    for (auto &w : writers)
        w.join();
    done = true;
    reader.join();
}

TEST(FileWrite, CommitAsNewNeverReplaces)
{
    TempTree tree{{"taken.vx", "old"}};
    std::string temporary;
    ASSERT_TRUE(vx::writeTemporary(tree.path("taken.vx"), "new", temporary).ok());
    const IoResult taken = vx::commitTemporaryAsNew(temporary, tree.path("taken.vx"));
    EXPECT_EQ(taken.code, EEXIST);
    EXPECT_EQ(readFileBytes(tree.path("taken.vx")), "old");
    ASSERT_TRUE(vx::commitTemporaryAsNew(temporary, tree.path("free.vx")).ok());
    EXPECT_EQ(readFileBytes(tree.path("free.vx")), "new");

    EXPECT_EQ(vx::createNewEmptyFile(tree.path("free.vx")).code, EEXIST);
    EXPECT_EQ(readFileBytes(tree.path("free.vx")), "new");
}

// The content index is written in the pieces it was made in, thousands of them, some empty:
// the file holds them one after the other, whether or not it waits for the disk.
TEST(FileWrite, PiecesAreWrittenInOrder)
{
    TempTree tree{{"index.vxk", "old"}};
    std::vector<std::string> texts;
    for (size_t i = 0; i < 1000; ++i)
        texts.push_back(i % 7 == 0
                            ? std::string()
                            : std::string(i % 13 + (i == 500 ? 1 << 20 : 0), char('a' + i % 26)));
    std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string joined;
    for (const std::string &t : texts)
        joined += t;
    for (const vx::Flush flush : {vx::Flush::Wait, vx::Flush::Skip}) {
        std::string temporary;
        ASSERT_TRUE(vx::writeTemporary(tree.path("index.vxk"), pieces, temporary, flush).ok());
        ASSERT_TRUE(vx::commitTemporary(temporary, tree.path("index.vxk")).ok());
        EXPECT_TRUE(readFileBytes(tree.path("index.vxk")) == joined);
    }
}

} // namespace
