// Which file starts the file view shows as text.
#include "mainwindow/textsniff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Only the first 30 bytes are judged. A NUL, or a control byte other than tab, CR, LF, form feed
// and DEL, makes a head binary. In these cases bytes above 0x7F never do, whether they are valid
// UTF-8, cut off, Latin-1 or Big5.
TEST(TextSniff, FirstThirtyBytesDecide)
{
    struct Case
    {
        const char *name;
        std::string head;
        bool text;
    };
    const std::string chinese = "\xe4\xb8\xad\xe6\x96\x87"; // two three-byte characters
    // The NUL case past the limit puts the NUL at index 30, after thirty letters, so only indices
    // 0 to 29 can count. The empty head reads as not text.
    const std::vector<Case> cases = {
        {"five bytes of text", "hello", true},
        {"tab, CR, LF and DEL", "a\tb\r\nc\x7f", true},
        {"NUL within the first 30 bytes", std::string("abc\0def", 7), false},
        {"NUL after the first 30 bytes", std::string(30, 'a') + std::string(1, '\0'), true},
        {"control byte", "ab\x01", false},
        {"UTF-8 text", chinese + " text " + chinese, true},
        {"lead byte at byte 30 with its tail beyond", std::string(29, 'a') + chinese, true},
        {"lead byte cut off at the end", "ab\xe4\xb8", true},
        {"continuation byte alone", "ab\x80", true},
        {"lead byte followed by ASCII",
         "ab\xe4"
         "ab",
         true},
        {"Latin-1 byte", "caf\xe9 au lait", true},
        {"overlong lead byte", "\xc0\xaf", true},
        // Big5 "中文測試": lead bytes above 0x7F, a trail byte in the ASCII range.
        {"Big5 text", "\xa4\xa4\xa4\xe5\xb4\xfa\xb8\xd5 \xb3\x5c", true},
        {"Big5 then NUL", std::string("\xa4\xa4\0", 3), false},
        {"form feed", "page one\fpage two", true},
        {"escape byte", "ab\x1b[0m", false},
        {"ELF header",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0",
                     8),
         false},
        {"high bytes and a control byte", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10), false},
        {"UTF-16 LE with its mark",
         std::string("\xff\xfe"
                     "a\0b\0",
                     6),
         true},
        {"UTF-16 BE with its mark", std::string("\xfe\xff\0a\0b", 6), true},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the case's name to any failure raised in this pass of the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksLikeText(c.head), c.text);
    }
}
