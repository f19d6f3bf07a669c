#pragma once

#include "engine/searchhost.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

// The console front end's search host: result lines go to `out`, progress texts of display
// level 1 and 2 to `err`, and one "vexlorin-cli: PATH: reason" line to `err` per file or folder
// that could not be read. Result lines reach a terminal as they come; to a file or pipe they
// are written in large pieces, and always before anything goes to `err` and on writeLine() and
// flush(), so the two streams keep their order when they are one. Hand-overs come from one
// thread at a time, texts from several, so writes are serialized. After the first failed write
// to `out` nothing more is written there and the stop given to onWriteFailure runs once: output
// nobody reads is not worth searching for.
class ConsoleHost final : public SearchHost
{
public:
    ConsoleHost(std::FILE *out, std::FILE *err, int displayLevel);

    void setStatusText(int panel, const std::string &text) override;
    void setFileLabel(const std::string &text) override;
    void appendFileViewLines(std::vector<std::string> lines) override;
    void appendResultLines(std::vector<std::string> lines) override;
    bool takesResultText() const override { return true; }
    void appendResultText(std::string text) override;
    void setFoundCount(int64_t count) override;
    void fileNotRead(const std::string &path, const std::string &reason) override;
    void notice(const std::string &text) override;
    void searchEnded() override {}

    // Set before the search starts; runs on the thread whose write failed.
    void onWriteFailure(std::function<void()> stop);
    // Writes the line and everything before it at once.
    void writeLine(const std::string &line);
    // Writes what waits; the search's result is complete only after it.
    void flush();
    // The reader of `out` went away before a write showed it: as a failed write (EPIPE).
    void readerGone();
    int64_t foundCount() const;
    bool writeFailed() const;
    // errno of the first failed write; EPIPE when the reader went away.
    int writeError() const;
    int64_t notReadCount() const;

private:
    void progress(const std::string &text);
    void appendPending(const std::vector<std::string> &lines);
    void writePending(std::unique_lock<std::mutex> &lock);

    std::FILE *m_out;
    std::FILE *m_err;
    const int m_level;
    const bool m_writeEachBlock; // `out` is a terminal
    mutable std::mutex m_mutex;
    std::function<void()> m_stop;
    int64_t m_found = 0;        // guarded by m_mutex
    bool m_writeFailed = false; // guarded by m_mutex
    int m_writeError = 0;       // guarded by m_mutex
    int64_t m_notRead = 0;      // guarded by m_mutex
    std::string m_pending;      // result text not yet written; guarded by m_mutex
};
