#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Watches, while a search runs, whether the reader of a pipe went away, so a search that has
// nothing to write for a while (a rare text, a long file's JSON records) still ends at once
// instead of at its next write. `gone` runs once, on the watching thread. Output that is no pipe
// is not watched.
class ReaderWatch
{
public:
    ReaderWatch(int fd, std::function<void()> gone);
    ~ReaderWatch(); // ends the watch
    ReaderWatch(const ReaderWatch &) = delete;
    ReaderWatch &operator=(const ReaderWatch &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed; // guarded by m_mutex
    bool m_ended = false;              // guarded by m_mutex
    std::thread m_thread;
};
