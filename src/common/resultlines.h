#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What a result page, a result file and the console hold, line by line: the description line,
// then per file with hits its path, the hit lines "(<line number>)<text>" and the separator
// line; the summary and time lines last. A file-name search lists paths only.

namespace vx {

inline constexpr std::string_view kSeparatorLine = "----------------------------------------";

// Where a chosen result line points: the file of its block, and the line number of a hit line
// (0 for the path line itself or a line without a number).
struct HitPlace
{
    std::string path;
    int line = 0;

    bool operator==(const HitPlace &) const = default;
};

// The hit at row, looking up the lines above it for the block's path: the nearest line that
// is an absolute path of an existing file (by `exists`), or, in a result whose description
// names a relative directory (written before searches made it absolute), a relative path of
// an existing file under the current or the home directory. Nothing for row 0 (the description),
// an empty line, or when an empty or separator line comes first.
std::optional<HitPlace> locateHit(const std::function<std::string_view(int)> &lineAt, int row,
                                  const std::function<bool(const std::string &)> &exists);
std::optional<HitPlace> locateHit(const std::function<std::string_view(int)> &lineAt, int row);

// Which hit of its file line the hit line at row is (0 for the first): a line with several hits
// has one hit line for each, one after the other. 0 for a line without a number.
int hitOrdinal(const std::function<std::string_view(int)> &lineAt, int row);

} // namespace vx
