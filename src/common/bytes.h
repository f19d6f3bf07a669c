#pragma once

#include <string>
#include <string_view>

// Byte-string helpers. Case folding touches ASCII letters only: the engine never decodes.

namespace vx {

constexpr unsigned char asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
constexpr unsigned char asciiUpper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

std::string toAsciiLower(std::string_view s);
std::string toAsciiUpper(std::string_view s);

// Removes leading and trailing bytes of value 0x20 or less (blanks, TABs, CR, LF, NUL...).
std::string_view trimControl(std::string_view s);

// A name as one line of a result page or of console output: CR and LF become "\r" and "\n".
std::string escapeLineBreaks(std::string_view s);

bool endsWith(std::string_view s, std::string_view tail);
bool startsWith(std::string_view s, std::string_view head);

} // namespace vx
