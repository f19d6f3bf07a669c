#include "encodedtext.h"
#include "engine/encodedsearch.h"

#include "common/bytes.h"
#include "common/textencoding.h"
#include "engine/hitmarker.h"
#include "engine/regexmatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using Lines = std::vector<std::string>;

const vx::EncodingMode kAuto{"auto", "windows-1252"};
const vx::EncodingMode kBytes{"bytes", "windows-1252"};

Lines searchWith(std::string_view bytes, const HitFinder &finder, const vx::EncodingMode &mode)
{
    Lines lines;
    const size_t hits = searchEncodedFile(bytes, finder, mode, lines);
    EXPECT_EQ(hits, lines.size());
    return lines;
}

Lines search(std::string_view bytes, const std::string &text, const vx::EncodingMode &mode,
             bool caseSensitive = true)
{
    return searchWith(
        bytes, TextMatcher(caseSensitive ? text : vx::toAsciiLower(text), caseSensitive, false),
        mode);
}

const std::string &sample(const std::string &name)
{
    static const auto samples = [] {
        std::map<std::string, std::string> byName;
        for (const auto &s : encodedSamples())
            byName[s.name] = s.bytes;
        return byName;
    }();
    return samples.at(name);
}

struct SearchCase
{
    const char *file;
    const char *text;
    Lines expected;
    bool caseSensitive = true;
};

// Every sample file against ASCII, Chinese, Japanese and accented Latin text typed as UTF-8:
// the hit lines name the file's own line numbers and read as UTF-8.
TEST(EncodedSearch, FindsUtf8TextInEveryEncoding)
{
    const std::string binary = sample("data.bin");
    const std::string binaryLine = "   (1): " + binary;
    const std::vector<SearchCase> cases = {
        {"utf8.txt", "needle", {"   (1): needle one"}},
        {"utf8.txt", "中文", {"   (2): 中文 two"}},
        {"utf8.txt", "日本語", {"   (3): 日本語 three"}},
        {"utf8.txt", "café", {"   (4): café four"}},
        {"utf8bom.txt", "needle", {"   (1): needle one"}},
        {"utf8bom.txt", "中文", {"   (2): 中文 two"}},
        {"utf16le.txt", "needle", {"   (1): needle one"}},
        {"utf16le.txt", "中文", {"   (2): 中文 two"}},
        {"utf16le.txt", "日本語", {"   (3): 日本語 three"}},
        {"utf16le.txt", "café", {"   (4): café four"}},
        {"utf16be.txt", "needle", {"   (1): needle one"}},
        {"utf16be.txt", "中文", {"   (2): 中文 two"}},
        {"utf16be.txt", "日本語", {"   (3): 日本語 three"}},
        {"utf16be.txt", "café", {"   (4): café four"}},
        {"big5.txt", "needle", {"   (1): needle 這是一個中文檔案"}},
        {"big5.txt",
         "中文",
         {"   (1): needle 這是一個中文檔案", "   (2): 包含中文字，繁體中文測試。",
          "   (2): 包含中文字，繁體中文測試。"}},
        {"big5.txt", "日本語", {"   (3): 日本語 not here"}},
        {"big5.txt", "café", {}},
        {"gbk.txt", "needle", {"   (1): needle 这是一个中文文件"}},
        {"gbk.txt",
         "中文",
         {"   (1): needle 这是一个中文文件", "   (2): 包含中文字，简体中文测试。",
          "   (2): 包含中文字，简体中文测试。"}},
        {"gbk.txt", "日本語", {}},
        {"gb18030.txt", "needle", {"   (1): needle 这是一个中文文件 😀"}},
        {"gb18030.txt", "😀", {"   (1): needle 这是一个中文文件 😀"}},
        {"gb18030.txt",
         "中文",
         {"   (1): needle 这是一个中文文件 😀", "   (2): 包含中文字，简体中文测试。",
          "   (2): 包含中文字，简体中文测试。"}},
        {"sjis.txt", "needle", {"   (1): needle 日本語のテキストです。"}},
        {"sjis.txt", "中文", {"   (2): これは中文ではありません。日本語です。"}},
        {"sjis.txt",
         "日本語",
         {"   (1): needle 日本語のテキストです。",
          "   (2): これは中文ではありません。日本語です。"}},
        {"sjis.txt", "café", {}},
        {"euckr.txt", "needle", {"   (1): needle 한국어 텍스트입니다."}},
        {"euckr.txt", "中文", {"   (2): 中文 한자가 포함된 문서입니다."}},
        {"euckr.txt", "日本語", {}},
        {"cp1252.txt", "needle", {"   (1): needle Café crème brûlée"}},
        {"cp1252.txt", "café", {"   (2): à la française, “café” au lait"}},
        {"cp1252.txt",
         "café",
         {"   (1): needle Café crème brûlée", "   (2): à la française, “café” au lait"},
         false},
        {"cp1252.txt", "中文", {}},
        // Binary files are searched as bytes, as before.
        {"data.bin", "needle", {binaryLine}},
        {"data.bin", "中文", {binaryLine}},
        {"data.bin", "café", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.text);
        EXPECT_EQ(search(sample(c.file), c.text, kAuto, c.caseSensitive), c.expected);
    }
}

// "bytes" keeps the bytes: nothing is decoded and no other form of the text is looked for.
TEST(EncodedSearch, BytesModeSearchesTheBytesAsTheyAre)
{
    const std::vector<SearchCase> cases = {
        {"big5.txt", "中文", {}},
        {"utf16le.txt", "needle", {}},
        {"utf8bom.txt", "needle", {"   (1): \xEF\xBB\xBFneedle one"}},
        {"cp1252.txt",
         "needle",
         {"   (1): needle Caf\xE9 cr\xE8me br\xFBl\xE9"
          "e"}},
        {"utf8.txt", "中文", {"   (2): 中文 two"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.text);
        EXPECT_EQ(search(sample(c.file), c.text, kBytes), c.expected);
    }
}

// A valid UTF-8 file may hold the bytes of a word's legacy form by chance: 𤤤字 holds the
// Big5 bytes of 中文 (A4 A4 A4 E5). It is searched as UTF-8 only.
TEST(EncodedSearch, LegacyFormInsideUtf8IsNotReported)
{
    const std::string text = "first 𤤤字 line\nsecond 中文 line\n";
    ASSERT_NE(text.find(encodeText("中文", "Big5")), std::string::npos);
    for (const char *preferred : {"Big5", "windows-1252"}) {
        SCOPED_TRACE(preferred);
        EXPECT_EQ(search(text, "中文", {"auto", preferred}), Lines{"   (2): second 中文 line"});
    }
}

// A file of one short line gives the detector too little to go on; the searched words' own
// form in the file tells its encoding.
TEST(EncodedSearch, ShortLegacyFilesAreReadInTheEncodingHoldingTheWords)
{
    struct Short
    {
        const char *encoding;
        const char *words;
    };
    for (const Short &c : {Short{"Big5", "中文"}, Short{"GBK", "中文"}, Short{"GB18030", "中文"},
                           Short{"Shift_JIS", "日本語"}, Short{"EUC-KR", "한국어"}}) {
        SCOPED_TRACE(c.encoding);
        const std::string line = std::string("return ") + c.words + " here";
        const std::string bytes = encodeText(line + "\n", c.encoding);
        ASSERT_FALSE(vx::isValidUtf8(bytes));
        for (const char *preferred : {"windows-1252", "Big5"})
            EXPECT_EQ(search(bytes, c.words, {"auto", preferred}), Lines{"   (1): " + line})
                << preferred;
        EXPECT_EQ(search(bytes, "return", {"auto", "windows-1252"}).size(), 1u);
    }
    // Words the file does not hold in any encoding find nothing.
    EXPECT_EQ(search(encodeText("return 中文 here\n", "Big5"), "日本語", kAuto), Lines{});
}

struct ContextCase
{
    const char *name;
    std::string bytes;
    const char *text;
    vx::EncodingMode mode;
    Lines expected;
};

std::string repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The 100 bytes on either side of a hit count in the file's encoding, and a character cut by
// that bound is left out whole.
TEST(EncodedSearch, ContextCountsTheFilesOwnBytes)
{
    const std::string before = repeat("測", 150), after = repeat("試", 150);
    const std::string line = before + "中文" + after;
    const std::vector<ContextCase> cases = {
        // Two bytes a character: 50 before the hit, the hit and 48 after it.
        {"Big5",
         encodeText("x\r\n" + line + "\r\n", "Big5"),
         "中文",
         {"Big5", "Big5"},
         {"   (2): " + repeat("測", 50) + "中文" + repeat("試", 48)}},
        {"UTF-16LE",
         "\xFF\xFE" + encodeText("x\r\n\r\n" + line, "UTF-16LE"),
         "中文",
         kAuto,
         {"   (3): " + repeat("測", 50) + "中文" + repeat("試", 48)}},
        // One ASCII byte puts the hit on an odd offset: the half character at the bound goes.
        {"Big5 odd",
         encodeText(before + "x中文", "Big5"),
         "中文",
         {"Big5", "Big5"},
         {"   (1): " + repeat("測", 49) + "x中文"}},
        // One byte a character: the same 100 bytes as in bytes mode.
        {"windows-1252",
         encodeText(repeat("é", 150) + "needle" + repeat("è", 150), "windows-1252"),
         "needle",
         {"windows-1252", "Big5"},
         {"   (1): " + repeat("é", 100) + "needle" + repeat("è", 94)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search(c.bytes, c.text, c.mode), c.expected);
    }
}

// Random single-byte buffers (text, line breaks, accented letters): the decoded search must
// give exactly the byte search's hit lines, decoded. Lines of a few hundred bytes, so hits lie
// near and far from a line's ends.
template<class Matcher>
void expectDecodingAgreesWithTheBytes(unsigned seed, int rounds,
                                      std::initializer_list<const char *> patterns)
{
    std::mt19937 random(seed);
    const std::string alphabet = "ab \xE9\xE8\x93";
    for (int round = 0; round < rounds; ++round) {
        std::string buffer(random() % 600, ' ');
        for (char &c : buffer) {
            const unsigned pick = random() % 400;
            c = pick == 0 ? '\n' : pick == 1 ? '\r' : alphabet[pick % alphabet.size()];
        }
        for (const char *pattern : patterns) {
            const Matcher matcher(pattern, true, round % 2 == 1);
            Lines raw, decoded;
            matcher.search(buffer, raw);
            std::vector<uint32_t> offsets;
            const std::string text = vx::decodeToUtf8(buffer, "windows-1252", &offsets);
            searchDecodedText(text, offsets, matcher, decoded);
            for (auto &l : raw)
                l = vx::decodeToUtf8(l, "windows-1252");
            ASSERT_EQ(decoded, raw) << "round " << round << " pattern " << pattern;
        }
    }
}

// Against the bytes: a single-byte file decoded gives exactly the byte search's hit lines.
TEST(EncodedSearch, SingleByteDecodingAgreesWithTheByteSearch)
{
    expectDecodingAgreesWithTheBytes<TextMatcher>(11, 2000, {"a", "ab", "ba", "b a"});
}

struct RegexCase
{
    const char *pattern;
    const char *literal; // the same search as literal text; null when there is none
    bool caseSensitive;
    Lines expected;
    const char *marked; // what the hit marker marks in each hit line
};

struct EncodedText
{
    const char *name;
    std::string text;
    std::vector<const char *> encodings;
    std::vector<RegexCase> cases;
};

// A regular expression reads a file in the same text as the literal search: decoded UTF-16 and
// legacy files give the UTF-8 file's hit lines, in "auto" and in the file's own encoding, and
// the hit marker marks the match in those lines.
TEST(EncodedSearch, RegexMatchesTheDecodedText)
{
    const std::string latin2 = "the naïve GIT_WORK_DIR à la française";
    const std::string latin4 = "last: “naïve” au lait";
    const std::string chinese1 = "plain line 这是一个中文文件";
    const std::string chinese2 = "包含中文字 GIT_WORK_DIR，简体中文测试。";
    const std::string chinese4 = "last: 中文";
    const std::vector<EncodedText> texts = {
        {"Latin",
         "plain line: Café crème brûlée\n" + latin2 + "\r\nno hit\n" + latin4 + "\n",
         {"UTF-8", "UTF-16LE", "UTF-16BE", "windows-1252"},
         {
             {"naïve", "naïve", true, {"   (2): " + latin2, "   (4): " + latin4}, "naïve"},
             {"na.ve", nullptr, true, {"   (2): " + latin2, "   (4): " + latin4}, "naïve"},
             {"NAÏVE", nullptr, false, {"   (2): " + latin2, "   (4): " + latin4}, "naïve"},
             {"GIT_[A-Z]+_DIR", "GIT_WORK_DIR", true, {"   (2): " + latin2}, "GIT_WORK_DIR"},
             {"“[^”]+”", "“naïve”", true, {"   (4): " + latin4}, "“naïve”"},
             {"française$", "française", true, {"   (2): " + latin2}, "française"},
             {"na[^ï]ve", nullptr, true, {}, ""},
         }},
        {"Chinese",
         chinese1 + "\n" + chinese2 + "\r\nno hit\n" + chinese4 + "\n",
         {"UTF-8", "UTF-16LE", "UTF-16BE", "GBK"},
         {
             {"中文",
              "中文",
              true,
              {"   (1): " + chinese1, "   (2): " + chinese2, "   (2): " + chinese2,
               "   (4): " + chinese4},
              "中文"},
             {"中.",
              nullptr,
              true,
              {"   (1): " + chinese1, "   (2): " + chinese2, "   (2): " + chinese2,
               "   (4): " + chinese4},
              "中文"},
             {"GIT_[A-Z]+_DIR", "GIT_WORK_DIR", true, {"   (2): " + chinese2}, "GIT_WORK_DIR"},
             {"^last: \\S+$", nullptr, true, {"   (4): " + chinese4}, "last: 中文"},
         }},
    };
    for (const EncodedText &t : texts) {
        for (const char *encoding : t.encodings) {
            std::string bytes = encodeText(t.text, encoding);
            if (std::string_view(encoding) == "UTF-16LE")
                bytes.insert(0, "\xFF\xFE");
            else if (std::string_view(encoding) == "UTF-16BE")
                bytes.insert(0, "\xFE\xFF");
            for (const vx::EncodingMode &mode : {kAuto, vx::EncodingMode{encoding, "windows-1252"}})
                for (const RegexCase &c : t.cases) {
                    SCOPED_TRACE(std::string(t.name) + " in " + encoding + ", mode " + mode.setting
                                 + ": " + c.pattern);
                    const RegexMatcher regex(c.pattern, c.caseSensitive, false);
                    ASSERT_TRUE(regex.ok());
                    const Lines lines = searchWith(bytes, regex, mode);
                    EXPECT_EQ(lines, c.expected);
                    if (c.literal) {
                        EXPECT_EQ(search(bytes, c.literal, mode, c.caseSensitive), c.expected);
                    }
                    const HitMarker marker(c.pattern, c.caseSensitive, false, true);
                    for (const std::string &line : lines) {
                        const auto marks = marker.hitLineMarks(line);
                        ASSERT_FALSE(marks.empty()) << line;
                        EXPECT_EQ(line.substr(marks[0].begin, marks[0].end - marks[0].begin),
                                  c.marked)
                            << line;
                    }
                }
        }
    }
}

// The same for a regular expression of ASCII.
TEST(EncodedSearch, SingleByteDecodingAgreesWithTheByteSearchForRegex)
{
    expectDecodingAgreesWithTheBytes<RegexMatcher>(13, 1000,
                                                   {"ab|ba", "a b+", "b$", "^a", "(?i)A[ b]"});
}

} // namespace
