#include "engine/fileview.h"

#include "common/filewrite.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reading copies the bytes but costs about half of what mapping costs per file; above this a
// mapping wins and keeps memory bounded.
constexpr size_t kReadLimit = size_t(4) << 20;

// The mapped range a thread is reading under guardedRead, and where a fault there returns to.
struct ReadGuard
{
    sigjmp_buf resume;
    const char *begin;
    const char *end;
};

thread_local ReadGuard *t_guard = nullptr;
struct sigaction g_previousBusAction;

// A bus error inside the guarded range of this thread ends that read; any other goes on to the
// handler that was there before, or to the default action, which ends the process as before.
void onBusError(int sig, siginfo_t *info, void *context)
{
    ReadGuard *guard = t_guard;
    const auto *address = static_cast<const char *>(info->si_addr);
    if (guard && address >= guard->begin && address < guard->end) {
        t_guard = nullptr;
        siglongjmp(guard->resume, 1);
    }
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) && g_previousBusAction.sa_sigaction) {
        g_previousBusAction.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(sig);
        return;
    }
    // Returning re-runs the faulting read, which now meets the default action.
    ::signal(sig, SIG_DFL);
}

void installBusHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action
        {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBusAction);
    });
}

} // namespace

FileView::~FileView()
{
    UnmapFile();
}

bool FileView::MapFile(const std::string &path)
{
    return MapFile(path, AT_FDCWD);
}

bool FileView::MapFile(const std::string &path, int dirFd)
{
    UnmapFile();
    m_error = 0;
    const char *name = path.c_str();
    if (dirFd != AT_FDCWD) {
        const size_t slash = path.rfind('/');
        name += slash == std::string::npos ? 0 : slash + 1;
    }
    // O_NONBLOCK: a fifo that appeared in place of a listed file must not hang the search.
    const vx::OwnedFd file(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        m_error = errno;
        return false;
    }
    // Room for the largest file that is read rather than mapped, taken once: a buffer that
    // grows file by file maps fresh pages again at every step.
    if (!m_buffer.data()) {
        m_buffer = vx::LargeBuffer(kReadLimit);
        m_capacity = kReadLimit;
    }
    // Most files fit the buffer: one read, and a short read is the end of a regular file, so
    // no stat is needed. A file that fills it is larger, or just as large: mapped when larger.
    size_t got = 0;
    if (!readSome(file.get(), got))
        return false;
    if (got == m_capacity) {
        struct stat st;
        if (::fstat(file.get(), &st) != 0) {
            m_error = errno;
            return false;
        }
        if (!S_ISREG(st.st_mode))
            return false;
        const auto size = static_cast<uint64_t>(st.st_size);
        if (size > kReadLimit)
            return mapWhole(file.get(), size);
    }
    if (got == 0)
        return false;
    m_bytes = std::string_view(m_buffer.data(), got);
    return true;
}

// Reads on from `got` until the buffer is full or the file ends; false on a read error.
bool FileView::readSome(int fd, size_t &got)
{
    while (got < m_capacity) {
        const size_t wanted = m_capacity - got;
        const ssize_t n = ::read(fd, m_buffer.data() + got, wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = errno;
            return false;
        }
        got += size_t(n);
        if (size_t(n) < wanted)
            break; // a regular file reads short only at its end
    }
    return true;
}

bool FileView::mapWhole(int fd, uint64_t size)
{
    if (size > SIZE_MAX) {
        m_error = EFBIG;
        return false;
    }
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        m_error = errno;
        return false;
    }
    ::madvise(map, size, MADV_SEQUENTIAL);
    m_map = map;
    m_mapSize = size;
    m_bytes = std::string_view(static_cast<const char *>(map), size);
    return true;
}

bool FileView::guardedRead(const std::function<void()> &read)
{
    if (!m_map) {
        read(); // bytes in our own buffer cannot go away
        return true;
    }
    installBusHandler();
    ReadGuard guard;
    guard.begin = static_cast<const char *>(m_map);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    guard.end = guard.begin + (m_mapSize + page - 1) / page * page;
    if (sigsetjmp(guard.resume, 1) != 0) {
        m_error = EIO;
        return false;
    }
    t_guard = &guard;
    read();
    t_guard = nullptr;
    return true;
}

void FileView::UnmapFile()
{
    if (m_map) {
        ::munmap(m_map, m_mapSize);
        m_map = nullptr;
        m_mapSize = 0;
    }
    m_bytes = {};
}
