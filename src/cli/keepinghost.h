#pragma once

#include "engine/forwardinghost.h"

#include <mutex>
#include <string>
#include <vector>

// Passes every call on to another host and keeps a copy of the result lines, so a search's
// result can also be saved as a result file.
class KeepingHost final : public ForwardingHost
{
public:
    using ForwardingHost::ForwardingHost;

    void appendResultLines(std::vector<std::string> lines) override;

    // Lines the caller writes itself (description, summary, time) join the copy in order.
    void keep(const std::string &line);
    std::vector<std::string> lines() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
};
