#include "cli/jsonhost.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/resultlines.h"

#include <iterator>

JsonHost::JsonHost(SearchHost &inner, SearchRequest request, std::function<bool()> stopped)
    : ForwardingHost(inner)
    , m_request(std::move(request))
    , m_stopped(std::move(stopped))
{}

void JsonHost::appendResultLines(std::vector<std::string> lines)
{
    // Blocks of a path line, hit lines, a count line and the separator.
    std::vector<std::string> records;
    for (size_t i = 0; i < lines.size() && !(m_stopped && m_stopped()); ++i) {
        // The path line escapes line breaks in a name; the records give the name itself.
        const std::string path = vx::unescapeLineBreaks(lines[i]).value_or(lines[i]);
        while (i + 1 < lines.size() && lines[i + 1] != vx::kSeparatorLine)
            ++i;
        ++i;
        const auto bytes = vx::readWholeFile(path);
        if (!bytes) {
            inner().fileNotRead(path, "could not be read again for its offsets");
            continue;
        }
        JsonFileCounts counts;
        auto file = jsonFileRecords(path, *bytes, m_request, counts, m_stopped);
        if (file.empty())
            continue;
        m_totals.matchedLines += counts.matchedLines;
        m_totals.matches += counts.matches;
        ++m_files;
        std::move(file.begin(), file.end(), std::back_inserter(records));
    }
    if (!records.empty())
        inner().appendResultLines(std::move(records));
}
