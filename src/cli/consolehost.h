#pragma once

#include "engine/searchhost.h"

#include <cstdio>
#include <mutex>

// The console front end's search host: result lines go to `out` as they come, progress texts
// of display level 1 and 2 to `err`. Hand-overs come from one thread at a time, texts from
// several, so writes are serialized.
class ConsoleHost final : public SearchHost
{
public:
    ConsoleHost(std::FILE *out, std::FILE *err, int displayLevel);

    void setStatusText(int panel, const std::string &text) override;
    void setFileLabel(const std::string &text) override;
    void appendFileViewLines(std::vector<std::string> lines) override;
    void appendResultLines(std::vector<std::string> lines) override;
    void setFoundCount(int64_t count) override;
    void notice(const std::string &text) override;
    void searchEnded() override {}

    void writeLine(const std::string &line);
    int64_t foundCount() const;
    bool writeFailed() const;

private:
    void progress(const std::string &text);

    std::FILE *m_out;
    std::FILE *m_err;
    const int m_level;
    mutable std::mutex m_mutex;
    int64_t m_found = 0;        // guarded by m_mutex
    bool m_writeFailed = false; // guarded by m_mutex
};
