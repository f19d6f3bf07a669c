/*
 * Tests RegexMatcher by running each case through forEachMatch and through forEachMatchByLine,
 * whose line-relative spans must be equal and match fixed expectations. Further tests pin several
 * behaviours: the hit-line text of search, the prefilter literal from requiredLiteral, the
 * messages and positions of regexFault, and finishing on nested repetition. Others cover stopping
 * at a checkpoint, runs of candidate lines, handing plain-text patterns to the literal matcher,
 * and file names. Generated buffers with every kind of line break then check that all paths agree.
 */
#include "common/regexsyntax.h"
#include "engine/hitblock.h"
#include "engine/regexmatcher.h"
#include "engine/textmatcher.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Spans = std::vector<std::string>;

// Each match as "line:start-end", offsets counted in bytes from the start of its line.
Spans spans(const RegexMatcher &m, std::string_view file, bool byLine = false)
{
    Spans out;
    // Line numbers come from the matcher; start and end are turned into offsets within the line,
    // so "abc" in "x\nxabc" reads "2:1-4".
    const auto add = [&](const RegexMatch &x) {
        out.push_back(std::to_string(x.line) + ":" + std::to_string(x.start - x.lineStart) + "-"
                      + std::to_string(x.end - x.lineStart));
        return true;
    };
    // Every table goes through both calls, so each path must reproduce the same spans.
    if (byLine)
        m.forEachMatchByLine(file, add);
    else
        m.forEachMatch(file, add);
    return out;
}

struct PatternCase
{
    const char *name;
    std::string file;
    std::string pattern;
    bool caseSensitive;
    bool wholeWord;
    // Spans in file order, as spans() prints them.
    Spans expected;
};

const std::vector<PatternCase> &patternCases()
{
    // Offsets are bytes, not characters: in "Grüße Ωμέγα 42" the Greek word starts at 1+1+2+2+1+1
    // = 8 and its five two-byte letters end at 18.
    static const std::vector<PatternCase> cases = {
        {"start anchor holds at each line",
         "abc\nxabc\nabc x",
         "^abc",
         true,
         false,
         {"1:0-3", "3:0-3"}},
        {"end anchor holds at each line",
         "abc\nxabc\nabc x",
         "abc$",
         true,
         false,
         {"1:0-3", "2:1-4"}},
        {"end anchor before CR LF", "abc\r\nabc\r\n", "abc$", true, false, {"1:0-3", "2:0-3"}},
        {"a lone CR starts a line", "one\rtwo", "^t", true, false, {"2:0-1"}},
        {"text anchors hold per line", "ab\nab", "\\Aab\\z", true, false, {"1:0-2", "2:0-2"}},
        {"class with repetition",
         "a1 b22 c333",
         "[0-9]+",
         true,
         false,
         {"1:1-2", "1:4-6", "1:8-11"}},
        {"perl classes", "x = 42;", "\\s=\\s\\d+", true, false, {"1:1-6"}},
        {"alternation", "cat dog cow", "dog|cat", true, false, {"1:0-3", "1:4-7"}},
        {"counted repetition", "aaa ab a", "a{2,}", true, false, {"1:0-3"}},
        {"optional part", "ab a", "ab?", true, false, {"1:0-2", "1:3-4"}},
        {"Unicode script class", "Grüße Ωμέγα 42", "\\p{Greek}+", true, false, {"1:8-18"}},
        {"Unicode letter class", "é1", "\\pL+", true, false, {"1:0-2"}},
        {"case folding of non-ASCII letters",
         "ÉCOLE école",
         "école",
         false,
         false,
         {"1:0-6", "1:7-13"}},
        {"case-sensitive non-ASCII", "ÉCOLE école", "école", true, false, {"1:7-13"}},
        {"folding finds the Kelvin sign past the prefilter",
         "\xe2\x84\xaa"
         "elvin",
         "kelvin",
         false,
         false,
         {"1:0-8"}},
        {"folding finds the long s past the prefilter",
         "\xc5\xbfize_t",
         "size_t",
         false,
         false,
         {"1:0-7"}},
        {"ASCII case folding",
         "Return RETURN return",
         "return",
         false,
         false,
         {"1:0-6", "1:7-13", "1:14-20"}},
        {"whole word", "key keys _key key_ (key)", "key", true, true, {"1:0-3", "1:20-23"}},
        {"whole word takes the alternative that ends at a boundary",
         "abc",
         "ab|abc",
         true,
         true,
         {"1:0-3"}},
        {"whole word: bytes of 0x80 and more are word bytes",
         "\xc3\xa9key key",
         "key",
         true,
         true,
         {"1:6-9"}},
        {"whole word, neighbouring hits share a blank",
         "ab ab ab",
         "ab",
         true,
         true,
         {"1:0-2", "1:3-5", "1:6-8"}},
        {"empty matches add nothing to a line with a non-empty one",
         "xab\naxa",
         "x*",
         true,
         false,
         {"1:0-1", "2:1-2"}},
        {"empty matches give a line one hit",
         "ab\n\ncd\r\ne",
         "x*|\\b",
         true,
         false,
         {"1:0-0", "2:0-0", "3:0-0", "4:0-0"}},
        {"empty match never splits a character", "é", "", true, false, {"1:0-0"}},
        {"empty line; no line after the last break", "a\n\nb\n", "^$", true, false, {"2:0-0"}},
        {"an empty file has no line", "", "^", true, false, {}},
        {"no match across a line break", "a\nb", "a\\sb|a[^x]b|a\\nb", true, false, {}},
        {"no match across CR LF", "a\r\nb", "a\\s+b", true, false, {}},
    };
    return cases;
}

TEST(RegexMatcher, PatternTable)
{
    for (const auto &c : patternCases()) {
        SCOPED_TRACE(c.name);
        const RegexMatcher m(c.pattern, c.caseSensitive, c.wholeWord);
        // A pattern that fails to compile stops the loop here instead of comparing empty results.
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(spans(m, c.file), c.expected);
        EXPECT_EQ(spans(m, c.file, true), c.expected);
    }
}

TEST(RegexMatcher, HitLinesReadAsTheLiteralMatchersWithTheContextOfTheMatch)
{
    const std::string file = "int a;\r\n  return value;\n" + std::string(150, 'x') + " GIT_X_DIR";
    std::vector<std::string> lines;
    const RegexMatcher m("return [a-z]+;|GIT_[A-Z]+_DIR", true, false);
    // search returns the number of hits it appended.
    EXPECT_EQ(m.search(file, lines), 2u);
    const std::vector<std::string> expected = {
        "   (2): return value;",
        "   (3): " + std::string(99, 'x') + " GIT_X_DIR",
    };
    EXPECT_EQ(lines, expected);
}

// The literal is compared exactly; an empty string means the matcher reports none.
TEST(RegexMatcher, RequiredLiteral)
{
    struct Case
    {
        const char *pattern;
        bool caseSensitive;
        std::string expected;
    } const cases[] = {
        {"return [a-z]+;", true, "return "},
        {"\\w+_t\\b", true, "_t"},
        {"foo|bar", true, ""},
        {"a.c", true, ""},
        {"SIZE_T", true, "size_t"},
        // Where folding may apply, "k" and "s" stand for more than themselves.
        {"size_t", false, "ize_t"},
        {"(?i)kelvin", true, "elvin"},
        {"\xc3\xa9t\xc3\xa9s", true, "t"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(RegexMatcher(c.pattern, c.caseSensitive, false).requiredLiteral(), c.expected);
    }
}

// position is the byte offset in the pattern where the fault is reported. For "a\\" it is 2, the
// pattern's length.
TEST(RegexMatcher, BadPatternsAreNamedWithTheirPlace)
{
    struct Case
    {
        const char *pattern;
        const char *message;
        size_t position;
    } const cases[] = {
        {"(abc", "missing ): (abc", 0},
        {"ab[c", "missing ]: [c", 2},
        {"x**", "bad repetition operator: **", 1},
        {"a\\", "trailing \\", 2}, // the end of the pattern
        {"(?<n>a)", "invalid perl operator: (?<", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto fault = regexFault(c.pattern);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->message, c.message);
        EXPECT_EQ(fault->position, c.position);
        EXPECT_FALSE(RegexMatcher(c.pattern, true, false).ok());
    }
    // Nested repetition is valid syntax; regexFault reports nothing for it.
    EXPECT_FALSE(regexFault("(a+)+$"));
    std::vector<std::string> lines;
    // A pattern that does not compile finds nothing and adds no lines.
    EXPECT_EQ(RegexMatcher("(abc", true, false).search("(abc", lines), 0u);
}

TEST(RegexMatcher, NestedRepetitionOnALongLineFinishes)
{
    // A backtracking engine takes exponential time here; this one must simply finish.
    const std::string line(200000, 'a');
    const RegexMatcher m("(a+)+$", true, false);
    EXPECT_EQ(spans(m, line + "b\n" + line), (Spans{"2:0-200000"}));
}

TEST(RegexMatcher, StopAtACheckpointEndsALongBufferOnEveryPath)
{
    struct Case
    {
        // Names the matching path each case is meant to take; a CR LF buffer cannot take the
        // whole-buffer pass.
        const char *path;
        const char *pattern;
        const char *lineBreak;
    } const cases[] = {
        {"prefilter", "w.rd", "\n"},
        {"whole buffer", "^w", "\n"},
        {"line by line", "^w", "\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::string file;
        for (int i = 0; i < 400000; ++i)
            file.append("word").append(c.lineBreak);
        std::vector<std::string> lines;
        int checks = 0;
        const RegexMatcher m(c.pattern, true, false);
        // The checkpoint answers false at its first call, so the search must stop there. It has
        // found some lines by then, but not all 400000.
        m.search(file, lines, [&] { return ++checks < 1; });
        EXPECT_LT(lines.size(), 400000u);
        EXPECT_GT(lines.size(), 0u);
    }
}

// Lines that hold a pattern's required bytes go to the engine in runs, and after a match the
// search starts again at the line of the next required bytes: every case must give the plain
// line-by-line matches, which the table also pins down.
TEST(RegexMatcher, CandidateLinesGiveTheLineByLineMatches)
{
    // Used as a separator between the candidate lines of one case.
    const std::string far(300, '.'); // candidates farther apart than one run of lines
    const std::vector<PatternCase> cases = {
        {"several matches on a line and on neighbouring lines",
         "a_t b_t\nx\nc_t d_t",
         "\\w+_t\\b",
         true,
         false,
         {"1:0-3", "1:4-7", "3:0-3", "3:4-7"}},
        {"required bytes without a match between matches",
         "a_t _t9 b_t\n_t\nc_t",
         "\\w+_t\\b",
         true,
         false,
         {"1:0-3", "1:8-11", "3:0-3"}},
        {"matches at the buffer's first and last bytes",
         "a_t\nb_t",
         "\\w+_t\\b",
         true,
         false,
         {"1:0-3", "2:0-3"}},
        {"matches far apart",
         "a_t\n" + far + "\nb_t\n",
         "\\w+_t\\b",
         true,
         false,
         {"1:0-3", "3:0-3"}},
        {"start anchor inside a run of lines",
         "EXIT_A x\nz EXIT_B\nEXIT_C",
         "^EXIT_[A-Z]+",
         true,
         false,
         {"1:0-6", "3:0-6"}},
        {"end anchor inside a run of lines",
         "return a;\nreturn b; x\nreturn c;",
         "return [a-z]+;$",
         true,
         false,
         {"1:0-9", "3:0-9"}},
        {"word boundary at a line's ends",
         "x_t\ny_t\n_tz",
         "_t\\b",
         true,
         false,
         {"1:1-3", "2:1-3"}},
        {"CR LF and lone CR between candidate lines",
         "a_t\r\nb_t\rc_t\nd_t\r",
         "^\\w_t$",
         true,
         false,
         {"1:0-3", "2:0-3", "3:0-3", "4:0-3"}},
        {"alternation sharing the required bytes",
         "return x;\nreturn 1;\nreturn yy;",
         "return ([a-z]|[a-z]{2});",
         true,
         false,
         {"1:0-9", "3:0-10"}},
        {"case folding with non-ASCII letters",
         "\xc5\xbfIZE_T size_t\n\xc3\xa9 SIZE_T\xc3\xa9",
         "size_t",
         false,
         false,
         {"1:0-7", "1:8-14", "2:3-9"}},
        {"multi-byte characters in the match and around it",
         "\xc3\xa9t\xc3\xa9_t \xce\xa9_t\n\xe2\x82\xac_t",
         "\\pL+_t",
         true,
         false,
         {"1:0-7", "1:8-12"}},
        {"whole word over a run of lines",
         "EXIT_A EXIT_Bx\n(EXIT_C)\nxEXIT_D EXIT_E",
         "EXIT_[A-Z]+",
         true,
         true,
         {"1:0-6", "2:1-7", "3:8-14"}},
        {"the next match starts before its required bytes",
         "ac_t abc_t\nzz abc_t\n",
         "\\b[a-z]+c_t",
         true,
         false,
         {"1:0-4", "1:5-10", "2:3-8"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RegexMatcher m(c.pattern, c.caseSensitive, c.wholeWord);
        ASSERT_TRUE(m.ok());
        // A non-empty required literal makes forEachMatch look for candidate lines first. The
        // by-line call gives the spans these must equal.
        ASSERT_FALSE(m.requiredLiteral().empty());
        EXPECT_EQ(spans(m, c.file), c.expected);
        EXPECT_EQ(spans(m, c.file, true), c.expected);
    }
}

// A pattern that is plain text goes to the literal matcher only where that gives the hits and
// hit lines of the engine, line by line: case as written, or ASCII folding without the letters
// that other characters fold onto.
TEST(RegexMatcher, PlainTextPatternsFindWhatTheEngineFinds)
{
    // plain is the expected answer of findsAsPlainText for the pattern and flags.
    struct Case
    {
        const char *pattern;
        bool caseSensitive;
        bool wholeWord;
        bool plain;
        std::string file;
    } const cases[] = {
        {"size_t", true, false, true, "size_t ssize_t SIZE_T\r\nsize_t"},
        {"EXIT_", false, false, true, "exit_ Exit_ EXIT_\nxEXIT_y"},
        {"fix", false, false, true, "F\xc4\xb0X f\xc4\xb1x FIX fix"},
        {"a\\.b c", true, false, true, "a.b c axb c a.b  c\na.b c"},
        {"aa", true, false, true, "aaaa a\naaa"},
        {"ab", true, true, true, "ab abc _ab (ab)\r\nab\rab\xc3\xa9 ab"},
        {"ab", false, true, true, "AB aB\nAbc ab"},
        {"\xc3\xa9"
         "cole",
         true, false, true,
         "\xc3\x89"
         "COLE \xc3\xa9"
         "cole"},
        // Unicode folding lets the Kelvin sign, the long s and capitals beyond ASCII match.
        {"size_t", false, false, false, "\xc5\xbfize_t SIZE_T"},
        {"kelvin", false, false, false,
         "\xe2\x84\xaa"
         "elvin Kelvin"},
        {"\xc3\xa9"
         "cole",
         false, false, false,
         "\xc3\x89"
         "COLE \xc3\xa9"
         "cole"},
        {"a.b", true, false, false, "a.b axb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        const RegexMatcher m(c.pattern, c.caseSensitive, c.wholeWord);
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.findsAsPlainText(), c.plain);
        std::vector<std::string> engine, found;
        std::string engineText, foundText;
        // Unlike spans(), these offsets count from the buffer's start, as forEachHit reports them.
        m.forEachMatchByLine(c.file, [&](const RegexMatch &x) {
            engine.push_back(std::to_string(x.line) + ":" + std::to_string(x.start) + "-"
                             + std::to_string(x.end));
            // Builds, from the engine's matches, the text that searchText should produce for the
            // same hits.
            appendHitText(engineText, x.line, contextView(c.file, x.start));
            return true;
        });
        m.forEachHit(c.file, [&](uint64_t line, size_t start, size_t end) {
            found.push_back(std::to_string(line) + ":" + std::to_string(start) + "-"
                            + std::to_string(end));
            return true;
        });
        m.searchText(c.file, foundText);
        // Each file must hold a hit, so the comparisons below are never between two empty results.
        EXPECT_FALSE(engine.empty());
        EXPECT_EQ(found, engine);
        EXPECT_EQ(foundText, engineText);
    }
}

// A buffer where every line holds the required bytes is cut into runs of bounded length; the
// matches across those cuts, and the hit lines, are those of the plain way.
TEST(RegexMatcher, LongRunsOfCandidateLinesAgreeWithLineByLineMatching)
{
    std::string file;
    for (int i = 0; i < 30000; ++i)
        file += i % 7 == 0 ? "x_t y_t\n" : i % 5 == 0 ? "  _t\r\n" : "size_t n = 1;\n";
    // Covers unanchored, start-anchored, end-anchored and literal-then-class patterns over the
    // same long candidate runs.
    for (const char *pattern : {"\\w+_t\\b", "^\\w+_t", "_t$", "size_t [a-z]"}) {
        SCOPED_TRACE(pattern);
        const RegexMatcher m(pattern, true, false);
        ASSERT_FALSE(m.requiredLiteral().empty());
        const Spans fast = spans(m, file);
        EXPECT_FALSE(fast.empty());
        EXPECT_EQ(fast, spans(m, file, true));
    }
}

// Random buffers with every kind of line break: the prefilter, the whole-buffer pass and the
// line-by-line fallback must each give the plain line-by-line matches exactly.
TEST(RegexMatcher, AgreesWithLineByLineMatchingOnGeneratedBuffers)
{
    // Pieces mix ASCII, a two-byte letter, a byte of 0xff on its own, and each kind of line break.
    const std::vector<std::string> pieces
        = {"a", "b", "ab", " ", "\n", "\r", "\r\n", "_", "é", "K", "ke", "\xff", "abc", "xy"};
    const std::vector<std::string> patterns
        = {"a", "ab", "^a", "b$", "a+b", "\\bab\\b", "a|b", "a*", "[^a]", "ab\\s*", "é", "(?i)AB",
           "^$", "abc|xy", "ke[a-z]", "\\w+", "$", "(?-m)^a", "\\Aa", "b\\z", "(a|b)c",
           // Literal text around repetitions, groups, classes and escapes, as written: only
           // the characters every match holds may be looked for first.
           "abc?", "xyc{0}a", "Ke{1,}", "(ab)?xy", "a\\x62c", "a\\x{62}c", "[(]?ab", "ab[]a]b",
           "\\pLb", "_\\bab", "a\\142c", "Ke|ab", "(?i)Ke", "ab\\\\?c",
           // Required bytes with anchors and boundaries, over runs of candidate lines.
           "^ab", "ab$", "^\\w*ab\\b", "\\bab\\w*$", "xy.*ab", "(?i)^ke", "ab|abc"};
    // A fixed seed makes every round, and any failing buffer, repeat exactly.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        std::string file;
        // Lengths run from 0 to 59 pieces, so empty buffers occur too.
        const int length = int(random() % 60);
        for (int i = 0; i < length; ++i)
            file += pieces[random() % pieces.size()];
        if (round % 3 == 0) // the whole-buffer pass needs a buffer without CR
            std::erase(file, '\r');
        for (const auto &pattern : patterns) {
            for (const int flags : {0, 1, 2, 3}) {
                // Bit 0 of flags switches case folding on and bit 1 switches whole-word matching
                // on, so all four combinations run on each buffer.
                const RegexMatcher m(pattern, !(flags & 1), flags & 2);
                SCOPED_TRACE("pattern " + pattern + " flags " + std::to_string(flags) + " file "
                             + file);
                // ASSERT stops at the first disagreement, with the pattern, flags and buffer in
                // the trace.
                ASSERT_EQ(spans(m, file), spans(m, file, true));
            }
        }
    }
}

TEST(RegexMatcher, FileNames)
{
    // Case is ignored, so "MAIN.H" matches, while '$' after the group rejects "main.cpp".
    const RegexMatcher names("\\.(c|h)$", false, false);
    EXPECT_TRUE(names.matchesName("main.c"));
    EXPECT_TRUE(names.matchesName("MAIN.H"));
    EXPECT_FALSE(names.matchesName("main.cpp"));
}

} // namespace
