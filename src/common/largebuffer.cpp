/*
 * Maps a large read-write anonymous region whose start lies on a 2 MiB boundary, so the kernel may
 * back it with huge pages. The constructor maps, aligns and trims. release unmaps the whole
 * rounded length and resets all three fields. The moves hand the mapping over and leave the source
 * empty, so its destructor unmaps nothing.
 */
#include "common/largebuffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace vx {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

LargeBuffer::LargeBuffer(size_t capacity)
{
    // Zero capacity maps nothing and leaves m_data null.
    if (capacity == 0)
        return;
    // Keeps the rounded length plus the extra page from overflowing size_t.
    if (capacity > SIZE_MAX - 2 * kHugePage)
        throw std::bad_alloc();
    // A huge page must start on a 2 MiB boundary: map one page more and trim both ends.
    const size_t length = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    void *map = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    auto *start = static_cast<char *>(map);
    const auto address = reinterpret_cast<uintptr_t>(start);
    // For capacity 3 MiB, length rounds to 4 MiB and 6 MiB is mapped. If the map starts 0.5 MiB
    // past a boundary, 1.5 MiB is cut from the head and 0.5 MiB from the tail.
    char *aligned = start + (kHugePage - address % kHugePage) % kHugePage;
    if (aligned > start)
        ::munmap(start, size_t(aligned - start));
    char *end = start + length + kHugePage;
    if (end > aligned + length)
        ::munmap(aligned + length, size_t(end - (aligned + length)));
    // Only advice: without transparent huge pages the buffer works with small ones.
    ::madvise(aligned, length, MADV_HUGEPAGE);
    m_data = aligned;
    // m_capacity keeps the requested size, while m_mapped keeps the rounded length that munmap
    // needs.
    m_capacity = capacity;
    m_mapped = length;
}

LargeBuffer::~LargeBuffer()
{
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_mapped(std::exchange(other.m_mapped, 0))
{}

LargeBuffer &LargeBuffer::operator=(LargeBuffer &&other) noexcept
{
    if (this != &other) {
        // Unmaps this buffer's own mapping before taking the other's, so it is not leaked.
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

void LargeBuffer::release()
{
    if (m_data)
        ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = 0;
}

} // namespace vx
