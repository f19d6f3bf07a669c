#include "engine/hitmarker.h"

#include <gtest/gtest.h>

namespace {

using Ranges = std::vector<HitMarker::Range>;

struct MarkCase
{
    const char *name;
    std::string words;
    bool caseSensitive;
    bool wholeWord;
    std::string line;
    Ranges expected;
    bool regex = false;
};

} // namespace

// Only the context of a hit line is marked, as the search matched it.
TEST(HitMarker, MarksTheContextOfHitLines)
{
    const std::vector<MarkCase> cases = {
        {"one hit", "needle", false, false, "   (3): a needle here", {{10, 16}}},
        {"every occurrence", "ab", true, false, "   (1): ab-ab", {{8, 10}, {11, 13}}},
        {"no overlap", "aa", true, false, "   (1): aaaa", {{8, 10}, {10, 12}}},
        {"case folded", "needle", false, false, "   (12): NeEdLe", {{9, 15}}},
        {"case kept", "needle", true, false, "   (12): NeEdLe needle", {{16, 22}}},
        {"typed capitals, no case", "NEEDLE", false, false, "   (1): needle", {{8, 14}}},
        {"whole word", "cat", false, true, "   (1): cat concat cat_ cat.", {{8, 11}, {24, 27}}},
        {"words trimmed", "  needle\t", true, false, "   (1): needle", {{8, 14}}},
        {"number not marked", "1", true, false, "   (1): x1", {{9, 10}}},
        {"prefix not a hit line", "in", false, false, "needle in /src/*.c", {}},
        {"path line", "src", false, false, "/src/a.c", {}},
        {"summary line", "needle", false, false, "Found \"needle \"  2  times.", {}},
        {"no number", "needle", false, false, "   (): needle", {}},
        {"no blank after", "needle", false, false, "   (1):needle", {}},
        {"UTF-8 words", "中文", true, false, "   (2): 是中文字", {{11, 17}}},
        {"empty words", "", false, false, "   (1): anything", {}},
        {"regex: each match",
         "ret[a-z]+",
         true,
         false,
         "   (4): return retry",
         {{8, 14}, {15, 20}},
         true},
        {"regex: folded", "git_[a-z]+_dir", false, false, "   (1): GIT_ROOT_DIR", {{8, 20}}, true},
        {"regex: not taken literally",
         "a.c",
         true,
         false,
         "   (1): a.c abc",
         {{8, 11}, {12, 15}},
         true},
        {"regex: whole word", "cat", true, true, "   (1): cat concat", {{8, 11}}, true},
        {"regex: empty matches unmarked", "x*", true, false, "   (1): ab", {}, true},
        {"regex: invalid", "ret(urn", true, false, "   (1): ret(urn", {}, true},
    };
    for (const MarkCase &c : cases) {
        const HitMarker marker(c.words, c.caseSensitive, c.wholeWord, c.regex);
        EXPECT_EQ(marker.hitLineMarks(c.line), c.expected) << c.name;
    }
}

TEST(HitMarker, MarksWholeFileLines)
{
    const HitMarker marker("needle", false, false);
    EXPECT_EQ(marker.marks("Needle, needle"), (Ranges{{0, 6}, {8, 14}}));
    std::string longLine(100000, 'x');
    longLine.replace(50000, 6, "needle");
    EXPECT_EQ(marker.marks(longLine), (Ranges{{50000, 50006}}));
    EXPECT_TRUE(HitMarker(" \t", false, false).empty());
}
