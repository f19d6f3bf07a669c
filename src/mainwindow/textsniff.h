#pragma once

#include <string_view>

// Whether a file that starts with these bytes is shown as text. The first 30 bytes (or all
// of them when fewer) are tested: TAB, LF, CR, form feed and every byte from 0x20 up pass, so
// UTF-8 and legacy text (Big5, GBK, Latin-1...) pass and NUL or other control bytes make a file
// binary. A UTF-16 byte-order mark makes it text. An empty head is not text.
bool looksLikeText(std::string_view head);
