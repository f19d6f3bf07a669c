#pragma once

#include "engine/searchhost.h"

#include <mutex>
#include <string>
#include <vector>

// Passes every call on to another host and keeps a copy of the result lines, so a search's
// result can also be saved as a result file.
class KeepingHost final : public SearchHost
{
public:
    explicit KeepingHost(SearchHost &inner);

    void setStatusText(int panel, const std::string &text) override;
    void setFileLabel(const std::string &text) override;
    void appendFileViewLines(std::vector<std::string> lines) override;
    void appendResultLines(std::vector<std::string> lines) override;
    void setFoundCount(int64_t count) override;
    void fileNotRead(const std::string &path, const std::string &reason) override;
    void notice(const std::string &text) override;
    void searchEnded() override;

    // Lines the caller writes itself (description, summary, time) join the copy in order.
    void keep(const std::string &line);
    std::vector<std::string> lines() const;

private:
    SearchHost &m_inner;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
};
