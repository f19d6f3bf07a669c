#pragma once

#include "common/searchparam.h"
#include "engine/forwardinghost.h"
#include "history/jsonrecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Turns the blocks a content search hands over into each file's JSON records (the file is read
// again to find each hit's offsets) and passes them, and every other call, on to `inner`.
class JsonHost final : public ForwardingHost
{
public:
    // `stopped` says when records are no longer wanted (their reader went away); it is asked
    // between files and now and then within one.
    JsonHost(SearchHost &inner, SearchRequest request, std::function<bool()> stopped = {});

    void appendResultLines(std::vector<std::string> lines) override;

    // Valid once the search has ended; hand-overs come one at a time, so no lock is needed.
    const JsonFileCounts &totals() const { return m_totals; }
    int64_t filesWithMatch() const { return m_files; }

private:
    const SearchRequest m_request;
    const std::function<bool()> m_stopped;
    JsonFileCounts m_totals;
    int64_t m_files = 0;
};
