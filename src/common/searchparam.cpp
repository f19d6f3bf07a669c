/*
 * Builds the description line that heads each result, and reads the search text back out of it.
 * searchTextOfDescription looks for " in /", which is there because absoluteSearchPath makes start
 * directories absolute before searches run.
 */
#include "common/searchparam.h"

#include "common/bytes.h"

#include <filesystem>

std::string descriptionLine(const TSearchOption &option, SearchKind kind, bool regex)
{
    std::string line = option.SearchText + " in " + option.SearchPath;
    if (!vx::endsWith(option.SearchPath, "/"))
        line += '/';
    // A file-name search repeats its name masks, which are its SearchText, after the path.
    line += kind == SearchKind::Contents ? option.SearchExt : option.SearchText;
    if (regex)
        line += kRegexMark;
    return line;
}

std::string absoluteSearchPath(const std::string &path)
{
    if (path.empty() || path.starts_with('/'))
        return path;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // When the current directory cannot be had, the relative path is returned as given.
    if (error)
        return path;
    return (current / path).lexically_normal().string();
}

std::string searchTextOfDescription(std::string_view line)
{
    const size_t in = line.find(" in /");
    return in == std::string_view::npos ? std::string() : std::string(line.substr(0, in));
}
