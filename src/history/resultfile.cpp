/*
 * Reads result files back as lines and history entries. splitResultLines breaks bytes into lines,
 * readResultFile applies it to a whole file, and historyEntryOf builds an entry from a file name
 * and the first line. listResultFiles keeps the directory's names that isResultFileName accepts.
 */
#include "history/resultfile.h"

#include "common/bytes.h"
#include "common/dirlist.h"
#include "common/filewrite.h"

#include <algorithm>

namespace vx {

std::vector<std::string> splitResultLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.emplace_back(bytes.substr(start, i - start));
        // A CR followed by an LF is one break: "a\r\nb\rc\n" gives "a", "b" and "c", while "a\n\n"
        // gives "a" and one empty line.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.emplace_back(bytes.substr(start));
    return lines;
}

std::optional<std::vector<std::string>> readResultFile(const std::string &path)
{
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return splitResultLines(*bytes);
}

std::optional<std::string> historyEntryOf(std::string_view fileName, std::string_view head)
{
    if (fileName.size() < 10)
        return std::nullopt;
    head = head.substr(0, 1024);
    const size_t cr = head.find('\r');
    if (cr == std::string_view::npos)
        return std::nullopt;
    // The entry is nine name characters plus at most 199 bytes, so it is at most 208 bytes long.
    std::string entry(fileName.substr(0, 9));
    entry += head.substr(0, std::min<size_t>(cr, 199));
    return entry;
}

bool isResultFileName(std::string_view name)
{
    return name.size() > 3 && toAsciiLower(name.substr(name.size() - 3)) == ".vx";
}

std::vector<std::string> listResultFiles(const std::string &historyDir)
{
    std::vector<std::string> names;
    for (DirEntry &entry : listDirectory(historyDir, false).files)
        if (isResultFileName(entry.name))
            names.push_back(std::move(entry.name));
    return names;
}

} // namespace vx
