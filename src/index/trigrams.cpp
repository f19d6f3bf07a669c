#include "index/trigrams.h"

#include "common/bytes.h"
#include "common/largebuffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

namespace {

constexpr uint32_t kTrigramSpace = 1u << 24;
constexpr size_t kFirstBytes = 256;
// Up to this many bits are cleared one by one; past that the whole map at once.
constexpr size_t kClearOneByOne = size_t(1) << 15;
// A file of at least kDataAtLeast bytes whose first kProbe trigrams are nearly all distinct
// is taken for data. kProbe is a multiple of the run of trigrams made at once.
constexpr size_t kProbe = 16384;
constexpr size_t kDataAtLeast = 65536;
constexpr size_t kRun = 4096;
static_assert(kProbe % kRun == 0 && kProbe <= kClearOneByOne);

// The trigrams at p[0..m) (reading p[m + 1]), ASCII letters folded, 16 at a time where the
// processor can.
void foldedTrigrams(const unsigned char *p, size_t m, uint32_t *out)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i upperA = _mm_set1_epi8('A');
    const __m128i twentyFive = _mm_set1_epi8(25);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i zero = _mm_setzero_si128();
    const auto lower = [&](const unsigned char *at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i y = _mm_sub_epi8(x, upperA);
        const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(y, twentyFive), y);
        return _mm_or_si128(x, _mm_and_si128(upper, caseBit));
    };
    for (; k + 16 <= m; k += 16) {
        const __m128i a = lower(p + k), b = lower(p + k + 1), c = lower(p + k + 2);
        const __m128i bcLow = _mm_unpacklo_epi8(c, b), bcHigh = _mm_unpackhi_epi8(c, b);
        const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
        auto *o = reinterpret_cast<__m128i *>(out + k);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(bcLow, aLow));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bcLow, aLow));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bcHigh, aHigh));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bcHigh, aHigh));
    }
#endif
    for (; k < m; ++k)
        out[k] = uint32_t(asciiLower(p[k])) << 16 | uint32_t(asciiLower(p[k + 1])) << 8
                 | asciiLower(p[k + 2]);
}

// A thread's room, kept from file to file: fresh memory costs a page fault per page, which
// is dearer than the work done on it.
struct Scratch
{
    // One bit per trigram (2 MiB), all clear between files.
    LargeBuffer seenRoom{kTrigramSpace / 8};
    std::span<uint64_t> seen{reinterpret_cast<uint64_t *>(seenRoom.data()), kTrigramSpace / 64};
    // The file's distinct trigrams in the order they first occur.
    LargeBuffer freshRoom{kLongTrigramList * sizeof(uint32_t)};
    uint32_t *fresh = reinterpret_cast<uint32_t *>(freshRoom.data());
};

// Sizes the filter for this many distinct trigrams: about 1.44 bits per trigram leave half of
// the bits clear.
uint64_t sizeFilter(std::string &filter, uint64_t trigrams)
{
    filter.assign((trigrams * 144 / 100 + 7) / 8 + 1, '\0');
    return filter.size() * 8;
}

void setFilterBit(std::string &filter, uint32_t trigram, uint64_t bits)
{
    const uint64_t bit = ProjectIndex::filterBit(trigram, bits);
    filter[bit >> 3] = char(filter[bit >> 3] | (1 << (bit & 7)));
}

// The distinct trigrams are found with one bit per trigram, cleared again after each file, and
// listed in the order they first occur up to kLongTrigramList; past that (big files of data)
// they are read back from the bits.
class Splitter
{
public:
    Splitter(std::string_view bytes, std::vector<uint32_t> &trigrams, std::string &filter);
    ProjectIndex::Kind run();

private:
    template<bool kAhead>
    size_t keepNew(size_t m);
    void noteRun(size_t from, size_t end);
    ProjectIndex::Kind filterAllFrom(size_t from);
    template<typename F>
    void each(F f);
    void listGrouped();
    void listFromBits();

    Scratch &m_scratch;
    const unsigned char *m_bytes;
    size_t m_size;
    std::vector<uint32_t> &m_trigrams;
    std::string &m_filter;
    size_t m_listed = 0; // in m_scratch.fresh
    size_t m_count = 0;  // distinct trigrams so far
    bool m_overflow = false;
    uint32_t m_found[kRun];
};

Scratch &threadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

Splitter::Splitter(std::string_view bytes, std::vector<uint32_t> &trigrams, std::string &filter)
    : m_scratch(threadScratch())
    , m_bytes(reinterpret_cast<const unsigned char *>(bytes.data()))
    , m_size(bytes.size())
    , m_trigrams(trigrams)
    , m_filter(filter)
{}

// Sets trigram t's bit and keeps t at found[n]; n counts it when its bit was clear. Without a
// branch: whether a trigram is new follows no pattern the processor could predict.
inline void markSeen(uint64_t *seen, uint32_t t, uint32_t *found, size_t &n)
{
    found[n] = t;
    uint64_t &word = seen[t >> 6];
#if defined(__x86_64__) && defined(__GNUC__)
    // Test-and-set leaves the old bit in the carry: n + 1 - carry, in two instructions where
    // the compiler makes five.
    uint64_t w = word;
    asm("btsq %q[t], %[w]\n\tsbbq $-1, %[n]"
        : [w] "+r"(w), [n] "+r"(n)
        : [t] "r"(uint64_t(t))
        : "cc");
    word = w;
#else
    const uint64_t bit = uint64_t(1) << (t & 63);
    n += (word & bit) == 0;
    word |= bit;
#endif
}

// Whether any of the 16 trigrams at found[0..16) is the one before it.
inline bool repeatsOne(const uint32_t *found)
{
#if defined(__SSE2__)
    const auto at = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(found + k));
    };
    const __m128i same = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi32(at(0), at(-1)), _mm_cmpeq_epi32(at(4), at(3))),
        _mm_or_si128(_mm_cmpeq_epi32(at(8), at(7)), _mm_cmpeq_epi32(at(12), at(11))));
    return _mm_movemask_epi8(same) != 0;
#else
    for (int k = 0; k < 16; ++k)
        if (found[k] == found[k - 1])
            return true;
    return false;
#endif
}

// Keeps the new of the run's m trigrams at the front of m_found and marks them seen; returns
// how many they are. found[k - 1] still holds its trigram when found[k] is looked at: the new
// are kept at or before the place they were read from.
template<bool kAhead>
size_t Splitter::keepNew(size_t m)
{
    uint64_t *const seen = m_scratch.seen.data();
    uint32_t *const found = m_found;
    size_t n = 0;
    if constexpr (kAhead) {
        // The bits of data's trigrams are all over the map: asked for ahead, they come in
        // together rather than one cache miss after the other.
        constexpr size_t kAsked = 32;
        size_t k = 0;
        for (; k + kAsked < m; ++k) {
            __builtin_prefetch(&seen[found[k + kAsked] >> 6], 1);
            markSeen(seen, found[k], found, n);
        }
        for (; k < m; ++k)
            markSeen(seen, found[k], found, n);
        return n;
    }
    // A run of one byte (indentation, rules of dashes) gives the same trigram again and again,
    // each waiting for the bit the one before just set: a trigram equal to the one before is
    // passed over. Most runs of 16 have none, and are taken without asking.
    if (m == 0)
        return 0;
    markSeen(seen, found[0], found, n);
    size_t k = 1;
    for (; k + 16 <= m; k += 16) {
        if (repeatsOne(found + k)) {
            for (size_t j = k; j < k + 16; ++j)
                if (found[j] != found[j - 1])
                    markSeen(seen, found[j], found, n);
        } else {
            for (size_t j = k; j < k + 16; ++j)
                markSeen(seen, found[j], found, n);
        }
    }
    for (; k < m; ++k)
        if (found[k] != found[k - 1])
            markSeen(seen, found[k], found, n);
    return n;
}

// Notes the new trigrams of the run [from, end) of trigram starts.
void Splitter::noteRun(size_t from, size_t end)
{
    const size_t m = end - from;
    foldedTrigrams(m_bytes + from, m, m_found);
    // Text, whose trigrams mostly repeat, finds its bits in the cache: asking for them ahead
    // only slows it. A file's first run is taken as text, as most files are.
    const size_t n = from > 0 && m_count * 2 > from ? keepNew<true>(m) : keepNew<false>(m);
    m_count += n;
    m_overflow = m_overflow || m_listed + n > kLongTrigramList;
    if (!m_overflow) {
        std::memcpy(m_scratch.fresh + m_listed, m_found, n * sizeof(uint32_t));
        m_listed += n;
    }
}

// Nearly every trigram so far was new, as in compressed data (text, even random letters or
// base64, repeats more of them): its trigrams would all go to the filter anyway. They go there
// straight away, the filter sized for as many distinct trigrams as there are bytes, with no
// look-up of the bits.
ProjectIndex::Kind Splitter::filterAllFrom(size_t from)
{
    const size_t total = m_size - 2;
    const uint64_t bits = sizeFilter(m_filter, std::min<uint64_t>(total, kTrigramSpace));
    for (size_t k = 0; k < m_listed; ++k) {
        setFilterBit(m_filter, m_scratch.fresh[k], bits);
        m_scratch.seen[m_scratch.fresh[k] >> 6] = 0;
    }
    for (size_t i = from; i < total;) {
        const size_t end = std::min(total, i + kRun);
        foldedTrigrams(m_bytes + i, end - i, m_found);
        for (size_t k = 0; k < end - i; ++k)
            setFilterBit(m_filter, m_found[k], bits);
        i = end;
    }
    return ProjectIndex::Filtered;
}

// Calls f with every trigram found and clears its bit; many bits are cleared at once.
template<typename F>
void Splitter::each(F f)
{
    const std::span<uint64_t> seen = m_scratch.seen;
    const uint32_t *const fresh = m_scratch.fresh;
    if (m_overflow) {
        for (size_t k = 0; k < seen.size(); ++k) {
            for (uint64_t w = seen[k]; w != 0; w &= w - 1)
                f(uint32_t(k * 64 + size_t(std::countr_zero(w))));
            seen[k] = 0;
        }
        return;
    }
    if (m_listed < kClearOneByOne) {
        for (size_t k = 0; k < m_listed; ++k) {
            f(fresh[k]);
            seen[fresh[k] >> 6] = 0;
        }
    } else {
        for (size_t k = 0; k < m_listed; ++k)
            f(fresh[k]);
        std::fill(seen.begin(), seen.end(), 0);
    }
}

// Grouped by first byte, each group in the order its trigrams first occur: the recorder then
// hands each group to its bucket at once rather than one by one.
void Splitter::listGrouped()
{
    const uint32_t *const fresh = m_scratch.fresh;
    std::array<uint32_t, kFirstBytes + 1> starts{};
    for (size_t k = 0; k < m_listed; ++k)
        ++starts[(fresh[k] >> 16) + 1];
    for (size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    m_trigrams.resize(m_listed);
    uint32_t *const grouped = m_trigrams.data();
    each([&](uint32_t v) { grouped[starts[v >> 16]++] = v; });
}

// Read back from the bits: ascending, so grouped by first byte already.
void Splitter::listFromBits()
{
    m_trigrams.reserve(m_count);
    each([&](uint32_t v) { m_trigrams.push_back(v); });
}

ProjectIndex::Kind Splitter::run()
{
    m_trigrams.clear();
    m_filter.clear();
    if (m_size < 3)
        return ProjectIndex::Listed;
    const size_t total = m_size - 2;
    for (size_t i = 0; i < total;) {
        if (i == kProbe && total >= kDataAtLeast && m_count * 100 > i * 99)
            return filterAllFrom(i);
        const size_t end = std::min(total, i + kRun);
        noteRun(i, end);
        i = end;
    }
    if (m_count <= kDenseTrigrams || m_count * 2 <= m_size) {
        if (m_overflow)
            listFromBits();
        else
            listGrouped();
        return ProjectIndex::Listed;
    }
    const uint64_t bits = sizeFilter(m_filter, m_count);
    each([&](uint32_t v) { setFilterBit(m_filter, v, bits); });
    return ProjectIndex::Filtered;
}

} // namespace

ProjectIndex::Kind takeApart(std::string_view bytes, std::vector<uint32_t> &trigrams,
                             std::string &filter)
{
    return Splitter(bytes, trigrams, filter).run();
}

} // namespace vx
