#pragma once

#include "engine/forwardinghost.h"
#include "history/jsonrecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Turns what a content search found in each file into the file's JSON records and passes them,
// as result lines, and every other call on to `inner`. It takes the search's own records, so
// the JSON says what the search saw, and no file is read again.
class JsonHost final : public ForwardingHost
{
public:
    // `stopped` says when records are no longer wanted (their reader went away); it is asked
    // between files and now and then within one.
    explicit JsonHost(SearchHost &inner, std::function<bool()> stopped = {});

    bool takesHitRecords() const override { return true; }
    void appendFileHits(std::vector<vx::FileHits> files) override;

    // Valid once the search has ended; hand-overs come one at a time, so no lock is needed.
    const JsonFileCounts &totals() const { return m_totals; }
    int64_t filesWithMatch() const { return m_files; }

private:
    const std::function<bool()> m_stopped;
    JsonFileCounts m_totals;
    int64_t m_files = 0;
};
