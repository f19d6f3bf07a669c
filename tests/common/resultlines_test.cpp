/*
 * Tests reading a result page back into files. locateHit walks up from a row to its block's path
 * line and takes the line number from a "(n):" prefix, passing over blocks whose file does not
 * exist. hitOrdinal counts earlier hit lines with the same number. Both read the page only through
 * a row-to-text callback, and locateHit takes an optional existence check that defaults to the
 * file system. escapeLineBreaks and unescapeLineBreaks carry names holding backslashes or line
 * breaks through a one-name-per-line page. readFile and checkSearchRequest are checked for byte
 * ranges, errors and the order of a request's problems.
 */
#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/requestcheck.h"
#include "common/resultlines.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <unistd.h>

using namespace vx;

namespace {

// The separator is kept as a std::string so it can sit in the vector of page lines below.
const std::string kSep(kSeparatorLine);

// A page of two blocks and a file-name listing; "/gone.c" does not exist.
const std::vector<std::string> kPage = {
    "needle in /src/*.c",           // 0
    "/src/a.c",                     // 1
    "   (12): a needle",            // 2
    "   (7): (3) needle",           // 3
    "Found \"needle \"  2  times.", // 4
    kSep,                           // 5
    "/gone.c",                      // 6
    "   (1): needle",               // 7
    kSep,                           // 8
    "/src/b.c",                     // 9
    "   (x1): needle",              // 10
    "   (): needle",                // 11
    "   (99999999999): needle",     // 12
    "",                             // 13
    "   (4): after an empty line",  // 14
};

} // namespace

TEST(LocateHit, FindsTheBlockPathAndLineNumber)
{
    const std::set<std::string> existing = {"/src/a.c", "/src/b.c"};
    // Existence is answered from this set, so /gone.c counts as missing without touching the disk.
    const auto exists = [&](const std::string &path) {
        return existing.count(path) > 0;
    };
    // The row is an int so that -1 can be passed; it is only turned into an index for rows the
    // page holds.
    const auto lineAt = [](int row) {
        return std::string_view(kPage[size_t(row)]);
    };
    struct Case
    {
        const char *name;
        int row;
        // nullopt means the row leads to no file; a line number of 0 means a file was found but
        // the row names no line in it.
        std::optional<HitPlace> hit;
    };
    // Row 7 sits in the block of /gone.c, which exists rejects, so it gives nothing; rows 13 and
    // 14 show that an empty line ends the walk upward, even below it where the row itself looks
    // like a hit.
    const std::vector<Case> cases = {
        {"description line", 0, std::nullopt},
        {"path line", 1, HitPlace{"/src/a.c", 0}},
        {"hit line", 2, HitPlace{"/src/a.c", 12}},
        {"number in the text is not the line's", 3, HitPlace{"/src/a.c", 7}},
        {"count line of the block", 4, HitPlace{"/src/a.c", 0}},
        {"separator", 5, std::nullopt},
        {"block of a file that is gone", 7, std::nullopt},
        {"not digits", 10, HitPlace{"/src/b.c", 0}},
        {"no digits", 11, HitPlace{"/src/b.c", 0}},
        {"number too large", 12, HitPlace{"/src/b.c", 0}},
        {"empty line", 13, std::nullopt},
        {"empty line above", 14, std::nullopt},
        {"before the first line", -1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(locateHit(lineAt, c.row, exists), c.hit) << c.name;
}

TEST(LocateHit, AsksTheFileSystemByDefault)
{
    TempTree tree({{"a.c", "x\n"}});
    // b.c is never created in the tree, so its path line at row 3 does not start a block and row 4
    // belongs to a.c.
    const std::vector<std::string> page
        = {"d", tree.path("a.c"), "   (3): x", tree.path("b.c"), "   (4): x"};
    const auto lineAt = [&](int row) {
        return std::string_view(page[size_t(row)]);
    };
    EXPECT_EQ(locateHit(lineAt, 2), (HitPlace{tree.path("a.c"), 3}));
    // A path line of a missing file is passed over up to the block of a file that exists.
    EXPECT_EQ(locateHit(lineAt, 4), (HitPlace{tree.path("a.c"), 4}));
}

// A name's line on the page gives the name back, whatever bytes it holds.
TEST(EscapeLineBreaks, RoundTripsAndLeavesOtherNamesAlone)
{
    struct Case
    {
        std::string name, line;
    };
    // Once a name needs escaping, every backslash in it is doubled, even one before s; a name with
    // no line break and no backslash before n, r or another backslash is written unchanged.
    const std::vector<Case> cases = {
        {"/a/plain.c", "/a/plain.c"},
        {"/a/back\\slash.c", "/a/back\\slash.c"}, // no backslash before n, r or \\: as it is
        // No line break, but read as one if left alone: escaped all the same.
        {"/a/back\\slash\\n.c", "/a/back\\\\slash\\\\n.c"},
        {"/a/b\\rc", "/a/b\\\\rc"},
        {"/a/two\\\\c", "/a/two\\\\\\\\c"},
        {"/a/b\nc", "/a/b\\nc"},
        {"/a/b\r\nc", "/a/b\\r\\nc"},
        {"/a/x\\n\ny", "/a/x\\\\n\\ny"}, // a literal backslash-n beside a real LF
        {"/a/end\\\n", "/a/end\\\\\\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vx::escapeLineBreaks(c.name), c.line) << c.line;
        // An unchanged name gives nullopt when unescaped, so a line that was never escaped is not
        // mistaken for an escaped one.
        if (c.name == c.line)
            EXPECT_EQ(vx::unescapeLineBreaks(c.line), std::nullopt) << c.line;
        else
            EXPECT_EQ(vx::unescapeLineBreaks(c.line), c.name) << c.line;
    }
    // A trailing lone backslash, an unknown escape such as backslash-x, and a line whose only
    // escape is a doubled backslash all give nullopt, since escapeLineBreaks writes none of them
    // for any name.
    for (const char *notEscaped : {"/a/b\\", "/a/b\\x\\n", "/a/b\\\\"})
        EXPECT_EQ(vx::unescapeLineBreaks(notEscaped), std::nullopt) << notEscaped;
}

TEST(LocateHit, FindsANameHoldingALineBreak)
{
    // The name holds both a literal backslash-n and a real line break, so the page line must be
    // unescaped to find the file.
    TempTree tree({{"a\\n\nb.c", "x\n"}});
    const std::vector<std::string> page
        = {"d", vx::escapeLineBreaks(tree.path("a\\n\nb.c")), "   (3): x"};
    const auto lineAt = [&](int row) {
        return std::string_view(page[size_t(row)]);
    };
    EXPECT_EQ(locateHit(lineAt, 2), (HitPlace{tree.path("a\\n\nb.c"), 3}));
}

// "a\nb.c" named with a backslash and an "n", beside "a<LF>b.c": each line finds its own file,
// and a page written before such names were escaped still finds the first.
TEST(LocateHit, TellsABackslashNFromALineBreak)
{
    TempTree tree({{"a\\nb.c", "x\n"}, {"a\nb.c", "x\n"}});
    const std::string literal = tree.path("a\\nb.c"), lineBreak = tree.path("a\nb.c");
    // The two names differ only in backslash-n versus a real line break, so their escaped lines
    // must differ, or one page line would stand for both files.
    ASSERT_NE(vx::escapeLineBreaks(literal), vx::escapeLineBreaks(lineBreak));
    for (const std::string &name : {literal, lineBreak}) {
        const std::vector<std::string> page = {"d", vx::escapeLineBreaks(name), "   (3): x"};
        const auto lineAt = [&](int row) {
            return std::string_view(page[size_t(row)]);
        };
        EXPECT_EQ(locateHit(lineAt, 2), (HitPlace{name, 3})) << page[1];
    }
    ::unlink(lineBreak.c_str());
    const std::vector<std::string> older = {"d", literal, "   (3): x"};
    EXPECT_EQ(locateHit([&](int row) { return std::string_view(older[size_t(row)]); }, 2),
              (HitPlace{literal, 3}));
}

// A file line with several hits has one hit line each: the ordinal tells which one was chosen.
TEST(HitOrdinal, CountsTheHitLinesAboveOfTheSameLine)
{
    const std::vector<std::string> page = {
        "needle in /src/*.c", // 0
        "/src/a.c",           // 1
        "   (3): needle",     // 2
        "   (3): needle",     // 3
        "   (3): needle",     // 4
        "   (4): needle",     // 5
        "Found \"needle \"  4  times.",
        kSep,
        "/src/b.c",       // 8
        "   (4): needle", // 9
    };
    const auto lineAt = [&](int row) {
        return std::string_view(page[size_t(row)]);
    };
    const std::vector<std::pair<int, int>> rowAndOrdinal
        = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 0}, {6, 0}, {9, 0}};
    for (const auto &[row, ordinal] : rowAndOrdinal)
        EXPECT_EQ(hitOrdinal(lineAt, row), ordinal) << "row " << row;
}

TEST(ReadFile, LimitOffsetAndErrors)
{
    TempTree tree({{"f", "0123456789"}, {"empty", ""}, {"dir/", ""}});
    struct Case
    {
        const char *name;
        std::string path;
        size_t limit;
        int64_t offset;
        std::string bytes;
        bool ok;
    };
    // limit caps the bytes read and offset is where reading starts: offset 5 with limit 3 on
    // "0123456789" gives "567"; reading past the end is cut short without error, while a missing
    // file or a directory fails.
    const std::vector<Case> cases = {
        {"whole file", tree.path("f"), SIZE_MAX, 0, "0123456789", true},
        {"head", tree.path("f"), 4, 0, "0123", true},
        {"range", tree.path("f"), 3, 5, "567", true},
        {"range past the end", tree.path("f"), 30, 8, "89", true},
        {"offset past the end", tree.path("f"), 3, 20, "", true},
        {"empty file", tree.path("empty"), SIZE_MAX, 0, "", true},
        {"missing file", tree.path("missing"), SIZE_MAX, 0, "", false},
        {"a directory", tree.path("dir"), SIZE_MAX, 0, "", false},
    };
    for (const Case &c : cases) {
        const FileBytes got = readFile(c.path, c.limit, c.offset);
        EXPECT_EQ(got.bytes, c.bytes) << c.name;
        EXPECT_EQ(got.ok(), c.ok) << c.name << ": " << got.error;
    }
    // readWholeFile gives the whole content, or nullopt for a missing file.
    EXPECT_EQ(readWholeFile(tree.path("f")), std::optional<std::string>("0123456789"));
    EXPECT_EQ(readWholeFile(tree.path("missing")), std::nullopt);
}

TEST(CheckSearchRequest, FirstFailedCheckInStartOrder)
{
    TempTree tree({{"project/demo.vxi", "x"}, {"src/a.c", ""}});
    // Project names are resolved inside this folder; one that climbs out of it counts as missing.
    const std::string projects = tree.path("project/");
    struct Case
    {
        const char *name;
        std::string text, dir, masks, project;
        RequestProblem problem;
        bool regex = false;
    };
    const std::string src = tree.path("src");
    // Only the first failing check is reported: empty masks come before the one-line and pattern
    // checks, so a two-line text without masks gives MasksEmpty, and an invalid pattern comes
    // before a missing project; the pattern is only checked with Regex on.
    const std::vector<Case> cases = {
        {"fine", "w", src, "*.c", "", RequestProblem::None},
        {"fine with a project", "w", src, "*.c", "demo.vxi", RequestProblem::None},
        {"everything empty", "", "", "", "", RequestProblem::TextEmpty},
        {"no directory", "w", "", "", "", RequestProblem::DirectoryEmpty},
        {"missing directory", "w", tree.path("nope"), "", "", RequestProblem::DirectoryMissing},
        {"a file is no directory", "w", tree.path("src/a.c"), "*.c", "",
         RequestProblem::DirectoryMissing},
        {"no masks", "w", src, "", "", RequestProblem::MasksEmpty},
        {"two lines", "a\nb", src, "*.c", "", RequestProblem::TextNotOneLine},
        {"carriage return", "a\rb", src, "*.c", "", RequestProblem::TextNotOneLine},
        {"two lines, no masks", "a\nb", src, "", "", RequestProblem::MasksEmpty},
        {"missing project", "w", src, "*.c", "other.vxi", RequestProblem::ProjectMissing},
        {"project outside the folder", "w", src, "*.c", "../project/demo.vxi",
         RequestProblem::ProjectMissing},
        {"regular expression", "a(b|c)", src, "*.c", "", RequestProblem::None, true},
        {"bad regular expression", "a(b", src, "*.c", "", RequestProblem::PatternInvalid, true},
        {"the same text as literal text", "a(b", src, "*.c", "", RequestProblem::None},
        {"bad regular expression, no masks", "a(b", src, "", "", RequestProblem::MasksEmpty, true},
        {"bad regular expression before a missing project", "a(b", src, "*.c", "other.vxi",
         RequestProblem::PatternInvalid, true},
    };
    for (const Case &c : cases) {
        SearchRequest r;
        r.option.SearchText = c.text;
        r.option.SearchPath = c.dir;
        r.option.SearchExt = c.masks;
        r.option.ProjectName = c.project;
        r.flags.Regex = c.regex;
        // Both sides are cast to int so a mismatch prints as numbers.
        EXPECT_EQ(int(checkSearchRequest(r, projects)), int(c.problem)) << c.name;
    }
}
