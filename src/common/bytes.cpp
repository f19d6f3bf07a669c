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
    return s.substr(0, head.size()) == head;
}

std::string escapeLineBreaks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace vx
