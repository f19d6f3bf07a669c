/*
 * Tests the command-line --replace mode: a dry run prints a unified diff, and that diff, applied
 * with the system patch tool to an identical copy of the tree, must give the same bytes as the
 * real replace. Other tests check the printed and JSON results, the exit statuses 0 for changes, 1
 * for none and 2 for a failure, the undo data kept beside a saved result, and the options
 * --replace refuses. kTree is the shared set of files, copied into a fresh TempTree for each run.
 */
#include "clicapture.h"
#include "common/filewrite.h"
#include "common/programdir.h"
#include "encodedtext.h"
#include "filesizelimit.h"
#include "replace/undostore.h"
#include "temptree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// The files cover LF and CR LF line ends, a last line without a line feed, Big5-encoded text, a
// file with no hit and hits far apart or close together.
const Files kTree = {
    {"a.c", "int old_name = 1;\nint y = old_name + old_name;\n"},
    {"crlf.c", "old_name\r\nkeep\r\nold_name\r\n"},
    {"sub/last.c", "no newline: old_name"},
    {"sub/big5.c", encodeText("old_name 這是一個中文檔案\n包含中文字，繁體中文測試。\n", "Big5")},
    {"none.c", "nothing here\n"},
    {"far.c", "old_name\n1\n2\n3\n4\n5\n6\n7\n8\n9\nold_name\n"},
    // Hits on the first lines, on lines next to each other, within and just beyond the
    // context that joins two hunks, and on a last line without a line feed.
    {"near.c", "old_name old_name\nold_name\n1\n2\nold_name\n3\n4\n5\n6\n7\n8\nold_name\n1\n2\n3"
               "\n4\n5\n6\n7\nold_name\n1\nend old_name"},
};

// root is joined by plain concatenation, so it must end in a slash, as TempTree::root() does in
// these tests.
Files treeBytes(const std::string &root)
{
    Files files;
    for (const auto &[name, bytes] : kTree)
        files.emplace_back(name, readFileBytes(root + name));
    return files;
}

// Runs `patch -p1 -i diff` in `dir`, from an argument list; its exit status.
int runPatch(const std::string &dir, const std::string &diffFile)
{
    // In the child, a failed chdir or exec ends with _exit(127), which does not run the parent's
    // exit handlers or flush its copied output buffers; -p1 strips the a/ and b/ prefixes the diff
    // writes.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        ::execlp("patch", "patch", "-s", "-p1", "-i", diffFile.c_str(),
                 static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The patch exit status, 127 if it could not start, or -1 if it ended without exiting, for
    // instance by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliReplaceTest, DryRunDiffPatchedOntoACopyGivesTheSameBytesAsTheReplace)
{
    struct Case
    {
        const char *name;
        Args options;
        std::string replacement;
    };
    const std::vector<Case> cases = {
        {"literal", {"-r", "--encoding", "auto"}, "new_name"},
        {"regex groups", {"-r", "-E", "--encoding", "auto"}, "$2_$1"},
        {"whole word, case ignored", {"-r", "-w", "-i", "--encoding", "auto"}, "X"},
    };
    // real takes the dry run and then the real replace, copy takes the patch, and the two must end
    // up equal.
    for (const Case &c : cases) {
        TempTree real(TempTree::Entries(kTree.begin(), kTree.end()));
        TempTree copy(TempTree::Entries(kTree.begin(), kTree.end()));
        // The regex case swaps the groups, so old_name becomes name_old; the case-ignored case
        // searches "OLD_NAME" so only -i can match.
        const std::string text
            = std::string(c.name) == "regex groups" ? "(old)_(name)" : "OLD_NAME";
        const std::string search = std::string(c.name) == "literal" ? "old_name" : text;
        Args args = c.options;
        args.insert(args.end(),
                    {"--replace", c.replacement, "--dry-run", search, real.root(), "*.c"});
        const CliResult dry = runCliCaptured(args);
        ASSERT_EQ(dry.status, 0) << c.name << dry.err;
        // A dry run must leave every file as it was.
        EXPECT_EQ(treeBytes(real.root()), treeBytes(copy.root())) << c.name << ": dry run wrote";
        EXPECT_NE(dry.out.find("--- a/sub/last.c\n+++ b/sub/last.c\n"), std::string::npos)
            << c.name;
        const std::string diffFile = copy.root() + ".changes.diff";
        vx::writeFileReplacing(diffFile, dry.out);
        ASSERT_EQ(runPatch(copy.root(), diffFile), 0) << c.name << "\n" << dry.out;
        ::unlink(diffFile.c_str());

        // The same arguments without --dry-run do the real replace.
        args.erase(std::find(args.begin(), args.end(), "--dry-run"));
        const CliResult done = runCliCaptured(args);
        ASSERT_EQ(done.status, 0) << c.name << done.err;
        EXPECT_EQ(treeBytes(real.root()), treeBytes(copy.root())) << c.name;
        // Without this, two trees left unchanged would also compare equal.
        EXPECT_NE(readFileBytes(real.path("a.c")), kTree[0].second) << c.name;
    }
}

TEST(CliReplaceTest, PrintsTheChangedLinesAndExitsByWhatHappened)
{
    TempTree tree({{"a.txt", "x needle\ny\nneedle needle\n"}, {"b.txt", "needle\n"}});
    const CliResult run = runCliCaptured({"--replace", "pin", "needle", tree.root(), "*.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The header prints the root without its trailing slash.
    const std::string root = tree.root().substr(0, tree.root().size() - 1);
    EXPECT_EQ(run.out, "needle in " + root
                           + "/*.txt  [case] [encoding: bytes]  [replaced with: pin]\n"
                           + tree.path("a.txt") + "\n   (1): x pin\n   (3): pin pin\n"
                           + std::string(40, '-') + "\n" + tree.path("b.txt") + "\n   (1): pin\n"
                           + std::string(40, '-') + "\nReplaced 4 times in 2 files.\n");

    // The first run replaced every hit, so the second finds nothing and exits with 1.
    const CliResult nothing = runCliCaptured({"--replace", "pin", "needle", tree.root(), "*.txt"});
    EXPECT_EQ(nothing.status, 1);

    TempTree big({{"a.txt", std::string(5000, 'x') + " needle\n"}});
    CliResult failed;
    {
        // The limit is held only inside this block, so the steps after it run without it; 4096 is
        // below the 5008-byte file.
        const FileSizeLimit limit(4096);
        failed = runCliCaptured({"--replace", "pin", "needle", big.root(), "*.txt"});
    }
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.out.find("Failed " + big.path("a.txt") + ": Cannot write"), std::string::npos)
        << failed.out;
    // The failed write must leave the original bytes.
    EXPECT_EQ(readFileBytes(big.path("a.txt")), std::string(5000, 'x') + " needle\n");
}

TEST(CliReplaceTest, JsonGivesOneRecordPerChangedFile)
{
    TempTree tree(
        {{"a.txt", "needle\n"}, {"b.bin", std::string("needle\0", 7)}, {"c.txt", "2\nneedle\n"}});
    const CliResult run = runCliCaptured({"--json", "--replace", "pin", "needle", tree.root()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> records;
    // The JSON output is one object per LF-ended line.
    for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        records.push_back(nlohmann::json::parse(run.out.substr(start, end - start)));
    // Two changed files, one skipped binary file and the closing summary.
    ASSERT_EQ(records.size(), 4u) << run.out;
    EXPECT_EQ(records[0]["type"], "replaced");
    EXPECT_EQ(records[0]["path"], tree.path("a.txt"));
    EXPECT_EQ(records[0]["replacements"], 1);
    EXPECT_EQ(records[0]["lines"][0]["text"], "pin");
    EXPECT_EQ(records[1]["type"], "skipped");
    EXPECT_EQ(records[1]["reason"], "a binary file");
    EXPECT_EQ(records[2]["lines"][0]["line_number"], 2);
    EXPECT_EQ(records[3]["type"], "summary");
    EXPECT_EQ(records[3]["text"], "Replaced 2 times in 2 files; 1 file skipped: a binary file.");
}

TEST(CliReplaceTest, SavedReplaceKeepsUndoDataBesideItsResultFile)
{
    // A history and settings of its own: other test programs share the program directory.
    TempTree home;
    ::setenv("VEXLORIN_HOME", home.root().c_str(), 1);
    TempTree tree({{"a.txt", "needle\n"}});
    const CliResult run = runCliCaptured({"--save", "--replace", "pin", "needle", tree.root()});
    ::unsetenv("VEXLORIN_HOME");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string history = home.path("history/");
    std::string result;
    // The saved result is found as the history file that has undo data.
    for (const auto &entry : std::filesystem::directory_iterator(history))
        if (vx::hasUndoData(entry.path().string()))
            result = entry.path().string();
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(readFileBytes(result).substr(0, 11), "needle in /");
    EXPECT_NE(readFileBytes(result).find("Replaced 1 time in 1 file.\r\n"), std::string::npos);
    // Undoing from the result's undo folder restores the one changed file to its old bytes.
    const vx::UndoOutcome undo = vx::undoReplace(vx::undoFolderOf(result));
    EXPECT_EQ(undo.restored, std::vector<std::string>{tree.path("a.txt")});
    EXPECT_EQ(readFileBytes(tree.path("a.txt")), "needle\n");
    ::unlink(result.c_str());
}

TEST(CliReplaceTest, OptionsThatDoNotGoTogether)
{
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"--dry-run", "a", "/"}, "option --dry-run goes with --replace"},
        {{"--replace", "x", "--names", "a", "/"}, "option --replace goes with a content search"},
        {{"--replace", "x", "--archives", "a", "/"},
         "option --replace does not go with --documents, --archives or -z"},
        {{"--replace", "x", "--dry-run", "--save", "a", "/"},
         "option --dry-run does not go with --save or --json"},
        {{"--replace", "a\nb", "a", "/"}, "option --replace: the text must be one line"},
    };
    // Each conflict is refused before any work with status 2 and a message naming the option.
    for (const auto &[args, message] : cases) {
        const CliResult run = runCliCaptured(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

} // namespace
