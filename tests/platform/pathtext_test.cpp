// File names through Qt's text: every byte comes back, and what is shown says which bytes.
#include "platform/pathtext.h"

#include <gtest/gtest.h>

#include <random>

// pathBytes must undo pathText for any byte string, alike for the empty name, invalid UTF-8, an
// encoded surrogate, a cut character and an embedded NUL.
TEST(PathText, everyNameComesBackByteForByte)
{
    std::vector<std::string> names = {
        "",
        "/home/u/plain.txt",
        "/tmp/bad-\xff\xfe.txt",
        "caf\xe9.txt",                    // Latin-1
        "\xe4\xb8\xad\xe6\x96\x87.txt",   // UTF-8
        "\xf0\x9f\x98\x80 smile",         // outside the basic plane
        "\xed\xa0\x80 encoded surrogate", // not UTF-8
        "cut \xe4\xb8",                   // a character cut short
        std::string("nul\0inside", 10),
    };
    // A fixed seed keeps the 500 random names the same on every run. Each name is 0 to 11 bytes
    // long and each byte is 0 to 255.
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        std::string name(random() % 12, '\0');
        for (char &c : name)
            c = char(random() % 256);
        names.push_back(name);
    }
    for (const std::string &name : names)
        EXPECT_EQ(pathBytes(pathText(name)), name) << testing::PrintToString(name);
}

// Valid UTF-8 is shown as its characters and every other byte as \xHH in upper-case hex, so the
// cut character shows both of its bytes escaped.
TEST(PathText, shownNamesWriteOutBytesThatAreNotUtf8)
{
    const std::vector<std::pair<std::string, QString>> cases = {
        {"/tmp/plain.txt", "/tmp/plain.txt"},
        {"/tmp/bad-\xff\xfe.txt", "/tmp/bad-\\xFF\\xFE.txt"},
        {"\xe4\xb8\xad.txt", QString::fromUtf8("\xe4\xb8\xad.txt")},
        {"cut \xe4\xb8", "cut \\xE4\\xB8"},
    };
    for (const auto &[bytes, shown] : cases)
        EXPECT_EQ(shownPath(bytes), shown) << bytes;
}

// The blank and the bytes 0xFF 0xFE are both percent-encoded byte by byte.
TEST(PathText, fileUrlsHoldTheBytes)
{
    EXPECT_EQ(fileUrlOf("/tmp/a b/bad-\xff\xfe.txt"), "file:///tmp/a%20b/bad-%FF%FE.txt");
}
