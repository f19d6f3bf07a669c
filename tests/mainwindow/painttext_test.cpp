/*
 * Checks how a line of raw bytes becomes display text plus runs. paintedLine takes the bytes and
 * the byte ranges of hits and returns a QString and a list of runs; each run is a start and a
 * length in UTF-16 units with a kind of plain, hit or placeholder. withPlaceholders works on text
 * that is already decoded, for the file view. Each case compares both the text and the runs, and
 * names itself on failure.
 */
#include "mainwindow/painttext.h"

#include <gtest/gtest.h>

namespace {

using Runs = std::vector<PaintRun>;
constexpr auto P = PaintRun::Plain;
constexpr auto H = PaintRun::Hit;
constexpr auto X = PaintRun::Placeholder;

struct PaintCase
{
    const char *name;
    std::string bytes;
    std::vector<HitMarker::Range> hits;
    QString text;
    Runs runs;
};

} // namespace

// What cannot be shown becomes a visible placeholder, and the rest of the line stays readable.
TEST(PaintedLine, PlaceholdersTabsAndHits)
{
    const QString dot(kControlPlaceholder);
    const QString bad(QChar::ReplacementCharacter);
    // Hits are byte ranges, but runs count characters: in "是中文字" each character takes three bytes,
    // so {3, 9} covers characters 1 and 2 and gives {1, 2, H}. Tabs pad to columns 8 and 16, and
    // hits that touch make one run.
    const std::vector<PaintCase> cases = {
        {"plain", "abc", {}, "abc", {{0, 3, P}}},
        {"empty", "", {}, "", {}},
        {"control bytes",
         std::string("   (7): a\0\x01\x1b"
                     "b",
                     13),
         {},
         "   (7): a" + dot + dot + dot + "b",
         {{0, 9, P}, {9, 3, X}, {12, 1, P}}},
        {"delete and C1",
         "a\x7f"
         "b\xc2\x85",
         {},
         "a" + dot + "b" + dot,
         {{0, 1, P}, {1, 1, X}, {2, 1, P}, {3, 1, X}}},
        {"invalid UTF-8",
         "   (1): \xff"
         "x",
         {},
         "   (1): " + bad + "x",
         {{0, 8, P}, {8, 1, X}, {9, 1, P}}},
        {"tab to the next eighth column", "ab\tc\t", {}, "ab      c       ", {{0, 16, P}}},
        {"hit",
         "   (1): a needle b",
         {{10, 16}},
         "   (1): a needle b",
         {{0, 10, P}, {10, 6, H}, {16, 2, P}}},
        {"hits side by side", "aaaa", {{0, 2}, {2, 4}}, "aaaa", {{0, 4, H}}},
        {"hit in UTF-8 text",
         "是中文字",
         {{3, 9}},
         QString::fromUtf8("是中文字"),
         {{0, 1, P}, {1, 2, H}, {3, 1, P}}},
        {"hit past the end is left out", "abc", {{2, 9}}, "abc", {{0, 3, P}}},
    };
    for (const PaintCase &c : cases) {
        const PaintedLine line = paintedLine(c.bytes, c.hits);
        EXPECT_EQ(line.text, c.text) << c.name;
        EXPECT_EQ(line.runs, c.runs) << c.name;
    }
}

TEST(PaintedLine, FileViewKeepsLineBreaksAndTabs)
{
    const QString dot(kControlPlaceholder);
    // Here tab and line feed stay as they are, while the form feed and \x01 each become one
    // placeholder.
    EXPECT_EQ(withPlaceholders(QString::fromUtf8("a\tb\nc\x0c"
                                                 "d\x01")),
              "a\tb\nc" + dot + "d" + dot);
}
