#include "common/resultlines.h"

#include "common/bytes.h"
#include "common/filewrite.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vx {

namespace {

// "(123)text" gives 123; anything else 0.
int hitLineNumber(std::string_view line)
{
    if (!line.starts_with('('))
        return 0;
    const size_t close = line.find(')');
    if (close == std::string_view::npos || close == 1)
        return 0;
    const std::string_view digits = line.substr(1, close - 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return ec == std::errc() ? number : 0;
}

// Where a relative path is looked for. Searches make their directory absolute; a result
// written before that names its files relative to the directory it ran in: the directory its
// description names when that is absolute, else most likely the current or the home directory.
std::vector<std::string> relativeBases(std::string_view description)
{
    const size_t in = description.find(" in ");
    if (in == std::string_view::npos)
        return {};
    const std::string_view dir = description.substr(in + 4);
    if (dir.starts_with('/')) {
        // A result written since then: its paths are all absolute.
        return {};
    }
    std::vector<std::string> bases;
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    if (!error)
        bases.push_back(current);
    if (const char *home = std::getenv("HOME"); home && *home == '/')
        bases.emplace_back(home);
    return bases;
}

} // namespace

std::optional<HitPlace> locateHit(const std::function<std::string_view(int)> &lineAt, int row,
                                  const std::function<bool(const std::string &)> &exists)
{
    if (row <= 0)
        return std::nullopt;
    const std::string_view selected = trimControl(lineAt(row));
    if (selected.empty())
        return std::nullopt;
    const int number = hitLineNumber(selected);
    std::optional<std::vector<std::string>> bases;
    for (int k = row; k >= 0; --k) {
        const std::string_view line = lineAt(k);
        if (line.empty() || line == kSeparatorLine)
            return std::nullopt;
        // Paths in result lines are absolute; testing only those keeps the walk up a block
        // of a million hit lines from asking the file system about every one of them.
        std::string file(trimControl(line));
        if (!file.starts_with('/')) {
            if (k == 0 || file.empty() || hitLineNumber(file) != 0)
                continue;
            if (!bases)
                bases = relativeBases(lineAt(0));
            for (const std::string &base : *bases) {
                std::string joined = (std::filesystem::path(base) / file).lexically_normal();
                if (exists(joined))
                    return HitPlace{std::move(joined), number};
            }
            continue;
        }
        // A name holding a line break, or what reads like one, stands escaped on its line;
        // a file named as the line itself is tried after it, for pages written before
        // names with backslashes were escaped.
        if (file.find('\\') != std::string::npos) {
            std::optional<std::string> real = unescapeLineBreaks(file);
            if (real && exists(*real))
                return HitPlace{std::move(*real), number};
        }
        if (exists(file))
            return HitPlace{std::move(file), number};
    }
    return std::nullopt;
}

int hitOrdinal(const std::function<std::string_view(int)> &lineAt, int row)
{
    const int number = row > 0 ? hitLineNumber(trimControl(lineAt(row))) : 0;
    if (number == 0)
        return 0;
    int ordinal = 0;
    for (int k = row - 1; k > 0 && hitLineNumber(trimControl(lineAt(k))) == number; --k)
        ++ordinal;
    return ordinal;
}

std::optional<HitPlace> locateHit(const std::function<std::string_view(int)> &lineAt, int row)
{
    return locateHit(lineAt, row, [](const std::string &path) { return fileExists(path); });
}

} // namespace vx
