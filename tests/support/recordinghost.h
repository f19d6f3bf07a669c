#pragma once

#include "engine/searchhost.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// A search host that writes every call down as one line of text, so a whole search is
// checked with one comparison. Result lines are also kept on their own.
class RecordingHost final : public SearchHost
{
public:
    void setStatusText(int panel, const std::string &text) override;
    void setFileLabel(const std::string &text) override;
    void appendFileViewLines(std::vector<std::string> lines) override;
    void appendResultLines(std::vector<std::string> lines) override;
    void setFoundCount(int64_t count) override;
    void fileNotRead(const std::string &path, const std::string &reason) override;
    void notice(const std::string &text) override;
    void searchEnded() override;

    void waitForEnd();
    std::vector<std::string> calls() const;
    std::vector<std::string> results() const;
    std::vector<std::string> fileViewLines() const;
    // "PATH: reason" per file or folder not read.
    std::vector<std::string> notRead() const;
    std::string lastStatus(int panel) const;
    int64_t foundCount() const;
    int endCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<std::string> m_calls;    // guarded by m_mutex
    std::vector<std::string> m_results;  // guarded by m_mutex
    std::vector<std::string> m_fileView; // guarded by m_mutex
    std::vector<std::string> m_notRead;  // guarded by m_mutex
    std::string m_status[5];             // guarded by m_mutex
    int64_t m_found = -1;                // guarded by m_mutex
    int m_ends = 0;                      // guarded by m_mutex
};
