/*
 * Reads a user-given project file limit, accepting only plain decimal text within the allowed
 * range.
 */
#include "common/projectlimit.h"

#include <charconv>

namespace vx {

std::optional<int64_t> parseProjectFileLimit(std::string_view text)
{
    int64_t value = 0;
    const char *end = text.data() + text.size();
    // Testing the first byte turns away "-5" and " 5", which from_chars alone would read or reject
    // differently.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    const auto r = std::from_chars(text.data(), end, value);
    // r.ptr != end turns away trailing text such as "10k"; a value too big for int64_t sets ec.
    if (r.ec != std::errc() || r.ptr != end || value < 1 || value > kMaxProjectFileLimit)
        return std::nullopt;
    return value;
}

} // namespace vx
