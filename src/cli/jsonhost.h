#pragma once

#include "common/searchparam.h"
#include "engine/searchhost.h"
#include "history/jsonrecords.h"

#include <cstdint>
#include <string>
#include <vector>

// Turns the blocks a content search hands over into each file's JSON records (the file is read
// again to find each hit's offsets) and passes them, and every other call, on to `inner`.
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
