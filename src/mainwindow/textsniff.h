#pragma once

#include <string_view>

// Whether a file that starts with these bytes is shown as text. The first 30 bytes (or all
// of them when fewer) are tested: TAB, LF, CR and 0x20..0x7F pass, and so does a UTF-8 lead
// byte together with the continuation bytes that must follow it (which may lie beyond the
// 30th byte when head holds them). An empty head is not text.
bool looksLikeText(std::string_view head);
