/*
 * Converts each handed file's hits into JSON records through jsonFileRecords and adds the file's
 * counts to running totals. It passes all records of one hand-over to the inner host as a single
 * appendResultLines call; every other call goes through ForwardingHost unchanged.
 */
#include "cli/jsonhost.h"

#include <iterator>

JsonHost::JsonHost(SearchHost &inner, std::function<bool()> stopped)
    : ForwardingHost(inner)
    , m_stopped(std::move(stopped))
{}

void JsonHost::appendFileHits(std::vector<vx::FileHits> files)
{
    std::vector<std::string> records;
    for (const vx::FileHits &file : files) {
        // Once records are no longer wanted, the remaining files of the hand-over are dropped
        // without records.
        if (m_stopped && m_stopped())
            break;
        JsonFileCounts counts;
        auto lines = jsonFileRecords(file, counts, m_stopped);
        // A file that yields no records adds nothing to the totals or to the count of files with a
        // match.
        if (lines.empty())
            continue;
        m_totals.matchedLines += counts.matchedLines;
        m_totals.matches += counts.matches;
        ++m_files;
        std::move(lines.begin(), lines.end(), std::back_inserter(records));
    }
    if (!records.empty())
        inner().appendResultLines(std::move(records));
}
