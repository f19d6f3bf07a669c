/*
 * Tests TextMatcher's fast literal search against referenceHitLines: a table whose expected lines
 * both must give, a hit in the last bytes of an exact-size allocation, and thousands of generated
 * buffers with wide and narrow vectors. countLineBreaks is checked against a byte-by-byte count,
 * over arbitrary sub-ranges and splits. A final test checks that a checkpoint answering false ends
 * a long search early.
 */
#include "engine/textmatcher.h"
#include "referencematcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

using Lines = std::vector<std::string>;

// A new TextMatcher per call, so no state carries between cases.
Lines fastHitLines(std::string_view file, const std::string &pattern, bool caseSensitive,
                   bool wholeWord)
{
    Lines lines;
    TextMatcher(pattern, caseSensitive, wholeWord).search(file, lines);
    return lines;
}

struct MatchCase
{
    const char *name;
    std::string file;
    std::string pattern; // as the worker prepares it: trimmed, lower-cased without case
    bool caseSensitive;
    bool wholeWord;
    Lines expected;
};

// The hit starts at byte 256 of the file (6 for "first\n" plus 250). Its context is 100 'x' before
// it and 100 bytes from its start: "needle" and 94 'x'.
std::string longLineWithHitAt250()
{
    std::string line(500, 'x');
    line.replace(250, 6, "needle");
    return "first\n" + line + "\n";
}

// A hit gives one line each time, even on the same line, so "abc def abc" yields two equal lines.
const std::vector<MatchCase> &matchCases()
{
    static const std::vector<MatchCase> cases = {
        {"pattern at offset 0",
         "abc def abc",
         "abc",
         true,
         false,
         {"   (1): abc def abc", "   (1): abc def abc"}},
        {"two hits in abab", "abab", "ab", true, false, {"   (1): abab", "   (1): abab"}},
        {"no overlap in aaa", "aaa", "aa", true, false, {"   (1): aaa"}},
        {"CR LF, LF and CR count alike", "a\r\nb\nc\rkey\n", "key", true, false, {"   (4): key"}},
        {"LF CR counts twice", "a\n\rkey", "key", true, false, {"   (3): key"}},
        {"first line shows from its first byte",
         "  \tint key = 1;\nnext",
         "key",
         true,
         false,
         {"   (1): int key = 1;"}},
        {"context of a long line: 100 bytes before, 100 from the hit",
         longLineWithHitAt250(),
         "needle",
         true,
         false,
         {"   (2): " + std::string(100, 'x') + "needle" + std::string(94, 'x')}},
        {"first line of a long line reaches one byte further",
         std::string(10, 'y') + "needle" + std::string(200, 'z'),
         "needle",
         true,
         false,
         {"   (1): " + std::string(10, 'y') + "needle" + std::string(95, 'z')}},
        {"ignoring case finds every spelling",
         "Abc\nABC\nabc\naBd",
         "abc",
         false,
         false,
         {"   (1): Abc", "   (2): ABC", "   (3): abc"}},
        {"case-sensitive finds one spelling", "Abc\nABC\nabc", "abc", true, false, {"   (3): abc"}},
        {"control bytes inside stay",
         std::string("a\x01key\x00z", 7),
         "key",
         true,
         false,
         {std::string("   (1): a\x01key\x00z", 15)}},
        {"whole word skips hits inside words",
         "keys key _key key_ akey key",
         "key",
         true,
         true,
         {"   (1): keys key _key key_ akey key", "   (1): keys key _key key_ akey key"}},
        {"whole word: bytes of 0x80 and more are word bytes",
         "\xe4key key\xe4 (key)",
         "key",
         true,
         true,
         {"   (1): \xe4key key\xe4 (key)"}},
        {"whole word at both ends of the file", "key", "key", true, true, {"   (1): key"}},
        {"whole word ignoring case",
         "KEY keyS Key",
         "key",
         false,
         true,
         {"   (1): KEY keyS Key", "   (1): KEY keyS Key"}},
        {"pattern with inner blank",
         "open file\nopen  file",
         "open file",
         true,
         false,
         {"   (1): open file"}},
        {"partial match at the end of the file", "xxke", "key", true, false, {}},
        {"empty pattern finds nothing", "abc", "", true, false, {}},
    };
    return cases;
}

TEST(TextMatcher, Cases)
{
    for (const auto &c : matchCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fastHitLines(c.file, c.pattern, c.caseSensitive, c.wholeWord), c.expected);
        // The reference is held to the same table, so both the fast path and the reference that
        // other tests trust are pinned.
        EXPECT_EQ(referenceHitLines(c.file, c.pattern, c.caseSensitive, c.wholeWord), c.expected);
    }
}

TEST(TextMatcher, HitInTheLastBytesOfA4096ByteBufferReadsNothingBeyond)
{
    // A buffer that ends exactly at an allocation: a read past its end would trip the sanitizer
    // or valgrind, and the hit must still be found.
    std::string file(4096, '.');
    file.replace(4090, 6, "needle");
    // A heap copy of exactly 4096 bytes leaves no terminator or spare capacity after the hit, as a
    // std::string could.
    auto owned = std::make_unique<char[]>(file.size());
    std::memcpy(owned.get(), file.data(), file.size());
    Lines lines;
    TextMatcher("needle", true, false).search(std::string_view(owned.get(), file.size()), lines);
    EXPECT_EQ(lines, referenceHitLines(file, "needle", true, false));
    ASSERT_EQ(lines.size(), 1u);
}

// Random files over an alphabet that holds every awkward byte, with patterns planted at the
// start, the end and in between: the fast path must give the reference's lines exactly.
class TextMatcherVectors : public ::testing::TestWithParam<bool>
{
protected:
    // The parameter picks the vector width; TearDown turns wide vectors back on so later tests run
    // with them.
    void SetUp() override { TextMatcher::useWideVectors(GetParam()); }
    void TearDown() override { TextMatcher::useWideVectors(true); }
};

INSTANTIATE_TEST_SUITE_P(WideAndNarrow, TextMatcherVectors, ::testing::Bool());

TEST_P(TextMatcherVectors, AgreesWithTheReferenceOnGeneratedBuffers)
{
    // The explicit length 16 keeps the NUL byte and what follows it in the alphabet.
    const std::string alphabet("aAbB_ xX\r\n\t\0\xe4\xff.", 16);
    std::mt19937 rng(20261216);
    // Uniform in [0, n - 1]; n must be at least 1.
    auto pick = [&](size_t n) {
        return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng));
    };
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        const size_t patternLength = 1 + pick(20);
        std::string pattern;
        for (size_t i = 0; i < patternLength; ++i) {
            char c;
            do {
                c = alphabet[pick(alphabet.size())];
            } while (c == '\r' || c == '\n');
            pattern += c;
        }
        const bool caseSensitive = pick(2);
        const bool wholeWord = pick(3) == 0;
        std::string prepared = pattern;
        // Folding the pattern's ASCII capitals mirrors the reference, which lowers only file
        // bytes.
        if (!caseSensitive) {
            for (char &c : prepared)
                c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        // Long lines now and then, so the 100-byte runs are cut.
        const size_t size = pick(4) == 0 ? 300 + pick(3000) : pick(400);
        const bool longLines = pick(3) == 0;
        std::string file;
        while (file.size() < size) {
            // 20% of steps plant the pattern. With long lines, 60% add 1 to 150 copies of one of
            // the first eight alphabet bytes, none a break, so lines pass 100 bytes.
            const size_t r = pick(10);
            if (r < 2)
                file += pattern;
            else if (longLines && r < 8)
                file += std::string(1 + pick(150), alphabet[pick(8)]);
            else
                file += alphabet[pick(alphabet.size())];
        }
        if (pick(4) == 0)
            file = pattern + file;
        if (pick(4) == 0)
            file += pattern;
        SCOPED_TRACE("round " + std::to_string(round));
        const Lines expected = referenceHitLines(file, prepared, caseSensitive, wholeWord);
        ASSERT_EQ(fastHitLines(file, prepared, caseSensitive, wholeWord), expected);
        // The same lines as one text, each ended by LF.
        std::string text = "before\n", joined = text;
        for (const auto &line : expected)
            joined += line + "\n";
        ASSERT_EQ(TextMatcher(prepared, caseSensitive, wholeWord).searchText(file, text),
                  expected.size());
        ASSERT_EQ(text, joined);
        ++compared;
    }
    // Ensures every round reached the end, since an ASSERT failure returns early.
    EXPECT_EQ(compared, 3000);
}

// Breaks counted in bulk, both vector widths, against a count byte by byte: long buffers (the
// lanes are summed before they could wrap), CR LF pairs across every lane boundary, cut
// anywhere.
TEST_P(TextMatcherVectors, LineBreaksCountedInBulkAsByteByByte)
{
    // The byte before from is still read, so an LF at from whose CR lies just before the range is
    // not counted.
    const auto oneByOne = [](std::string_view text, size_t from, size_t to) {
        uint64_t count = 0;
        for (size_t i = from; i < to; ++i)
            count += text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
        return count;
    };
    std::mt19937 rng(20261217);
    const std::string alphabet = "ab\n\r\n\r"; // the first three: LFs only
    for (const size_t size : {size_t(31), size_t(95), size_t(4000), size_t(40000)}) {
        for (int round = 0; round < 20; ++round) {
            std::string text(size, 'x');
            for (char &c : text)
                c = alphabet[rng() % (round % 2 ? alphabet.size() : 3)];
            // from lies in the first half and to in the last quarter, so each buffer is checked
            // whole and on a random sub-range.
            const size_t from = rng() % (size / 2), to = size - rng() % (size / 4);
            for (const auto &[a, b] : {std::pair{size_t(0), size}, std::pair{from, to}})
                ASSERT_EQ(countLineBreaks(text, a, b), oneByOne(text, a, b))
                    << size << " " << a << " " << b;
        }
    }
    // A CR LF pair counts once wherever it lies: across every lane and round boundary, and
    // where a run of plain LF text begins after bytes holding a CR.
    std::vector<size_t> starts;
    for (size_t at = 0; at < 140; ++at)
        starts.push_back(at);
    for (size_t at = 8100; at < 8260; ++at)
        starts.push_back(at);
    for (const bool earlyCr : {false, true}) {
        for (const size_t at : starts) {
            // Positions 3 to 6 keep the pair clear of the early CR at 5: at 4 the LF would
            // overwrite it, and at 5 the pair would reuse it.
            if (earlyCr && at >= 3 && at <= 6)
                continue;
            std::string text(20000, 'x');
            if (earlyCr)
                text[5] = '\r';
            text[at] = '\r';
            text[at + 1] = '\n';
            // The pair counts once; the early CR adds one more.
            EXPECT_EQ(countLineBreaks(text, 0, text.size()), earlyCr ? 2u : 1u) << at;
            // Counting from the LF whose CR lies just outside gives 0; the early CR is inside the
            // range only when it follows the pair.
            EXPECT_EQ(countLineBreaks(text, at + 1, text.size()), earlyCr && at < 5 ? 1u : 0u)
                << at;
        }
    }
}

TEST(CountLineBreaks, AnySplitOfABufferAddsUp)
{
    // Breaks: CR LF, LF, CR, CR, CR LF, LF, then CR LF and CR LF after the 'x' run: 8 in all.
    const std::string text = "a\r\nb\n\rc\r\r\n\n" + std::string(40, 'x') + "\r\n\r" + "\n";
    const uint64_t whole = countLineBreaks(text, 0, text.size());
    EXPECT_EQ(whole, 8u);
    // Every cut, including one between a CR and its LF, must split the count without adding or
    // losing a break.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        EXPECT_EQ(countLineBreaks(text, 0, cut) + countLineBreaks(text, cut, text.size()), whole)
            << "cut at " << cut;
    }
}

TEST(TextMatcher, CheckpointEndsALongSearchEarly)
{
    std::string file;
    for (int i = 0; i < 300000; ++i)
        file += "key line\n";
    Lines lines;
    int calls = 0;
    const size_t hits
        = TextMatcher("key", true, false).search(file, lines, [&] { return ++calls < 2; });
    // Exactly two calls shows the search stopped at the first false answer.
    EXPECT_EQ(calls, 2);
    EXPECT_GT(hits, 0u);
    EXPECT_LT(hits, 300000u);
    // The returned count and the appended lines must agree even when the search stops early.
    EXPECT_EQ(lines.size(), hits);
}

} // namespace
