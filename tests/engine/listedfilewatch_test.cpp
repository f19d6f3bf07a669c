#include "common/filewrite.h"
#include "engine/listedfilewatch.h"
#include "engine/prjsearch.h"
#include "index/projectgenerator.h"
#include "index/projectindex.h"
#include "index/projectindexbuilder.h"
#include "recordinghost.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

struct Search
{
    std::string text;
    bool caseSensitive = true;
    std::string path = "src";
    bool subDirs = true;
    bool names = false;
    std::string masks = "*.*"; // of a content search
};

// One session of a long-lived caller: the same watch serves each search of an indexed project;
// every search must give exactly what a search without the watch gives at that moment.
class ListedFileWatchTest : public ::testing::Test
{
protected:
    ListedFileWatchTest()
    {
        ProjectGenerator generator(m_tree.path("project/"));
        const auto outcome = generator.generate({"idx", m_tree.path("src"), "*.*", true, true});
        EXPECT_EQ(outcome.status, ProjectGenerator::Status::Written);
    }
    ~ListedFileWatchTest() override { ListedFileWatch::setWatchLimitForTests(0); }

    // Everything a search hands the host but the found count's timing: the calls in order,
    // and the counts the status bar is left with.
    struct Outcome
    {
        Lines results, notices;
        int64_t found = -1;
        Lines counts;
        bool operator==(const Outcome &) const = default;
    };

    Outcome run(const Search &s, ListedFileWatch *watch)
    {
        SearchRequest r;
        r.option.SearchText = s.text;
        r.option.SearchPath = m_tree.path(s.path);
        r.option.SearchExt = s.names ? s.text : s.masks;
        r.option.ProjectName = "idx.vxi";
        r.option.DisplayInfoLevel = 1;
        r.kind = s.names ? SearchKind::FileNames : SearchKind::Contents;
        r.flags.SubDir = s.subDirs;
        r.flags.CaseSenstive = s.caseSensitive;
        r.encoding.setting = "bytes";
        RecordingHost host;
        TPrjThread scanner(host, r, m_tree.path("project/"), watch);
        scanner.Start();
        scanner.WaitFor();
        Outcome out{host.results(), {}, host.foundCount(), {}};
        for (const int panel :
             {SearchHost::BuffersPanel, SearchHost::WalkedPanel, SearchHost::FoundPanel})
            out.counts.push_back(host.lastStatus(panel));
        for (const std::string &call : host.calls())
            if (call.starts_with("notice: "))
                out.notices.push_back(call);
        return out;
    }

    // The search through the watch, checked against the search without it.
    Outcome expectSame(const Search &s, const std::string &when)
    {
        const Outcome watched = run(s, &m_watch);
        const Outcome plain = run(s, nullptr);
        EXPECT_EQ(watched.results, plain.results) << when << ": " << s.text;
        EXPECT_TRUE(watched == plain) << when << ": " << s.text;
        return watched;
    }

    bool found(const Outcome &o, const std::string &relPath) const
    {
        return std::find(o.results.begin(), o.results.end(), m_tree.path(relPath))
               != o.results.end();
    }

    TempTree m_tree{TempTree::Entries{
        {"project/", ""},
        {"src/main.c", "int main(void)\n{\n    return GIT_ROOT_DIR;\n}\n"},
        {"src/util.c", "static int Return_value;\r\nreturn 0;\r\n"},
        {"src/readme.txt", "Nothing to see here.\n"},
        {"src/empty.txt", ""},
        {"src/lib/words.txt", "return returned returns; the word return\n"},
        {"src/lib/deep/x.h", "#define git_root_dir 1\n"},
        {"src/lib/deep/y.h", "#define other 2\n"},
        {"src/other/z.c", "return GIT_ROOT_DIR;\n"},
    }};
    ListedFileWatch m_watch;
};

const std::vector<std::pair<std::string, Search>> &searches()
{
    static const std::vector<std::pair<std::string, Search>> table = {
        {"rare text", {"GIT_ROOT_DIR"}},
        {"rare text ignoring case", {"GIT_ROOT_DIR", false}},
        {"frequent word", {"return"}},
        {"short text, every file read", {"re"}},
        {"in no file", {"no file holds this"}},
        {"a sub-directory", {"return", true, "src/lib"}},
        {"without sub-directories", {"return", true, "src", false}},
        {"file names", {"*.h", true, "src", true, true}},
        {"other masks", {"return", true, "src", true, false, "*.c;*.h"}},
        {"other masks, rare text", {"GIT_ROOT_DIR", false, "src", true, false, "*.h"}},
    };
    return table;
}

} // namespace

TEST_F(ListedFileWatchTest, WatchedSearchesGiveWhatUnwatchedOnesGive)
{
    for (int round = 0; round < 3; ++round)
        for (const auto &[name, search] : searches()) {
            const Outcome o = expectSame(search, name + " round " + std::to_string(round));
            EXPECT_EQ(o.notices, Lines{}) << name;
        }
    // After the first search every listed file is vouched for: later ones stat none.
    for (const char *file : {"src/main.c", "src/empty.txt", "src/lib/deep/y.h", "src/other/z.c"})
        EXPECT_NE(m_watch.known(m_tree.path(file)), nullptr) << file;
    // And the later rounds searched through the index opened by the first.
    EXPECT_NE(m_watch.keptIndex(m_tree.path("project/idx.vxk")), nullptr);
}

// The index opened by one search serves the next ones until its file is written anew: then the
// new one is opened and verified, and a damaged one is reported and not kept.
TEST_F(ListedFileWatchTest, TheKeptIndexServesUntilItsFileIsWrittenAgain)
{
    const std::string indexFile = m_tree.path("project/idx.vxk");
    const Search rare{"GIT_ROOT_DIR"};
    expectSame(rare, "first");
    const auto first = m_watch.keptIndex(indexFile);
    ASSERT_NE(first, nullptr);
    expectSame(rare, "again");
    EXPECT_EQ(m_watch.keptIndex(indexFile).get(), first.get());
    // A search that asks no index leaves it kept.
    expectSame({"*.h", true, "src", true, true}, "file names");
    EXPECT_EQ(m_watch.keptIndex(indexFile).get(), first.get());

    m_tree.write("src/readme.txt", "Now GIT_ROOT_DIR, and longer than before.\n");
    const vx::IndexUpdate update
        = vx::updateProjectIndex({m_tree.path("project/idx.vxi"), m_tree.path("project/idx.vxj")});
    ASSERT_TRUE(update.result) << update.result.message;
    ASSERT_EQ(update.reindexed, 1);
    const Outcome updated = expectSame(rare, "index updated");
    EXPECT_TRUE(found(updated, "src/readme.txt"));
    const auto second = m_watch.keptIndex(indexFile);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), first.get());
    const auto readme = second->find(m_tree.path("src/readme.txt"));
    ASSERT_TRUE(readme.has_value());
    EXPECT_EQ(second->file(*readme).size, 42);
    EXPECT_EQ(second->file(*readme).kind, vx::ProjectIndex::Listed);

    // One byte of the postings flipped, in a file written anew as the builder writes one.
    auto bytes = vx::readWholeFile(indexFile);
    ASSERT_TRUE(bytes.has_value());
    (*bytes)[bytes->size() / 2] ^= 0x20;
    m_tree.write("project/idx.new", *bytes);
    ASSERT_EQ(::rename(m_tree.path("project/idx.new").c_str(), indexFile.c_str()), 0);
    const Outcome damaged = expectSame(rare, "index damaged");
    EXPECT_EQ(damaged.notices, Lines{"notice: the content index " + indexFile
                                     + " is damaged; every listed file is searched"});
    EXPECT_TRUE(found(damaged, "src/readme.txt"));
    EXPECT_EQ(m_watch.keptIndex(indexFile), nullptr);
}

TEST_F(ListedFileWatchTest, ChangesBetweenSearchesAreFound)
{
    expectSame({"GIT_ROOT_DIR"}, "first");
    struct Change
    {
        const char *what;
        std::function<void()> make;
        const char *file;
        bool foundAfter;
    };
    const std::vector<Change> changes = {
        {"gains the text", [&] { m_tree.write("src/readme.txt", "Now GIT_ROOT_DIR.\n"); },
         "src/readme.txt", true},
        {"gains it at the same size and time",
         [&] {
             const std::string path = m_tree.path("src/lib/deep/x.h");
             struct stat before
             {};
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             m_tree.write("src/lib/deep/x.h", "#define GIT_ROOT_DIR 1\n");
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         "src/lib/deep/x.h", true},
        {"loses the text", [&] { m_tree.write("src/main.c", "int main;\n"); }, "src/main.c", false},
        {"removed", [&] { ASSERT_EQ(::unlink(m_tree.path("src/other/z.c").c_str()), 0); },
         "src/other/z.c", false},
        {"created again", [&] { m_tree.write("src/other/z.c", "GIT_ROOT_DIR again\n"); },
         "src/other/z.c", true},
        {"replaced by a rename",
         [&] {
             m_tree.write("src/empty.new", "GIT_ROOT_DIR\n");
             ASSERT_EQ(::rename(m_tree.path("src/empty.new").c_str(),
                                m_tree.path("src/empty.txt").c_str()),
                       0);
         },
         "src/empty.txt", true},
        {"its folder made anew",
         [&] {
             std::filesystem::remove_all(m_tree.path("src/lib/deep"));
             m_tree.write("src/lib/deep/y.h", "GIT_ROOT_DIR in a new folder\n");
         },
         "src/lib/deep/y.h", true},
        {"its folder renamed away and another put in its place",
         [&] {
             std::filesystem::rename(m_tree.path("src/lib"), m_tree.path("lib.old"));
             m_tree.write("src/lib/words.txt", "GIT_ROOT_DIR, elsewhere\n");
         },
         "src/lib/words.txt", true},
    };
    for (const Change &c : changes) {
        c.make();
        const Outcome o = expectSame({"GIT_ROOT_DIR"}, c.what);
        EXPECT_EQ(found(o, c.file), c.foundAfter) << c.what;
        EXPECT_EQ(o.notices, Lines{}) << c.what;
        // A search with nothing changed in between gives the same again.
        EXPECT_TRUE(run({"GIT_ROOT_DIR"}, &m_watch) == o) << c.what;
    }
}

// A listed link: what it names lies in a folder nobody watches, so it is stat'ed every time.
TEST_F(ListedFileWatchTest, ALinkedFileIsCheckedEveryTime)
{
    TempTree outside{{"target.c", "nothing yet\n"}};
    const std::string link = m_tree.path("src/link.c");
    ASSERT_EQ(::symlink(outside.path("target.c").c_str(), link.c_str()), 0);
    ProjectGenerator generator(m_tree.path("project/"));
    ASSERT_EQ(generator.generate({"idx", m_tree.path("src"), "*.*", true, true}).status,
              ProjectGenerator::Status::Written);
    EXPECT_FALSE(found(expectSame({"GIT_ROOT_DIR"}, "first"), "src/link.c"));
    outside.write("target.c", "now GIT_ROOT_DIR\n");
    EXPECT_TRUE(found(expectSame({"GIT_ROOT_DIR"}, "target changed"), "src/link.c"));
}

TEST_F(ListedFileWatchTest, AWatchLimitFallsBackToCheckingEveryFile)
{
    ListedFileWatch::setWatchLimitForTests(1);
    const std::string notice
        = "notice: changes in the folders of project idx.vxi cannot be followed: the user's "
          "limit of watched folders is reached at "
          + m_tree.path("src/lib/");
    for (int round = 0; round < 2; ++round)
        for (const auto &[name, search] : searches()) {
            const Outcome watched = run(search, &m_watch);
            const Outcome plain = run(search, nullptr);
            EXPECT_EQ(watched.results, plain.results) << name;
            EXPECT_EQ(watched.found, plain.found) << name;
            ASSERT_EQ(watched.notices.size(), 1u) << name;
            EXPECT_EQ(watched.notices[0], notice + "; every listed file is checked") << name;
        }
    m_tree.write("src/readme.txt", "GIT_ROOT_DIR\n");
    EXPECT_TRUE(found(run({"GIT_ROOT_DIR"}, &m_watch), "src/readme.txt"));
    EXPECT_TRUE(m_watch.off());
    // The index stays open all the same: only the files' states need the watch.
    EXPECT_NE(m_watch.keptIndex(m_tree.path("project/idx.vxk")), nullptr);
}

// More changes than the kernel queues: the states are dropped once, with the notice, and the
// next search is served by the watch again.
TEST_F(ListedFileWatchTest, AnOverflowChecksEveryFileOnce)
{
    expectSame({"GIT_ROOT_DIR"}, "first");
    const std::string a = m_tree.path("src/readme.txt"), b = m_tree.path("src/util.c");
    // Equal events in a row are merged: two files in turn are not. The kernel queues 16384 by
    // default.
    for (int i = 0; i < 20000; ++i)
        for (const std::string &path : {a, b})
            ASSERT_EQ(::chmod(path.c_str(), (i & 1) ? 0644 : 0640), 0);
    m_tree.write("src/readme.txt", "GIT_ROOT_DIR\n");
    const Outcome overflowed = run({"GIT_ROOT_DIR"}, &m_watch);
    EXPECT_EQ(overflowed.notices,
              Lines{"notice: changes in the folders of project idx.vxi cannot be followed: more "
                    "changes came than the watch could follow; every listed file is checked"});
    EXPECT_TRUE(found(overflowed, "src/readme.txt"));
    const Outcome next = expectSame({"GIT_ROOT_DIR"}, "after the overflow");
    EXPECT_EQ(next.results, overflowed.results);
    EXPECT_EQ(next.notices, Lines{});
}
