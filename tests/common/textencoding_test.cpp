#include "common/textencoding.h"
#include "encodedtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

struct Utf8Case
{
    const char *name;
    std::string bytes;
    bool valid;
};

TEST(TextEncoding, ValidUtf8)
{
    const std::vector<Utf8Case> cases = {
        {"empty", "", true},
        {"ascii", "plain text\r\n", true},
        {"two three four bytes", "é中😀", true},
        {"after a long ascii run", std::string(37, 'a') + "中", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"above the highest", "\xF4\x90\x80\x80", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"lone continuation", "a\x80z", false},
        {"cut at the end", "abc\xE4\xB8", false},
        {"cut after a long run", std::string(16, 'a') + "\xE4", false},
        {"bad byte inside a long run", std::string(45, 'a') + "\xFF" + std::string(40, 'b'), false},
        {"letter inside a long run", std::string(33, 'a') + "é" + std::string(64, 'a'), true},
        {"only ascii, many runs", std::string(100, 'x'), true},
        {"big5 bytes", "\xA4\xA4\xA4\xE5", false},
        {"latin-1 letter", "caf\xE9", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vx::isValidUtf8(c.bytes), c.valid) << c.name;
}

// Each sample's encoding as a file is read, with either preferred encoding: the detector is
// sure of these, so the tie-breaker does not change them.
TEST(TextEncoding, FileEncodingOfEachSample)
{
    const std::map<std::string, vx::FileEncoding> expected = {
        {"utf8.txt", {"", 0}},
        {"utf8bom.txt", {"", 3}},
        {"utf16le.txt", {"UTF-16LE", 2}},
        {"utf16be.txt", {"UTF-16BE", 2}},
        {"big5.txt", {"Big5", 0}},
        {"gbk.txt", {"GB18030", 0}},
        {"gb18030.txt", {"GB18030", 0}},
        {"sjis.txt", {"Shift_JIS", 0}},
        {"euckr.txt", {"EUC-KR", 0}},
        {"cp1252.txt", {"windows-1252", 0}},
        {"data.bin", {"", 0}},
    };
    for (const char *preferred : {"Big5", "windows-1252"}) {
        for (const auto &s : encodedSamples()) {
            SCOPED_TRACE(s.name + " preferring " + preferred);
            const vx::FileEncoding e = vx::fileEncoding(s.bytes, "auto", preferred);
            EXPECT_EQ(e.name, expected.at(s.name).name);
            EXPECT_EQ(e.bomLength, expected.at(s.name).bomLength);
        }
    }
}

// How "auto" reads each sample before any detector runs: what a content index records.
TEST(TextEncoding, AutoReadingOfEachSample)
{
    using R = vx::AutoReading;
    const std::map<std::string, R> expected = {
        {"utf8.txt", R::AsIs},      {"utf8bom.txt", R::AsIs}, {"utf16le.txt", R::Utf16},
        {"utf16be.txt", R::Utf16},  {"big5.txt", R::Legacy},  {"gbk.txt", R::Legacy},
        {"gb18030.txt", R::Legacy}, {"sjis.txt", R::Legacy},  {"euckr.txt", R::Legacy},
        {"cp1252.txt", R::Legacy},  {"data.bin", R::AsIs},
    };
    for (const auto &s : encodedSamples())
        EXPECT_EQ(vx::autoReading(s.bytes), expected.at(s.name)) << s.name;
    // UTF-16 without its mark holds NUL bytes: read as it is, like any binary file.
    EXPECT_EQ(vx::autoReading(encodeText("needle", "UTF-16LE")), R::AsIs);
    EXPECT_EQ(vx::autoReading(""), R::AsIs);
    EXPECT_EQ(vx::autoReading("\xFE\xFF"), R::Utf16);
}

// Only encodings that decode an ASCII text from its own bytes and from nothing else may let an
// index of the bytes rule files out.
TEST(TextEncoding, EncodingsThatKeepAsciiBytes)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"windows-1252", true},
        {"ISO-8859-1", true},
        {"ISO-8859-15", true},
        {"KOI8-R", true},
        {"windows-1251", true},
        {"UTF-8", true},
        {"utf8", true},
        {"GBK", false},
        {"Big5", false},
        {"Shift_JIS", false},
        {"EUC-KR", false},
        {"GB18030", false},
        {"UTF-16LE", false},
        {"UTF-16BE", false},
        {"UTF-7", false},
        {"IBM037", false},
        {"ISO-2022-JP", false},
        {"HZ-GB-2312", false},
        {"no-such-encoding", false},
        {"", false},
    };
    for (const auto &[name, keeps] : cases)
        EXPECT_EQ(vx::keepsAsciiBytes(name), keeps) << name;
}

TEST(TextEncoding, SettingsOtherThanAuto)
{
    const std::string big5 = encodeText("中文", "Big5");
    EXPECT_EQ(vx::fileEncoding(big5, "bytes", "Big5").name, "");
    EXPECT_EQ(vx::fileEncoding(big5, "GBK", "Big5").name, "GBK");
    EXPECT_EQ(vx::fileEncoding("\xEF\xBB\xBFx", "UTF-8", "Big5").bomLength, 3u);
    // A byte-order mark that fits the encoding set is left out of the text; another is text.
    EXPECT_EQ(vx::fileEncoding("\xFF\xFEx\0", "UTF-16LE", "Big5").bomLength, 2u);
    EXPECT_EQ(vx::fileEncoding("\xFE\xFF\0x", "utf-16be", "Big5").bomLength, 2u);
    EXPECT_EQ(vx::fileEncoding("\xFE\xFFx\0", "UTF-16LE", "Big5").bomLength, 0u);
    EXPECT_TRUE(vx::usableEncodingSetting("auto"));
    EXPECT_TRUE(vx::usableEncodingSetting("bytes"));
    EXPECT_TRUE(vx::usableEncodingSetting("Shift_JIS"));
    EXPECT_FALSE(vx::usableEncodingSetting("no-such-encoding"));
    EXPECT_FALSE(vx::usableEncodingSetting(""));
}

// Too little text to tell: the preferred legacy encoding decides.
TEST(TextEncoding, PreferredEncodingBreaksTies)
{
    const std::string shortText = encodeText("中", "Big5");
    EXPECT_EQ(vx::detectLegacyEncoding(shortText, "Big5"), "Big5");
    EXPECT_EQ(vx::detectLegacyEncoding("\xE9", "windows-1252"), "windows-1252");
    EXPECT_EQ(vx::preferredLegacyEncoding("", "TraditionalChinese.lng"), "Big5");
    EXPECT_EQ(vx::preferredLegacyEncoding("", "English.lng"), "windows-1252");
    EXPECT_EQ(vx::preferredLegacyEncoding("GBK", "TraditionalChinese.lng"), "GBK");
    EXPECT_EQ(vx::preferredLegacyEncoding("nonsense", "English.lng"), "windows-1252");
}

struct DecodeCase
{
    const char *name;
    std::string bytes;
    const char *encoding;
    std::string text;
    std::vector<uint32_t> offsets;
};

// Every output byte maps back to the first byte of its character in the file.
TEST(TextEncoding, DecodeKeepsSourceOffsets)
{
    const std::vector<DecodeCase> cases = {
        {"big5",
         "a\xA4\xA4"
         "b",
         "Big5",
         "a中b",
         {0, 1, 1, 1, 3, 4}},
        {"utf-16 surrogate pair",
         std::string("\x3D\xD8\x00\xDE"
                     "a\x00",
                     6),
         "UTF-16LE",
         "😀a",
         {0, 0, 0, 0, 4, 6}},
        {"gb18030 four bytes", encodeText("x😀", "GB18030"), "GB18030", "x😀", {0, 1, 1, 1, 1, 5}},
        {"windows-1252 quote", "\x93q", "windows-1252", "“q", {0, 0, 0, 1, 2}},
        {"unknown encoding keeps the bytes", "ab", "no-such", "ab", {0, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> offsets;
        EXPECT_EQ(vx::decodeToUtf8(c.bytes, c.encoding, &offsets), c.text);
        EXPECT_EQ(offsets, c.offsets);
    }
}

// Long files are decoded in pieces: a character cut between two pieces comes out whole.
TEST(TextEncoding, DecodeAcrossPieces)
{
    std::string text;
    for (int i = 0; i < 70000; ++i)
        text += i % 7 == 0 ? "\n" : "中";
    text = "x" + text; // every Big5 character now straddles the pieces' even bounds
    const std::string big5 = encodeText(text, "Big5");
    std::vector<uint32_t> offsets;
    EXPECT_EQ(vx::decodeToUtf8(big5, "Big5", &offsets), text);
    ASSERT_EQ(offsets.size(), text.size() + 1);
    EXPECT_EQ(offsets.back(), big5.size());
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
}

TEST(TextEncoding, DisplayText)
{
    EXPECT_EQ(vx::displayText("中文 ok", "Big5"), "中文 ok");
    EXPECT_EQ(vx::displayText(encodeText("中文 ok", "Big5"), "Big5"), "中文 ok");
    EXPECT_EQ(vx::displayText("caf\xE9", "windows-1252"), "café");
}

} // namespace

namespace {

struct FileTextCase
{
    const char *name;
    std::string bytes;
    vx::EncodingMode mode;
    std::string text;
};

// What the file view shows: the file decoded as a search reads it; read as bytes, each line
// that is not UTF-8 is decoded with the preferred legacy encoding.
TEST(TextEncoding, FileTextForTheView)
{
    const std::string big5 = encodeText("中文\r\n", "Big5");
    const std::vector<FileTextCase> cases = {
        {"big5 found",
         encodeText("這是一個中文檔案\n包含中文字。\n", "Big5"),
         {"auto", "windows-1252"},
         "這是一個中文檔案\n包含中文字。\n"},
        {"utf-16 without its mark",
         "\xFF\xFE" + encodeText("ab\n中", "UTF-16LE"),
         {"auto", "Big5"},
         "ab\n中"},
        {"utf-8 mark left out", "\xEF\xBB\xBFx", {"auto", "Big5"}, "x"},
        {"bytes: lines decoded one by one",
         "caf\xC3\xA9\r\n" + big5 + "\n",
         {"bytes", "Big5"},
         "café\r\n中文\r\n\n"},
        {"bytes: valid UTF-8 as it is", "中文\n", {"bytes", "Big5"}, "中文\n"},
        {"fixed encoding", big5, {"Big5", "windows-1252"}, "中文\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vx::decodeFileText(c.bytes, c.mode), c.text) << c.name;
}

} // namespace
