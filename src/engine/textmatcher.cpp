#include "engine/textmatcher.h"

#include "common/bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#define VX_HAVE_SSE2 1
#endif

namespace {

constexpr size_t kContextRun = 100;
constexpr size_t kSlice = size_t(1) << 20; // checkpoint interval of a long buffer

bool isBreak(unsigned char c)
{
    return c == '\r' || c == '\n';
}

// How common a byte is in source and text files; lower is rarer. Picks the bytes the SIMD
// scan looks for, so only the order matters.
int commonness(unsigned char c)
{
    static const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (c == ' ')
        return 255;
    if (c >= 'a' && c <= 'z')
        return 250 - 4 * int(std::strchr(kLetters, c) - kLetters);
    if (c >= 'A' && c <= 'Z')
        return 150 - 2 * int(std::strchr(kLetters, c + 32) - kLetters);
    if (c == '\t' || c == '\n' || c == '\r')
        return 240;
    if (c >= '0' && c <= '9')
        return 160;
    if (std::strchr("()_;,.=-/*\"{}<>:#'", c) && c != 0)
        return 170;
    return 60;
}

} // namespace

bool isWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
           || c >= 0x80;
}

TextMatcher::TextMatcher(std::string pattern, bool caseSensitive, bool wholeWord)
    : m_pattern(std::move(pattern))
    , m_caseSensitive(caseSensitive)
    , m_wholeWord(wholeWord)
{
    auto rank = [this](size_t i) {
        const auto c = static_cast<unsigned char>(m_pattern[i]);
        return commonness(m_caseSensitive ? c : vx::asciiLower(c));
    };
    for (size_t i = 1; i < m_pattern.size(); ++i) {
        if (rank(i) < rank(m_index1))
            m_index1 = i;
    }
    m_index2 = m_index1;
    for (size_t i = 0; i < m_pattern.size(); ++i) {
        if (i != m_index1 && (m_index2 == m_index1 || rank(i) < rank(m_index2)))
            m_index2 = i;
    }
}

bool TextMatcher::matchesAt(const unsigned char *data, size_t size, size_t pos) const
{
    const size_t len = m_pattern.size();
    const auto *pat = reinterpret_cast<const unsigned char *>(m_pattern.data());
    if (m_caseSensitive) {
        if (std::memcmp(data + pos, pat, len) != 0)
            return false;
    } else {
        for (size_t j = 0; j < len; ++j) {
            if (vx::asciiLower(data[pos + j]) != pat[j])
                return false;
        }
    }
    if (m_wholeWord) {
        if (pos > 0 && isWordByte(data[pos - 1]))
            return false;
        if (pos + len < size && isWordByte(data[pos + len]))
            return false;
    }
    return true;
}

#if VX_HAVE_SSE2
namespace {

// The candidate scans: offsets where the pattern's two chosen bytes both match (either case of
// a letter without case sensitivity). `Fold` leaves out the second compare when it cannot hit.
struct PairScan
{
    const unsigned char *base1, *base2; // data + index of each chosen byte
    unsigned char lo1, up1, lo2, up2;
};

template<bool Fold, typename Verify>
size_t scanSse2(const PairScan &s, size_t &p, size_t end, Verify &&verify)
{
    const __m128i lo1 = _mm_set1_epi8(char(s.lo1)), up1 = _mm_set1_epi8(char(s.up1));
    const __m128i lo2 = _mm_set1_epi8(char(s.lo2)), up2 = _mm_set1_epi8(char(s.up2));
    for (; p + 16 <= end; p += 16) {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.base1 + p));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.base2 + p));
        __m128i e1 = _mm_cmpeq_epi8(v1, lo1), e2 = _mm_cmpeq_epi8(v2, lo2);
        if constexpr (Fold) {
            e1 = _mm_or_si128(e1, _mm_cmpeq_epi8(v1, up1));
            e2 = _mm_or_si128(e2, _mm_cmpeq_epi8(v2, up2));
        }
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(e1, e2))); mask;
             mask &= mask - 1) {
            const size_t candidate = p + size_t(std::countr_zero(mask));
            if (verify(candidate))
                return candidate;
        }
    }
    return std::string_view::npos;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VX_HAVE_AVX2 1
template<bool Fold, typename Verify>
__attribute__((target("avx2,bmi"))) size_t scanAvx2(const PairScan &s, size_t &p, size_t end,
                                                    Verify &&verify)
{
    const __m256i lo1 = _mm256_set1_epi8(char(s.lo1)), up1 = _mm256_set1_epi8(char(s.up1));
    const __m256i lo2 = _mm256_set1_epi8(char(s.lo2)), up2 = _mm256_set1_epi8(char(s.up2));
    // 64 bytes a round with one test for both halves: most rounds have no candidate.
    for (; p + 64 <= end; p += 64) {
        __m256i both[2];
        for (int half = 0; half < 2; ++half) {
            const size_t at = p + size_t(half) * 32;
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.base1 + at));
            const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.base2 + at));
            __m256i e1 = _mm256_cmpeq_epi8(v1, lo1), e2 = _mm256_cmpeq_epi8(v2, lo2);
            if constexpr (Fold) {
                e1 = _mm256_or_si256(e1, _mm256_cmpeq_epi8(v1, up1));
                e2 = _mm256_or_si256(e2, _mm256_cmpeq_epi8(v2, up2));
            }
            both[half] = _mm256_and_si256(e1, e2);
        }
        const __m256i any = _mm256_or_si256(both[0], both[1]);
        if (_mm256_testz_si256(any, any))
            continue;
        for (int half = 0; half < 2; ++half) {
            for (unsigned mask = unsigned(_mm256_movemask_epi8(both[half])); mask;
                 mask &= mask - 1) {
                const size_t candidate = p + size_t(half) * 32 + size_t(__builtin_ctz(mask));
                if (verify(candidate))
                    return candidate;
            }
        }
    }
    for (; p + 32 <= end; p += 32) {
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.base1 + p));
        const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.base2 + p));
        __m256i e1 = _mm256_cmpeq_epi8(v1, lo1), e2 = _mm256_cmpeq_epi8(v2, lo2);
        if constexpr (Fold) {
            e1 = _mm256_or_si256(e1, _mm256_cmpeq_epi8(v1, up1));
            e2 = _mm256_or_si256(e2, _mm256_cmpeq_epi8(v2, up2));
        }
        for (unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(e1, e2))); mask;
             mask &= mask - 1) {
            const size_t candidate = p + size_t(__builtin_ctz(mask));
            if (verify(candidate))
                return candidate;
        }
    }
    return std::string_view::npos;
}

// The last offsets before `end`, fewer than 32, that scanAvx2 left: one window of 32 that ends
// at `end` and overlaps offsets already looked at, whose candidates below `p` are left out. A
// search that ends often (the lines a regular expression's required text is looked for in)
// would otherwise compare byte by byte at each of them. Needs end >= 32.
template<bool Fold, typename Verify>
__attribute__((target("avx2,bmi"))) size_t tailAvx2(const PairScan &s, size_t p, size_t end,
                                                    Verify &&verify)
{
    const size_t q = end - 32;
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.base1 + q));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.base2 + q));
    __m256i e1 = _mm256_cmpeq_epi8(v1, _mm256_set1_epi8(char(s.lo1)));
    __m256i e2 = _mm256_cmpeq_epi8(v2, _mm256_set1_epi8(char(s.lo2)));
    if constexpr (Fold) {
        e1 = _mm256_or_si256(e1, _mm256_cmpeq_epi8(v1, _mm256_set1_epi8(char(s.up1))));
        e2 = _mm256_or_si256(e2, _mm256_cmpeq_epi8(v2, _mm256_set1_epi8(char(s.up2))));
    }
    unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(e1, e2)));
    mask &= ~0u << (p - q);
    for (; mask; mask &= mask - 1) {
        const size_t candidate = q + size_t(__builtin_ctz(mask));
        if (verify(candidate))
            return candidate;
    }
    return std::string_view::npos;
}

std::atomic<bool> g_wideVectors{true};

bool haveAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    return avx2 && g_wideVectors.load(std::memory_order_relaxed);
}
#endif

} // namespace
#endif

// First match whose start lies in [from, end); `end` is at most size - len + 1.
size_t TextMatcher::findCandidate(const unsigned char *data, size_t size, size_t from,
                                  size_t end) const
{
    size_t p = from;
#if VX_HAVE_SSE2
    const auto b1 = static_cast<unsigned char>(m_pattern[m_index1]);
    const auto b2 = static_cast<unsigned char>(m_pattern[m_index2]);
    // Without case sensitivity a lower-case letter also matches its capital.
    auto other = [this](unsigned char b) -> unsigned char {
        return !m_caseSensitive && b >= 'a' && b <= 'z' ? b - 32 : b;
    };
    const PairScan scan{data + m_index1, data + m_index2, b1, other(b1), b2, other(b2)};
    const bool fold = scan.lo1 != scan.up1 || scan.lo2 != scan.up2;
    auto verify = [&](size_t candidate) {
        return matchesAt(data, size, candidate);
    };
    size_t found = std::string_view::npos;
#if VX_HAVE_AVX2
    if (haveAvx2()) {
        found = fold ? scanAvx2<true>(scan, p, end, verify) : scanAvx2<false>(scan, p, end, verify);
        if (found != std::string_view::npos || p >= end)
            return found;
        if (end >= 32)
            return fold ? tailAvx2<true>(scan, p, end, verify)
                        : tailAvx2<false>(scan, p, end, verify);
    }
#endif
    found = fold ? scanSse2<true>(scan, p, end, verify) : scanSse2<false>(scan, p, end, verify);
    if (found != std::string_view::npos)
        return found;
#endif
    for (; p < end; ++p) {
        if (matchesAt(data, size, p))
            return p;
    }
    return std::string_view::npos;
}

void TextMatcher::useWideVectors(bool use)
{
#if VX_HAVE_AVX2
    g_wideVectors = use;
#endif
}

size_t TextMatcher::find(std::string_view buffer, size_t from) const
{
    const size_t len = m_pattern.size();
    if (len == 0 || buffer.size() < len || from > buffer.size() - len)
        return std::string_view::npos;
    return findCandidate(reinterpret_cast<const unsigned char *>(buffer.data()), buffer.size(),
                         from, buffer.size() - len + 1);
}

template<typename Visit>
size_t TextMatcher::scan(std::string_view buffer, Visit &&visit, const Checkpoint &checkpoint) const
{
    const size_t len = m_pattern.size();
    const size_t size = buffer.size();
    if (len == 0 || size < len)
        return 0;
    const auto *data = reinterpret_cast<const unsigned char *>(buffer.data());
    const size_t end = size - len + 1;
    size_t hits = 0;
    uint64_t line = 0; // breaks before `counted`
    size_t counted = 0;
    size_t from = 0;
    size_t nextCheck = kSlice;
    while (from < end) {
        const size_t h = findCandidate(data, size, from, std::min(end, nextCheck));
        if (h == std::string_view::npos) {
            from = std::min(end, nextCheck);
        } else {
            line += countLineBreaks(buffer, counted, h);
            counted = h;
            ++hits;
            if (!visit(line + 1, h))
                break;
            from = h + len;
        }
        if (from >= nextCheck && from < end) {
            if (checkpoint && !checkpoint())
                break;
            nextCheck = from + kSlice;
        }
    }
    return hits;
}

size_t TextMatcher::search(std::string_view buffer, std::vector<std::string> &lines,
                           const Checkpoint &checkpoint) const
{
    return scan(
        buffer,
        [&](uint64_t line, size_t pos) {
            appendHitLine(lines, line, contextView(buffer, pos));
            return true;
        },
        checkpoint);
}

size_t TextMatcher::searchText(std::string_view buffer, std::string &text,
                               const Checkpoint &checkpoint) const
{
    return scan(
        buffer,
        [&](uint64_t line, size_t pos) {
            appendHitText(text, line, contextView(buffer, pos));
            return true;
        },
        checkpoint);
}

size_t TextMatcher::forEachHit(std::string_view buffer, const HitVisitor &visit,
                               const Checkpoint &checkpoint) const
{
    const size_t len = m_pattern.size();
    return scan(
        buffer, [&](uint64_t line, size_t pos) { return visit(line, pos, pos + len); }, checkpoint);
}

bool TextMatcher::mayHit(std::string_view bytes) const
{
    // A text beyond ASCII has other bytes in a legacy encoding than in UTF-8.
    const bool ascii = std::all_of(m_pattern.begin(), m_pattern.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii || find(bytes, 0) != std::string_view::npos;
}

std::string_view TextMatcher::encodingHint() const
{
    return m_pattern;
}

std::string hitContext(std::string_view buffer, size_t pos)
{
    return std::string(contextView(buffer, pos));
}

namespace {

// How many bytes from d[from] on come before the first line break, at most `limit`.
size_t runForward(const unsigned char *d, size_t from, size_t limit)
{
    size_t n = 0;
#if VX_HAVE_SSE2
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; n + 16 <= limit; n += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + from + n));
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (mask)
            return n + size_t(std::countr_zero(mask));
    }
#endif
    while (n < limit && !isBreak(d[from + n]))
        ++n;
    return n;
}

// How many bytes from d[from] back (d[from] itself first) come before a line break, at most
// `limit` (at most from + 1).
size_t runBackward(const unsigned char *d, size_t from, size_t limit)
{
    size_t n = 0;
#if VX_HAVE_SSE2
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; n + 16 <= limit; n += 16) {
        // The 16 bytes ending at d[from - n]; the highest bit is the nearest byte.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + from - n - 15));
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (mask)
            return n + 15 - size_t(std::bit_width(mask) - 1);
    }
#endif
    while (n < limit && !isBreak(d[from - n]))
        ++n;
    return n;
}

} // namespace

std::string_view contextView(std::string_view buffer, size_t pos)
{
    const size_t size = buffer.size();
    const auto *d = reinterpret_cast<const unsigned char *>(buffer.data());
    const size_t forward = runForward(d, pos, std::min(kContextRun, size - pos));
    const size_t backward = runBackward(d, pos, std::min(kContextRun, pos + 1));
    // The copy starts one byte before the backward run: the previous line's break, which the
    // trimming drops. At the start of the file it starts at 0 and so reaches one byte further.
    const size_t start = backward > pos ? 0 : pos - backward;
    const size_t count = std::min(forward + backward, size - start);
    return vx::trimControl(buffer.substr(start, count));
}

#if VX_HAVE_AVX2
namespace {

// The 128-bit count of countLineBreaks below, 32 lanes at a time; p > 0.
__attribute__((target("avx2"))) uint64_t countBreaksAvx2(const unsigned char *d, size_t &p,
                                                         size_t to)
{
    uint64_t count = 0;
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (p + 32 <= to) {
        __m256i lanes = zero;
        int round = 0;
        // Most text has no CR: 64 bytes whose only breaks are LFs count those alone.
        for (; round < 254 && p + 64 <= to; round += 2, p += 64) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + p));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + p + 32));
            const __m256i crs
                = _mm256_or_si256(_mm256_cmpeq_epi8(v0, cr), _mm256_cmpeq_epi8(v1, cr));
            // An LF right after a CR before these bytes is no break of its own either.
            if (!_mm256_testz_si256(crs, crs) || d[p - 1] == '\r')
                break;
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(v0, lf));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(v1, lf));
        }
        for (; round < 255 && p + 32 <= to; ++round, p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + p));
            const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + p - 1));
            const __m256i isCr = _mm256_cmpeq_epi8(v, cr);
            const __m256i isLf = _mm256_cmpeq_epi8(v, lf);
            const __m256i pair = _mm256_and_si256(isLf, _mm256_cmpeq_epi8(before, cr));
            lanes = _mm256_sub_epi8(lanes, _mm256_andnot_si256(pair, _mm256_or_si256(isCr, isLf)));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += uint64_t(_mm256_extract_epi64(sums, 0)) + uint64_t(_mm256_extract_epi64(sums, 1))
                 + uint64_t(_mm256_extract_epi64(sums, 2))
                 + uint64_t(_mm256_extract_epi64(sums, 3));
    }
    return count;
}

} // namespace
#endif

uint64_t countLineBreaks(std::string_view buffer, size_t from, size_t to)
{
    const auto *d = reinterpret_cast<const unsigned char *>(buffer.data());
    uint64_t count = 0;
    size_t p = from;
#if VX_HAVE_SSE2
    // Each byte lane counts CRs plus LFs less the LFs right after a CR; a lane gains at most 1
    // per round, so lanes are summed every 255 rounds before they could wrap.
    if (p == 0 && p < to) {
        count += d[0] == '\r' || d[0] == '\n';
        ++p;
    }
#if VX_HAVE_AVX2
    if (p > 0 && haveAvx2())
        count += countBreaksAvx2(d, p, to);
#endif
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (p + 16 <= to) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && p + 16 <= to; ++round, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + p));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + p - 1));
            const __m128i isCr = _mm_cmpeq_epi8(v, cr);
            const __m128i isLf = _mm_cmpeq_epi8(v, lf);
            const __m128i pair = _mm_and_si128(isLf, _mm_cmpeq_epi8(before, cr));
            // Compares give -1 per hit: subtracting them counts up.
            lanes = _mm_sub_epi8(lanes, _mm_andnot_si128(pair, _mm_or_si128(isCr, isLf)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += uint64_t(_mm_cvtsi128_si32(sums)) + uint64_t(_mm_extract_epi16(sums, 4));
    }
#endif
    unsigned prevCr = p > 0 && d[p - 1] == '\r';
    for (; p < to; ++p) {
        if (d[p] == '\r') {
            ++count;
            prevCr = 1;
        } else {
            if (d[p] == '\n' && !prevCr)
                ++count;
            prevCr = 0;
        }
    }
    return count;
}
