#include "common/filewrite.h"
#include "encodedtext.h"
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
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// One tree made into two projects of the same files: "idx" with a content index, "plain"
// without. Every search must give the same calls through both.
class IndexedSearchTest : public ::testing::Test
{
protected:
    IndexedSearchTest()
    {
        ProjectGenerator generator(m_tree.path("project/"));
        for (const auto &[name, index] : {std::pair{"idx", true}, std::pair{"plain", false}}) {
            const auto outcome = generator.generate({name, m_tree.path("src"), "*.*", true, index});
            EXPECT_EQ(outcome.status, ProjectGenerator::Status::Written)
                << outcome.writeResult.message;
        }
        EXPECT_TRUE(vx::fileExists(m_tree.path("project/idx.vxk")));
        EXPECT_FALSE(vx::fileExists(m_tree.path("project/plain.vxk")));
    }

    struct Search
    {
        std::string text;
        bool caseSensitive = true;
        bool word = false;
        std::string path = "src";
        bool subDirs = true;
        bool regex = false;
        std::string encoding = "bytes";
    };

    // What a search leaves: result lines, file-view lines, the last text of every panel and
    // the found count (the scanner's and the worker's calls interleave freely, these do not),
    // and the notices.
    struct Outcome
    {
        Lines results, view, panels, notices;
        int64_t found = -1;
        bool operator==(const Outcome &) const = default;
    };

    Outcome run(const Search &s, const std::string &project, int level)
    {
        SearchRequest r;
        r.option.SearchText = s.text;
        r.option.SearchPath = m_tree.path(s.path);
        r.option.SearchExt = "*.*";
        r.option.ProjectName = project + ".vxi";
        r.option.DisplayInfoLevel = level;
        r.flags.SubDir = s.subDirs;
        r.flags.CaseSenstive = s.caseSensitive;
        r.flags.Word = s.word;
        r.flags.Regex = s.regex;
        r.encoding.setting = s.encoding;
        RecordingHost host;
        TPrjThread scanner(host, r, m_tree.path("project/"));
        scanner.Start();
        scanner.WaitFor();
        Outcome out{host.results(), host.fileViewLines(), {}, {}, host.foundCount()};
        for (int panel = 0; panel < 4; ++panel)
            out.panels.push_back(host.lastStatus(panel));
        for (const std::string &call : host.calls())
            if (call.starts_with("notice: "))
                out.notices.push_back(call);
        return out;
    }

    void expectSame(const std::vector<std::pair<std::string, Search>> &cases)
    {
        for (const auto &[name, search] : cases)
            for (int level : {0, 1, 2}) {
                const Outcome plain = run(search, "plain", level);
                const Outcome indexed = run(search, "idx", level);
                EXPECT_EQ(indexed.results, plain.results) << name << " level " << level;
                EXPECT_TRUE(indexed == plain) << name << " level " << level;
            }
    }

    TempTree m_tree{TempTree::Entries{
        {"project/", ""},
        {"src/main.c", "int main(void)\n{\n    return GIT_ROOT_DIR;\n}\n"},
        {"src/util.c", "static int Return_value;\r\nreturn 0;\r\nRETURN\r\n"},
        {"src/readme.txt", "Nothing to see here. Ab ab AB.\n"},
        {"src/empty.txt", ""},
        {"src/lib/caf\xc3\xa9.txt", "caf\xc3\xa9 au lait\nCAF\xc3\x89 NOIR\n\xff\xfe bytes\n"},
        {"src/lib/words.txt", "return returned returns; the word return\n"},
        {"src/lib/data.bin", dataBytes(11, 50000) + "return GIT_ROOT_DIR" + dataBytes(12, 9000)},
        {"src/lib/deep/x.h", "#define git_root_dir 1\n"},
        {"src/lib/kelvin.txt", "\xe2\x84\xaa"
                               "elvin\n"},
        {"src/lib/big5.txt",
         encodeText("return 這是一個中文檔案\n包含中文字，繁體中文測試。\n", "Big5")},
        {"src/lib/utf16.txt", "\xFF\xFE" + encodeText("return 中文\n", "UTF-16LE")},
        {"src/lib/utf16be.txt", "\xFE\xFF" + encodeText("GIT_ROOT_DIR 中文 crème\n", "UTF-16BE")},
        {"src/lib/utf16plain.txt", encodeText("return GIT_ROOT_DIR 中文\n", "UTF-16LE")},
        {"src/lib/latin.txt", encodeText("Café crème: GIT_ROOT_DIR, return\n", "windows-1252")},
        {"src/lib/gbk.txt", encodeText("return 中文测试，简体中文。GIT_ROOT_DIR\n", "GBK")},
    }};
};

} // namespace

TEST_F(IndexedSearchTest, SameResultsAsWithoutTheIndex)
{
    expectSame({
        {"short text", {"ab"}},
        {"short text ignoring case", {"ab", false}},
        {"two bytes and a blank", {" a"}},
        {"frequent word", {"return"}},
        {"frequent word ignoring case", {"return", false}},
        {"whole word", {"return", true, true}},
        {"whole word ignoring case", {"return", false, true}},
        {"rare text", {"GIT_ROOT_DIR"}},
        {"rare text ignoring case", {"GIT_ROOT_DIR", false}},
        {"long text", {"static int Return_value;"}},
        {"text across a line break", {"value;\r\nreturn"}},
        {"non-ASCII bytes", {"caf\xc3\xa9"}},
        {"non-ASCII bytes ignoring case", {"CAF\xc3\x89", false}},
        {"bytes above 0x7f", {"\xff\xfe b"}},
        {"in no file", {"no file holds this text"}},
        {"blanks around the text are trimmed", {"  return  "}},
        {"a sub-directory only", {"return", true, false, "src/lib"}},
        {"without sub-directories", {"return", false, false, "src", false}},
    });
}

// The index looks a regular expression up by the bytes every match holds, or not at all: it
// must never leave out a file that matches.
TEST_F(IndexedSearchTest, RegularExpressionsFindWhatTheyFindWithoutTheIndex)
{
    const auto regex = [](const char *pattern, bool caseSensitive = true, bool word = false) {
        return Search{pattern, caseSensitive, word, "src", true, true};
    };
    expectSame({
        {"rare literal", regex("GIT_[A-Z]+_DIR")},
        {"rare literal ignoring case", regex("git_[a-z]+_dir", false)},
        {"frequent literal", regex("return [A-Z_]+;")},
        {"no literal", regex("\\w+_\\w+")},
        {"alternation: no single literal", regex("NOIR|lait")},
        {"non-ASCII folded", regex("caf\xc3\xa9", false)},
        {"Kelvin sign", regex("kelvin", false)},
        {"whole word", regex("returns?", true, true)},
        {"in no file", regex("no file holds[0-9]+this")},
    });
    EXPECT_FALSE(run(regex("GIT_[A-Z]+_DIR"), "idx", 0).results.empty());
    EXPECT_FALSE(run(regex("caf\xc3\xa9", false), "idx", 0).results.empty());
}

// A search that decodes files finds its text in other bytes than the index saw, but only in the
// files it decodes: the index still narrows it, and never changes what it finds.
TEST_F(IndexedSearchTest, DecodingSearchesFindWhatTheyFindWithoutTheIndex)
{
    const auto in = [](const char *encoding, Search s) {
        s.encoding = encoding;
        return s;
    };
    Search chinese{"中文"}, ascii{"return"};
    chinese.encoding = ascii.encoding = "auto";
    for (const Search &search : {chinese, ascii}) {
        const Outcome plain = run(search, "plain", 0);
        for (const char *file : {"src/lib/big5.txt", "src/lib/utf16.txt"})
            EXPECT_NE(std::find(plain.results.begin(), plain.results.end(), m_tree.path(file)),
                      plain.results.end())
                << search.text << " in " << file;
    }
    Search regex{"GIT_[A-Z]+_DIR"};
    regex.regex = true;
    expectSame({
        {"Chinese text, auto", chinese},
        {"ASCII text, auto", ascii},
        {"rare ASCII text in UTF-16 and legacy files", in("auto", {"GIT_ROOT_DIR"})},
        {"rare ASCII text ignoring case", in("auto", {"git_root_dir", false})},
        {"whole word, auto", in("auto", {"return", true, true})},
        {"Latin text in a legacy file", in("auto", {"crème"})},
        {"Latin text ignoring case", in("auto", {"Café", false})},
        {"UTF-8 text in no file", in("auto", {"ça n'existe pas"})},
        {"regular expression, auto", in("auto", regex)},
        {"single-byte legacy, ASCII", in("windows-1252", {"GIT_ROOT_DIR"})},
        {"single-byte legacy, non-ASCII", in("windows-1252", {"crème"})},
        {"double-byte legacy, ASCII", in("GBK", {"return"})},
        {"double-byte legacy, Chinese", in("GBK", {"中文"})},
        {"UTF-8, non-ASCII", in("UTF-8", {"caf\xc3\xa9"})},
        {"UTF-16, ASCII", in("UTF-16LE", {"return"})},
    });
}

// An index that claims no file holds any trigram shows which files a search rules out by the
// index and which it reads whatever the index says.
TEST_F(IndexedSearchTest, WhichFilesADecodingSearchReadsWhateverTheIndexSays)
{
    ProjectIndexBuilder lying;
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(m_tree.path("src")))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    for (const std::string &path : files) {
        struct stat st
        {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        const auto ns = [](const timespec &t) {
            return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        lying.addKnown(path, st.st_size, ns(st.st_mtim), ns(st.st_ctim), vx::ProjectIndex::Listed,
                       vx::ProjectIndex::readingOf(vx::autoReading(readFileBytes(path))), {}, {});
    }
    ASSERT_TRUE(vx::writeFileReplacing(m_tree.path("project/idx.vxk"), lying.bytes()));

    const std::vector<std::string> utf16 = {"src/lib/utf16.txt", "src/lib/utf16be.txt"};
    const std::vector<std::string> decoded
        = {"src/lib/utf16.txt", "src/lib/utf16be.txt", "src/lib/big5.txt", "src/lib/gbk.txt",
           "src/lib/latin.txt"};
    struct Case
    {
        const char *name;
        Search search;
        std::optional<std::vector<std::string>> read; // nothing: every file
    };
    Search regex{"GIT_[A-Z]+_DIR"};
    regex.regex = true;
    const auto in = [](const char *encoding, Search s) {
        s.encoding = encoding;
        return s;
    };
    const std::vector<Case> cases = {
        {"bytes", {"GIT_ROOT_DIR"}, std::vector<std::string>{}},
        {"auto, ASCII", in("auto", {"GIT_ROOT_DIR"}), utf16},
        {"auto, ASCII ignoring case", in("auto", {"git_root_dir", false}), utf16},
        {"auto, Chinese", in("auto", {"中文"}), decoded},
        {"auto, Latin", in("auto", {"crème"}), decoded},
        {"auto, regular expression", in("auto", regex), decoded},
        {"single-byte legacy, ASCII", in("windows-1252", {"GIT_ROOT_DIR"}),
         std::vector<std::string>{}},
        {"single-byte legacy, non-ASCII", in("windows-1252", {"crème"}), std::nullopt},
        {"double-byte legacy, ASCII", in("GBK", {"return"}), std::nullopt},
    };
    for (const Case &c : cases) {
        const Lines truth = run(c.search, "plain", 0).results;
        const Lines narrowed = run(c.search, "idx", 0).results;
        const auto has = [&](const Lines &lines, const std::string &path) {
            return std::find(lines.begin(), lines.end(), path) != lines.end();
        };
        EXPECT_FALSE(truth.empty()) << c.name;
        for (const std::string &path : files) {
            const bool read = !c.read
                              || std::any_of(c.read->begin(), c.read->end(),
                                             [&](const auto &f) { return m_tree.path(f) == path; });
            EXPECT_EQ(has(narrowed, path), read && has(truth, path)) << c.name << ": " << path;
        }
    }
}

TEST_F(IndexedSearchTest, ChangedAndRemovedFilesAfterIndexing)
{
    // Gains the text: size and time change.
    m_tree.write("src/readme.txt", "Now it says GIT_ROOT_DIR and return.\n");
    // Gains it with the same size and the old modification time put back: only the change
    // time tells.
    const std::string empty = m_tree.path("src/lib/deep/x.h");
    struct stat before
    {};
    ASSERT_EQ(::stat(empty.c_str(), &before), 0);
    m_tree.write("src/lib/deep/x.h", "#define GIT_ROOT_DIR 1\n");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, empty.c_str(), times, 0), 0);
    // Gone.
    ASSERT_EQ(::unlink(m_tree.path("src/main.c").c_str()), 0);
    // Not listed in the project at all.
    m_tree.write("src/new.c", "return GIT_ROOT_DIR;");

    const Lines found = run({"GIT_ROOT_DIR"}, "idx", 0).results;
    const auto has = [&](const std::string &path) {
        return std::find(found.begin(), found.end(), m_tree.path(path)) != found.end();
    };
    EXPECT_TRUE(has("src/readme.txt"));
    EXPECT_TRUE(has("src/lib/deep/x.h"));
    expectSame({
        {"changed files", {"GIT_ROOT_DIR"}},
        {"changed files ignoring case", {"git_root_dir", false}},
        {"frequent word", {"return"}},
    });
}

TEST_F(IndexedSearchTest, ADamagedIndexIsReportedAndLeftUnused)
{
    // The checksum is checked while the names are looked up: wherever the flipped bit lies,
    // in the lists or in the last filter where nothing else would notice it, no file may be
    // ruled out by it.
    const std::string indexFile = m_tree.path("project/idx.vxk");
    const std::string good = readFileBytes(indexFile);
    for (const size_t at : {good.size() / 2, good.size() - 1}) {
        std::string bytes = good;
        bytes[at] ^= 0x20;
        m_tree.write("project/idx.vxk", bytes);
        for (const char *text : {"return", "GIT_ROOT_DIR"}) {
            const Outcome plain = run({text}, "plain", 1);
            Outcome indexed = run({text}, "idx", 1);
            EXPECT_EQ(indexed.notices, Lines{"notice: the content index " + indexFile
                                             + " is damaged; every listed file is searched"})
                << at << " " << text;
            indexed.notices.clear();
            EXPECT_TRUE(indexed == plain) << at << " " << text;
        }
    }
}

TEST_F(IndexedSearchTest, AProjectMadeAgainWithoutAnIndexLosesIt)
{
    ProjectGenerator generator(m_tree.path("project/"));
    const auto outcome = generator.generate({"idx", m_tree.path("src"), "*.*", true, false});
    ASSERT_EQ(outcome.status, ProjectGenerator::Status::Written);
    EXPECT_FALSE(vx::fileExists(m_tree.path("project/idx.vxk")));
    EXPECT_TRUE(run({"return"}, "idx", 2) == run({"return"}, "plain", 2));
}
