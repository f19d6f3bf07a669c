/*
 * Tests the history list and the helpers for history files and the welcome page, all through
 * temporary trees on disk. The HistoryList tests cover where entries are placed as they are added,
 * inserted or loaded, and how the current index follows them. They also check the comma-separated
 * list file on disk and how two lists saving to the same file in turn merge what each added and
 * drop what either removed. The HistoryFiles tests cover entry captions, the open-history file
 * round trip, deleting history files and the line layout of the welcome page in English and in a
 * language file's words.
 */
#include "common/filewrite.h"
#include "common/languagetexts.h"
#include "common/programdir.h"
#include "history/historyfiles.h"
#include "history/historylist.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace vx;

namespace {

// Each entry's file name is "f" plus its first two characters, so "20040305 a" gets "f20"; only
// the entry order is checked through it.
HistoryList listOf(const std::vector<std::string> &entries)
{
    HistoryList list;
    for (const auto &e : entries)
        list.AddHistoryItem(e, "f" + e.substr(0, 2));
    return list;
}

} // namespace

TEST(HistoryList, Order)
{
    // Each case pairs the order of adding with the order entries() must give. In the "_" case the
    // entry read back from a file was added second, so it sits above the older " " entry of the
    // same date.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        // Newest date first, whatever the adding order.
        {{"20040305 a", "20040307 a", "20040306 a"}, {"20040307 a", "20040306 a", "20040305 a"}},
        {{"20040307 a", "20040305 a", "20040306 a"}, {"20040307 a", "20040306 a", "20040305 a"}},
        // Within a date the newer entry comes first, whatever its text.
        {{"20040305 abc", "20040305 ABC"}, {"20040305 ABC", "20040305 abc"}},
        {{"20040305 a", "20040305 z", "20040305 m"}, {"20040305 m", "20040305 z", "20040305 a"}},
        {{"20040305 x", "20040305 y", "20040305 x"}, {"20040305 x", "20040305 y", "20040305 x"}},
        // Read back from a file ("_") and added after a search (" ").
        {{"20040305 abc", "20040305_abc", "20040306 abc"},
         {"20040306 abc", "20040305_abc", "20040305 abc"}},
        // Entries that do not begin with a date order by their first characters all the same.
        {{"20040305 a", "no date", "2004 short"}, {"no date", "20040305 a", "2004 short"}},
    };
    for (const auto &[adds, expected] : cases)
        EXPECT_EQ(listOf(adds).entries(), expected) << testing::PrintToString(adds);
}

// AddHistoryItem returns where the entry landed: "20040301" is older than "20040305" and goes to
// 1, while "20040309" goes to 0, and the file names move with their entries.
TEST(HistoryList, NewEntryBecomesCurrent)
{
    HistoryList list;
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.AddHistoryItem("20040305 a", "a.vx"), 0);
    EXPECT_EQ(list.AddHistoryItem("20040301 a", "b.vx"), 1);
    EXPECT_EQ(list.AddHistoryItem("20040309 a", "c.vx"), 0);
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.fileNames(), (std::vector<std::string>{"c.vx", "a.vx", "b.vx"}));
}

TEST(HistoryList, RemoveAtKeepsPairsAndTheCurrentEntry)
{
    // One removal: the current index set first, the index removed, the entries expected afterwards
    // and the current index expected afterwards.
    struct Case
    {
        const char *name;
        int current;
        int removed;
        std::vector<std::string> entries;
        int currentAfter;
    };
    // Removing above the current entry shifts it down by one (2 becomes 1), and removing the
    // current entry leaves no current entry (-1). An index past the end or below zero changes
    // nothing.
    const std::vector<Case> cases = {
        {"before the current", 2, 0, {"20040306 b", "20040305 c"}, 1},
        {"the current", 1, 1, {"20040307 a", "20040305 c"}, -1},
        {"after the current", 0, 2, {"20040307 a", "20040306 b"}, 0},
        {"outside the list", 1, 3, {"20040307 a", "20040306 b", "20040305 c"}, 1},
        {"negative", 1, -1, {"20040307 a", "20040306 b", "20040305 c"}, 1},
    };
    for (const Case &c : cases) {
        HistoryList list;
        // The file name is the text after the nine-character date prefix plus ".vx", so "20040307
        // a" pairs with "a.vx"; the loop below checks that pairs survive the removal.
        for (const char *e : {"20040307 a", "20040306 b", "20040305 c"})
            list.AddHistoryItem(e, std::string(e).substr(9) + ".vx");
        list.setCurrentIndex(c.current);
        list.removeAt(c.removed);
        EXPECT_EQ(list.entries(), c.entries) << c.name;
        ASSERT_EQ(list.fileNames().size(), c.entries.size()) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(list.fileName(int(i)), c.entries[i].substr(9) + ".vx") << c.name;
        EXPECT_EQ(list.currentIndex(), c.currentAfter) << c.name;
    }
}

TEST(HistoryList, SaveAndLoad)
{
    TempTree tree;
    HistoryList list;
    list.AddHistoryItem("20040305 a,b in /x/*.c", "20040305_a,b00.vx");
    list.AddHistoryItem("20040306 plain in /x/*.c", "20040306_plain00.vx");
    list.AddHistoryItem("20040304 no file", "");
    const std::string path = tree.path("HistoryList.txt");
    ASSERT_TRUE(list.SaveHistoryList(path).ok());
    // The file is written newest first, one "file,entry" line each, ending in CR LF. Commas inside
    // a name or entry are written as they are, and an empty file name leaves the line starting
    // with a comma.
    EXPECT_EQ(readFileBytes(path), "20040306_plain00.vx,20040306 plain in /x/*.c\r\n"
                                   "20040305_a,b00.vx,20040305 a,b in /x/*.c\r\n"
                                   ",20040304 no file\r\n");
    HistoryList back;
    back.LoadHistoryList(path);
    EXPECT_EQ(back.entries(), list.entries());
    EXPECT_EQ(back.fileNames(), list.fileNames());
    // Loading leaves no entry current, whatever the saved list had.
    EXPECT_EQ(back.currentIndex(), -1);
}

TEST(HistoryList, LoadLines)
{
    // The blank line gives no entry, and a line without a comma gives an entry with an empty file
    // name. A bare CR or LF ends a line as well as CR LF. The split is not at a fixed comma:
    // "old.vx,20040301 a, b" keeps its second comma in the entry, while "x,y.vx,20040303 text"
    // keeps its first in the file name.
    TempTree tree(TempTree::Entries{{"HistoryList.txt", "\r\nold.vx,20040301 a, b\n"
                                                        "no comma line\r"
                                                        "../../etc/passwd,20040302 evil\r\n"
                                                        "x,y.vx,20040303 text\r\n"}});
    HistoryList list;
    list.LoadHistoryList(tree.path("HistoryList.txt"));
    // Loading a missing file adds nothing and keeps what the first load read.
    list.LoadHistoryList(tree.path("missing.txt"));
    // The line whose file name starts with "../" gives no entry.
    EXPECT_EQ(list.entries(),
              (std::vector<std::string>{"no comma line", "20040303 text", "20040301 a, b"}));
    EXPECT_EQ(list.fileNames(), (std::vector<std::string>{"", "x,y.vx", "old.vx"}));
}

// A list file as an older version saved it (in text order within a day) keeps its order:
// only the dates are sorted.
TEST(HistoryList, LoadKeepsTheFileOrderWithinADate)
{
    TempTree tree(TempTree::Entries{{"HistoryList.txt", "c.vx,20040301 c\r\n"
                                                        "a.vx,20040301 a\r\n"
                                                        "n.vx,20040302 n\r\n"
                                                        "b.vx,20040301 b\r\n"}});
    HistoryList list;
    list.LoadHistoryList(tree.path("HistoryList.txt"));
    EXPECT_EQ(list.fileNames(), (std::vector<std::string>{"n.vx", "c.vx", "a.vx", "b.vx"}));
}

TEST(HistoryList, InsertNewerKeepsTheCurrentEntry)
{
    HistoryList list;
    for (const char *e : {"20040301 a", "20040303 c", "20040305 e"})
        list.AddHistoryItem(e, std::string(e).substr(9) + ".vx");
    list.setCurrentIndex(1); // c
    // insertNewer returns each new item's final index, in the order given. Within a date the new
    // items go above the entry already there and keep their given order: d and b land at 2 and 3
    // above c.
    const std::vector<int> placed = list.insertNewer({{"20040306 f", "f.vx"},
                                                      {"20040303 d", "d.vx"},
                                                      {"20040303 b", "b.vx"},
                                                      {"1999 z", "z.vx"}});
    EXPECT_EQ(list.fileNames(),
              (std::vector<std::string>{"f.vx", "e.vx", "d.vx", "b.vx", "c.vx", "a.vx", "z.vx"}));
    EXPECT_EQ(placed, (std::vector<int>{0, 2, 3, 6}));
    // The current entry follows its own entry, c, from index 1 to 4, since three newer items went
    // above it.
    EXPECT_EQ(list.currentIndex(), 4);
}

// Two windows on one home: each saves its list at quit, in turn; neither drops what the other
// added, and what one deleted stays deleted.
TEST(HistoryList, TwoOwnersSavingInTurnKeepEachOthersEntries)
{
    // Both lists start from the same two entries. In round 1 the first list removes "gone.vx", and
    // the final file must not bring it back.
    TempTree tree(TempTree::Entries{{"HistoryList.txt", "old.vx,20040301 old\r\n"
                                                        "gone.vx,20040301 gone\r\n"}});
    const std::string path = tree.path("HistoryList.txt");
    HistoryList first, second;
    first.LoadHistoryList(path);
    second.LoadHistoryList(path);
    // In each round both lists add an entry for the same date and save, first then second, so each
    // save must merge in what the other wrote.
    for (int round = 0; round < 4; ++round) {
        const std::string n = std::to_string(round);
        first.AddHistoryItem("2004031" + n + " first" + n, "first" + n + ".vx");
        second.AddHistoryItem("2004031" + n + " second" + n, "second" + n + ".vx");
        if (round == 1)
            first.removeAt(first.indexOfFile("gone.vx"));
        ASSERT_TRUE(first.SaveHistoryList(path).ok());
        ASSERT_TRUE(second.SaveHistoryList(path).ok());
    }
    HistoryList back;
    back.LoadHistoryList(path);
    std::vector<std::string> names = back.fileNames();
    // Newest date first; the order within a date depends on who saved last.
    for (size_t i = 0; i + 2 < names.size(); i += 2)
        std::sort(names.begin() + long(i), names.begin() + long(i) + 2);
    EXPECT_EQ(names, (std::vector<std::string>{"first3.vx", "second3.vx", "first2.vx", "second2.vx",
                                               "first1.vx", "second1.vx", "first0.vx", "second0.vx",
                                               "old.vx"}));
    // The list that saved last already holds the merged result.
    EXPECT_EQ(second.fileNames(), back.fileNames());
    // What a list took out since it read the file goes, even when another saved it meanwhile.
    second.removeAt(second.indexOfFile("first0.vx"));
    ASSERT_TRUE(second.SaveHistoryList(path).ok());
    ASSERT_TRUE(first.SaveHistoryList(path).ok());
    back.clear();
    back.LoadHistoryList(path);
    // Nine entries less "first0.vx" removed by the second list, kept out even though the first
    // list saved after it.
    EXPECT_EQ(back.size(), 8);
    EXPECT_EQ(back.indexOfFile("first0.vx"), -1);
    // A list file that went missing: the list is written as it is.
    ::unlink(path.c_str());
    ASSERT_TRUE(first.SaveHistoryList(path).ok());
    back.clear();
    back.LoadHistoryList(path);
    EXPECT_EQ(back.size(), first.size());
}

TEST(HistoryList, FindSameHistoryMatchesBothForms)
{
    // Only two of the listed files exist in the history folder.
    TempTree tree({{"history/20040306_abc00.vx", "abc in /x/*.c\r\n"},
                   {"history/20040305_abc00.vx", "abc in /x/*.c\r\n"}});
    HistoryList list;
    list.AddHistoryItem("20040305_abc in /x/*.c", "20040305_abc00.vx");
    list.AddHistoryItem("20040306 abc in /x/*.c  ", "20040306_abc00.vx");
    list.AddHistoryItem("20040307 abc in /x/*.c", "20040307_abc00.vx"); // file gone
    list.AddHistoryItem("20040308 abc in /x/*.C", "20040306_abc00.vx"); // case differs
    list.AddHistoryItem("20040309 abc in /x/*.c", "../20040305_abc00.vx");
    // A match needs the text after the date, with either separator and trailing spaces ignored,
    // equal to the query with the same case. Its file must also exist in the folder, and no name
    // with "../" is accepted. Results come newest first.
    EXPECT_EQ(list.FindSameHistory("abc in /x/*.c", tree.path("history/")),
              (std::vector<std::string>{"20040306_abc00.vx", "20040305_abc00.vx"}));
    EXPECT_TRUE(list.FindSameHistory("abc in /y/*.c", tree.path("history/")).empty());
}

TEST(HistoryFiles, EntryCaption)
{
    // The caption is the first word after the nine-character date prefix: a space right after the
    // prefix gives an empty caption, and nothing after it gives no caption at all.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"20040305 open file in /src/*.c", "open"},
        {"20040305_abc", "abc"},
        {"20040305_ abc def", ""},
        {"20040305 a", "a"},
        {"20040305 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[entry, caption] : cases)
        EXPECT_EQ(entryCaption(entry), caption) << entry;
}

TEST(HistoryFiles, OpenHistoryRoundTrip)
{
    TempTree tree(TempTree::Entries{{"history/20040305_open_file00.vx", "x\r\n"}});
    const std::string path = tree.path("OpenHistory.txt");
    // Writing keeps every name as given; reading keeps only the one name that exists in the
    // history folder without "../".
    ASSERT_TRUE(writeOpenHistory(path, {"VX_Empty", "20040305_open_file00.vx", "gone00.vx",
                                        "../history/20040305_open_file00.vx"})
                    .ok());
    EXPECT_EQ(readFileBytes(path), "VX_Empty\r\n20040305_open_file00.vx\r\ngone00.vx\r\n"
                                   "../history/20040305_open_file00.vx\r\n");
    const auto items = readOpenHistory(path, tree.path("history/"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fileName, "20040305_open_file00.vx");
    // The caption is the name between the date prefix and "00.vx".
    EXPECT_EQ(items[0].caption, "open_file");
    EXPECT_TRUE(readOpenHistory(tree.path("none.txt"), tree.path("history/")).empty());
}

TEST(HistoryFiles, DeleteHistoryFiles)
{
    TempTree tree({{"history/20040305_a00.vx", "x"},
                   {"history/20040305_b00.VX", "x"},
                   {"history/keep.txt", "x"},
                   {"history/dir.vx/inner.vx", "x"},
                   {"HistoryList.txt", "x"},
                   {"OpenHistory.txt", "x"},
                   {"Vexseek.ini", "x"}});
    // Only ".vx" files directly in the history folder, matched in either case, and the two list
    // files go. Other files, a folder named with ".vx" and its contents, and the settings file
    // stay.
    DeleteHistoryFiles(ProgramDir(tree.root()));
    EXPECT_FALSE(fileExists(tree.path("history/20040305_a00.vx")));
    EXPECT_FALSE(fileExists(tree.path("history/20040305_b00.VX")));
    EXPECT_FALSE(fileExists(tree.path("HistoryList.txt")));
    EXPECT_FALSE(fileExists(tree.path("OpenHistory.txt")));
    EXPECT_TRUE(fileExists(tree.path("history/keep.txt")));
    EXPECT_TRUE(fileExists(tree.path("history/dir.vx/inner.vx")));
    EXPECT_TRUE(fileExists(tree.path("Vexseek.ini")));
}

TEST(HistoryFiles, WelcomePageShape)
{
    const auto lines = welcomePageLines();
    ASSERT_GE(lines.size(), 10u);
    // A five-line header and a seven-line footer bracket the version blocks checked below.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"", "    Welcome_Vexlorin!!", "", "1.history", ""}));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()),
              (std::vector<std::string>{"", "2.Author", "", "3.Thank help", "", "3.tips", ""}));
    // Version blocks: heading, note lines, empty line.
    const std::vector<std::pair<std::string, int>> blocks
        = {{"0.72", 2}, {"0.7", 2}, {"0.6", 3}, {"0.5", 3},
           {"0.4", 5},  {"0.3", 3}, {"0.2", 3}, {"0.1", 3}};
    // The first version block starts right after the header.
    size_t i = 5;
    for (const auto &[version, notes] : blocks) {
        EXPECT_EQ(lines[i++], "   version " + version + " :");
        for (int n = 0; n < notes; ++n, ++i) {
            EXPECT_TRUE(lines[i].starts_with("    ")) << lines[i];
            // Every note line puts its ": " at columns 19 and 20, whatever the label's length.
            EXPECT_EQ(lines[i].substr(19, 2), ": ") << lines[i];
        }
        EXPECT_EQ(lines[i++], "");
    }
    // The last block must end exactly where the footer begins, so no line is left unchecked.
    EXPECT_EQ(i, lines.size() - 7);
    EXPECT_EQ(historyCountText(3), "目前已有 3 個歷史檔");
}

// The welcome page in a language file's words: the same lines, a wide label padded to the
// same column as a Latin one.
TEST(HistoryFiles, WelcomePageInTheLanguagesWords)
{
    TempTree tree(TempTree::Entries{
        {"x.lng", "[MainForm]\nWel00=歡迎\nWel02=版本 %1 :\nWel06=搜尋核心\nWel10=說明\n"}});
    const auto english = welcomePageLines();
    const auto shown = welcomePageLines(LanguageTexts::load(tree.path("x.lng"), welcomePageKeys()));
    ASSERT_EQ(shown.size(), english.size());
    EXPECT_EQ(shown[1], "    歡迎");
    EXPECT_EQ(shown[5], "   版本 0.72 :");
    // The four wide characters take two columns each, so after the four-space indent, 4 + 8 + 7
    // spaces bring ": " to column 19, as on the Latin lines.
    EXPECT_EQ(shown[6], "    搜尋核心       : 說明");
    EXPECT_EQ(shown[7], english[7]);
    EXPECT_EQ(shown[9], "   版本 0.7 :");
    // Empty lines fall at the same places in both pages, so the blocks line up.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].empty(), english[i].empty()) << i;
}
