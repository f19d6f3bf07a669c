/*
 * Tests how Settings reads, checks and writes its INI file. fromIni reads each key with its own
 * rule and falls back to a default for missing, malformed or out-of-range values; load does the
 * same from a file and gives the default lists when there is none. The four recent lists hold ten
 * places each, with new entries on top and repeats moved up. save writes a fixed order for a fresh
 * file, but on an existing file keeps foreign sections and keys, and can keep the stored WinStatus
 * and window place.
 */
#include "common/inifile.h"
#include "common/programdir.h"
#include "common/settings.h"

#include "temptree.h"

#include <gtest/gtest.h>

namespace {

// One field of the settings as text, named by its key.
std::string field(const Settings &s, const std::string &key)
{
    // Flags print as on or off, so the rule table can compare every field as one string.
    const auto b = [](bool on) {
        return std::string(on ? "on" : "off");
    };
    if (key == "Word")
        return b(s.flags.Word);
    if (key == "SubDir")
        return b(s.flags.SubDir);
    if (key == "UseFilter")
        return b(s.flags.UseFilter);
    if (key == "CaseSenstive")
        return b(s.flags.CaseSenstive);
    if (key == "Regex")
        return b(s.flags.Regex);
    if (key == "Documents")
        return b(s.Documents);
    if (key == "DisplayInfoLevel")
        return std::to_string(s.DisplayInfoLevel);
    if (key == "ProjectName")
        return s.ProjectName;
    if (key == "ToolTip")
        return b(s.ToolTip);
    if (key == "RefreshHistoryOnBegin")
        return b(s.RefreshHistoryOnBegin);
    if (key == "WinStatus")
        return b(s.WinStatus);
    if (key == "MultiLine")
        return b(s.MultiLine);
    if (key == "SaveHistory")
        return b(s.SaveHistory);
    if (key == "OpenHistory")
        return b(s.OpenHistory);
    if (key == "ClearHistory")
        return b(s.ClearHistory);
    if (key == "BeepAfterEnd")
        return b(s.BeepAfterEnd);
    if (key == "FirstExecute")
        return b(s.FirstExecute);
    if (key == "SearchHistory")
        return b(s.SearchHistory);
    if (key == "Language")
        return s.Language;
    if (key == "Editor")
        return s.Editor;
    if (key == "Encoding")
        return s.Encoding;
    if (key == "LegacyEncoding")
        return s.LegacyEncoding;
    if (key == "ProjectFileLimit")
        return std::to_string(s.ProjectFileLimit);
    if (key == "WindowWidth")
        return std::to_string(s.WindowWidth);
    if (key == "FileViewShare")
        return std::to_string(s.FileViewShare);
    if (key == "OutFiles")
        return std::to_string(s.filter.OutFiles);
    if (key == "FDate")
        return std::to_string(s.filter.FDate);
    if (key == "FSize")
        return std::to_string(s.filter.FSize);
    if (key == "OutFilesStr")
        return s.filter.OutFilesStr;
    if (key == "FDateStr1")
        return s.filter.FDateStr1;
    if (key == "FDateStr2")
        return s.filter.FDateStr2;
    // Sizes are floats: formatSize prints 0.1 as 0.100000001490116, the float's exact value to
    // more digits, so the table states that text.
    if (key == "FSizeStr1")
        return Settings::formatSize(s.filter.FSizeStr1);
    if (key == "FSizeStr2")
        return Settings::formatSize(s.filter.FSizeStr2);
    // A key with no branch here fails the test instead of passing with an empty string.
    ADD_FAILURE() << "no field " << key;
    return {};
}

// Each case builds a file holding only its section and, unless value is null, that one key.
struct RuleCase
{
    const char *name;
    // A key is read only under the section its rule expects, so the section must match the key.
    const char *section;
    const char *key;
    const char *value; // nullptr: the key is missing
    const char *expected;
};

// Most flags read any present value but 0 as on, even an empty one, while RefreshHistoryOnBegin
// takes only 1 and FirstExecute reads yes as off. DisplayInfoLevel reads 7, -1 or empty as 2.
// ProjectFileLimit keeps plain positive digits, 100000001 already being too large, and otherwise
// gives 100000. OutFiles, FDate and FSize drop unknown choices to 0. Project and language names
// that leave their folder fall back, as does a missing project, and unknown encodings read as auto
// or empty.
const RuleCase kRules[] = {
    {"word missing", "Option1", "Word", nullptr, "off"},
    {"word 1", "Option1", "Word", "1", "on"},
    {"word yes", "Option1", "Word", "yes", "on"},
    {"word empty", "Option1", "Word", "", "on"},
    {"word 0", "Option1", "Word", "0", "off"},
    {"subdir 2", "Option1", "SubDir", "2", "on"},
    {"usefilter 0", "Option1", "UseFilter", "0", "off"},
    {"case 1", "Option1", "CaseSenstive", "1", "on"},
    {"regex missing", "Option1", "Regex", nullptr, "off"},
    {"regex 1", "Option1", "Regex", "1", "on"},
    {"regex 0", "Option1", "Regex", "0", "off"},
    {"documents missing", "Option1", "Documents", nullptr, "off"},
    {"documents 1", "Option1", "Documents", "1", "on"},
    {"level missing", "Option1", "DisplayInfoLevel", nullptr, "1"},
    {"level 0", "Option1", "DisplayInfoLevel", "0", "0"},
    {"level 1", "Option1", "DisplayInfoLevel", "1", "1"},
    {"level 7", "Option1", "DisplayInfoLevel", "7", "2"},
    {"level -1", "Option1", "DisplayInfoLevel", "-1", "2"},
    {"level empty", "Option1", "DisplayInfoLevel", "", "2"},
    {"project missing file", "Option1", "ProjectName", "gone.vxi", ""},
    {"project existing", "Option1", "ProjectName", "demo.vxi", "demo.vxi"},
    {"project outside", "Option1", "ProjectName", "../Vexseek.ini", ""},
    {"project dot", "Option1", "ProjectName", ".", ""},
    {"tooltip missing", "Setup", "ToolTip", nullptr, "on"},
    {"tooltip yes", "Setup", "ToolTip", "yes", "on"},
    {"tooltip 0", "Setup", "ToolTip", "0", "off"},
    {"refresh missing", "Setup", "RefreshHistoryOnBegin", nullptr, "off"},
    {"refresh yes", "Setup", "RefreshHistoryOnBegin", "yes", "off"},
    {"refresh 2", "Setup", "RefreshHistoryOnBegin", "2", "off"},
    {"refresh 1", "Setup", "RefreshHistoryOnBegin", "1", "on"},
    {"winstatus missing", "Setup", "WinStatus", nullptr, "off"},
    {"winstatus 2", "Setup", "WinStatus", "2", "on"},
    {"multiline missing", "Setup", "MultiLine", nullptr, "off"},
    {"savehistory missing", "Setup", "SaveHistory", nullptr, "on"},
    {"savehistory 0", "Setup", "SaveHistory", "0", "off"},
    {"openhistory x", "Setup", "OpenHistory", "x", "on"},
    {"clearhistory missing", "Setup", "ClearHistory", nullptr, "off"},
    {"beep missing", "Setup", "BeepAfterEnd", nullptr, "on"},
    {"firstexecute missing", "Setup", "FirstExecute", nullptr, "on"},
    {"firstexecute 0", "Setup", "FirstExecute", "0", "off"},
    {"firstexecute yes", "Setup", "FirstExecute", "yes", "off"},
    {"searchhistory 1", "Setup", "SearchHistory", "1", "on"},
    {"language missing", "Setup", "Language", nullptr, "English.lng"},
    {"language set", "Setup", "Language", "TraditionalChinese.lng", "TraditionalChinese.lng"},
    {"language empty", "Setup", "Language", "", ""},
    {"language outside", "Setup", "Language", "../../etc/passwd", "English.lng"},
    {"editor missing", "Setup", "Editor", nullptr, "xdg-open %f"},
    {"editor set", "Setup", "Editor", "kate --line %l %f", "kate --line %l %f"},
    {"encoding missing", "Setup", "Encoding", nullptr, "auto"},
    {"encoding bytes", "Setup", "Encoding", "bytes", "bytes"},
    {"encoding named", "Setup", "Encoding", "Shift_JIS", "Shift_JIS"},
    {"encoding unknown", "Setup", "Encoding", "klingon-8", "auto"},
    {"legacy missing", "Setup", "LegacyEncoding", nullptr, ""},
    {"legacy named", "Setup", "LegacyEncoding", "GBK", "GBK"},
    {"legacy unknown", "Setup", "LegacyEncoding", "klingon-8", ""},
    {"project limit missing", "Setup", "ProjectFileLimit", nullptr, "100000"},
    {"project limit set", "Setup", "ProjectFileLimit", "2000000", "2000000"},
    {"project limit one", "Setup", "ProjectFileLimit", "1", "1"},
    {"project limit zero", "Setup", "ProjectFileLimit", "0", "100000"},
    {"project limit negative", "Setup", "ProjectFileLimit", "-5", "100000"},
    {"project limit signed", "Setup", "ProjectFileLimit", "+5", "100000"},
    {"project limit with letters", "Setup", "ProjectFileLimit", "10k", "100000"},
    {"project limit too large", "Setup", "ProjectFileLimit", "100000001", "100000"},
    {"window width missing", "Setup", "WindowWidth", nullptr, "0"},
    {"window width without a height", "Setup", "WindowWidth", "800", "0"},
    {"file view share missing", "Setup", "FileViewShare", nullptr, "0"},
    {"file view share 300", "Setup", "FileViewShare", "300", "300"},
    {"file view share too small", "Setup", "FileViewShare", "20", "0"},
    {"file view share too large", "Setup", "FileViewShare", "960", "0"},
    {"file view share text", "Setup", "FileViewShare", "30%", "0"},
    {"outfiles 2", "Option2", "OutFiles", "2", "2"},
    {"outfiles 3", "Option2", "OutFiles", "3", "0"},
    {"outfiles text", "Option2", "OutFiles", "x", "0"},
    {"fdate 4", "Option2", "FDate", "4", "4"},
    {"fdate 9", "Option2", "FDate", "9", "0"},
    {"fdate -1", "Option2", "FDate", "-1", "0"},
    {"fsize 3", "Option2", "FSize", "3", "3"},
    {"fsize 5", "Option2", "FSize", "5", "0"},
    {"outfilesstr missing", "Option2", "OutFilesStr", nullptr, "1"},
    {"outfilesstr set", "Option2", "OutFilesStr", "*.obj;*.o", "*.obj;*.o"},
    {"fdatestr missing", "Option2", "FDateStr1", nullptr, "0000/00/00"},
    {"fdatestr long", "Option2", "FDateStr1", "2004/03/05 extra", "2004/03/05"},
    {"fdatestr2 short", "Option2", "FDateStr2", "2004", "2004"},
    {"fsizestr missing", "Option2", "FSizeStr1", nullptr, "0"},
    {"fsizestr empty", "Option2", "FSizeStr1", "", "0"},
    {"fsizestr bad", "Option2", "FSizeStr1", "12kb", "0"},
    {"fsizestr number", "Option2", "FSizeStr1", "2.5", "2.5"},
    {"fsizestr tenth", "Option2", "FSizeStr2", "0.1", "0.100000001490116"},
    {"fsizestr exponent", "Option2", "FSizeStr2", "1E3", "1000"},
    {"fsizestr huge", "Option2", "FSizeStr2", "1e300", "0"},
};

class SettingsTest : public ::testing::Test
{
protected:
    // The one project file lets the ProjectName rules tell an existing project from a missing one.
    TempTree m_tree{TempTree::Entries{{"project/demo.vxi", "x\r\n"}}};
    // Declared after m_tree, so the tree exists before its root is passed in.
    ProgramDir m_dir{m_tree.root()};
};

} // namespace

TEST_F(SettingsTest, ReadingRules)
{
    for (const RuleCase &c : kRules) {
        // Lines end in CR LF, the form the saved file uses.
        std::string bytes = std::string("[") + c.section + "]\r\n";
        if (c.value)
            bytes += std::string(c.key) + "=" + c.value + "\r\n";
        const Settings s = Settings::fromIni(IniFile::fromBytes(bytes), m_dir);
        EXPECT_EQ(field(s, c.key), c.expected) << c.name;
    }
}

TEST_F(SettingsTest, NoFileGivesDefaultLists)
{
    // The file is never written, so load finds none and gives the defaults.
    const Settings s = Settings::load(m_tree.path("Vexseek.ini"), m_dir);
    EXPECT_EQ(s.Search.places(), (std::array<std::string, 10>{"DATUM"}));
    // The directory list starts at the home folder, which homeDir gives with a trailing slash.
    EXPECT_EQ(s.RecentDirs.places(), (std::array<std::string, 10>{Settings::homeDir()}));
    EXPECT_EQ(s.Ext.places(), (std::array<std::string, 10>{"*.*"}));
    EXPECT_EQ(s.CopyPath.places(), (std::array<std::string, 10>{}));
    EXPECT_FALSE(s.WinStatus);
    EXPECT_EQ(s.Editor, "xdg-open %f");
    EXPECT_EQ(s.Language, "English.lng");
    EXPECT_TRUE(Settings::homeDir().ends_with('/'));
}

TEST_F(SettingsTest, RecentListsDropEmptiesAndRepeats)
{
    // Empty entries and the second "a" are dropped and later entries move up, leaving a, b, c.
    const Settings s = Settings::fromIni(
        IniFile::fromBytes("[Search]\nS0=a\nS1=b\nS2=a\nS3=\nS4=c\nS5=\nS6=\nS7=\nS8=\nS9=\n"
                           "[CopyPath]\nC0=/x/\n"),
        m_dir);
    EXPECT_EQ(s.Search.places(), (std::array<std::string, 10>{"a", "b", "c"}));
    // A missing key reads as the section's default: here the empty C default.
    EXPECT_EQ(s.CopyPath.places(), (std::array<std::string, 10>{"/x/"}));
}

TEST_F(SettingsTest, MissingListKeysReadAsTheDefault)
{
    // Only E0 is given; E1 to E9 read as the Ext default *.*, which after dropping repeats leaves
    // one *.* in place 1.
    const Settings s = Settings::fromIni(IniFile::fromBytes("[Ext]\nE0=*.c\n"), m_dir);
    EXPECT_EQ(s.Ext.places(), (std::array<std::string, 10>{"*.c", "*.*"}));
}

struct RecentCase
{
    const char *name;
    std::vector<std::string> adds;
    std::array<std::string, 10> expected;
};

TEST(RecentList, AddRecentEntry)
{
    // Adding puts the text on top, an equal text in places 0 to 8 is moved up instead of repeated,
    // and a text beyond ten pushes out place 9; the match is case-sensitive.
    const std::vector<RecentCase> cases = {
        {"empty ignored", {"a", ""}, {"a"}},
        {"new on top", {"a", "b"}, {"b", "a"}},
        {"repeat moves up", {"a", "b", "c", "a"}, {"a", "c", "b"}},
        {"top repeat stays", {"a", "b", "b"}, {"b", "a"}},
        {"case matters", {"a", "A"}, {"A", "a"}},
        {"eleventh drops last",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "x"},
         {"x", "9", "8", "7", "6", "5", "4", "3", "2", "1"}},
        // Place 9 is not searched: its entry falls off and the text comes in again on top.
        {"repeat of place 9",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
         {"0", "9", "8", "7", "6", "5", "4", "3", "2", "1"}},
        {"repeat of place 8",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "1"},
         {"1", "9", "8", "7", "6", "5", "4", "3", "2", "0"}},
    };
    for (const auto &c : cases) {
        RecentList list;
        for (const auto &a : c.adds)
            list.add(a);
        EXPECT_EQ(list.places(), c.expected) << c.name;
    }
}

TEST(RecentList, LettersChooseTheList)
{
    // The letter picks the list: S search, D directories, E masks, C copy paths; X and a lowercase
    // s add nothing, so Search keeps w directly above DATUM.
    Settings s = Settings::defaults();
    s.AddRecentEntry("w", "S");
    s.AddRecentEntry("/d/", "D");
    s.AddRecentEntry("*.h", "E");
    s.AddRecentEntry("/c/", "C");
    s.AddRecentEntry("x", "X");
    s.AddRecentEntry("x", "s");
    EXPECT_EQ(s.Search.at(0), "w");
    EXPECT_EQ(s.Search.at(1), "DATUM");
    EXPECT_EQ(s.RecentDirs.at(0), "/d/");
    EXPECT_EQ(s.Ext.at(0), "*.h");
    EXPECT_EQ(s.CopyPath.at(0), "/c/");
    EXPECT_EQ(s.CopyPath.at(1), "");
}

TEST_F(SettingsTest, FreshFileHasFixedOrder)
{
    ::setenv("HOME", "/home/u", 1);
    Settings s = Settings::defaults();
    // 0.1 as a float is written with more digits than were typed; the expected text holds them.
    s.filter.FSizeStr1 = 0.1f;
    s.filter.FSizeStr2 = 2;
    s.ProjectName = "demo.vxi";
    const std::string path = m_tree.path("Vexseek.ini");
    ASSERT_TRUE(s.save(path).ok());
    // A fresh file has sections in the order Option1, Setup, Option2 and then the four lists, with
    // CR LF ends and an empty line between sections; no window keys appear, as the defaults hold
    // no window place, and FirstExecute is written as 0.
    std::string expected
        = "[Option1]\r\nWord=0\r\nSubDir=0\r\nUseFilter=0\r\nCaseSenstive=0\r\n"
          "DisplayInfoLevel=1\r\nProjectName=demo.vxi\r\nRegex=0\r\nDocuments=0\r\n\r\n"
          "[Setup]\r\nToolTip=1\r\nRefreshHistoryOnBegin=0\r\nWinStatus=0\r\n"
          "MultiLine=0\r\nSaveHistory=1\r\nOpenHistory=0\r\nClearHistory=0\r\n"
          "BeepAfterEnd=1\r\nFirstExecute=0\r\nSearchHistory=0\r\n"
          "Language=English.lng\r\nEditor=xdg-open %f\r\n"
          "Encoding=auto\r\nLegacyEncoding=\r\nProjectFileLimit=100000\r\n\r\n"
          "[Option2]\r\nOutFiles=0\r\nFDate=0\r\nFSize=0\r\nOutFilesStr=1\r\n"
          "FDateStr1=0000/00/00\r\nFDateStr2=0000/00/00\r\n"
          "FSizeStr1=0.100000001490116\r\nFSizeStr2=2\r\n";
    // Each list section holds ten keys, its letter then the place digit, with only place 0 filled
    // here.
    const auto list = [](const char *section, char letter, const char *first) {
        std::string text = std::string("\r\n[") + section + "]\r\n";
        for (int p = 0; p < 10; ++p)
            text += std::string(1, letter) + char('0' + p) + "=" + (p == 0 ? first : "") + "\r\n";
        return text;
    };
    expected += list("Search", 'S', "DATUM") + list("Path", 'P', "/home/u/")
                + list("Ext", 'E', "*.*") + list("CopyPath", 'C', "");
    EXPECT_EQ(readFileBytes(path), expected);
    // Reading the file back gives what was written.
    const Settings back = Settings::load(path, m_dir);
    EXPECT_EQ(back.filter, s.filter);
    EXPECT_EQ(back.Search, s.Search);
    EXPECT_EQ(back.RecentDirs, s.RecentDirs);
    EXPECT_EQ(back.ProjectName, "demo.vxi");
    EXPECT_FALSE(back.FirstExecute);
}

TEST_F(SettingsTest, SaveKeepsForeignKeysAndStoredWinStatus)
{
    const std::string path = m_tree.path("Vexseek.ini");
    // A foreign section, a stored WinStatus of 1 and a Setup key that Settings does not know.
    m_tree.write("Vexseek.ini", "[Mine]\r\nkeep=me\r\n[Setup]\r\nWinStatus=1\r\nEditor=vi\r\n"
                                "Extra=x\r\n");
    Settings s = Settings::load(path, m_dir);
    EXPECT_TRUE(s.WinStatus);
    s.WinStatus = false;
    s.Editor = "emacs";
    // keepWinStatus leaves the stored WinStatus=1 though the settings now hold false.
    ASSERT_TRUE(s.save(path, /*keepWinStatus=*/true).ok());
    const IniFile ini = IniFile::load(path);
    EXPECT_EQ(ini.value("Mine", "keep"), "me");
    EXPECT_EQ(ini.value("Setup", "Extra"), "x");
    EXPECT_EQ(ini.value("Setup", "WinStatus"), "1");
    EXPECT_EQ(ini.value("Setup", "Editor"), "emacs");
    // Keys already in the file keep their place and order; keys it lacked, starting with ToolTip,
    // follow the existing ones in Setup.
    EXPECT_TRUE(readFileBytes(path).starts_with("[Mine]\r\nkeep=me\r\n[Setup]\r\nWinStatus=1\r\n"
                                                "Editor=emacs\r\nExtra=x\r\nToolTip=1\r\n"));
    // Without keepWinStatus the current false is written.
    ASSERT_TRUE(s.save(path).ok());
    EXPECT_EQ(IniFile::load(path).value("Setup", "WinStatus"), "0");
}

// The window's place is kept whole or not at all; a run that never showed the window leaves the
// stored one alone.
TEST_F(SettingsTest, WindowPlaceIsKeptWhole)
{
    const std::string path = m_tree.path("Vexseek.ini");
    Settings s = Settings::defaults();
    // A negative left edge is kept as it is.
    s.WindowLeft = -8;
    s.WindowTop = 40;
    s.WindowWidth = 900;
    s.WindowHeight = 600;
    // 420 lies inside the accepted share range, unlike 20 and 960 in the rule table.
    s.FileViewShare = 420;
    ASSERT_TRUE(s.save(path).ok());
    const Settings back = Settings::load(path, m_dir);
    EXPECT_EQ(back.WindowLeft, -8);
    EXPECT_EQ(back.WindowTop, 40);
    EXPECT_EQ(back.WindowWidth, 900);
    EXPECT_EQ(back.WindowHeight, 600);
    EXPECT_EQ(back.FileViewShare, 420);

    // A width saved with keepWinStatus does not reach the file: the stored place, 900 wide, stays.
    s.WindowWidth = 300;
    ASSERT_TRUE(s.save(path, /*keepWinStatus=*/true).ok());
    EXPECT_EQ(Settings::load(path, m_dir).WindowWidth, 900);

    // A height of 12 is too small, so the whole place reads as 0, the left edge included, not only
    // the height.
    m_tree.write("Vexseek.ini", "[Setup]\r\nWindowLeft=10\r\nWindowTop=10\r\nWindowWidth=900\r\n"
                                "WindowHeight=12\r\n");
    const Settings tiny = Settings::load(path, m_dir);
    EXPECT_EQ(tiny.WindowWidth, 0);
    EXPECT_EQ(tiny.WindowHeight, 0);
    EXPECT_EQ(tiny.WindowLeft, 0);
}
