#include "encodedtext.h"
#include "engine/encodedsearch.h"
#include "engine/hitblock.h"
#include "engine/hitfinderfactory.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// A hit record with its text ranges read out, so a case states what each range holds.
struct Hit
{
    uint64_t line, lineStart, lineEnd, matchStart, matchEnd;
    std::string lineText, context, match;
    bool operator==(const Hit &) const = default;
};

void PrintTo(const Hit &h, std::ostream *os)
{
    *os << "(" << h.line << ") line " << h.lineStart << "-" << h.lineEnd << " match "
        << h.matchStart << "-" << h.matchEnd << " [" << h.lineText << "] [" << h.context << "] ["
        << h.match << "]";
}

struct RecordCase
{
    const char *name;
    std::string bytes;
    std::string words;
    std::string encoding; // "bytes", "auto" or an encoding's name
    std::vector<Hit> expected;
    bool regex = false;
    std::string decodedFrom = {};
    size_t bomLength = 0;
};

std::vector<Hit> readOut(const vx::FileHits &file)
{
    std::vector<Hit> hits;
    for (const vx::HitRecord &h : file.hits)
        hits.push_back({h.line, h.lineStart, h.lineEnd, h.matchStart, h.matchEnd,
                        std::string(file.textOf(h.lineText)), std::string(file.textOf(h.context)),
                        std::string(file.textOf(h.match))});
    return hits;
}

} // namespace

// Each hit line's record: its line and match as offsets in the file's own bytes, and the
// line, context and match as text (UTF-8 for a decoded file). Without whole lines the text
// holds the contexts only, and the hit lines read the same either way.
TEST(FileHits, RecordsOfEachHitLine)
{
    const std::string utf16 = "\xFF\xFE" + encodeText("a\n中文x\n", "UTF-16LE");
    const std::string long1 = std::string(150, 'x') + " key " + std::string(150, 'y');
    const std::vector<RecordCase> cases = {
        {"two hits on a line, CR LF",
         "x ab ab\r\nab\n",
         "ab",
         "bytes",
         {{1, 0, 7, 2, 4, "x ab ab\r\n", "x ab ab", "ab"},
          {1, 0, 7, 5, 7, "x ab ab\r\n", "x ab ab", "ab"},
          {2, 9, 11, 9, 11, "ab\n", "ab", "ab"}}},
        {"last line without a break",
         "one\n  key  ",
         "key",
         "bytes",
         {{2, 4, 11, 6, 9, "  key  ", "key", "key"}}},
        {"context of a long line",
         long1 + "\n",
         "key",
         "bytes",
         {{1, 0, 305, 151, 154, long1 + "\n", long1.substr(51, 200), "key"}}},
        {"UTF-16 LE decoded, offsets in the file's bytes",
         utf16,
         "中文",
         "auto",
         {{2, 6, 12, 6, 10, "中文x\n", "中文x", "中文"}},
         false,
         "UTF-16LE",
         2},
        {"Big5 decoded",
         encodeText("包含中文\n", "Big5"),
         "中文",
         "Big5",
         {{1, 0, 8, 4, 8, "包含中文\n", "包含中文", "中文"}},
         false,
         "Big5"},
        {"UTF-8 mark",
         "\xEF\xBB\xBFkey\n",
         "key",
         "auto",
         {{1, 3, 6, 3, 6, "key\n", "key", "key"}},
         false,
         "",
         3},
        {"empty match of a pattern",
         "ab\n",
         "x*",
         "bytes",
         {{1, 0, 2, 0, 0, "ab\n", "ab", ""}},
         true},
        {"pattern match",
         "int a = 42;\n",
         "[0-9]+",
         "bytes",
         {{1, 0, 11, 8, 10, "int a = 42;\n", "int a = 42;", "42"}},
         true},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        SearchRequest request = wordsRequest(c.words, true, false, c.regex);
        request.encoding.setting = c.encoding;
        const auto finder = makeHitFinder(request);
        vx::FileHits whole, contexts;
        ASSERT_EQ(collectFileHits(c.bytes, *finder, request.encoding, true, whole),
                  c.expected.size());
        EXPECT_EQ(readOut(whole), c.expected);
        EXPECT_EQ(whole.size, c.bytes.size());
        EXPECT_EQ(whole.encoding, c.decodedFrom);
        EXPECT_EQ(whole.bomLength, c.bomLength);

        collectFileHits(c.bytes, *finder, request.encoding, false, contexts);
        std::vector<Hit> expected = c.expected;
        for (Hit &h : expected)
            h.lineText.clear();
        EXPECT_EQ(readOut(contexts), expected);
        Lines fromWhole, fromContexts;
        appendHitLines(whole, fromWhole);
        appendHitLines(contexts, fromContexts);
        EXPECT_EQ(fromWhole, fromContexts);

        // Hosts that take lines or text get them written straight from the bytes, not from
        // records: the same lines.
        Lines direct;
        EXPECT_EQ(searchEncodedFile(c.bytes, *finder, request.encoding, direct), c.expected.size());
        EXPECT_EQ(direct, fromWhole);
        std::string text, joined;
        EXPECT_EQ(searchEncodedText(c.bytes, *finder, request.encoding, text), c.expected.size());
        for (const std::string &line : fromWhole)
            joined += line + "\n";
        EXPECT_EQ(text, joined);
    }
}

// The block of a file's records, as lines and as text, is the result page's block.
TEST(FileHits, BlockOfTheRecords)
{
    vx::FileHits file;
    file.path = "/t/a\nb.txt";
    collectFileHits("key 1\nno\nkey key\n", *makeHitFinder(wordsRequest("key", true, false, false)),
                    {}, false, file);
    Lines lines;
    appendHitBlock(file, "key ", lines);
    const Lines expected = {"/t/a\\nb.txt",
                            "   (1): key 1",
                            "   (3): key key",
                            "   (3): key key",
                            "Found \"key \"  3  times.",
                            std::string(40, '-')};
    EXPECT_EQ(lines, expected);
    std::string text;
    appendHitBlockText(file, "key ", text);
    std::string joined;
    for (const std::string &line : expected)
        joined += line + "\n";
    EXPECT_EQ(text, joined);

    vx::FileHits none;
    lines.clear();
    appendHitBlock(none, "key ", lines);
    EXPECT_EQ(lines, Lines{});
}
