#pragma once

#include "common/largebuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

// Hands out room from large blocks.
class Arena
{
public:
    void *take(size_t bytes); // aligned for any scalar
    // The last room taken shrinks to its first bytes; the rest goes to the next take.
    void giveBack(void *last, size_t kept)
    {
        m_used = size_t(static_cast<char *>(last) - m_blocks[m_current].data()) + kept;
    }
    // Everything taken is free again; the blocks are kept for the next takes, their pages
    // already there.
    void reuse()
    {
        m_current = 0;
        m_used = 0;
    }

private:
    std::vector<LargeBuffer> m_blocks;
    size_t m_current = 0; // the block taken from
    size_t m_used = 0;    // of it
};

// Grows by chunks: a vector's doubling would copy and fault in most of the items again.
template<typename T, size_t kChunk>
class Chunked
{
public:
    void push(T v, Arena &arena)
    {
        if (m_used == kChunk || m_chunks.empty()) {
            m_chunks.push_back(static_cast<T *>(arena.take(kChunk * sizeof(T))));
            m_used = 0;
        }
        m_chunks.back()[m_used++] = v;
    }
    // Appends items converted to T, a chunk's worth at a time.
    template<typename U>
    void append(const U *items, size_t count, Arena &arena)
    {
        while (count > 0) {
            if (m_used == kChunk || m_chunks.empty()) {
                m_chunks.push_back(static_cast<T *>(arena.take(kChunk * sizeof(T))));
                m_used = 0;
            }
            const size_t n = std::min(count, kChunk - m_used);
            T *const out = m_chunks.back() + m_used;
            for (size_t k = 0; k < n; ++k)
                out[k] = static_cast<T>(items[k]);
            m_used += n;
            items += n;
            count -= n;
        }
    }
    T &back() { return m_chunks.back()[m_used - 1]; }
    size_t size() const { return m_chunks.empty() ? 0 : (m_chunks.size() - 1) * kChunk + m_used; }
    template<typename F>
    void forEach(F f) const
    {
        for (size_t c = 0; c < m_chunks.size(); ++c) {
            const size_t n = c + 1 == m_chunks.size() ? m_used : kChunk;
            const T *chunk = m_chunks[c];
            for (size_t k = 0; k < n; ++k)
                f(chunk[k]);
        }
    }

    // Gives the items in order, one at a time.
    class Reader
    {
    public:
        explicit Reader(const Chunked &items)
            : m_items(items)
        {}
        const T &next()
        {
            if (m_at == kChunk) {
                ++m_chunk;
                m_at = 0;
            }
            return m_items.m_chunks[m_chunk][m_at++];
        }

    private:
        const Chunked &m_items;
        size_t m_chunk = 0;
        size_t m_at = 0;
    };
    Reader reader() const { return Reader(*this); }

private:
    std::vector<T *> m_chunks;
    size_t m_used = 0;
};

// The lists are made at the end, one bucket of trigrams (those of one first byte) at a time,
// so the table of a bucket's lists stays in the cache, and the buckets on several threads.
// Until then a bucket holds the last two bytes of each trigram in the order recorded, and for
// each file in it the file's number and how many they are.
inline constexpr size_t kTrigramBuckets = 256;
struct BucketMark
{
    uint32_t number;
    uint32_t count; // of the file's trigrams in the bucket
};
struct TrigramBucket
{
    Chunked<uint16_t, 32768> lows;
    Chunked<BucketMark, 4096> marks;
    uint32_t marked = 0; // the last file number marked + 1
};

} // namespace vx
