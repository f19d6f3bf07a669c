/*
 * These tests check LanguageTexts, which gives each dialog's key table its texts from the
 * [MainForm] section of a language file and falls back to each key's default. A missing file, a
 * missing section or a name reaching outside the language folder all give defaults. The shipped
 * English and Chinese files are checked against every key table, so a key added to a table without
 * a text in both files fails here.
 */
#include "common/inifile.h"
#include "common/languagetexts.h"
#include "common/programdir.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every key table in one list, so the shipped-file tests cover all dialogs.
const std::span<const LanguageKey> kTables[] = {
    vx::mainFormKeys(),      vx::searchDialogKeys(), vx::filterDialogKeys(), vx::setupDialogKeys(),
    vx::projectViewerKeys(), vx::engineTextKeys(),   vx::countLineKeys(),    vx::systemInfoKeys(),
    vx::welcomePageKeys(),   vx::replaceDialogKeys()};

} // namespace

TEST(LanguageTexts, NoFileGivesEveryDefault)
{
    const LanguageTexts main = LanguageTexts::load("/nonexistent/English.lng", vx::mainFormKeys());
    EXPECT_EQ(main["btn2"], "Start Search");
    EXPECT_EQ(main["btn1"], "History List");
    EXPECT_EQ(main["btn11"], "Copy to Clippboard");
    EXPECT_EQ(main["lngMsg20"], "XX");
    EXPECT_EQ(main["lngMsg26"], "Start");
    EXPECT_EQ(main["lngMsg28"], "Start");
    EXPECT_EQ(main["lngMsg25"], ""); // no reader reads it
    // An empty path behaves like a missing file: every key gets its default.
    const LanguageTexts search = LanguageTexts::load("", vx::searchDialogKeys());
    EXPECT_EQ(search["Slabel02"], "Find Type");
    // The same key can have different defaults in different tables: "lngMsg26" is "Start" for the
    // main form and "XX" here.
    EXPECT_EQ(search["lngMsg26"], "XX");
    const LanguageTexts viewer = LanguageTexts::load("", vx::projectViewerKeys());
    EXPECT_EQ(viewer["Slabel02"], "File Type");
    EXPECT_EQ(viewer["Glabel01"], "File Dir");
    EXPECT_EQ(viewer["lngMsg39"], "XX");
    EXPECT_EQ(LanguageTexts::load("", vx::setupDialogKeys())["Scbx06"], "Tool Tip");
}

TEST(LanguageTexts, ReadsOnlyMainFormAndKeepsEmptyValues)
{
    TempTree tree(TempTree::Entries{
        {"language/Test.lng",
         "[Other]\r\nbtn3=Wrong\r\n[MainForm]\r\nbtn2=Go\r\nbtn0=\r\nSlabel02=Types\r\n"}});
    const ProgramDir dir(tree.root());
    // The name is looked up in the language folder under the program directory.
    const LanguageTexts main = LanguageTexts::load(dir, "Test.lng", vx::mainFormKeys());
    EXPECT_EQ(main["btn2"], "Go");
    // An empty value in the file is kept rather than replaced by the default.
    EXPECT_EQ(main["btn0"], "");
    // btn3 appears only under [Other], which is never read, so it keeps its default.
    EXPECT_EQ(main["btn3"], "Pause");
    // A shared key gives every reader the file's text.
    EXPECT_EQ(LanguageTexts::load(dir, "Test.lng", vx::searchDialogKeys())["Slabel02"], "Types");
    EXPECT_EQ(LanguageTexts::load(dir, "Test.lng", vx::projectViewerKeys())["Slabel02"], "Types");
    // A name reaching outside the language folder is not followed.
    EXPECT_EQ(LanguageTexts::load(dir, "../language/Test.lng", vx::mainFormKeys())["btn2"],
              "Start Search");
    const std::string before = readFileBytes(tree.path("language/Test.lng"));
    EXPECT_EQ(readFileBytes(tree.path("language/Test.lng")), before);
}

TEST(LanguageTexts, MissingSectionGivesDefaults)
{
    TempTree tree(TempTree::Entries{{"x.lng", "btn2=Go\n"}});
    // A key with no section header above it is not under [MainForm], so the default wins.
    EXPECT_EQ(LanguageTexts::load(tree.path("x.lng"), vx::mainFormKeys())["btn2"], "Start Search");
}

TEST(LanguageTexts, ShippedFilesHoldEveryKey)
{
    for (const char *name : {"English.lng", "TraditionalChinese.lng"}) {
        const IniFile ini = IniFile::load(std::string(VX_LANGUAGE_SOURCE_DIR) + name);
        for (const auto &table : kTables)
            for (const LanguageKey &k : table) {
                // Each key must be present and non-empty in both files, and must not be the "XX"
                // placeholder that some tables use as a default.
                const auto v = ini.value("MainForm", k.key);
                ASSERT_TRUE(v.has_value()) << name << ": " << k.key;
                EXPECT_FALSE(v->empty()) << name << ": " << k.key;
                EXPECT_NE(*v, "XX") << name << ": " << k.key;
            }
    }
}

TEST(LanguageTexts, EnglishFileGivesRealMessages)
{
    const LanguageTexts main = LanguageTexts::load(
        std::string(VX_LANGUAGE_SOURCE_DIR) + "English.lng", vx::mainFormKeys());
    EXPECT_EQ(main["btn2"], "Start Search");
    EXPECT_EQ(main["lngMsg20"], "Unknown command line.");
    const LanguageTexts zh = LanguageTexts::load(
        std::string(VX_LANGUAGE_SOURCE_DIR) + "TraditionalChinese.lng", vx::mainFormKeys());
    EXPECT_EQ(zh["btn2"], "\xE9\x96\x8B\xE5\xA7\x8B\xE6\x90\x9C\xE5\xB0\x8B"); // 開始搜尋
}

// The texts that were built in before they had keys: their defaults are those texts, the
// Chinese file gives them unchanged, and the English file leaves none of them in Chinese.
TEST(LanguageTexts, FormerBuiltInTextsInBothFiles)
{
    const std::string dir(VX_LANGUAGE_SOURCE_DIR);
    const IniFile zh = IniFile::load(dir + "TraditionalChinese.lng");
    const IniFile en = IniFile::load(dir + "English.lng");
    // A text counts as ASCII when every byte is below 0x80.
    const auto isAscii = [](const std::string &text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    for (const auto &table : kTables)
        for (const LanguageKey &k : table) {
            const std::string english = en.readString("MainForm", k.key, "");
            EXPECT_TRUE(isAscii(english)) << k.key << ": " << english;
            // Only keys whose default holds non-ASCII bytes are the former built-in texts. Their
            // default must equal the Chinese file's text exactly.
            if (isAscii(k.defaultText))
                continue;
            EXPECT_EQ(zh.readString("MainForm", k.key, ""), k.defaultText) << k.key;
        }
    const LanguageTexts filter = LanguageTexts::load(dir + "English.lng", vx::filterDialogKeys());
    // A filter-dialog key, read from the English file.
    EXPECT_EQ(filter["Fcbx00"], "Not Used");
    EXPECT_EQ(filter["btn0"], "&OK");
}
