#pragma once

#include "common/searchparam.h"
#include "engine/searchhost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HitFinder;

// The records of one searched file, one JSON object per line, in the shape editors already
// read from other search tools: "begin", one "match" per line with hits (the line's text with
// its break, its 1-based number, its file offset and each hit's byte offsets within the line as
// "submatches"), "end" with the file's counts. Text that is not UTF-8 is given as
// {"bytes": base64} instead of {"text": ...}.
struct JsonFileCounts
{
    int64_t matchedLines = 0;
    int64_t matches = 0;
};
std::vector<std::string> jsonFileRecords(const std::string &path, std::string_view bytes,
                                         const SearchRequest &request, JsonFileCounts &counts);
// The last line: totals over every file with hits.
std::string jsonSummaryRecord(const JsonFileCounts &totals, int64_t filesWithMatch,
                              int64_t elapsedMs);

// Turns the blocks a content search hands over into those records (the file is read again to
// find each hit's offsets) and passes them, and every other call, on to `inner`.
class JsonHost final : public SearchHost
{
public:
    JsonHost(SearchHost &inner, SearchRequest request);

    void setStatusText(int panel, const std::string &text) override;
    void setFileLabel(const std::string &text) override;
    void appendFileViewLines(std::vector<std::string> lines) override;
    void appendResultLines(std::vector<std::string> lines) override;
    void setFoundCount(int64_t count) override;
    void fileNotRead(const std::string &path, const std::string &reason) override;
    void notice(const std::string &text) override;
    void searchEnded() override;

    // Valid once the search has ended; hand-overs come one at a time, so no lock is needed.
    const JsonFileCounts &totals() const { return m_totals; }
    int64_t filesWithMatch() const { return m_files; }

private:
    SearchHost &m_inner;
    const SearchRequest m_request;
    JsonFileCounts m_totals;
    int64_t m_files = 0;
};
