#include "engine/fileview.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reading copies the bytes but costs about half of what mapping costs per file; above this a
// mapping wins and keeps memory bounded.
constexpr size_t kReadLimit = size_t(4) << 20;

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
    struct stat st;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return false;
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > SIZE_MAX)
        return false;

    if (size <= kReadLimit) {
        if (m_capacity < size) {
            m_capacity = std::max<size_t>(size, 64 * 1024);
            m_buffer.reset(new char[m_capacity]);
        }
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(file.fd, m_buffer.get() + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the file shrank meanwhile: search what there is
            got += size_t(n);
        }
        if (got == 0)
            return false;
        m_bytes = std::string_view(m_buffer.get(), got);
        return true;
    }

    void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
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
