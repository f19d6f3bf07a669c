/*
 * Provides ASCII-only case folding, trimming, prefix and suffix tests, and a reversible escaping
 * of CR, LF and backslash that keeps a name on one line. escapeLineBreaks leaves a name as it is
 * unless it holds a line break or a backslash that could read as an escape. unescapeLineBreaks
 * accepts only strings that escapeLineBreaks would produce, and checks this by escaping its own
 * result again.
 */
#include "common/bytes.h"

namespace vx {

std::string toAsciiLower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = char(asciiLower(static_cast<unsigned char>(c)));
    return out;
}

std::string toAsciiUpper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = char(asciiUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trimControl(std::string_view s)
{
    size_t b = 0, e = s.size();
    // Bytes of 0x80 and above are kept. Example: " \tab\n" gives "ab"; an all-blank string gives
    // an empty view.
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.substr(b, e - b);
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool startsWith(std::string_view s, std::string_view head)
{
    // substr clamps, so a string shorter than `head` compares unequal.
    return s.substr(0, head.size()) == head;
}

namespace {

// A backslash that unescaping would read as the start of an escape.
bool holdsEscapeLike(std::string_view s)
{
    // A backslash in last place has nothing after it and does not count, so "a\" is left as it is.
    for (size_t i = s.find('\\'); i != std::string_view::npos && i + 1 < s.size();
         i = s.find('\\', i + 1))
        if (s[i + 1] == 'n' || s[i + 1] == 'r' || s[i + 1] == '\\')
            return true;
    return false;
}

} // namespace

std::string escapeLineBreaks(std::string_view s)
{
    if (s.find_first_of("\r\n") == std::string_view::npos && !holdsEscapeLike(s))
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> unescapeLineBreaks(std::string_view s)
{
    // Example: the four bytes a, backslash, n, b give "a", LF, "b". Escaping that again gives the
    // input back, so it is accepted. "ab" comes out at its own size and is refused.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A trailing lone backslash is never produced by escaping.
        if (++i == s.size())
            return std::nullopt;
        switch (s[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    // Only what escaping wrote: a name it left alone is no escaped name.
    if (out.size() == s.size() || escapeLineBreaks(out) != s)
        return std::nullopt;
    return out;
}

} // namespace vx
