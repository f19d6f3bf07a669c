/*
 * Exercises search-and-replace end to end on real files in temporary trees. A ReplaceMatcher built
 * from a Search is planned into a FilePlan by planFileReplace, the plan is written back by
 * applyFilePlan or the batch functions, and each test reads the file's bytes afterwards. The cases
 * cover literal and regex replacement with groups, kept encodings and line ends, files refused at
 * planning, and files changed since the search. They also cover failed writes that leave the
 * original, kept mode and date, symbolic and hard links, unchecked hits, stopping, previews, undo,
 * parsing a result, summary lines and diffs. Most tests loop over a table of cases and name the
 * case in each failure message.
 */
#include "common/filewrite.h"
#include "encodedtext.h"
#include "filesizelimit.h"
#include "replace/filereplace.h"
#include "replace/replacematcher.h"
#include "replace/replacerun.h"
#include "replace/undostore.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vx::FileOutcome;

// Builds the EncodingMode that plan() and replaceAll() use unless a case passes its own. The rows
// labelled as read as bytes pass a default-constructed {} mode instead.
vx::EncodingMode autoMode()
{
    return {"auto", "windows-1252"};
}

// Holds the search options a test row carries, in the order ReplaceMatcher's constructor takes
// them. A brace list such as {"foo", false} sets only the leading fields, so a row is case
// sensitive, not whole word and not regex unless it says otherwise.
struct Search
{
    std::string words;
    bool caseSensitive = true;
    bool word = false;
    bool regex = false;
};

// Plans the replacement in one file without writing it. {path, hitLines, 0} fills a
// ReplaceTarget's path, the line numbers the search reported, and searchedAt. Callers leave
// hitLines empty except where a test compares the lines against the file.
vx::FilePlan plan(const std::string &path, const Search &s, const std::string &replacement,
                  const vx::EncodingMode &mode = autoMode(), std::vector<uint64_t> hitLines = {})
{
    const ReplaceMatcher matcher(s.words, s.caseSensitive, s.word, s.regex);
    return vx::planFileReplace({path, std::move(hitLines), 0}, matcher, replacement, mode);
}

// Replaces every hit in one file made of `bytes`; the file's bytes afterwards.
std::string replaceAll(const std::string &bytes, const Search &s, const std::string &replacement,
                       const vx::EncodingMode &mode = autoMode())
{
    // Writes the bytes into a fresh temporary tree, so each call starts from its own file.
    TempTree tree({{"f.txt", bytes}});
    const FileOutcome outcome = vx::applyFilePlan(plan(tree.path("f.txt"), s, replacement, mode));
    // A failed outcome is reported here and the bytes are still returned, so the caller's
    // EXPECT_EQ shows what the file holds.
    EXPECT_NE(outcome.kind, FileOutcome::Failed) << outcome.reason;
    return readFileBytes(tree.path("f.txt"));
}

// One row of a replacement table: the file's bytes before, and the bytes expected after every hit
// is replaced.
struct TextCase
{
    const char *name;
    Search search;
    std::string replacement;
    std::string before, after;
};

TEST(ReplaceTest, LiteralAndRegexReplacesWithGroups)
{
    // Some rows need a close look. $$ yields one $, while $x and a trailing $ are copied as they
    // stand. $1 yields an empty string both for a literal search and for a group that matched
    // nothing. ^ matches at each line start but not where a previous hit ended, so "abab" becomes
    // "Xab". "_foo" is not a whole word, so the underscore counts as a word character. A last line
    // without a newline is still searched.
    const std::vector<TextCase> cases = {
        {"literal", {"foo"}, "bar", "foo x foo\nfoofoo\n", "bar x bar\nbarbar\n"},
        {"literal ignoring case", {"foo", false}, "bar", "Foo FOO fOo\n", "bar bar bar\n"},
        {"whole word", {"foo", true, true}, "bar", "foo food _foo foo\n", "bar food _foo bar\n"},
        {"$0 is the hit", {"foo"}, "<$0>", "a foo b\n", "a <foo> b\n"},
        {"$$ and a lone $", {"foo"}, "$$1 $x $", "foo\n", "$1 $x $\n"},
        {"literal has no groups", {"foo"}, "[$1]", "foo\n", "[]\n"},
        {"regex groups swapped",
         {"(\\w+)=(\\w+)", true, false, true},
         "$2=$1",
         "a=b\nkey=value;\n",
         "b=a\nvalue=key;\n"},
        {"regex group that took no part",
         {"x(y)?z", true, false, true},
         "[$1]",
         "xz xyz\n",
         "[] [y]\n"},
        {"regex ^ at each line", {"^ab", true, false, true}, "X", "abab\nab\n", "Xab\nX\n"},
        {"regex ignoring case", {"b+", false, false, true}, "-", "aBbA\n", "a-A\n"},
        {"regex whole word", {"fo+", true, true, true}, "x", "fo foo fooz\n", "x x fooz\n"},
        {"UTF-8 text", {"中文"}, "漢字", "中文 and 中文\n", "漢字 and 漢字\n"},
        {"last line without a break", {"end"}, "END", "the end", "the END"},
    };
    // Each row runs in its own temporary tree, and the row's name labels any failure.
    for (const TextCase &c : cases)
        EXPECT_EQ(replaceAll(c.before, c.search, c.replacement), c.after) << c.name;
}

TEST(ReplaceTest, EncodingsAndLineEndsAreKept)
{
    struct Case
    {
        const char *name;
        std::string encoding; // as encodeText takes it
        std::string bom;
        std::string text; // UTF-8; "needle" is replaced with "針線"
        // The mode defaults to automatic detection; the last row names its encoding instead.
        vx::EncodingMode mode = autoMode();
    };
    // This text mixes CR LF line ends and non-ASCII text, so a replacement must keep both the line
    // ends and the characters.
    const std::string unicode = "needle one\r\n中文 two\r\nneedle\r\n";
    const std::string traditional = "needle 這是一個中文檔案\n包含中文字，繁體中文測試。\n";
    const std::string simplified = "needle 这是一个中文文件\n包含中文字，简体中文测试。\n";
    const std::vector<Case> cases = {
        {"UTF-8 with CR LF", "UTF-8", "", unicode},
        {"UTF-8 with its mark", "UTF-8", "\xEF\xBB\xBF", unicode},
        {"UTF-16 LE with its mark", "UTF-16LE", "\xFF\xFE", unicode},
        {"UTF-16 BE with its mark", "UTF-16BE", "\xFE\xFF", unicode},
        {"Big5", "Big5", "", traditional},
        {"Big5 with CR LF", "Big5", "",
         "needle 這是一個中文檔案\r\n包含中文字，繁體中文測試。\r\n"},
        {"GBK", "GBK", "", simplified},
        {"Big5 named", "Big5", "", traditional, {"Big5", "windows-1252"}},
    };
    for (const Case &c : cases) {
        std::string expected = c.text;
        // The expected text is built by replacing every "needle" in the UTF-8 text before
        // encoding, so the expectation does not depend on the code under test. The 6 is the length
        // of "needle".
        for (size_t at; (at = expected.find("needle")) != std::string::npos;)
            expected.replace(at, 6, "針線");
        // The mark bytes are prepended outside encodeText, and the expected bytes carry the same
        // mark, so the mark must survive being written back.
        const std::string before = c.bom + encodeText(c.text, c.encoding.c_str());
        EXPECT_EQ(replaceAll(before, {"needle"}, "針線", c.mode),
                  c.bom + encodeText(expected, c.encoding.c_str()))
            << c.name;
    }
}

TEST(ReplaceTest, FilesThatCannotBeWrittenBackAreLeftAlone)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        std::string replacement;
        vx::EncodingMode mode;
        std::string problem; // a part of it
    };
    // This Big5 text is used twice: once with a replacement that Big5 cannot hold, and once read
    // as bytes, where it is not valid UTF-8.
    const std::string big5
        = encodeText("needle 這是一個中文檔案\n包含中文字，繁體中文測試。\n", "Big5");
    // The explicit lengths keep the embedded NUL bytes, which a plain literal would end at. The
    // last row's replacement holds a line break, which planning refuses with a message containing
    // "one line".
    const std::vector<Case> cases = {
        {"not in Big5", big5, "😀", autoMode(), "cannot be written in"},
        {"binary", std::string("needle\0\x01\x02", 9), "x", autoMode(), "binary"},
        {"binary read as bytes", std::string("needle\0\x01", 8), "x", {}, "binary"},
        {"not UTF-8 read as bytes", big5, "x", {}, "not read as text"},
        {"two lines", "needle\n", "a\nb", autoMode(), "one line"},
    };
    for (const Case &c : cases) {
        TempTree tree({{"f.txt", c.bytes}});
        const vx::FilePlan p = plan(tree.path("f.txt"), {"needle"}, c.replacement, c.mode);
        // A refused plan carries a problem text and no hits. Applying it anyway must skip the file
        // and leave every byte as it was read.
        EXPECT_NE(p.problem.find(c.problem), std::string::npos) << c.name << ": " << p.problem;
        EXPECT_TRUE(p.hits.empty()) << c.name;
        const FileOutcome outcome = vx::applyFilePlan(p);
        EXPECT_EQ(outcome.kind, FileOutcome::Skipped) << c.name;
        EXPECT_EQ(readFileBytes(tree.path("f.txt")), c.bytes) << c.name;
    }
}

TEST(ReplaceTest, AFileChangedSinceTheSearchIsSkipped)
{
    struct Case
    {
        const char *name;
        std::function<void(const std::string &path)> change; // after the plan
        std::vector<uint64_t> hitLines;                      // as the search saw them
        bool whileStaged = false; // the change comes after the new bytes are staged
    };
    const std::vector<Case> cases = {
        {"hits on other lines than the search's", {}, {1, 3}},
        {"written after the plan, same size",
         [](const std::string &path) { vx::writeFileReplacing(path, "a needlf\nneedle\n"); },
         {1, 2}},
        {"grown after the plan",
         [](const std::string &path) { vx::writeFileReplacing(path, "a needle\nneedle\nmore\n"); },
         {}},
        {"written while its new bytes wait for their batch",
         [](const std::string &path) { vx::writeFileReplacing(path, "a needle\nneedle\n"); },
         {1, 2},
         true},
    };
    for (const Case &c : cases) {
        TempTree tree({{"f.txt", "a needle\nneedle\n"}});
        const std::string path = tree.path("f.txt");
        const vx::FilePlan p = plan(path, {"needle"}, "pin", autoMode(), c.hitLines);
        if (c.whileStaged) {
            // Staging succeeds on the unchanged file. The change lands between staging and
            // finishing, so finishing must skip the file, keep its current bytes, and remove the
            // staged bytes.
            vx::StagedFile staged = vx::stageFilePlan(p, {}, false);
            ASSERT_EQ(staged.outcome.kind, FileOutcome::Replaced) << staged.outcome.reason;
            c.change(path);
            const FileOutcome outcome = vx::finishStagedFile(staged, p, {}, IoResult::success());
            EXPECT_EQ(outcome.kind, FileOutcome::Skipped) << c.name;
            EXPECT_EQ(readFileBytes(path), "a needle\nneedle\n") << c.name;
            // Counts the entries in the tree; a count of 1 means nothing was left beside f.txt.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()),
                                    std::filesystem::directory_iterator()),
                      1)
                << "the staged bytes are gone";
            continue;
        }
        // Asserting a clean plan first makes sure the skip comes from the change and not from a
        // refused plan. The new mtime is the plan's seconds plus 5, with the access time left
        // alone. For example, an mtimeNs of 12000000000 gives 17 s.
        if (c.change) {
            ASSERT_TRUE(p.problem.empty()) << c.name;
            c.change(path);
            // A later time even on a coarse clock.
            timespec later[2] = {{0, UTIME_OMIT}, {p.mtimeNs / 1000000000 + 5, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), later, 0);
        }
        // before is read after the change, so the check is that a stale plan leaves the changed
        // bytes untouched.
        const std::string before = readFileBytes(path);
        const FileOutcome outcome = vx::applyFilePlan(p);
        EXPECT_EQ(outcome.kind, FileOutcome::Skipped) << c.name;
        EXPECT_EQ(outcome.reason, "changed since the search") << c.name;
        EXPECT_EQ(readFileBytes(path), before) << c.name;
    }
}

TEST(ReplaceTest, AFullDiskLeavesTheOriginalByteForByte)
{
    // The file is 3000 x's and then one hit, 3008 bytes in all. Replacing the 6-byte needle with
    // 2000 y's grows it to 5002 bytes, past the 4096-byte limit below, while the original alone
    // fits under the limit.
    const std::string original = std::string(3000, 'x') + "\nneedle\n";
    {
        TempTree tree({{"f.txt", original}});
        const vx::FilePlan p = plan(tree.path("f.txt"), {"needle"}, std::string(2000, 'y'));
        // One checked hit confirms that the plan is sound before the limit applies.
        ASSERT_EQ(p.checkedCount(), 1u);
        FileOutcome outcome;
        {
            const FileSizeLimit limit(4096); // a full disk
            outcome = vx::applyFilePlan(p);
        }
        EXPECT_EQ(outcome.kind, FileOutcome::Failed);
        EXPECT_EQ(readFileBytes(tree.path("f.txt")), original);
        // Only f.txt may remain, so a partly written temporary file must be gone after the
        // failure.
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator(tree.root()))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"f.txt"}) << "no temporary file is left";
    }
}

TEST(ReplaceTest, AReadOnlyFolderLeavesTheOriginalByteForByte)
{
    const std::string original = "needle\n";
    if (::geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    TempTree tree({{"ro/f.txt", original}});
    const vx::FilePlan p = plan(tree.path("ro/f.txt"), {"needle"}, "pin");
    ::chmod(tree.path("ro").c_str(), 0555);
    const FileOutcome outcome = vx::applyFilePlan(p);
    ::chmod(tree.path("ro").c_str(), 0755);
    EXPECT_EQ(outcome.kind, FileOutcome::Failed);
    EXPECT_EQ(readFileBytes(tree.path("ro/f.txt")), original);
}

TEST(ReplaceTest, ModeAndOnRequestTheDateAreKept)
{
    // The test runs once without and once with keepDate. Mode 0751 must survive both passes; the
    // old mtime must survive only the second.
    for (const bool keepDate : {false, true}) {
        TempTree tree({{"f.sh", "echo needle\n"}});
        const std::string path = tree.path("f.sh");
        ::chmod(path.c_str(), 0751);
        // Sets mtime to 1000000000 s and leaves the access time alone with UTIME_OMIT.
        const timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), old, 0);
        const FileOutcome outcome
            = vx::applyFilePlan(plan(path, {"needle"}, "pin"), {keepDate, nullptr});
        ASSERT_EQ(outcome.kind, FileOutcome::Replaced);
        struct stat st
        {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ(st.st_mode & 07777, 0751u);
        EXPECT_EQ(st.st_mtim.tv_sec == 1000000000, keepDate);
        EXPECT_EQ(readFileBytes(path), "echo pin\n");
    }
}

TEST(ReplaceTest, AFileBehindALinkIsWrittenAndTheLinkStays)
{
    TempTree tree({{"real.txt", "needle\n"}});
    // link.txt points to real.txt by its relative name.
    ASSERT_EQ(::symlink("real.txt", tree.path("link.txt").c_str()), 0);
    const FileOutcome outcome = vx::applyFilePlan(plan(tree.path("link.txt"), {"needle"}, "pin"));
    ASSERT_EQ(outcome.kind, FileOutcome::Replaced);
    struct stat st
    {};
    // lstat inspects the link itself. It must still be a symbolic link, which shows the write went
    // through to real.txt instead of replacing the link with a regular file.
    ASSERT_EQ(::lstat(tree.path("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFileBytes(tree.path("real.txt")), "pin\n");
}

// Two names of one file (a link beside it, as a search with links followed finds): written once,
// through the first name, whether planned before the writing or just before each file.
TEST(ReplaceTest, AFileFoundUnderTwoNamesIsWrittenOnce)
{
    TempTree tree({{"a.txt", "needle x needle\n"}, {"c.txt", "needle\n"}});
    ASSERT_EQ(::symlink("a.txt", tree.path("b.txt").c_str()), 0);
    const ReplaceMatcher matcher("needle", true, false, false);
    // b.txt reads the same bytes as a.txt, so its hit lines match a.txt's. A repeated line number
    // stands for a second hit on that line.
    const std::vector<vx::ReplaceTarget> targets = {{tree.path("a.txt"), {1, 1}, 0},
                                                    {tree.path("b.txt"), {1, 1}, 0},
                                                    {tree.path("c.txt"), {1}, 0}};
    // When fused is 0, every file is planned first and the plans are applied afterwards; when
    // fused is 1, replaceInFiles plans each file just before writing it. Both passes must give the
    // same outcomes.
    for (int fused = 0; fused < 2; ++fused) {
        // The files are reset on each pass because the previous pass replaced their hits.
        tree.write("a.txt", "needle x needle\n");
        tree.write("c.txt", "needle\n");
        const std::vector<FileOutcome> outcomes
            = fused ? vx::replaceInFiles(targets, matcher, "pin", autoMode())
                    : vx::applyFilePlans(vx::planFileReplaces(targets, matcher, "pin", autoMode()));
        ASSERT_EQ(outcomes.size(), 3u);
        EXPECT_EQ(outcomes[0].kind, FileOutcome::Replaced) << fused;
        EXPECT_EQ(outcomes[1].kind, FileOutcome::Skipped) << fused;
        EXPECT_EQ(outcomes[1].reason,
                  "the same file as " + tree.path("a.txt") + ", replaced already")
            << fused;
        EXPECT_EQ(outcomes[2].kind, FileOutcome::Replaced) << fused;
        EXPECT_EQ(readFileBytes(tree.path("a.txt")), "pin x pin\n");
        // a.txt's 2 hits plus c.txt's 1 give "3 times in 2 files", and the skipped name's reason
        // follows the colon.
        EXPECT_EQ(vx::replaceSummaryLine(outcomes),
                  "Replaced 3 times in 2 files; 1 file skipped: the same file as "
                      + tree.path("a.txt") + ", replaced already.");
    }
}

TEST(ReplaceTest, UncheckedHitsAreLeftAlone)
{
    TempTree tree({{"f.txt", "needle needle\nneedle\n"}});
    vx::FilePlan p = plan(tree.path("f.txt"), {"needle"}, "pin");
    ASSERT_EQ(p.hits.size(), 3u);
    p.hits[1].checked = false;
    const FileOutcome outcome = vx::applyFilePlan(p);
    EXPECT_EQ(outcome.replaced, 2u);
    EXPECT_EQ(readFileBytes(tree.path("f.txt")), "pin needle\npin\n");
    using Lines = std::vector<std::pair<uint64_t, std::string>>;
    // lines lists each changed line once, as its number and its new text.
    EXPECT_EQ(outcome.lines, (Lines{{1, "pin needle"}, {2, "pin"}}));

    // A line whose first hit is unchecked still lists its change, once.
    TempTree other({{"f.txt", "needle needle needle\nx\nneedle\n"}});
    vx::FilePlan q = plan(other.path("f.txt"), {"needle"}, "pin");
    ASSERT_EQ(q.hits.size(), 4u);
    q.hits[0].checked = false;
    EXPECT_EQ(vx::applyFilePlan(q).lines, (Lines{{1, "needle pin pin"}, {3, "pin"}}));

    p = plan(tree.path("f.txt"), {"needle"}, "pin");
    p.hits[0].checked = false;
    EXPECT_EQ(vx::applyFilePlan(p).kind, FileOutcome::Untouched) << "a whole file unchecked";
    EXPECT_EQ(readFileBytes(tree.path("f.txt")), "pin needle\npin\n");
}

TEST(ReplaceTest, AStoppedRunLeavesTheFilesNotBegunAsTheyWere)
{
    TempTree tree(
        {{"a.txt", "needle\n"}, {"b.txt", "needle\n"}, {"c.bin", std::string("needle\0", 7)}});
    const ReplaceMatcher matcher("needle", true, false, false);
    const std::vector<vx::ReplaceTarget> targets = {
        {tree.path("a.txt"), {1}, 0}, {tree.path("b.txt"), {1}, 0}, {tree.path("c.bin"), {1}, 0}};
    // RunControl counts the files handled in done and is asked to stop through stop. This planning
    // run is allowed to finish.
    vx::RunControl planning;
    const std::vector<vx::FilePlan> plans
        = vx::planFileReplaces(targets, matcher, "pin", autoMode(), &planning);
    // done reaches 3, the binary file included.
    EXPECT_EQ(planning.done, 3u);
    ASSERT_EQ(plans[0].hits.size(), 1u);

    vx::RunControl control;
    // Stop is set before the first file, so no file is begun.
    control.stop = true;
    const std::vector<FileOutcome> outcomes = vx::applyFilePlans(plans, {}, &control);
    ASSERT_EQ(outcomes.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(outcomes[i].kind, FileOutcome::Skipped);
        EXPECT_EQ(outcomes[i].path, targets[i].path);
        EXPECT_EQ(outcomes[i].reason, vx::kStoppedReason);
        EXPECT_EQ(readFileBytes(targets[i].path), "needle\n");
    }
    EXPECT_EQ(outcomes[2].reason, "a binary file") << "a file left alone keeps its own reason";
    // done still reaches 3, because every file gets an outcome whether it was begun or not.
    EXPECT_EQ(control.done, 3u);
    // No file was written, and all three count as skipped, the binary one keeping its own reason.
    EXPECT_EQ(vx::replaceSummaryLine(outcomes), "Replaced 0 times in 0 files; 3 files skipped.");

    vx::RunControl stopped;
    stopped.stop = true;
    // With stop set before planning, the first plan comes back with an empty path.
    EXPECT_TRUE(vx::planFileReplaces(targets, matcher, "pin", autoMode(), &stopped)[0].path.empty())
        << "a stopped planning reads no more files";
}

TEST(ReplaceTest, PreviewMarksTheChangeBeforeAndAfter)
{
    TempTree tree({{"f.txt", "x = old_name + old_name;\n"}});
    // The regex old_(\w+) with new_$1 turns each old_name into new_name. The test previews the
    // second of the two hits.
    const vx::FilePlan p = plan(tree.path("f.txt"), {"old_(\\w+)", true, false, true}, "new_$1");
    ASSERT_EQ(p.hits.size(), 2u);
    const vx::MarkedText before = vx::previewBefore(p, p.hits[1]);
    const vx::MarkedText after = vx::previewAfter(p, p.hits[1]);
    EXPECT_EQ(before.text, "x = old_name + old_name;");
    EXPECT_EQ(before.text.substr(before.mark, before.markEnd - before.mark), "old_name");
    // Offset 15 is where the second old_name starts, because "x = old_name + " is 15 bytes long.
    EXPECT_EQ(before.mark, 15u);
    // The after text applies only the previewed hit; the first old_name stays as it was.
    EXPECT_EQ(after.text, "x = old_name + new_name;");
    EXPECT_EQ(after.text.substr(after.mark, after.markEnd - after.mark), "new_name");
    // With 4 as the third argument, the text is cut to 4 bytes before the mark. The mark is at 15,
    // so the text starts at 11 with "e + ", and the rest of the line follows.
    const vx::MarkedText cut = vx::previewBefore(p, p.hits[1], 4);
    EXPECT_EQ(cut.text, "e + old_name;");
}

TEST(ReplaceTest, UndoRestoresEveryFileAndNamesOneEditedSince)
{
    TempTree tree({{"a.txt", "needle a\n"}, {"b.txt", "needle b\n"}, {"c.txt", "needle c\n"}});
    // The undo records live in a folder that undoFolderOf derives from the result file's path. The
    // result file itself need not exist.
    const std::string result = tree.path("history.vx");
    vx::UndoWriter undo(vx::undoFolderOf(result));
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        const FileOutcome o
            = vx::applyFilePlan(plan(tree.path(name), {"needle"}, "pin"), {false, &undo});
        ASSERT_EQ(o.kind, FileOutcome::Replaced) << o.reason;
    }
    EXPECT_TRUE(vx::hasUndoData(result));
    // Editing b.txt after the replace makes it differ from what the replace left, so undo must
    // refuse it.
    vx::writeFileReplacing(tree.path("b.txt"), "pin b edited\n");

    // Undo restores a.txt and c.txt and reports b.txt with its reason. The refused file stays in
    // the undo data, as the second undo shows.
    vx::UndoOutcome outcome = vx::undoReplace(vx::undoFolderOf(result));
    EXPECT_EQ(outcome.restored, (std::vector<std::string>{tree.path("a.txt"), tree.path("c.txt")}));
    ASSERT_EQ(outcome.notRestored.size(), 1u);
    EXPECT_EQ(outcome.notRestored[0].first, tree.path("b.txt"));
    EXPECT_EQ(outcome.notRestored[0].second, "changed since the replace");
    EXPECT_EQ(readFileBytes(tree.path("a.txt")), "needle a\n");
    EXPECT_EQ(readFileBytes(tree.path("b.txt")), "pin b edited\n");
    EXPECT_EQ(readFileBytes(tree.path("c.txt")), "needle c\n");

    // The edited file can still be undone once it is as the replace left it.
    vx::writeFileReplacing(tree.path("b.txt"), "pin b\n");
    outcome = vx::undoReplace(vx::undoFolderOf(result));
    EXPECT_EQ(outcome.restored, std::vector<std::string>{tree.path("b.txt")});
    EXPECT_EQ(readFileBytes(tree.path("b.txt")), "needle b\n");
    // Once every file is restored, both the undo data and its folder are removed.
    EXPECT_FALSE(vx::hasUndoData(result)) << "nothing left to undo";
    EXPECT_FALSE(vx::directoryExists(vx::undoFolderOf(result)));
}

TEST(ReplaceTest, UndoOfManyFilesWrittenAtOnceRestoresEachOriginal)
{
    // Written by several threads in batches; one file has a second name, which keeps the old
    // file and is then edited in place: its kept original must not follow the edit.
    TempTree::Entries entries;
    for (int i = 0; i < 300; ++i)
        entries.emplace_back("f" + std::to_string(i) + ".txt",
                             "needle " + std::to_string(i) + "\n");
    TempTree tree(entries);
    // other-name is a hard link to f7.txt. After the replace it keeps the old file, and it is then
    // edited in place below.
    ASSERT_EQ(::link(tree.path("f7.txt").c_str(), tree.path("other-name").c_str()), 0);
    const ReplaceMatcher matcher("needle", true, false, false);
    std::vector<vx::ReplaceTarget> targets;
    for (const auto &[name, bytes] : entries)
        targets.push_back({tree.path(name), {1}, 0});
    const std::string result = tree.path("history.vx");
    vx::UndoWriter undo(vx::undoFolderOf(result));
    const std::vector<FileOutcome> outcomes = vx::applyFilePlans(
        vx::planFileReplaces(targets, matcher, "pin", autoMode()), {false, &undo});
    // One hit per file gives 300 times in 300 files, with nothing skipped.
    EXPECT_EQ(vx::replaceSummaryLine(outcomes), "Replaced 300 times in 300 files.");
    EXPECT_EQ(readFileBytes(tree.path("f299.txt")), "pin 299\n");
    {
        // The "r+" mode writes over the first bytes without truncating. If the kept original of
        // f7.txt shared this file, undo would bring back the edit.
        std::FILE *f = std::fopen(tree.path("other-name").c_str(), "r+");
        ASSERT_TRUE(f);
        std::fputs("edited", f);
        std::fclose(f);
    }
    const vx::UndoOutcome undone = vx::undoReplace(vx::undoFolderOf(result));
    // Every file, f7.txt included, must come back with its original bytes.
    EXPECT_EQ(undone.restored.size(), 300u);
    EXPECT_TRUE(undone.notRestored.empty());
    for (const auto &[name, bytes] : entries)
        EXPECT_EQ(readFileBytes(tree.path(name)), bytes) << name;
}

TEST(ReplaceTest, UndoDataThatCannotBeWrittenIsSaidOnThePage)
{
    // The files are small enough to be written; the undo records are not.
    TempTree tree({{"a.txt", "needle\n"}, {"b.txt", "needle\n"}});
    const ReplaceMatcher matcher("needle", true, false, false);
    const std::vector<vx::ReplaceTarget> targets
        = {{tree.path("a.txt"), {1}, 0}, {tree.path("b.txt"), {1}, 0}};
    const std::vector<vx::FilePlan> plans
        = vx::planFileReplaces(targets, matcher, "pin", autoMode());
    vx::UndoWriter undo(vx::undoFolderOf(tree.path("history.vx")));
    std::vector<FileOutcome> outcomes;
    {
        // The 32-byte limit is above each file's size both before and after the replace, but the
        // undo records do not fit under it, so only the undo writing fails.
        FileSizeLimit limit(32);
        outcomes = vx::applyFilePlans(plans, {false, &undo});
    }
    ASSERT_EQ(outcomes.size(), 2u);
    for (const FileOutcome &o : outcomes) {
        EXPECT_EQ(o.kind, FileOutcome::Replaced) << o.path;
        // The file still counts as Replaced, and the undo failure is carried in its reason.
        EXPECT_TRUE(o.reason.starts_with("its undo data could not be written: ")) << o.reason;
        EXPECT_EQ(readFileBytes(o.path), "pin\n");
    }
    // The page's last line is the summary. Each file that cannot be undone gets its own line
    // naming the file and the reason.
    const std::vector<std::string> page = vx::replacePageLines("d", outcomes);
    EXPECT_TRUE(page.back().starts_with(
        "Replaced 2 times in 2 files; 2 files cannot be undone: its undo data could not be "
        "written: "))
        << page.back();
    EXPECT_NE(std::find(page.begin(), page.end(),
                        "Cannot be undone " + tree.path("a.txt") + ": " + outcomes[0].reason),
              page.end());
}

TEST(ReplaceTest, UndoDataGoesWithItsResultFile)
{
    // Unlike the undo test above, history.vx exists here and has content. removeUndoData takes the
    // result path and removes its undo folder.
    TempTree tree({{"a.txt", "needle\n"}, {"history.vx", "x\r\n"}});
    const std::string result = tree.path("history.vx");
    vx::UndoWriter undo(vx::undoFolderOf(result));
    vx::applyFilePlan(plan(tree.path("a.txt"), {"needle"}, "pin"), {false, &undo});
    ASSERT_TRUE(vx::hasUndoData(result));
    vx::removeUndoData(result);
    EXPECT_FALSE(vx::directoryExists(vx::undoFolderOf(result)));
}

TEST(ReplaceTest, TargetsComeFromAResultsHitLines)
{
    // The result is a header line, then each file's path followed by hit lines of the form "
    // (N): text". In "(7): (8): needle" only 7 is the line number; "(8): " is part of the hit's
    // text. The "Found" lines and the dash lines belong to no target.
    const std::vector<std::string> lines = {
        "needle in /d/*.*",
        "/d/a.txt",
        "   (2): needle",
        "   (2): needle needle",
        "   (7): (8): needle",
        "Found \"needle \"  3  times.",
        "----------------------------------------",
        "/d/b.txt",
        "   (1): needle",
        "----------------------------------------",
        "Found \"needle \"  4  times.",
    };
    // The 77 is copied into each target's searchedAt.
    const std::vector<vx::ReplaceTarget> targets = vx::targetsOfResult(lines, 77);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].path, "/d/a.txt");
    EXPECT_EQ(targets[0].hitLines, (std::vector<uint64_t>{2, 2, 7}));
    EXPECT_EQ(targets[0].searchedAt, 77);
    EXPECT_EQ(targets[1].path, "/d/b.txt");
    EXPECT_EQ(targets[1].hitLines, std::vector<uint64_t>{1});
}

TEST(ReplaceTest, SummaryNamesWhatWasDoneAndWhy)
{
    using K = FileOutcome::Kind;
    const auto outcome = [](K kind, size_t n, std::string reason = {}) {
        FileOutcome o;
        o.kind = kind;
        o.replaced = n;
        o.reason = std::move(reason);
        return o;
    };
    // A count of 1 takes the singular "time" and "file". A single skip reason is quoted after a
    // colon. With two different skip reasons, "a" and "b", neither is quoted, while the one
    // failure's reason "c" is.
    const std::vector<std::pair<std::vector<FileOutcome>, std::string>> cases = {
        {{outcome(K::Replaced, 1)}, "Replaced 1 time in 1 file."},
        {{outcome(K::Replaced, 50), outcome(K::Replaced, 2),
          outcome(K::Skipped, 0, "changed since the search")},
         "Replaced 52 times in 2 files; 1 file skipped: changed since the search."},
        {{outcome(K::Skipped, 0, "a"), outcome(K::Skipped, 0, "b"), outcome(K::Failed, 0, "c")},
         "Replaced 0 times in 0 files; 2 files skipped; 1 file failed: c."},
    };
    for (const auto &[outcomes, text] : cases)
        EXPECT_EQ(vx::replaceSummaryLine(outcomes), text);
}

// The diff made from the hits' lines alone reads exactly as the diff of the whole files, with
// every hit checked and with every other hit unchecked.
TEST(ReplaceTest, DiffFromTheHitsIsTheDiffOfTheWholeFiles)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        Search search;
        std::string replacement;
    };
    // Some hits are close enough to share a hunk and others are farther apart. They sit on the
    // first and last lines, and the text has no final newline.
    const std::string near = "old old\nold\n1\n2\nold\n3\n4\n5\n6\n7\n8\nold\n1\n2\n3\n4\n5\n6"
                             "\n7\nold\n1\nend old";
    // UTF-16 text with its mark. One row's replacement encodes to bytes that include a line feed
    // byte, and the diff built from the hits must still equal the diff of the whole files.
    const std::string utf16 = "\xFF\xFE" + encodeText("old\nkeep\nold\n", "UTF-16LE");
    const std::vector<Case> cases = {
        {"near each other, first and last line, no final newline", near, {"old"}, "new"},
        {"the same with a final newline", near + "\n", {"old"}, "new"},
        {"one line, no newline", "old", {"old"}, "new"},
        {"a hit that stays as it was", "Old\nold\nOLD\n", {"old", false}, "old"},
        {"shorter and longer", "a old b\n\nold\n", {"old"}, ""},
        {"CR LF", "old\r\nx\r\nold\r\n", {"old"}, "new"},
        {"regex groups",
         "f(a, b)\nf(c, d)\n",
         {"f\\((\\w), (\\w)\\)", true, false, true},
         "f($2, $1)"},
        {"UTF-16 with a replacement holding a line feed byte", utf16, {"old"}, "\xC4\x8A"},
        {"UTF-16 plain", utf16, {"old"}, "new"},
    };
    for (const Case &c : cases) {
        TempTree tree({{"f.txt", c.bytes}});
        vx::FilePlan p = plan(tree.path("f.txt"), c.search, c.replacement);
        ASSERT_TRUE(p.problem.empty()) << c.name << ": " << p.problem;
        ASSERT_FALSE(p.hits.empty()) << c.name;
        // Pass 0 compares with every hit checked. Pass 1 unchecks hits 0, 2, 4 and so on, then
        // compares again.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1)
                for (size_t h = 0; h < p.hits.size(); h += 2)
                    p.hits[h].checked = false;
            // planDiff builds the diff from the plan, while the reference diffs the original bytes
            // against replacedBytes of the same plan.
            EXPECT_EQ(vx::planDiff(c.bytes, p, "a/f", "b/f"),
                      vx::unifiedDiff(c.bytes, vx::replacedBytes(c.bytes, p), "a/f", "b/f"))
                << c.name << (pass ? ", every other hit unchecked" : "");
        }
    }
}

TEST(ReplaceTest, UnifiedDiffForm)
{
    const std::string before = "1\n2\n3\n4\nold\n6\n7\n8\n9\n10\n11\n12\nold\nold";
    std::string after = before;
    for (size_t at; (at = after.find("old")) != std::string::npos;)
        after.replace(at, 3, "new");
    EXPECT_EQ(vx::unifiedDiff(before, after, "a/f", "b/f"),
              "--- a/f\n+++ b/f\n"
              "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-old\n+new\n 6\n 7\n 8\n"
              "@@ -10,5 +10,5 @@\n 10\n 11\n 12\n-old\n-old\n\\ No newline at end of file\n"
              "+new\n+new\n\\ No newline at end of file\n");
    // Identical inputs give an empty diff, header lines included.
    EXPECT_EQ(vx::unifiedDiff(before, before, "a/f", "b/f"), "");
}

} // namespace
