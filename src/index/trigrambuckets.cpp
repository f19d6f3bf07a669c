#include "index/trigrambuckets.h"

#include <cstddef>

namespace vx {

void *Arena::take(size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    constexpr size_t kAlign = alignof(std::max_align_t);
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    while (m_current < m_blocks.size() && m_used + bytes > m_blocks[m_current].capacity()) {
        // A block kept from before; one too small for this take is passed over.
        ++m_current;
        m_used = 0;
    }
    if (m_current == m_blocks.size()) {
        // Small at first, so a small project stays small; then growing up to 32 MiB.
        const size_t grown = m_blocks.empty()
                                 ? kHugePage
                                 : std::min(m_blocks.back().capacity() * 2, kHugePage * 16);
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.emplace_back(std::max(grown, (bytes + kHugePage - 1) / kHugePage * kHugePage));
        m_used = 0;
    }
    void *at = m_blocks[m_current].data() + m_used;
    m_used += bytes;
    return at;
}

} // namespace vx
