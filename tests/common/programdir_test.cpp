/*
 * Tests how ProgramDir picks its root folder and derives the data paths under it. A root given
 * through VEXLORIN_HOME comes back with a trailing slash, and each derived path is that root plus
 * a fixed name. createDataDirs then makes the history and project folders on disk. Language files
 * are looked up by name and must stay inside the language folder. forExecutableDir is checked for
 * three layouts, which decide whether data stays beside the executable or moves under
 * $XDG_DATA_HOME.
 */
#include "common/filewrite.h"
#include "common/programdir.h"

#include "temptree.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

TEST(ProgramDir, HomeOverrideGetsTrailingSlash)
{
    TempTree tree;
    // The temporary root ends in a slash, so dropping its last character gives the bare form the
    // variable must still accept.
    const std::string root = tree.root().substr(0, tree.root().size() - 1);
    ::setenv("VEXLORIN_HOME", root.c_str(), 1);
    const ProgramDir dir = ProgramDir::current();
    EXPECT_EQ(dir.root(), tree.root());
    EXPECT_EQ(dir.historyDir(), tree.root() + "history/");
    EXPECT_EQ(dir.projectDir(), tree.root() + "project/");
    EXPECT_EQ(dir.settingsFile(), tree.root() + "Vexseek.ini");
    EXPECT_EQ(dir.historyListFile(), tree.root() + "HistoryList.txt");
    EXPECT_EQ(dir.openHistoryFile(), tree.root() + "OpenHistory.txt");
    dir.createDataDirs();
    EXPECT_TRUE(vx::directoryExists(dir.historyDir()));
    EXPECT_TRUE(vx::directoryExists(dir.projectDir()));
}

TEST(ProgramDir, LanguageFileIsLookedUpAndConfined)
{
    TempTree tree({{"language/Mine.lng", "[MainForm]\n"}, {"language/notes.txt", "x"}});
    const ProgramDir dir(tree.root());
    EXPECT_EQ(dir.languageFile("Mine.lng"), tree.root() + "language/Mine.lng");
    // Not found anywhere: the program's own folder, so every text reads its default.
    EXPECT_EQ(dir.languageFile("Nope.lng"), tree.root() + "language/Nope.lng");
    // A name that climbs out of the language folder, and an empty name, give an empty path instead
    // of a file.
    EXPECT_EQ(dir.languageFile("../Vexseek.ini"), "");
    EXPECT_EQ(dir.languageFile(""), "");
    const auto names = dir.languageFileNames();
    // The listing keeps Mine.lng but leaves out notes.txt from the same folder.
    EXPECT_NE(std::find(names.begin(), names.end(), "Mine.lng"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "notes.txt"), names.end());
}

TEST(ProgramDir, InstalledProgramKeepsItsDataInTheUsersFolder)
{
    struct Case
    {
        const char *name;
        const char *exeDir;
        const char *root; // relative to the tree; "data" is $XDG_DATA_HOME
    };
    const std::vector<Case> cases = {
        {"writable build folder", "build", "build/"},
        {"installation's bin folder, even writable", "usr/bin", "data/vexlorin/"},
        {"bin folder of no installation", "opt/bin", "opt/bin/"},
    };
    // usr/bin has usr/share/vexlorin beside it, which marks an installation; opt/share holds only
    // another program's folder, so opt/bin counts as none and keeps its data beside itself.
    TempTree tree({{"build/", ""},
                   {"usr/bin/", ""},
                   {"usr/share/vexlorin/language/English.lng", ""},
                   {"opt/bin/", ""},
                   {"opt/share/other/", ""}});
    ::setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramDir::forExecutableDir(tree.path(c.exeDir)).root(), tree.path(c.root));
    }
}
