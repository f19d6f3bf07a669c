/*
 * Tests the command-line program's project work: making a project list from a directory and masks,
 * searching through it with -p or --project, building and updating its content index, saving
 * results to the history and keeping to a project file limit. Each fixture test points
 * VEXLORIN_HOME at a fresh home and gets a fresh tree under Src, then runs the program in-process
 * through runCliCaptured and compares the captured status, output lines and error text. A project
 * search is checked against the plain directory search with the same arguments, after asWalk drops
 * the project mark and withoutTime drops the timing line. The parsing tests call parseCliArguments
 * directly and check its fields and error messages.
 */
#include "cli/clioptions.h"
#include "cli/clirun.h"
#include "clicapture.h"
#include "common/filewrite.h"
#include "history/resultfilename.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Each call gives back the exit status and the captured standard output and error text of one
// in-process run.
CliResult run(const Args &args)
{
    return runCliCaptured(args);
}

// Every line but the last (the time taken differs between runs).
Lines withoutTime(Lines lines)
{
    // The guard keeps an empty output from popping an empty vector; empty input comes back empty.
    if (!lines.empty())
        lines.pop_back();
    return lines;
}

// A project search's lines as the walk of the same directory gives them: the same but for the
// project its description names.
Lines asWalk(Lines lines)
{
    // The first mark follows two blanks, any other one.
    const std::string mark = "[project: demo]";
    // With no lines, or no mark in the first line, the expectation below fails and the lines come
    // back unchanged, so the caller's comparison also fails and shows both outputs.
    const size_t at = lines.empty() ? std::string::npos : lines[0].find(mark);
    EXPECT_NE(at, std::string::npos) << (lines.empty() ? "" : lines[0]);
    if (at == std::string::npos)
        return lines;
    if (lines[0].compare(at - 2, 2, "  ") == 0 && at + mark.size() == lines[0].size())
        lines[0].erase(at - 2);
    else if (lines[0].compare(at - 2, 2, "  ") == 0)
        lines[0].erase(at, mark.size() + 1);
    else
        lines[0].erase(at - 1, mark.size() + 1);
    return lines;
}

// A program directory and a tree to search, per test.
class CliProjectTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so m_home's root already exists when it is
    // exported, and the overwrite flag replaces any home a previous test set.
    CliProjectTest() { ::setenv("VEXLORIN_HOME", m_home.root().c_str(), 1); }

    // The program home of this test: project lists, index files, history, settings and language
    // files are all written under it.
    TempTree m_home;
    // Only main.c and util.c hold "key again" or nothing. With "*.c;*.h" and -r the made project
    // counts 5 files, so one of B.C and .hidden/h.c is never listed; adding "*.txt" makes it 6.
    TempTree m_tree{TempTree::Entries{{"Src/main.c", "int key;\nkey again\n"},
                                      {"Src/util.c", "nothing"},
                                      {"Src/util.h", "#define KEY key\n"},
                                      {"Src/lib/a.c", "key"},
                                      {"Src/lib/deep/B.C", "a key"},
                                      {"Src/notes.txt", "key"},
                                      {"Src/.hidden/h.c", "key"}}};
};

} // namespace

TEST_F(CliProjectTest, ProjectSearchGivesTheBlocksOfADirectorySearch)
{
    const std::string src = m_tree.path("Src");
    // The name "Demo" is stored as demo.vxi, so project names fold to lower case and get the list
    // file extension.
    const CliResult made = run({"--make-project", "Demo", src, "*.c;*.h", "-r"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(vx::fileExists(m_home.path("project/demo.vxi")));
    // Making a project prints the list file's path and then the count of files listed.
    EXPECT_EQ(lfLines(made.out), (Lines{m_home.path("project/demo.vxi"), "5 files"}));

    // Recursive, flat, case-ignored and file-name searches; a name search looks for the mask "*.C"
    // instead of the word.
    for (const Args &options : {Args{"-r"}, Args{}, Args{"-r", "-i"}, Args{"--names"}}) {
        Args dirArgs = options;
        const std::string text = options == Args{"--names"} ? "*.C" : "key";
        dirArgs.insert(dirArgs.end(), {text, src, "*.c;*.h"});
        Args prjArgs = options;
        // The project search gets the same text, directory and masks as the directory search, only
        // with -p demo put in front.
        prjArgs.insert(prjArgs.end(), {"-p", "demo", text, src, "*.c;*.h"});
        const CliResult dir = run(dirArgs);
        const CliResult prj = run(prjArgs);
        EXPECT_EQ(prj.status, dir.status) << prj.err;
        // Header, at least one hit, summary and time make more than three lines, so the comparison
        // cannot pass on two empty outputs.
        EXPECT_GT(lfLines(dir.out).size(), 3u);
        EXPECT_EQ(asWalk(withoutTime(lfLines(prj.out))), withoutTime(lfLines(dir.out)))
            << testing::PrintToString(options);
    }
    // The list file name works as well; so does a directory below the root.
    EXPECT_EQ(asWalk(withoutTime(
                  lfLines(run({"-r", "--project", "demo.vxi", "key", src + "/lib", "*.c"}).out))),
              withoutTime(lfLines(run({"-r", "key", src + "/lib", "*.c"}).out)));
}

TEST_F(CliProjectTest, ProjectErrors)
{
    const std::string src = m_tree.path("Src");
    // The first make succeeds, so the second one with the same name must be refused with status 2
    // and a message naming the list file.
    EXPECT_EQ(run({"--make-project", "demo", src, "*.c"}).status, 0);
    const CliResult again = run({"--make-project", "demo", src, "*.c"});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("demo.vxi exists already"), std::string::npos) << again.err;
    // "none" is not in the tree, and an empty mask list is refused in the same way.
    EXPECT_EQ(run({"--make-project", "x", m_tree.path("none"), "*.c"}).status, 2);
    EXPECT_EQ(run({"--make-project", "x", src, ""}).status, 2);
    // Searching a project that was never made fails with status 2 and names the missing list file.
    const CliResult missing = run({"-p", "nope", "key", src});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no project nope.vxi"), std::string::npos) << missing.err;
}

TEST(CliProjectOptions, Parsing)
{
    // The project name folds to lower case and gets ".vxi"; names with path parts such as "../x"
    // or "." are errors.
    const CliOptions p = parseCliArguments({"-p", "MyProj", "key", "/d"});
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.request.option.ProjectName, "myproj.vxi");
    EXPECT_NE(parseCliArguments({"-p", "../x", "key", "/d"}).error, "");
    EXPECT_NE(parseCliArguments({"-p", ".", "key", "/d"}).error, "");
    // --make-project takes exactly three values, name, directory and masks: two are too few and a
    // fourth is extra.
    EXPECT_NE(parseCliArguments({"--make-project", "a", "/d"}).error, "");
    EXPECT_NE(parseCliArguments({"--make-project", "a", "/d", "*.c", "extra"}).error, "");
    // A -r given before --make-project still marks the project as searching subdirectories;
    // without it subDirs stays false.
    const CliOptions m = parseCliArguments({"-r", "--make-project", "a", "/d", "*.c"});
    ASSERT_EQ(m.error, "");
    ASSERT_TRUE(m.makeProject);
    EXPECT_EQ(m.makeProject->name, "a");
    EXPECT_EQ(m.makeProject->dir, "/d");
    EXPECT_EQ(m.makeProject->masks, "*.c");
    EXPECT_TRUE(m.makeProject->subDirs);
    EXPECT_FALSE(parseCliArguments({"--make-project", "a", "/d", "*.c"}).makeProject->subDirs);
    EXPECT_TRUE(parseCliArguments({"--save", "key", "/d"}).save);
}

TEST_F(CliProjectTest, SaveWritesTheResultLinesWithCrLf)
{
    const std::string src = m_tree.path("Src");
    // The history file name is the day's date, then the search text with its blank turned into
    // "_", then a two-digit count that starts at 00.
    const std::string date = vx::resultFileDate(std::time(nullptr));
    const CliResult first = run({"--save", "-r", "key again", src, "*.c"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string name = m_home.path("history/" + date + "_key_again00.vx");
    ASSERT_TRUE(vx::fileExists(name)) << name;
    // The saved file holds exactly the printed lines, each ended by CR LF instead of LF, the
    // timing line included.
    std::string crlf;
    for (const auto &line : lfLines(first.out))
        crlf += line + "\r\n";
    EXPECT_EQ(readFileBytes(name), crlf);

    // A second save of the same text on the same day takes the next count, 01, whatever its
    // options.
    const CliResult second = run({"--save", "key again", src, "*.c"});
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(vx::fileExists(m_home.path("history/" + date + "_key_again01.vx")));
    // Without --save nothing is written.
    run({"key again", src, "*.c"});
    EXPECT_FALSE(vx::fileExists(m_home.path("history/" + date + "_key_again02.vx")));
}

// A relative directory is searched as the absolute one it names, so the saved result opens
// wherever it is opened from.
TEST_F(CliProjectTest, SaveOfARelativeDirectoryStoresAbsolutePaths)
{
    // The working directory is restored before any ASSERT can leave the test, so a failure does
    // not leave later tests running inside Src.
    const std::string src = m_tree.path("Src");
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(src);
    const CliResult saved = run({"--save", "-r", "key", ".", "*.c"});
    std::filesystem::current_path(cwd);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string name
        = m_home.path("history/" + vx::resultFileDate(std::time(nullptr)) + "_key00.vx");
    const Lines lines = lfLines(readFileBytes(name));
    ASSERT_GT(lines.size(), 3u);
    // The header names the absolute directory, not ".".
    EXPECT_TRUE(lines[0].starts_with("key in " + src + "/*.c")) << lines[0];
    // lfLines splits on LF only, so each saved line keeps its CR at the end.
    EXPECT_TRUE(lines[1].starts_with(src + "/") && lines[1].ends_with(".c\r")) << lines[1];
    EXPECT_EQ(lines[1].find("/./"), std::string::npos) << lines[1];
    // Apart from the CR, the first hit line on screen is the same as the one saved.
    EXPECT_EQ(lfLines(saved.out)[1] + "\r", lines[1]);
}

// The summary and time lines in the language of the home's Language setting, as a window on
// that home writes them; English without a settings file.
TEST_F(CliProjectTest, SummaryLinesInTheLanguageOfTheHome)
{
    const std::string src = m_tree.path("Src");
    // Both language files are copied into the home from the source tree, so the program reads them
    // from its home's language directory.
    std::filesystem::create_directories(m_home.path("language"));
    for (const char *file : {"English.lng", "TraditionalChinese.lng"})
        ASSERT_TRUE(
            vx::writeFileReplacing(m_home.path(std::string("language/") + file),
                                   readFileBytes(std::string(VX_LANGUAGE_SOURCE_DIR) + file)));
    struct Case
    {
        const char *settings; // nullptr: no settings file
        const char *found, *time;
    };
    const std::vector<Case> cases = {
        {nullptr, "Search complete: \"key\" found", "This search took "},
        {"[Setup]\r\nLanguage=English.lng\r\n", "Search complete: \"key\" found",
         "This search took "},
        {"[Setup]\r\nLanguage=TraditionalChinese.lng\r\n", "搜尋完成，共找到 \"key\"",
         "本次搜尋花費 "},
    };
    // The settings file is removed first, so a case with no settings does not read the previous
    // case's file; unlink on a missing file only returns an error, which is ignored.
    for (const Case &c : cases) {
        ::unlink(m_home.path("Vexseek.ini").c_str());
        if (c.settings) {
            ASSERT_TRUE(vx::writeFileReplacing(m_home.path("Vexseek.ini"), c.settings));
        }
        const Lines lines = lfLines(run({"-r", "key", src, "*.c"}).out);
        ASSERT_GE(lines.size(), 2u);
        // The summary is the second-last line and the time taken is the last.
        EXPECT_TRUE(lines[lines.size() - 2].starts_with(c.found)) << lines[lines.size() - 2];
        EXPECT_TRUE(lines.back().starts_with(c.time)) << lines.back();
    }
}

TEST_F(CliProjectTest, IndexedProjectGivesTheSameResultAndUpdatesChangedFiles)
{
    const std::string src = m_tree.path("Src");
    // --index writes demo.vxk beside the list file.
    const CliResult made = run({"--make-project", "demo", src, "*.c;*.h;*.txt", "-r", "--index"});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(vx::fileExists(m_home.path("project/demo.vxk")));
    // Compares project and directory searches for three option sets and five texts, among them a
    // prefix, a phrase and a text found nowhere; the project search must also write nothing to
    // standard error.
    const auto same = [&](const char *when) {
        for (const Args &options : {Args{"-r"}, Args{"-r", "-i"}, Args{"-r", "-w"}}) {
            for (const std::string text : {"key", "KEY", "ke", "key again", "absent text"}) {
                Args dirArgs = options, prjArgs = options;
                dirArgs.insert(dirArgs.end(), {text, src, "*.c;*.h;*.txt"});
                prjArgs.insert(prjArgs.end(), {"-p", "demo", text, src, "*.c;*.h;*.txt"});
                const CliResult dir = run(dirArgs);
                const CliResult prj = run(prjArgs);
                EXPECT_EQ(prj.status, dir.status) << when << " " << text;
                EXPECT_EQ(prj.err, "") << when << " " << text;
                EXPECT_EQ(asWalk(withoutTime(lfLines(prj.out))), withoutTime(lfLines(dir.out)))
                    << when << " " << text << " " << testing::PrintToString(options);
            }
        }
    };
    same("as made");

    const std::string indexFile = m_home.path("project/demo.vxk");
    const CliResult nothing = run({"--update-project", "demo"});
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    // Nothing has changed since the project was made, so all 6 files are checked and none is
    // indexed again.
    EXPECT_EQ(lfLines(nothing.out), (Lines{indexFile, "6 files, 0 indexed again, 0 not found"}));

    // The index is now stale for these two files, yet the search before any update must still
    // agree with the directory search.
    m_tree.write("Src/util.c", "now with a key");
    m_tree.write("Src/lib/a.c", "KEY again, longer");
    same("two files changed");
    // "DEMO.vxi" names the same project: the case folds and the extension may be given.
    const CliResult two = run({"--update-project", "DEMO.vxi"});
    EXPECT_EQ(lfLines(two.out), (Lines{indexFile, "6 files, 2 indexed again, 0 not found"}));
    same("after the update");

    // A damaged index: the search says so and runs without it; an update makes it anew.
    std::string bytes = readFileBytes(indexFile);
    // Cutting off the last byte leaves an index the program reports as truncated.
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(vx::writeFileReplacing(indexFile, bytes));
    // A truncated index is skipped with a warning on standard error, and every listed file is
    // searched.
    const CliResult damaged = run({"-r", "-p", "demo", "key", src, "*.c;*.h;*.txt"});
    EXPECT_EQ(asWalk(withoutTime(lfLines(damaged.out))),
              withoutTime(lfLines(run({"-r", "key", src, "*.c;*.h;*.txt"}).out)));
    EXPECT_EQ(damaged.err, "vexlorin-cli: the content index " + indexFile
                               + " is truncated; every listed file is searched\n");
    const CliResult rebuilt = run({"--update-project", "demo"});
    EXPECT_EQ(rebuilt.status, 0);
    EXPECT_EQ(rebuilt.err, "vexlorin-cli: the content index is truncated; every file was indexed "
                           "again\n");
    // A truncated index cannot be trusted, so the update indexes all 6 files again.
    EXPECT_EQ(lfLines(rebuilt.out), (Lines{indexFile, "6 files, 6 indexed again, 0 not found"}));
    same("rebuilt");
}

TEST(CliProjectOptions, IndexOptions)
{
    const CliOptions m = parseCliArguments({"--index", "--make-project", "a", "/d", "*.c"});
    ASSERT_EQ(m.error, "");
    // --index is off unless given, even together with --make-project.
    EXPECT_TRUE(m.makeProject->index);
    EXPECT_FALSE(parseCliArguments({"--make-project", "a", "/d", "*.c"}).makeProject->index);
    // The update name folds to lower case and gets ".vxi", like a -p name.
    EXPECT_EQ(parseCliArguments({"--update-project", "Demo"}).updateProject, "demo.vxi");
    struct Case
    {
        Args args;
        std::string error;
    };
    for (const Case &c : std::vector<Case>{
             {{"--index", "key", "/d"}, "option --index goes with --make-project"},
             {{"--update-project", "../x"},
              "option --update-project: \"../x\" is not a plain project name"},
             {{"--update-project", "a", "key", "/d"},
              "option --update-project takes no other work"},
             {{"--update-project"}, "option --update-project needs a value"},
         })
        EXPECT_EQ(parseCliArguments(c.args).error, c.error) << testing::PrintToString(c.args);
}

TEST_F(CliProjectTest, UpdateOfAMissingProject)
{
    const CliResult missing = run({"--update-project", "nope"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no project nope.vxi"), std::string::npos) << missing.err;
}

// A listed file that has become a named pipe since the project was made: an update, a search of
// the project and its JSON output each end without waiting for a writer that never comes.
TEST_F(CliProjectTest, ListedFileThatBecameAFifoBlocksNothing)
{
    // The project and its index are made while util.c is still a regular file.
    const std::string src = m_tree.path("Src");
    ASSERT_EQ(run({"--make-project", "demo", src, "*.c;*.h;*.txt", "-r", "--index"}).status, 0);
    const std::string fifo = m_tree.path("Src/util.c");
    ASSERT_EQ(::unlink(fifo.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Runs the program on another thread and waits at most 30 seconds; on a timeout it records the
    // failure and then opens the pipe for writing and closes it, so a reader stuck in open or read
    // sees the end and get() returns instead of hanging the whole test program.
    const auto runWithin = [&](const Args &args) {
        auto result = std::async(std::launch::async, [args] { return run(args); });
        if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "blocked on the fifo: " << testing::PrintToString(args);
            // A writer that comes and goes lets the blocked reader see the end.
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        }
        return result.get();
    };
    const CliResult update = runWithin({"--update-project", "demo"});
    EXPECT_EQ(update.status, 0) << update.err;
    // The update prints the index path first, whatever it did with the pipe.
    EXPECT_EQ(lfLines(update.out).at(0), m_home.path("project/demo.vxk"));
    for (const Args &args : {Args{"-r", "-p", "demo", "key", src, "*.c;*.h;*.txt"},
                             Args{"-r", "--json", "-p", "demo", "key", src, "*.c;*.h;*.txt"}}) {
        const CliResult search = runWithin(args);
        // The other listed files are still searched; main.c holds "key".
        EXPECT_NE(search.out.find("main.c"), std::string::npos) << testing::PrintToString(args);
    }
}

// The project limit: the option for one run, else the setting, else 100000; past it nothing is
// written, and an update leaves the project as it is.
TEST_F(CliProjectTest, ProjectLimit)
{
    const std::string src = m_tree.path("Src");
    const std::string listFile = m_home.path("project/demo.vxi");
    // The tree holds 6 matching files, so a limit of 5 refuses with this exact message.
    const std::string refused = "vexlorin-cli: a project holds at most 5 files; nothing written\n";
    struct Case
    {
        const char *what;
        const char *setting; // ProjectFileLimit in the settings file; nullptr: none
        Args limit;
        int status;
        std::string err;
    };
    // The tree holds 6 such files.
    for (const Case &c : std::vector<Case>{
             {"default", nullptr, {}, 0, ""},
             {"option below the count", nullptr, {"--project-limit", "5"}, 2, refused},
             {"option at the count", nullptr, {"--project-limit", "6"}, 0, ""},
             {"setting below the count", "5", {}, 2, refused},
             {"option over the setting", "5", {"--project-limit", "6"}, 0, ""},
             {"malformed setting", "0", {}, 0, ""},
         }) {
        // Each case starts with no project and no settings file, so a list left by an earlier case
        // cannot make the existence check pass.
        std::filesystem::remove_all(m_home.path("project"));
        std::filesystem::remove(m_home.path("Vexseek.ini"));
        if (c.setting)
            m_home.write("Vexseek.ini",
                         std::string("[Setup]\r\nProjectFileLimit=") + c.setting + "\r\n");
        Args make{"--make-project", "demo", src, "*.c;*.h;*.txt", "-r", "--index"};
        make.insert(make.end(), c.limit.begin(), c.limit.end());
        const CliResult made = run(make);
        EXPECT_EQ(made.status, c.status) << c.what;
        EXPECT_EQ(made.err, c.err) << c.what;
        // A refused make leaves no list file behind, and a made one always has one.
        EXPECT_EQ(vx::fileExists(listFile), c.status == 0) << c.what;
    }

    std::filesystem::remove_all(m_home.path("project"));
    std::filesystem::remove(m_home.path("Vexseek.ini"));
    ASSERT_EQ(run({"--make-project", "demo", src, "*.c;*.h;*.txt", "-r", "--index"}).status, 0);
    const std::string indexFile = m_home.path("project/demo.vxk");
    const std::string before = readFileBytes(indexFile);
    // A changed file guarantees that an update allowed to run would rewrite the index, so
    // unchanged bytes prove the refusal wrote nothing.
    m_tree.write("Src/util.c", "changed, so an update would write");
    const CliResult tooMany = run({"--update-project", "demo", "--project-limit", "5"});
    EXPECT_EQ(tooMany.status, 2);
    EXPECT_EQ(tooMany.err, refused);
    EXPECT_EQ(readFileBytes(indexFile), before);
    const CliResult fits = run({"--update-project", "demo", "--project-limit", "6"});
    EXPECT_EQ(fits.status, 0) << fits.err;
    // With room for 6 files the update runs and indexes only the one changed file again.
    EXPECT_EQ(lfLines(fits.out), (Lines{indexFile, "6 files, 1 indexed again, 0 not found"}));
}

TEST(CliProjectOptions, ProjectLimitOption)
{
    // The limit is read on both --make-project and --update-project, in any order with them, up to
    // 100000000.
    EXPECT_EQ(parseCliArguments({"--make-project", "a", "/d", "*.c", "--project-limit", "7"})
                  .projectLimit,
              7);
    EXPECT_EQ(
        parseCliArguments({"--project-limit", "100000000", "--update-project", "a"}).projectLimit,
        100000000);
    // Without the option projectLimit is empty, so the setting or the default decides.
    EXPECT_FALSE(parseCliArguments({"--make-project", "a", "/d", "*.c"}).projectLimit);
    const std::string notANumber = "\" is not a number of files from 1 to 100000000";
    struct Case
    {
        Args args;
        std::string error;
    };
    for (const Case &c : std::vector<Case>{
             {{"--project-limit", "5", "key", "/d"},
              "option --project-limit goes with --make-project or --update-project"},
             {{"--update-project", "a", "--project-limit", "0"},
              "option --project-limit: \"0" + notANumber},
             {{"--update-project", "a", "--project-limit", "-3"},
              "option --project-limit: \"-3" + notANumber},
             {{"--update-project", "a", "--project-limit", "1e6"},
              "option --project-limit: \"1e6" + notANumber},
             {{"--update-project", "a", "--project-limit", "100000001"},
              "option --project-limit: \"100000001" + notANumber},
             {{"--update-project", "a", "--project-limit"}, "option --project-limit needs a value"},
         })
        EXPECT_EQ(parseCliArguments(c.args).error, c.error) << testing::PrintToString(c.args);
}
