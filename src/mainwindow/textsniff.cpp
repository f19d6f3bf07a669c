#include "mainwindow/textsniff.h"

#include <algorithm>

namespace {

// Number of continuation bytes a UTF-8 lead byte needs; -1 when c cannot start a sequence.
int continuationBytes(unsigned char c)
{
    if (c >= 0xC2 && c <= 0xDF)
        return 1;
    if (c >= 0xE0 && c <= 0xEF)
        return 2;
    if (c >= 0xF0 && c <= 0xF4)
        return 3;
    return -1;
}

} // namespace

bool looksLikeText(std::string_view head)
{
    if (head.empty())
        return false;
    const size_t tested = std::min<size_t>(30, head.size());
    size_t i = 0;
    while (i < tested) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7F)) {
            ++i;
            continue;
        }
        const int follow = continuationBytes(c);
        if (follow < 0 || i + size_t(follow) >= head.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(head[i + size_t(k)]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += size_t(follow) + 1;
    }
    return true;
}
