#include "index/trigrambuckets.h"

#include <cstddef>

namespace vx {

void *Arena::take(size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    constexpr size_t kAlign = alignof(std::max_align_t);
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    if (m_blocks.empty() || m_used + bytes > m_blocks.back().capacity()) {
        // Small at first, so a small project stays small; then growing up to 32 MiB.
        const size_t grown = m_blocks.empty()
                                 ? kHugePage
                                 : std::min(m_blocks.back().capacity() * 2, kHugePage * 16);
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.emplace_back(std::max(grown, (bytes + kHugePage - 1) / kHugePage * kHugePage));
        m_used = 0;
    }
    void *at = m_blocks.back().data() + m_used;
    m_used += bytes;
    return at;
}

} // namespace vx
