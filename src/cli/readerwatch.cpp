#include "cli/readerwatch.h"

#include <chrono>
#include <poll.h>
#include <sys/stat.h>

namespace {

// How often the pipe is looked at: a stop comes well within a second, at no cost worth naming.
constexpr auto kInterval = std::chrono::milliseconds(100);

// A pipe whose every reader has closed it reports an error to poll, without a write.
bool readerGone(int fd)
{
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

} // namespace

ReaderWatch::ReaderWatch(int fd, std::function<void()> gone)
{
    struct stat st
    {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        return;
    m_thread = std::thread([this, fd, gone = std::move(gone)] {
        std::unique_lock lock(m_mutex);
        while (!m_changed.wait_for(lock, kInterval, [this] { return m_ended; })) {
            if (readerGone(fd)) {
                lock.unlock();
                gone();
                return;
            }
        }
    });
}

ReaderWatch::~ReaderWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}
