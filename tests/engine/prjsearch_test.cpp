/*
 * Tests project search, where a list file (.vxi) has a header line of masks and then directory
 * lines of the form "dir(offset,length)", each pointing at a byte range of names in a names file
 * (.vxj). The fixture writes a small tree and a hand-made project over it. `paths` runs a
 * TPrjThread to the end and keeps the first line of each result block. The cases cover how the
 * start directory is looked up, names that are gone, damaged list and names files, the size
 * filter, and batched counts. They also check that generated projects give exactly what a
 * TDirThread walk gives, and test the line parser and name reader on their own.
 */
#include "engine/dirsearch.h"
#include "engine/prjsearch.h"
#include "index/projectfiles.h"
#include "index/projectgenerator.h"
#include "recordinghost.h"
#include "temptree.h"
#include "testrequest.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using Lines = std::vector<std::string>;

// The example project over "Src/" with sub-directories, files in real case.
class PrjSearchTest : public ::testing::Test
{
protected:
    // The byte ranges follow from the names file: "main.c\r\n", "util.c\r\n" and "util.h\r\n" are
    // 8 bytes each, so the Src/ block is (0,24), and "a.c\r\n" follows it as the lib/ block
    // (24,5).
    PrjSearchTest()
    {
        // m_src is absolute and ends in a slash; the "no slash" case cuts that last character off.
        m_src = m_tree.path("Src/");
        m_tree.write("project/demo.vxi",
                     m_src + "*.c;*.h;(s)\r\n" + m_src + "(0,24)\r\n" + m_src + "lib/(24,5)\r\n");
        m_tree.write("project/demo.vxj", "main.c\r\nutil.c\r\nutil.h\r\na.c\r\n");
    }

    // The project name is looked up in the project folder that `paths` hands to TPrjThread, not
    // taken as a path.
    SearchRequest request(const std::string &path, bool subDirs,
                          const std::string &masks = "*.c;*.h")
    {
        SearchRequest r = testRequest(path, "key", masks);
        r.option.ProjectName = "demo.vxi";
        r.flags.SubDir = subDirs;
        return r;
    }

    // EXPECT_EQ on endCount checks that the end is reported exactly once per search.
    Lines paths(const SearchRequest &r)
    {
        RecordingHost host;
        TPrjThread scanner(host, r, m_tree.path("project/"));
        scanner.Start();
        scanner.WaitFor();
        EXPECT_EQ(host.endCount(), 1);
        Lines out;
        const Lines results = host.results();
        // Each block starts with the file's path and ends with a "-----" line, so the line after a
        // separator, or the very first line, is a path.
        for (size_t i = 0; i < results.size(); ++i)
            if (i == 0 || results[i - 1].starts_with("-----"))
                out.push_back(results[i]);
        return out;
    }

    Lines files(const Lines &relative) const
    {
        Lines out;
        for (const auto &r : relative)
            out.push_back(m_tree.path(r));
        return out;
    }

    // Every file holds the search text, so each listed file that exists and passes the masks is a
    // hit.
    TempTree m_tree{TempTree::Entries{{"Src/main.c", "key"},
                                      {"Src/util.c", "key"},
                                      {"Src/util.h", "key"},
                                      {"Src/lib/a.c", "key"}}};
    std::string m_src;
};

// Only ASCII letters are raised, which is enough to make a path differ by case on a case-sensitive
// file system.
std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

} // namespace

TEST_F(PrjSearchTest, LookupOfTheStartDirectory)
{
    const Lines all = files({"Src/main.c", "Src/util.c", "Src/util.h", "Src/lib/a.c"});
    const Lines root = files({"Src/main.c", "Src/util.c", "Src/util.h"});
    struct Case
    {
        const char *what;
        std::string path;
        bool subDirs;
        Lines expected;
    };
    // "a prefix that is no directory" drops "c/" from ".../Src/", leaving ".../Sr", which starts
    // no directory line and so yields nothing.
    const std::vector<Case> cases = {
        {"root, sub-directories", m_src, true, all},
        {"root, no slash", m_src.substr(0, m_src.size() - 1), true, all},
        {"root alone", m_src, false, root},
        // Names differ by case on this file system: the walk of another case finds nothing.
        {"root in other case", upper(m_src), true, {}},
        {"root with blanks around", "  " + m_src + "\t", false, root},
        {"lib with sub-directories", m_src + "lib", true, files({"Src/lib/a.c"})},
        {"lib alone", m_src + "lib/", false, files({"Src/lib/a.c"})},
        {"lib in other case", m_src + "LIB/", false, {}},
        // No line of its own: the first directory below it.
        {"above the root, alone", m_tree.root(), false, root},
        {"above the root", m_tree.root(), true, all},
        {"not in the project", m_src + "other/", true, {}},
        {"a prefix that is no directory", m_src.substr(0, m_src.size() - 2), true, {}},
    };
    // Each result is compared as a whole list, so order matters too: the root block comes before
    // lib/.
    for (const Case &c : cases)
        EXPECT_EQ(paths(request(c.path, c.subDirs)), c.expected) << c.what;
}

TEST_F(PrjSearchTest, HeaderLineIsNeverALookupHit)
{
    // A header naming the root exactly, searched without sub-directories, still gives the
    // root's own block.
    m_tree.write("project/demo.vxi", m_src + "*.c;*.h;\r\n" + m_src + "(0,24)\r\n");
    EXPECT_EQ(paths(request(m_src, false)), files({"Src/main.c", "Src/util.c", "Src/util.h"}));
}

TEST_F(PrjSearchTest, NamesMustStillExistAndPassMasks)
{
    // util.c stays listed but no longer exists, and the "*.c" mask drops util.h, so only main.c
    // and lib/a.c remain.
    m_tree.write("Src/util.c", "");
    std::remove(m_tree.path("Src/util.c").c_str());
    EXPECT_EQ(paths(request(m_src, true, "*.c")), files({"Src/main.c", "Src/lib/a.c"}));
}

TEST_F(PrjSearchTest, DirectoryMatchesOnlyAtLineStart)
{
    // A directory whose path holds the start directory's path further in.
    const std::string outer = "outer" + m_src;
    // m_src is absolute, so this relative path holds the whole start path deeper down:
    // root/outer/…/Src/.
    m_tree.write(outer + "x.c", "key");
    // x.c's range (24,5) follows the three 8-byte names, as in the fixture.
    m_tree.write("project/demo.vxi", m_tree.root() + "*.c;(s)\r\n" + m_src + "(0,24)\r\n"
                                         + m_tree.path(outer) + "(24,5)\r\n");
    m_tree.write("project/demo.vxj", "main.c\r\nutil.c\r\nutil.h\r\nx.c\r\n");
    EXPECT_EQ(paths(request(m_src, true)), files({"Src/main.c", "Src/util.c", "Src/util.h"}));
    EXPECT_EQ(paths(request(m_tree.root(), true)),
              files({"Src/main.c", "Src/util.c", "Src/util.h", outer + "x.c"}));
}

TEST_F(PrjSearchTest, LongDirectoryLinesAreRead)
{
    // A 120-character directory name makes a line longer than a short fixed buffer would hold; x.c
    // is the only name, 5 bytes with its CRLF.
    const std::string deep = "Src/" + std::string(120, 'd') + "/";
    m_tree.write(deep + "x.c", "key");
    m_tree.write("project/demo.vxi", m_src + "*.c;(s)\r\n" + m_tree.path(deep) + "(0,5)\r\n");
    m_tree.write("project/demo.vxj", "x.c\r\n");
    EXPECT_EQ(paths(request(m_src, true)), files({deep + "x.c"}));
}

TEST_F(PrjSearchTest, BrokenFilesGiveNothingOrWhatCanBeRead)
{
    struct Case
    {
        const char *what;
        std::string list, names;
        Lines expected;
    };
    // In "empty name ends the block", 16 bytes span "main.c\r\n\r\nutil.c" (8+2+6), yet util.c is
    // not found because the empty line stops the block. In "names file short", 24 bytes are asked
    // but only 10 exist, so main.c is read and the cut-off "ut" is not found.
    const std::vector<Case> cases = {
        {"names file short", m_src + "*.c;(s)\r\n" + m_src + "(0,24)\r\n", "main.c\r\nut",
         files({"Src/main.c"})},
        {"offset beyond the end",
         m_src + "*.c;(s)\r\n" + m_src + "(500,5)\r\n" + m_src + "lib/(24,5)\r\n",
         "main.c\r\nutil.c\r\nutil.h\r\na.c\r\n", files({"Src/lib/a.c"})},
        {"length 0 skipped", m_src + "*.c;(s)\r\n" + m_src + "(0,0)\r\n" + m_src + "lib/(24,5)\r\n",
         "main.c\r\nutil.c\r\nutil.h\r\na.c\r\n", files({"Src/lib/a.c"})},
        {"no numbers", m_src + "*.c;(s)\r\n" + m_src + "\r\n", "main.c\r\n", {}},
        {"too big", m_src + "*.c;(s)\r\n" + m_src + "(0,99999999999)\r\n", "main.c\r\n", {}},
        {"empty list", "", "main.c\r\n", {}},
        {"empty name ends the block", m_src + "*.c;(s)\r\n" + m_src + "(0,16)\r\n",
         "main.c\r\n\r\nutil.c\r\n", files({"Src/main.c"})},
        // The largest length, on many lines: read as far as the file goes, never allocated.
        {"length far beyond the file",
         m_src + "*.c;(s)\r\n" +
             [this] {
                 std::string lines;
                 for (int i = 0; i < 200; ++i)
                     lines += m_src + "(0,2147483647)\r\n";
                 return lines;
             }(),
         "main.c\r\nutil.c\r\n",
         [this] {
             Lines twice;
             for (int i = 0; i < 200; ++i)
                 for (const auto &f : files({"Src/main.c", "Src/util.c"}))
                     twice.push_back(f);
             return twice;
         }()},
        {"negative offset", m_src + "*.c;(s)\r\n" + m_src + "(-8,8)\r\n" + m_src + "(0,8)\r\n",
         "main.c\r\nutil.c\r\n", files({"Src/main.c"})},
        // Names are joined to their directory: one that would leave it is never read.
        {"names leaving the directory", m_src + "*.c;(s)\r\n" + m_src + "(0,999999)\r\n",
         "../outside.c\r\nlib/a.c\r\n" + m_tree.path("outside.c") + "\r\n..\r\n.\r\nmain.c\r\n",
         files({"Src/main.c"})},
    };
    // outside.c holds the text, so any name that reached it would show up as a hit.
    m_tree.write("outside.c", "key");
    // Both project files are rewritten for each case, so no case depends on the one before it.
    for (const Case &c : cases) {
        m_tree.write("project/demo.vxi", c.list);
        m_tree.write("project/demo.vxj", c.names);
        EXPECT_EQ(paths(request(m_src, true)), c.expected) << c.what;
    }
}

TEST_F(PrjSearchTest, MissingOrUnsafeProjectGivesNothing)
{
    SearchRequest r = request(m_src, true);
    r.option.ProjectName = "none.vxi";
    EXPECT_EQ(paths(r), Lines{});
    // This name points back at the same project through "..", yet it still gives nothing.
    r.option.ProjectName = "../project/demo.vxi";
    EXPECT_EQ(paths(r), Lines{});
}

// main.c is one byte over 2 KB and util.c is exactly 2 KB. Filter mode 1 with 2 keeps only main.c,
// and mode 2 keeps only util.c, so the boundary falls at 2048 bytes.
TEST_F(PrjSearchTest, SizeFilterCountsKilobytes)
{
    m_tree.write("Src/main.c", "key" + std::string(2046, 'x')); // 2049 bytes
    m_tree.write("Src/util.c", "key" + std::string(2045, 'x')); // 2048 bytes
    SearchRequest r = request(m_src, false, "*.c");
    r.flags.UseFilter = 1;
    r.filter.FSize = 1;
    r.filter.FSizeStr1 = 2;
    EXPECT_EQ(paths(r), files({"Src/main.c"}));
    r.filter.FSize = 2;
    EXPECT_EQ(paths(r), files({"Src/util.c"}));
}

// The names n1000.txt to n1129.txt give counts after 61 and 122 files, then the remaining 8 at
// 130. The upper-case mask "*.TXT" still matches these lower-case names.
TEST_F(PrjSearchTest, FileNameSearchListsInBatchesOf61)
{
    std::string names;
    for (int i = 0; i < 130; ++i) {
        const std::string name = "n" + std::to_string(1000 + i) + ".txt";
        m_tree.write("Many/" + name, "");
        names += name + "\r\n";
    }
    const std::string dir = m_tree.path("Many/");
    m_tree.write("project/demo.vxi",
                 dir + "*.txt;\r\n" + dir + "(0," + std::to_string(names.size()) + ")\r\n");
    m_tree.write("project/demo.vxj", names);
    SearchRequest r = request(dir, false);
    r.kind = SearchKind::FileNames;
    r.option.SearchText = "*.TXT";
    RecordingHost host;
    {
        TPrjThread scanner(host, r, m_tree.path("project/"));
        scanner.Start();
        scanner.WaitFor();
    }
    Lines counts;
    for (const auto &call : host.calls())
        if (call.starts_with("found count"))
            counts.push_back(call);
    EXPECT_EQ(counts, (Lines{"found count: 61", "found count: 122", "found count: 130"}));
    EXPECT_EQ(host.results().size(), 130u);
    EXPECT_EQ(host.results().front(), dir + "n1000.txt");
}

TEST_F(PrjSearchTest, GeneratedProjectGivesTheBlocksOfADirectorySearch)
{
    // The extra files test edge cases the walk decides: the upper-case extension in B.H, skip.txt
    // outside the masks, the dot-folder, and Other.C, which does not hold the text.
    m_tree.write("Src/lib/deeper/B.H", "a key and\nkey");
    m_tree.write("Src/lib/deeper/skip.txt", "key");
    m_tree.write("Src/.hidden/h.c", "key");
    m_tree.write("Src/Other.C", "no");
    ProjectGenerator generator(m_tree.path("project/"));
    ASSERT_EQ(generator.generate({"gen", m_src, "*.c;*.h", true}).status,
              ProjectGenerator::Status::Written);
    for (bool subDirs : {true, false}) {
        SearchRequest r = request(m_src, subDirs);
        r.option.ProjectName = "gen.vxi";
        RecordingHost prj, dir;
        {
            TPrjThread scanner(prj, r, m_tree.path("project/"));
            scanner.Start();
            scanner.WaitFor();
        }
        // With no project name, the same request drives a plain directory walk for comparison.
        r.option.ProjectName.clear();
        {
            TDirThread scanner(dir, r);
            scanner.Start();
            scanner.WaitFor();
        }
        EXPECT_FALSE(dir.results().empty());
        EXPECT_EQ(prj.results(), dir.results()) << subDirs;
    }
}

// 43 of the 300 directories hold the text (d0, d7, … d294), and removing d14 leaves 42. 16 of the
// 1500 files hold it (f0, f97, … f1455), and removing f194 leaves 15.
TEST_F(PrjSearchTest, ProjectsOfManyDirectoriesAndNamesGiveTheWalksBlocks)
{
    // Names are looked up many directories and names at a time: the blocks must still come
    // in the walk's order, and a directory or a file gone since the project was made is left
    // out as the walk leaves it out.
    for (int d = 0; d < 300; ++d)
        m_tree.write("Src/d" + std::to_string(d) + "/x.c", d % 7 == 0 ? "key" : "none");
    for (int f = 0; f < 1500; ++f)
        m_tree.write("Src/big/f" + std::to_string(f) + ".c", f % 97 == 0 ? "a key" : "none");
    ProjectGenerator generator(m_tree.path("project/"));
    ASSERT_EQ(generator.generate({"many", m_src, "*.c;*.h", true}).status,
              ProjectGenerator::Status::Written);
    std::filesystem::remove_all(m_tree.path("Src/d14"));
    std::filesystem::remove(m_tree.path("Src/big/f194.c"));
    const auto search = [&](bool project) {
        SearchRequest r = request(m_src, true);
        r.option.ProjectName = project ? "many.vxi" : "";
        RecordingHost host;
        if (project) {
            TPrjThread scanner(host, r, m_tree.path("project/"));
            scanner.Start();
            scanner.WaitFor();
        } else {
            TDirThread scanner(host, r);
            scanner.Start();
            scanner.WaitFor();
        }
        return host.results();
    };
    // Each found file's block ends in a separator line: 42 small directories, 15 big files and
    // the four of the example.
    const Lines walked = search(false);
    EXPECT_EQ(std::count_if(walked.begin(), walked.end(),
                            [](const std::string &line) { return line.starts_with("-----"); }),
              42 + 15 + 4);
    EXPECT_EQ(search(true), walked);
    // With few descriptors to spare, looking the names up must leave the workers enough to open
    // every file with: none may go missing.
    struct rlimit before
    {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit few = before;
    // Only the soft limit is lowered, so setrlimit can raise it back to the saved value
    // afterwards.
    few.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const Lines tight = search(true);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(tight, walked);
}

TEST(PrjSearchParts, ParseListLine)
{
    struct Case
    {
        std::string line;
        std::string dir;
        int64_t offset, length;
        bool ok;
    };
    // Only a final "(offset,length)" counts, so "/a(1,2)/" stays part of the directory. Blanks
    // inside the numbers are allowed, and a trailing blank stays in dir. A zero length, an empty
    // offset, any negative number, or 2147483648 (one past the 32-bit signed maximum) makes the
    // line not ok.
    const std::vector<Case> cases = {
        {"/src/lib/(24,5)", "/src/lib/", 24, 5, true},
        {"/a(1,2)/(0,24)", "/a(1,2)/", 0, 24, true},
        {"/src/ (0, 7) ", "/src/ ", 0, 7, true},
        {"/src/*.c;*.h;(s)", "", 0, 0, false},
        {"/src/(5,0)", "/src/", 0, 0, false},
        {"/src/(,5)", "/src/", 0, 0, false},
        {"(3,4)", "", 3, 4, true},
        {"/x/(2147483648,1)", "/x/", 0, 0, false},
        {"/src/(-5,3)", "/src/", 0, 0, false},
        {"/src/(5,-3)", "/src/", 0, 0, false},
        {"/a-b/(5,3)", "/a-b/", 5, 3, true},
    };
    for (const Case &c : cases) {
        const auto ref = vx::parseProjectDirectoryLine(c.line);
        EXPECT_EQ(ref.ok, c.ok) << c.line;
        // dir, offset and length are only checked when the line is accepted.
        if (c.ok) {
            EXPECT_EQ(ref.dir, c.dir) << c.line;
            EXPECT_EQ(ref.offset, c.offset) << c.line;
            EXPECT_EQ(ref.length, c.length) << c.line;
        }
    }
}

TEST(PrjSearchParts, NextName)
{
    const std::string block = "main.c\r\nutil.c\r\nlast";
    size_t cursor = 0;
    Lines got;
    // The cursor moves past each CRLF. The last name is still returned without one, and an empty
    // return ends the loop.
    for (std::string n = vx::nextProjectName(block, cursor); !n.empty();
         n = vx::nextProjectName(block, cursor))
        got.push_back(n);
    EXPECT_EQ(got, (Lines{"main.c", "util.c", "last"}));
}
