/*
 * Checks that ShownForms turns the program's fixed English texts into a language file's wording.
 * formsOf loads the file's texts for kTable's keys and pairs them with the table. shown() matches
 * a text against each key's fixed words, with %1 and %2 standing for values, and gives the file's
 * form with those values put back, or nothing when no fixed text matches. shownOr() falls back to
 * the text itself. The last test checks the shipped language files against the program's key
 * tables.
 */
#include "common/inifile.h"
#include "common/languagetexts.h"
#include "common/shownforms.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each key's fixed text: %1 and %2 mark where a value stands, and every other character, blanks
// included, has to match exactly.
const LanguageKey kTable[] = {
    {"k0", "Walking Buffers !"},        {"k1", "Found: %1"}, {"k2", "[Found] %1"},
    {"k3", "Found \"%1\"  %2  times."}, {"k4", "Disk %1 :"}, {"k5", "Name   : %1"},
};

ShownForms formsOf(const std::string &file)
{
    return ShownForms(kTable, LanguageTexts::load(file, kTable));
}

} // namespace

TEST(ShownForms, FixedTextsInTheLanguagesWords)
{
    // k3 puts %2 before %1, so a form may reorder the values.
    TempTree tree(TempTree::Entries{
        {"x.lng", "[MainForm]\n"
                  "k0=BUSY\nk1=F=%1\nk2=<hit> %1\nk3=%2 x \"%1\"\nk4=D(%1)\nk5=N=%1\n"}});
    const ShownForms forms = formsOf(tree.path("x.lng"));
    struct Case
    {
        const char *name;
        std::string text;
        std::optional<std::string> shown;
    };
    // For example, k3's fixed words "Found \"%1\"  %2  times." read "Found \"abc \"  3  times." as
    // %1 = "abc " and %2 = "3", and the form "%2 x \"%1\"" shows "3 x \"abc \"".
    const std::vector<Case> cases = {
        {"whole text", "Walking Buffers !", "BUSY"},
        {"blanks before it kept", "        Walking Buffers !", "        BUSY"},
        {"a value", "Found: 12/3", "F=12/3"},
        {"an empty value", "Found: ", "F="},
        {"a path of any bytes", "[Found] /a/\xff\xfe.txt", "<hit> /a/\xff\xfe.txt"},
        {"two values, swapped", "Found \"abc \"  3  times.", "3 x \"abc \""},
        // The search text comes first and may hold the words that follow it.
        {"a search text holding the words after it", "Found \"a\"  1  times.\"  22  times.",
         "22 x \"a\"  1  times.\""},
        {"a value inside fixed words", "Disk /mnt/my disk :", "D(/mnt/my disk)"},
        {"blanks inside fixed words", "Name   : root", "N=root"},
        {"blanks inside fixed words must match", "Name : root", std::nullopt},
        {"a text that only starts like one", "Walking Buffers !!", std::nullopt},
        {"shorter than its fixed words", "Found \"", std::nullopt},
        {"a count line without its count", "Found \"abc\" times.", std::nullopt},
        {"anything else", "/home/a.txt", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(forms.shown(c.text), c.shown) << c.name;
        // Where no form matches, shownOr gives back the text unchanged.
        EXPECT_EQ(forms.shownOr(c.text), c.shown.value_or(c.text)) << c.name;
    }
}

TEST(ShownForms, WithoutAFileEveryTextStaysAsItIs)
{
    const ShownForms forms = formsOf("/nonexistent/x.lng");
    for (const char *text : {"Walking Buffers !", "Found: 1/1", "Found \"a \"  1  times."})
        EXPECT_EQ(forms.shown(text), std::nullopt) << text;
    // A ShownForms built with no arguments holds no forms.
    EXPECT_EQ(ShownForms().shownOr("Found: 2"), "Found: 2");
}

// Every shipped form shows each value its fixed text holds, once: a form that lost its "%2"
// would drop the count of a file's hits.
TEST(ShownForms, ShippedFormsKeepEveryValue)
{
    for (const char *name : {"English.lng", "TraditionalChinese.lng"}) {
        // The folder macro is joined to the name with no separator added.
        const IniFile ini = IniFile::load(std::string(VX_LANGUAGE_SOURCE_DIR) + name);
        for (const auto table : {vx::engineTextKeys(), vx::countLineKeys(), vx::systemInfoKeys()})
            for (const LanguageKey &k : table) {
                const std::string form = ini.readString("MainForm", k.key, "");
                const std::string fixed = k.defaultText;
                for (const char *mark : {"%1", "%2"}) {
                    // A mark is wanted in the form exactly when the fixed text holds it, and the
                    // second search, starting past the first hit, must find no repeat.
                    const bool wanted = fixed.find(mark) != std::string::npos;
                    const size_t at = form.find(mark);
                    EXPECT_EQ(at != std::string::npos, wanted) << name << " " << k.key;
                    if (at != std::string::npos) {
                        EXPECT_EQ(form.find(mark, at + 1), std::string::npos) << name << k.key;
                    }
                }
            }
        // The English file words them as the program does without a file.
        if (std::string(name) != "English.lng")
            continue;
        for (const auto table : {vx::engineTextKeys(), vx::countLineKeys(), vx::systemInfoKeys()})
            for (const LanguageKey &k : table) {
                // A key the file lacks reads as an empty string, so it fails here for any
                // non-empty default.
                EXPECT_EQ(ini.readString("MainForm", k.key, ""), k.defaultText) << k.key;
            }
    }
}
