#include "engine/fileview.h"

#include "common/filewrite.h"

#include <algorithm>
#include <cerrno>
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

thread_local FileView::Guard *t_guard = nullptr;
struct sigaction g_previousBusAction;
std::function<void(const std::string &)> g_mappedHook;

// A bus error inside the guarded range of this thread is a page of a mapped file that is gone
// (the file shrank): zero pages take the place of the rest of the range, and the faulting read
// runs again and goes on. Nothing jumps out of the code that was reading. Any other bus error
// goes on to the handler that was there before, or to the default action, which ends the
// process as before.
void onBusError(int sig, siginfo_t *info, void *context)
{
    FileView::Guard *guard = t_guard;
    auto *address = static_cast<char *>(info->si_addr);
    if (guard && address >= guard->begin && address < guard->end) {
        const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
        auto *from = reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(address) & ~(page - 1));
        void *zeros = ::mmap(from, size_t(guard->end - from), PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            guard->faulted = 1;
            return;
        }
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
        if (size > kReadLimit) {
            if (!mapWhole(file.get(), size))
                return false;
            m_mapFd = ::fcntl(file.get(), F_DUPFD_CLOEXEC, 0);
            if (g_mappedHook)
                g_mappedHook(path);
            return true;
        }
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

void FileView::setMappedHook(std::function<void(const std::string &path)> hook)
{
    g_mappedHook = std::move(hook);
}

bool FileView::guardedRead(const std::function<void()> &read)
{
    if (!m_map) {
        read(); // bytes in our own buffer cannot go away
        return true;
    }
    installBusHandler();
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    m_guard.begin = static_cast<char *>(m_map);
    m_guard.end = m_guard.begin + (m_mapSize + page - 1) / page * page;
    m_guard.faulted = 0;
    t_guard = &m_guard;
    read();
    t_guard = nullptr;
    // A cut inside the last page reads as zeros without a fault: the size tells. A file that
    // grew was read as it was and stays valid.
    struct stat st;
    const bool shrank
        = m_guard.faulted != 0
          || (m_mapFd >= 0 && ::fstat(m_mapFd, &st) == 0 && uint64_t(st.st_size) < m_mapSize);
    if (shrank) {
        m_error = EIO;
        return false;
    }
    return true;
}

void FileView::UnmapFile()
{
    if (m_map) {
        ::munmap(m_map, m_mapSize);
        m_map = nullptr;
        m_mapSize = 0;
    }
    if (m_mapFd >= 0) {
        ::close(m_mapFd);
        m_mapFd = -1;
    }
    m_guard.begin = m_guard.end = nullptr;
    m_guard.faulted = 0;
    m_bytes = {};
}
