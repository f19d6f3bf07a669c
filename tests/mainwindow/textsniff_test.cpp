// Which file starts the file view shows as text.
#include "mainwindow/textsniff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TextSniff, FirstThirtyBytesDecide)
{
    struct Case
    {
        const char *name;
        std::string head;
        bool text;
    };
    const std::string chinese = "\xe4\xb8\xad\xe6\x96\x87"; // two three-byte characters
    const std::vector<Case> cases = {
        {"five bytes of text", "hello", true},
        {"tab, CR, LF and DEL", "a\tb\r\nc\x7f", true},
        {"NUL within the first 30 bytes", std::string("abc\0def", 7), false},
        {"NUL after the first 30 bytes", std::string(30, 'a') + std::string(1, '\0'), true},
        {"control byte", "ab\x01", false},
        {"UTF-8 text", chinese + " text " + chinese, true},
        {"lead byte at byte 30 with its tail beyond", std::string(29, 'a') + chinese, true},
        {"lead byte cut off at the end", "ab\xe4\xb8", false},
        {"continuation byte alone", "ab\x80", false},
        {"lead byte followed by ASCII",
         "ab\xe4"
         "ab",
         false},
        {"Latin-1 byte", "caf\xe9 au lait", false},
        {"overlong lead byte", "\xc0\xaf", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksLikeText(c.head), c.text);
    }
}
