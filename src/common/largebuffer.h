#pragma once

#include <cstddef>

namespace vx {

// Room for a large buffer that is filled again and again (a file's bytes, one after the other).
// Its pages come as they are first touched, in 2 MiB pages where the kernel allows: mapping a
// fresh page costs far more than filling it, and a 4 KiB page at a time that cost is paid a
// thousand times for every 4 MiB.
class LargeBuffer
{
public:
    LargeBuffer() = default;
    // Throws std::bad_alloc when the room cannot be had.
    explicit LargeBuffer(size_t capacity);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer &&other) noexcept;
    LargeBuffer &operator=(LargeBuffer &&other) noexcept;
    LargeBuffer(const LargeBuffer &) = delete;
    LargeBuffer &operator=(const LargeBuffer &) = delete;

    char *data() const { return m_data; }
    size_t capacity() const { return m_capacity; }

private:
    void release();

    char *m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_mapped = 0; // the length of the mapping at m_data
};

} // namespace vx
