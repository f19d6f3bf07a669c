#pragma once

#include <optional>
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

// A name as one line of a result page or of console output: CR and LF become "\r" and "\n",
// and in such a name a backslash becomes "\\", so that unescapeLineBreaks() gives the name
// back. A name that holds a backslash before "n", "r" or another backslash is escaped too, so
// that it never reads like a name with a line break. Other names are left as they are.
std::string escapeLineBreaks(std::string_view s);
// The name that escapeLineBreaks() turned into s; nothing when s is not such a result (a name
// it left as it was, or a backslash that escaping would have doubled).
std::optional<std::string> unescapeLineBreaks(std::string_view s);

bool endsWith(std::string_view s, std::string_view tail);
bool startsWith(std::string_view s, std::string_view head);

} // namespace vx
