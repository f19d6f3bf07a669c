#include "mainwindow/textsniff.h"

#include <algorithm>

bool looksLikeText(std::string_view head)
{
    if (head.empty())
        return false;
    // UTF-16 holds NUL bytes in every ASCII character; its byte-order mark says it is text.
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return true;
    const size_t tested = std::min<size_t>(30, head.size());
    for (size_t i = 0; i < tested; ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        // Bytes above 0x7F belong to UTF-8 or a legacy encoding (Big5, GBK, Latin-1...).
        const bool text = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c >= 0x20;
        if (!text)
            return false;
    }
    return true;
}
