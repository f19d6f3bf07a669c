#include "common/filewrite.h"
#include "common/programdir.h"

#include "temptree.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(ProgramDir, HomeOverrideGetsTrailingSlash)
{
    TempTree tree;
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
    EXPECT_EQ(dir.languageFile("../Vexseek.ini"), "");
    EXPECT_EQ(dir.languageFile(""), "");
    const auto names = dir.languageFileNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Mine.lng"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "notes.txt"), names.end());
}
