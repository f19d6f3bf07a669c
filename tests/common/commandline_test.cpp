/*
 * Tests parseCommandLine, which turns the desktop program's start arguments into a run state, a
 * start action, whether the history-list step runs, entries for the recent lists and search
 * request fields. Each case is parsed with isDir as the directory check, then applyTo writes the
 * outcome into empty Settings and TSearchOption and the three request fields are compared. Further
 * tests check the order of the recent lists after applyTo and the names given to run states.
 */
#include "common/commandline.h"
#include "common/searchparam.h"
#include "common/settings.h"

#include <array>
#include <gtest/gtest.h>

namespace {

using Action = CommandLineStart::Action;

struct ModeCase
{
    const char *name;
    std::vector<std::string> args;
    RunState state;
    Action action;
    bool historyListStep;
    // Pairs as applyTo records them: in these cases "D" goes with the directory, "S" with the
    // words and "E" with the masks.
    std::vector<std::pair<std::string, std::string>> recent;
    // SearchPath, SearchText, SearchExt after applyTo() on an empty request
    std::array<std::string, 3> request;
};

bool isDir(const std::string &path)
{
    // Only these three texts count as directories, so "/nope" and the lower-case "q" are not
    // found.
    return path == "/work" || path == "/work/" || path == "Q2";
}

} // namespace

TEST(CommandLine, Modes)
{
    const std::vector<ModeCase> cases = {
        {"none", {}, RunState::vxStandby, Action::WelcomePage, true, {}, {}},
        {"empty first", {"", "x"}, RunState::vxStandby, Action::WelcomePage, true, {}, {}},
        {"directory alone",
         {"/work"},
         RunState::vxAutoStart,
         Action::SearchDialog,
         true,
         {{"D", "/work"}},
         {}},
        {"directory words masks",
         {"/work/", "abc", "*.txt"},
         RunState::vxAutoStart,
         Action::SearchDialog,
         true,
         {{"D", "/work/"}, {"S", "abc"}, {"E", "*.txt"}},
         {}},
        {"blank words kept out, masks untrimmed",
         {"/work", " \t", " *.c "},
         RunState::vxAutoStart,
         Action::SearchDialog,
         true,
         {{"D", "/work"}, {"E", " *.c "}},
         {}},
        {"start and quit",
         {"Q", "/work", "abc", "*.txt"},
         RunState::vxStartQuit,
         Action::SearchAtOnce,
         false,
         {},
         {"/work", "abc", "*.txt"}},
        {"start and quit without words",
         {"Q", "/work"},
         RunState::vxStartQuit,
         Action::SearchAtOnce,
         false,
         {},
         {"/work"}},
        {"start and quit, blank words, untrimmed path",
         {"Q", " /w ", " ", "*.c"},
         RunState::vxStartQuit,
         Action::SearchAtOnce,
         false,
         {},
         {" /w ", "", "*.c"}},
        {"lower-case q",
         {"q", "/work", "abc"},
         RunState::vxBadCommandLine,
         Action::Notice,
         false,
         {},
         {}},
        {"missing directory", {"/nope"}, RunState::vxBadCommandLine, Action::Notice, false, {}, {}},
    };
    for (const ModeCase &c : cases) {
        const CommandLineStart start = parseCommandLine(c.args, isDir);
        EXPECT_EQ(start.runState, c.state) << c.name;
        EXPECT_EQ(start.action, c.action) << c.name;
        EXPECT_EQ(start.historyListStep, c.historyListStep) << c.name;
        EXPECT_EQ(start.recentEntries, c.recent) << c.name;
        // A fresh Settings and TSearchOption for each case, so one case's result cannot carry into
        // the next.
        Settings settings;
        TSearchOption option;
        start.applyTo(settings, option);
        EXPECT_EQ((std::array{option.SearchPath, option.SearchText, option.SearchExt}), c.request)
            << c.name;
    }
}

TEST(CommandLine, DirectoryArgumentsGoOnTopOfTheLists)
{
    Settings settings = Settings::defaults();
    TSearchOption option;
    // The directory, words and masks go on top of their lists: the default first entry "DATUM"
    // moves down to second place, and the request itself stays empty.
    parseCommandLine({"/work", "abc", "*.txt"}, isDir).applyTo(settings, option);
    EXPECT_EQ(settings.RecentDirs.at(0), "/work");
    EXPECT_EQ(settings.Search.at(0), "abc");
    EXPECT_EQ(settings.Search.at(1), "DATUM");
    EXPECT_EQ(settings.Ext.at(0), "*.txt");
    EXPECT_EQ(option, TSearchOption());
}

TEST(CommandLine, StateNames)
{
    EXPECT_EQ(runStateName(RunState::vxStartQuit), "vxStart&Quit");
    EXPECT_EQ(runStateName(RunState::vxStartQuitEx), "vxStart&QuitEx");
    EXPECT_EQ(runStateName(RunState::vxBadCommandLine), "");
    // A value with no name, like a bad command line, gives an empty name.
    EXPECT_EQ(runStateName(RunState(7)), "");
    EXPECT_EQ(runStateName(RunState::vxPutResult), "vxPutResult");
    // Only states that come from a command line count; a bad command line does not.
    EXPECT_TRUE(isCommandLineState(RunState::vxStartQuitEx));
    EXPECT_FALSE(isCommandLineState(RunState::vxBadCommandLine));
}
