/*
 * Tests the text forms used for search messages. fillForm replaces %1 and %2 marks with values in
 * one pass, so marks inside an inserted value stay as they are, %% gives one percent sign and a
 * mark with no value is kept. searchSummaryLine chooses a found, not-found or stopped form from
 * SummaryTexts, whose default holds built-in texts, and searchTimeLine shows milliseconds as
 * seconds. searchTextOfDescription takes the search text back out of a page's first line.
 */
#include "common/searchparam.h"
#include "common/searchtexts.h"

#include <gtest/gtest.h>

TEST(SearchTexts, FillFormReplacesOnce)
{
    struct Case
    {
        const char *name;
        std::string form;
        std::vector<std::string> values;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"in order", "found \"%1\" %2 times", {"x", "3"}, "found \"x\" 3 times"},
        {"out of order", "%2 times \"%1\"", {"x", "3"}, "3 times \"x\""},
        {"a value holding a mark stays", "\"%1\" %2", {"%2%1", "7"}, "\"%2%1\" 7"},
        {"percent sign", "100%% of %1", {"x"}, "100% of x"},
        {"mark without value", "%1 %3", {"x"}, "x %3"},
        {"lone percent at the end", "%1%", {"x"}, "x%"},
        {"no marks", "plain", {"x"}, "plain"},
    };
    for (const Case &c : cases) {
        std::string out;
        // fillForm is called with a brace list, so each count of values needs its own call; every
        // case has one or two values.
        switch (c.values.size()) {
        case 1:
            out = fillForm(c.form, {c.values[0]});
            break;
        default:
            out = fillForm(c.form, {c.values[0], c.values[1]});
            break;
        }
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(SearchTexts, SummaryLines)
{
    // The five forms in the order SummaryTexts takes them: found, not found, stopped, time and
    // not-read count.
    const SummaryTexts english{"Done: \"%1\" found %2 times.", "Done: \"%1\" not found.",
                               "Stopped: \"%1\" found %2 times until then.", "Took %1 s.",
                               "%1 not read:"};
    struct Case
    {
        const char *name;
        int64_t found;
        bool stopped;
        // Refers to one of the two SummaryTexts in this test, which outlive the vector.
        const SummaryTexts &texts;
        std::string expected;
    };
    const SummaryTexts builtIn;
    // The search text "a %2" holds a mark of its own and must come through unchanged, as fillForm
    // does not read inserted values.
    const std::vector<Case> cases = {
        {"found", 3, false, builtIn, "搜尋完成，共找到 \"a %2\"  3  次。"},
        {"not found", 0, false, builtIn, "搜尋完成，沒找到符合的 \"a %2\"。"},
        {"stopped", 5, true, builtIn, "搜尋已停止，停止前共找到 \"a %2\"  5  次。"},
        // A stopped search that had found nothing yet still says it was stopped.
        {"stopped, nothing yet", 0, true, builtIn, "搜尋已停止，停止前共找到 \"a %2\"  0  次。"},
        {"english found", 3, false, english, "Done: \"a %2\" found 3 times."},
        {"english not found", 0, false, english, "Done: \"a %2\" not found."},
        {"english stopped", 2, true, english, "Stopped: \"a %2\" found 2 times until then."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(searchSummaryLine("a %2", c.found, c.stopped, c.texts), c.expected) << c.name;
    // 1500 milliseconds show as 1.5 seconds.
    EXPECT_EQ(searchTimeLine(1500), "本次搜尋花費 1.5 秒。");
    EXPECT_EQ(searchTimeLine(1500, english), "Took 1.5 s.");
    EXPECT_EQ(notReadLine(2, english), "2 not read:");
}

TEST(SearchTexts, SearchTextOfDescription)
{
    struct Case
    {
        const char *line;
        const char *expected;
    };
    // The line is cut before the first " in /", so " in " inside the search text or the folder
    // name does not split it; a line without " in /" gives an empty text.
    const std::vector<Case> cases = {
        {"needle in /src/*.c", "needle"},
        {"two words in /src/*.c;*.h", "two words"},
        {"find in me in /a in b/*.txt", "find in me"},
        {" in /src/*.c", ""},
        {"no directory", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(searchTextOfDescription(c.line), c.expected) << c.line;
}
