#include "engine/fileview.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reading copies the bytes but costs about half of what mapping costs per file; above this a
// mapping wins and keeps memory bounded.
constexpr size_t kReadLimit = size_t(4) << 20;
constexpr size_t kFirstRead = size_t(256) << 10;

struct Fd
{
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileView::~FileView()
{
    UnmapFile();
}

bool FileView::MapFile(const std::string &path)
{
    UnmapFile();
    // O_NONBLOCK: a fifo that appeared in place of a listed file must not hang the search.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0)
        return false;
    if (!m_buffer) {
        m_capacity = kFirstRead;
        m_buffer.reset(new char[m_capacity]);
    }
    // Most files fit the buffer: one read, and a short read is the end of a regular file, so
    // no stat is needed. A file that fills it is taken whole: read when small, mapped when large.
    size_t got = 0;
    if (!readSome(file.fd, got))
        return false;
    if (got == m_capacity) {
        struct stat st;
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        const auto size = static_cast<uint64_t>(st.st_size);
        if (size > kReadLimit)
            return mapWhole(file.fd, size);
        if (size > m_capacity) {
            std::unique_ptr<char[]> larger(new char[size]);
            std::memcpy(larger.get(), m_buffer.get(), got);
            m_buffer = std::move(larger);
            m_capacity = size;
        }
        if (!readSome(file.fd, got))
            return false;
    }
    if (got == 0)
        return false;
    m_bytes = std::string_view(m_buffer.get(), got);
    return true;
}

// Reads on from `got` until the buffer is full or the file ends; false on a read error.
bool FileView::readSome(int fd, size_t &got)
{
    while (got < m_capacity) {
        const size_t wanted = m_capacity - got;
        const ssize_t n = ::read(fd, m_buffer.get() + got, wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        got += size_t(n);
        if (size_t(n) < wanted)
            break; // a regular file reads short only at its end
    }
    return true;
}

bool FileView::mapWhole(int fd, uint64_t size)
{
    if (size > SIZE_MAX)
        return false;
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return false;
    ::madvise(map, size, MADV_SEQUENTIAL);
    m_map = map;
    m_mapSize = size;
    m_bytes = std::string_view(static_cast<const char *>(map), size);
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
