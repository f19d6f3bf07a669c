/*
 * Saves a result page under a name the user chose, either as the pieces of its result bytes or as
 * the records of jsonPageRecords. The extension picks the format when there is one (pageFormatOf),
 * and pageSavePath adds one when there is none. Both savers end in writeReplacing, which commits
 * the target only after the temporary write succeeded and otherwise returns the first failure.
 */
#include "history/pagesave.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "history/jsonrecords.h"

namespace vx {

namespace {

std::string_view fileNamePart(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

IoResult writeReplacing(const std::string &path, const std::vector<std::string_view> &pieces)
{
    std::string temporary;
    IoResult result = writeTemporary(path, pieces, temporary);
    if (result)
        result = commitTemporary(temporary, path);
    return result;
}

} // namespace

PageFormat pageFormatOf(std::string_view path, PageFormat chosen)
{
    const std::string name = toAsciiLower(fileNamePart(path));
    if (name.ends_with(".jsonl") || name.ends_with(".json"))
        return PageFormat::JsonLines;
    if (name.ends_with(".txt"))
        return PageFormat::Text;
    return chosen;
}

std::string pageSavePath(const std::string &path, PageFormat chosen)
{
    const std::string_view name = fileNamePart(path);
    // A leading dot names a hidden file, not an extension.
    if (name.empty() || name.find('.', 1) != std::string_view::npos)
        return path;
    // Example: "out" gets ".txt" or ".jsonl", and so does ".cfg", as a dot at index 0 is skipped;
    // "a.b" and a path ending in '/' come back as given above.
    return path + (chosen == PageFormat::JsonLines ? ".jsonl" : ".txt");
}

IoResult savePageText(const std::string &path, const ResultBytes &bytes)
{
    return writeReplacing(path, bytes.pieces);
}

IoResult savePageJson(const std::string &path, const std::function<std::string_view(int)> &lineAt,
                      int lineCount, const HitMarker *marker)
{
    std::vector<std::string> records = jsonPageRecords(lineAt, lineCount, marker);
    std::vector<std::string_view> pieces;
    pieces.reserve(records.size());
    // The newline is appended before each view is taken, and records is not changed again, so
    // every view stays valid through the write.
    for (std::string &r : records) {
        r += '\n';
        pieces.emplace_back(r);
    }
    return writeReplacing(path, pieces);
}

} // namespace vx
