#include "projects/projectindexbuilder.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "projects/projectindex.h"
#include "readers/partreader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <new>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kTrigramSpace = 1u << 24;
// A file's read buffer up to this size is kept for the next file.
constexpr size_t kKeptBuffer = size_t(16) << 20;

void putU64(std::string &out, size_t at, uint64_t v)
{
    std::memcpy(out.data() + at, &v, 8);
}

char *putVarint(char *out, uint64_t v)
{
    while (v >= 0x80) {
        *out++ = char(v | 0x80);
        v >>= 7;
    }
    *out++ = char(v);
    return out;
}

void putVarint(std::string &out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

void putSigned(std::string &out, int64_t v)
{
    putVarint(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63));
}

int64_t nanoseconds(const timespec &t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool sameStat(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim)
           && nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

// Reads the whole file into buffer; false when it cannot be read or changed meanwhile.
bool readStable(const std::string &path, ProjectIndexBuilder::ReadBuffer &buffer, struct stat &st)
{
    // A listed file that became a fifo must not block the open; the type is checked below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    buffer.size = 0;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
              && uint64_t(st.st_size) <= ProjectIndexBuilder::kLargestIndexed;
    if (ok) {
        // One byte more than the size shows a file that grew.
        const size_t want = size_t(st.st_size) + 1;
        if (want > buffer.room.capacity()) {
            // Room for most files at once: its pages come as they are first used, while a room
            // grown step by step would fault in its pages again at every step.
            constexpr size_t kStep = size_t(2) << 20;
            buffer.room = {};
            buffer.room
                = vx::LargeBuffer(std::max(kKeptBuffer, (want + kStep - 1) / kStep * kStep));
        }
        size_t got = 0;
        while (got < want) {
            const ssize_t n = ::read(fd, buffer.room.data() + got, want - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += size_t(n);
            // Short of the extra byte: the end, unless it grew meanwhile, which the second fstat
            // shows; a read more to see the end would cost a call per file.
            if (got == size_t(st.st_size))
                break;
        }
        struct stat after
        {};
        ok = ok && got == size_t(st.st_size) && ::fstat(fd, &after) == 0 && sameStat(st, after);
        buffer.size = got;
    }
    ::close(fd);
    return ok;
}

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
        out[k] = uint32_t(vx::asciiLower(p[k])) << 16 | uint32_t(vx::asciiLower(p[k + 1])) << 8
                 | vx::asciiLower(p[k + 2]);
}

} // namespace

ProjectIndexBuilder::ProjectIndexBuilder()
    : m_buckets(kBuckets)
{}

ProjectIndexBuilder::~ProjectIndexBuilder() = default;

void *ProjectIndexBuilder::Arena::take(size_t bytes)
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

// The distinct trigrams are found with one bit per trigram (2 MiB), cleared again after each
// file, and listed in the order they first occur up to kLongList; past that (big files of data)
// they are read back from the bits.
void ProjectIndexBuilder::takeApart(std::string_view bytes, Prepared &out)
{
    out.trigrams.clear();
    out.filter.clear();
    out.entry.kind = vx::ProjectIndex::Listed;
    if (bytes.size() < 3)
        return;
    // A thread's room, kept from file to file: fresh memory costs a page fault per page, which
    // is dearer than the work done on it.
    struct Scratch
    {
        // One bit per trigram, all clear between files.
        vx::LargeBuffer seenRoom{kTrigramSpace / 8};
        std::span<uint64_t> seen{reinterpret_cast<uint64_t *>(seenRoom.data()), kTrigramSpace / 64};
        // The file's distinct trigrams in the order they first occur.
        vx::LargeBuffer freshRoom{kLongList * sizeof(uint32_t)};
        uint32_t *fresh = reinterpret_cast<uint32_t *>(freshRoom.data());
    };
    thread_local Scratch scratch;
    const std::span<uint64_t> seen = scratch.seen;
    uint32_t *const fresh = scratch.fresh;
    size_t listed = 0; // in fresh
    // A run's trigrams are made first, then each is stored and counted only when new, without
    // a branch: whether a trigram is new follows no pattern the processor could predict.
    constexpr size_t kRun = 4096;
    static_assert(kProbe % kRun == 0 && kProbe <= kClearOneByOne);
    uint32_t found[kRun];
    size_t count = 0;
    bool overflow = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t total = bytes.size() - 2;
    const auto setBit = [&](uint32_t v, uint64_t bits) {
        const uint64_t bit = vx::ProjectIndex::filterBit(v, bits);
        out.filter[bit >> 3] = char(out.filter[bit >> 3] | (1 << (bit & 7)));
    };
    for (size_t i = 0; i < total;) {
        if (i == kProbe && total >= kDataAtLeast && count * 100 > i * 99) {
            // Nearly every trigram so far was new, as in compressed data (text, even random
            // letters or base64, repeats more of them): its trigrams would all go to the filter
            // anyway. They go there straight away, the filter sized for as many distinct
            // trigrams as there are bytes, with no look-up of the bits.
            out.entry.kind = vx::ProjectIndex::Filtered;
            const uint64_t most = std::min<uint64_t>(total, kTrigramSpace);
            out.filter.assign((most * 144 / 100 + 7) / 8 + 1, '\0');
            const uint64_t bits = out.filter.size() * 8;
            for (size_t k = 0; k < listed; ++k) {
                setBit(fresh[k], bits);
                seen[fresh[k] >> 6] = 0;
            }
            for (; i < total;) {
                const size_t end = std::min(total, i + kRun);
                foldedTrigrams(p + i, end - i, found);
                for (size_t k = 0; k < end - i; ++k)
                    setBit(found[k], bits);
                i = end;
            }
            return;
        }
        const size_t end = std::min(total, i + kRun);
        const size_t m = end - i;
        foldedTrigrams(p + i, m, found);
        size_t n = 0;
        const auto keepNew = [&](auto ahead) {
            for (size_t k = 0; k < m; ++k) {
                if constexpr (ahead) {
                    constexpr size_t kAsked = 32;
                    if (k + kAsked < m)
                        __builtin_prefetch(&seen[found[k + kAsked] >> 6], 1);
                }
                const uint32_t t = found[k];
                uint64_t &word = seen[t >> 6];
                const uint64_t bit = uint64_t(1) << (t & 63);
                found[n] = t;
                n += (word & bit) == 0;
                word |= bit;
            }
        };
        // The bits of data's trigrams are all over the map: asked for ahead, they come in
        // together rather than one cache miss after the other. Text, whose trigrams mostly
        // repeat, finds its bits in the cache and is faster without.
        if (i == 0 || count * 2 > i)
            keepNew(std::true_type());
        else
            keepNew(std::false_type());
        i = end;
        count += n;
        overflow = overflow || listed + n > kLongList;
        if (!overflow) {
            std::memcpy(fresh + listed, found, n * sizeof(uint32_t));
            listed += n;
        }
    }
    // Calls f with every trigram found and clears its bit; many bits are cleared at once.
    const auto each = [&](auto f) {
        if (!overflow) {
            for (size_t k = 0; k < listed; ++k)
                f(fresh[k]);
            if (listed < kClearOneByOne) {
                for (size_t k = 0; k < listed; ++k)
                    seen[fresh[k] >> 6] = 0;
            } else {
                std::fill(seen.begin(), seen.end(), 0);
            }
        } else {
            for (size_t k = 0; k < seen.size(); ++k) {
                for (uint64_t w = seen[k]; w != 0; w &= w - 1)
                    f(uint32_t(k * 64 + size_t(std::countr_zero(w))));
                seen[k] = 0;
            }
        }
    };
    if (count <= kDenseTrigrams || count * 2 <= bytes.size()) {
        if (overflow) {
            // Read back from the bits: ascending, so grouped by first byte already.
            out.trigrams.reserve(count);
            each([&](uint32_t v) { out.trigrams.push_back(v); });
            return;
        }
        // Grouped by first byte, each group in the order its trigrams first occur: the
        // recorder then hands each group to its bucket at once rather than one by one.
        std::array<uint32_t, kBuckets + 1> starts{};
        for (size_t k = 0; k < listed; ++k)
            ++starts[(fresh[k] >> 16) + 1];
        for (size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        out.trigrams.resize(listed);
        uint32_t *const grouped = out.trigrams.data();
        each([&](uint32_t v) { grouped[starts[v >> 16]++] = v; });
        return;
    }
    // About 1.44 bits per trigram leave half of the bits clear.
    out.entry.kind = vx::ProjectIndex::Filtered;
    out.filter.assign((count * 144 / 100 + 7) / 8 + 1, '\0');
    const uint64_t bits = out.filter.size() * 8;
    each([&](uint32_t v) { setBit(v, bits); });
}

// A document's or archive's trigrams are those of its bytes and of the text inside it, so a
// search of either can rule it out. One whose text is too large to take apart, or holds a part
// that cannot be read (encrypted, damaged), stays unindexed: always searched, so a search names
// what it could not read as the walk does.
void ProjectIndexBuilder::takeApartWithText(const std::string &path, std::string_view bytes,
                                            Prepared &out)
{
    if (!vx::readers::readsAsParts(path.substr(path.rfind('/') + 1), true, true)) {
        takeApart(bytes, out);
        return;
    }
    constexpr size_t kMostText = size_t(256) << 20;
    std::string all(bytes);
    bool unread = false;
    vx::readers::ReadOptions options;
    options.documents = options.archives = true;
    const bool whole = vx::readers::readParts(
        path, bytes, options,
        [&](const vx::readers::Part &part) {
            if (all.size() + part.bytes.size() >= kMostText)
                return false;
            all += '\n';
            all.append(part.bytes);
            return true;
        },
        [&](const std::string &, const std::string &) { unread = true; });
    if (whole && !unread)
        takeApart(all, out);
}

void ProjectIndexBuilder::prepare(const std::string &path, ReadBuffer &buffer, Prepared &out)
{
    out.entry = Entry{};
    out.entry.path = path;
    out.filter.clear();
    out.trigrams.clear();
    out.read = true;
    struct stat st
    {};
    if (readStable(path, buffer, st)) {
        out.entry.size = int64_t(st.st_size);
        out.entry.mtimeNs = nanoseconds(st.st_mtim);
        out.entry.ctimeNs = nanoseconds(st.st_ctim);
        takeApartWithText(path, buffer.view(), out);
        out.entry.reading = vx::ProjectIndex::readingOf(vx::autoReading(buffer.view()));
    }
    // Larger buffers are not kept for the next file.
    if (buffer.room.capacity() > kKeptBuffer)
        buffer = ReadBuffer{};
}

void ProjectIndexBuilder::addFile(const std::string &path)
{
    Prepared p;
    prepare(path, m_buffer, p);
    record(std::move(p.entry), p.trigrams, p.filter);
}

void ProjectIndexBuilder::PathFeed::add(std::vector<std::string> &paths)
{
    if (paths.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_paths.empty())
            m_paths.swap(paths);
        else
            std::move(paths.begin(), paths.end(), std::back_inserter(m_paths));
        m_forHelpers.notify_all();
    }
    paths.clear(); // the caller's to fill again
}

void ProjectIndexBuilder::PathFeed::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_forHelpers.notify_all();
    m_forRecorder.notify_all();
}

bool ProjectIndexBuilder::addFiles(const std::vector<std::string> &paths,
                                   const std::atomic<bool> &stop, const Reuse &reuse,
                                   int64_t *readCount)
{
    PathFeed feed;
    feed.m_paths = paths;
    feed.m_closed = true;
    return addFiles(feed, stop, reuse, readCount);
}

bool ProjectIndexBuilder::addFiles(PathFeed &feed, const std::atomic<bool> &stop,
                                   const Reuse &reuse, int64_t *readCount)
{
    // Helpers read and take apart the files ahead of this thread, which records them in
    // order; a ring of slots bounds how far ahead they run.
    constexpr size_t kAhead = 64;
    struct Slot
    {
        Prepared prepared;
        bool ready = false;
    };
    std::vector<Slot> ring(kAhead);
    // Each side wakes the other only when it waits: a wake-up is a system call. For the same
    // reason this thread, when it has to wait, waits for a batch of files rather than one.
    constexpr size_t kBatch = 8;
    std::mutex &mutex = feed.m_mutex;
    const std::vector<std::string> &paths = feed.m_paths; // guarded by mutex
    size_t next = 0;                                      // guarded by mutex
    size_t recorded = 0;                                  // guarded by mutex
    bool recorderWaits = false;                           // guarded by mutex
    size_t waitTo = 0;           // while it waits, the last file it waits for; guarded by mutex
    size_t missing = 0;          // of the files it waits for, those not ready; guarded by mutex
    unsigned helpersWaiting = 0; // guarded by mutex
    bool quit = false;           // guarded by mutex
    const auto work = [&] {
        ReadBuffer buffer;
        Prepared prepared;
        std::string path;
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(mutex);
                ++helpersWaiting;
                feed.m_forHelpers.wait(lock, [&] {
                    return quit
                           || (next < recorded + kAhead && (next < paths.size() || feed.m_closed));
                });
                --helpersWaiting;
                if (quit || next >= paths.size())
                    return;
                i = next++;
                // Copied: more paths may come meanwhile and move the others.
                path = paths[i];
            }
            // A file's lists and filter go back and forth through the ring, so their room is
            // reused rather than allocated and faulted in for every file; a big file's is not kept.
            if (prepared.trigrams.capacity() > kKeptTrigrams)
                std::vector<uint32_t>().swap(prepared.trigrams);
            if (prepared.filter.capacity() > kKeptTrigrams)
                std::string().swap(prepared.filter);
            if (!reuse || !reuse(i, prepared))
                prepare(path, buffer, prepared);
            std::lock_guard lock(mutex);
            std::swap(ring[i % kAhead].prepared, prepared);
            ring[i % kAhead].ready = true;
            // Every file not yet recorded is at or after the first one waited for.
            if (recorderWaits && i <= waitTo && --missing == 0)
                feed.m_forRecorder.notify_one();
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> helpers;
    for (unsigned k = 0; k < threads; ++k)
        helpers.emplace_back(work);
    const auto notReady = [&](size_t from, size_t to) { // guarded by mutex
        size_t count = 0;
        for (size_t k = from; k <= to; ++k)
            count += !ring[k % kAhead].ready;
        return count;
    };
    bool complete = true;
    std::vector<Prepared> batch(kAhead);
    for (size_t i = 0; complete;) {
        size_t taken = 0;
        {
            std::unique_lock lock(mutex);
            if (!ring[i % kAhead].ready) {
                waitTo = i + kBatch - 1;
                missing = notReady(i, waitTo);
                recorderWaits = true;
                feed.m_forRecorder.wait(lock, [&] {
                    if (feed.m_closed && waitTo >= paths.size()) {
                        // No more paths come: only the files that came are waited for.
                        if (i >= paths.size())
                            return true;
                        waitTo = paths.size() - 1;
                        missing = notReady(i, waitTo);
                    }
                    return missing == 0;
                });
                recorderWaits = false;
            }
            // Takes every file ready in turn.
            for (; taken < kAhead && ring[(i + taken) % kAhead].ready; ++taken) {
                std::swap(batch[taken], ring[(i + taken) % kAhead].prepared);
                ring[(i + taken) % kAhead].ready = false;
            }
        }
        if (taken == 0) // the feed is closed and every file recorded
            break;
        for (size_t k = 0; k < taken && complete; ++k) {
            if (stop) {
                complete = false;
                break;
            }
            if (batch[k].read && readCount)
                ++*readCount;
            record(std::move(batch[k].entry), batch[k].trigrams, batch[k].filter);
        }
        i += taken;
        std::lock_guard lock(mutex);
        recorded += taken;
        if (helpersWaiting > 0)
            feed.m_forHelpers.notify_all();
    }
    complete = complete && !stop; // the feed may have been closed because of a stop
    {
        std::lock_guard lock(mutex);
        quit = true;
        feed.m_forHelpers.notify_all();
    }
    for (auto &t : helpers)
        t.join();
    return complete;
}

void ProjectIndexBuilder::addKnown(const std::string &path, int64_t size, int64_t mtimeNs,
                                   int64_t ctimeNs, vx::ProjectIndex::Kind kind,
                                   vx::ProjectIndex::Reading reading,
                                   const std::vector<uint32_t> &trigrams, std::string_view filter)
{
    static const std::vector<uint32_t> none;
    Entry entry{path, size, mtimeNs, ctimeNs, kind, reading};
    record(std::move(entry), kind == vx::ProjectIndex::Listed ? trigrams : none,
           kind == vx::ProjectIndex::Filtered ? filter : std::string_view());
}

void ProjectIndexBuilder::record(Entry entry, const std::vector<uint32_t> &trigrams,
                                 std::string_view filter)
{
    const uint32_t number = uint32_t(m_files.size());
    // Beyond this many files, files are searched, not indexed.
    if (m_files.size() > kLastNumber) {
        entry.kind = vx::ProjectIndex::NotIndexed;
        entry.reading = vx::ProjectIndex::UnknownReading;
        m_files.push_back(std::move(entry));
        return;
    }
    if (!filter.empty()) {
        entry.filterOffset = m_filtersSize;
        entry.filterLength = filter.size();
        char *copy = static_cast<char *>(m_arena.take(filter.size()));
        std::memcpy(copy, filter.data(), filter.size());
        m_filters.emplace_back(copy, filter.size());
        m_filtersSize += filter.size();
    }
    // A file's trigrams come grouped by bucket (by first byte): each group goes to its bucket
    // at once.
    const size_t n = trigrams.size();
    for (size_t k = 0; k < n;) {
        const uint32_t b = trigrams[k] >> 16;
        size_t end = k + 1;
        while (end < n && trigrams[end] >> 16 == b)
            ++end;
        Bucket &bucket = m_buckets[b];
        if (bucket.marked != number + 1) {
            bucket.marks.push({number, 0}, m_arena);
            bucket.marked = number + 1;
        }
        bucket.marks.back().count += uint32_t(end - k);
        // The last two bytes of each trigram.
        bucket.lows.append(trigrams.data() + k, end - k, m_arena);
        k = end;
    }
    m_files.push_back(std::move(entry));
}

std::string ProjectIndexBuilder::bytes() const
{
    const Image whole = image();
    std::string out;
    out.reserve(whole.size);
    for (const std::string_view piece : whole.pieces)
        out.append(piece);
    return out;
}

ProjectIndexBuilder::Image ProjectIndexBuilder::image() const
{
    // What the pieces point into, besides the builder.
    struct Kept
    {
        std::string head;          // the header and the file table
        vx::LargeBuffer table;     // fresh, every byte written
        std::vector<Arena> arenas; // the lists, made on several threads
    };
    const auto kept = std::make_shared<Kept>();
    std::string &head = kept->head;
    head.assign(vx::ProjectIndex::kHeaderSize, '\0');
    std::memcpy(head.data(), vx::ProjectIndex::kMagic, 8);
    const uint32_t files = uint32_t(m_files.size());
    std::memcpy(head.data() + 8, &files, 4);

    const size_t filesOffset = head.size();
    std::string_view previous;
    for (const Entry &f : m_files) {
        size_t shared = 0;
        while (shared < previous.size() && shared < f.path.size()
               && previous[shared] == f.path[shared])
            ++shared;
        putVarint(head, shared);
        putVarint(head, f.path.size() - shared);
        head.append(f.path, shared);
        putVarint(head, f.kind);
        putVarint(head, f.reading);
        putVarint(head, uint64_t(std::max<int64_t>(f.size, 0)));
        putSigned(head, f.mtimeNs);
        putSigned(head, f.ctimeNs);
        if (f.kind == vx::ProjectIndex::Filtered) {
            putVarint(head, f.filterOffset);
            putVarint(head, f.filterLength);
        }
        previous = f.path;
    }
    const size_t tableOffset = head.size();

    // Per bucket, on as many threads as there are cores: count each trigram's files, place the
    // numbers by trigram (file order is kept within a trigram), then write the lists in
    // ascending trigram order. The buckets' lists are then put one after the other.
    struct Lists
    {
        std::string_view postings;   // in the worker's arena
        std::vector<uint32_t> table; // per list its trigram and its offset in postings
    };
    std::vector<Lists> lists(kBuckets);
    std::atomic<uint32_t> nextBucket{0};
    size_t most = 1;
    for (const Bucket &bucket : m_buckets)
        most = std::max(most, bucket.lows.size());
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<Arena> &arenas = kept->arenas;
    arenas.resize(threads);
    const auto work = [&](Arena &arena) {
        std::vector<uint32_t> starts, next;
        // Room for the numbers of the largest bucket, taken once and never cleared.
        const vx::LargeBuffer numberRoom(most * sizeof(uint32_t));
        auto *const numbers = reinterpret_cast<uint32_t *>(numberRoom.data());
        for (uint32_t b; (b = nextBucket++) < kBuckets;) {
            const Bucket &bucket = m_buckets[b];
            if (bucket.lows.size() == 0)
                continue;
            starts.assign(0x10000 + 1, 0);
            bucket.lows.forEach([&](uint16_t v) { ++starts[v + 1]; });
            for (size_t k = 1; k < starts.size(); ++k)
                starts[k] += starts[k - 1];
            next.assign(starts.begin(), starts.end() - 1);
            auto marks = bucket.marks.reader();
            uint32_t left = 0, file = 0;
            bucket.lows.forEach([&](uint16_t v) {
                while (left == 0) {
                    const Mark &m = marks.next();
                    file = m.number;
                    left = m.count;
                }
                --left;
                numbers[next[v]++] = file;
            });
            // A gap takes at most five bytes; only the room written is faulted in.
            char *const start = static_cast<char *>(arena.take(starts.back() * 5));
            char *at = start;
            Lists &out = lists[b];
            for (uint32_t low = 0; low < 0x10000; ++low) {
                if (starts[low] == starts[low + 1])
                    continue;
                out.table.push_back(b << 16 | low);
                out.table.push_back(uint32_t(at - start));
                uint32_t lastPlusOne = 0;
                for (uint32_t k = starts[low]; k < starts[low + 1]; ++k) {
                    at = putVarint(at, numbers[k] + 1 - lastPlusOne);
                    lastPlusOne = numbers[k] + 1;
                }
            }
            out.postings = {start, size_t(at - start)};
            arena.giveBack(start, out.postings.size());
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned k = 1; k < threads; ++k)
            helpers.emplace_back(work, std::ref(arenas[k]));
        work(arenas[0]);
    }
    uint32_t trigrams = 0;
    size_t postingsLength = 0;
    for (const Lists &l : lists) {
        trigrams += uint32_t(l.table.size() / 2);
        postingsLength += l.postings.size();
    }
    std::memcpy(head.data() + 12, &trigrams, 4);
    const size_t postingsOffset = tableOffset + (size_t(trigrams) + 1) * 8;
    const size_t filtersOffset = postingsOffset + postingsLength;
    const size_t total = filtersOffset + m_filtersSize;
    putU64(head, 16, filesOffset);
    putU64(head, 24, tableOffset - filesOffset);
    putU64(head, 32, tableOffset);
    putU64(head, 40, postingsOffset);
    putU64(head, 48, postingsLength);
    putU64(head, 56, filtersOffset);
    putU64(head, 64, m_filtersSize);
    putU64(head, 72, total);

    const size_t tableSize = (size_t(trigrams) + 1) * 8;
    kept->table = vx::LargeBuffer(tableSize);
    char *entry = kept->table.data();
    const auto tableEntry = [&](uint32_t trigram, uint32_t listOffset) {
        std::memcpy(entry, &trigram, 4);
        std::memcpy(entry + 4, &listOffset, 4);
        entry += 8;
    };
    size_t base = 0;
    for (const Lists &l : lists) {
        for (size_t k = 0; k < l.table.size(); k += 2)
            tableEntry(l.table[k], uint32_t(base + l.table[k + 1]));
        base += l.postings.size();
    }
    tableEntry(vx::ProjectIndex::kTableEnd, uint32_t(postingsLength));

    Image image;
    image.size = total;
    image.pieces.reserve(2 + lists.size() + m_filters.size());
    image.pieces.push_back(head);
    image.pieces.emplace_back(kept->table.data(), tableSize);
    for (const Lists &l : lists)
        if (!l.postings.empty())
            image.pieces.push_back(l.postings);
    image.pieces.insert(image.pieces.end(), m_filters.begin(), m_filters.end());
    vx::ProjectIndex::Checksum sum;
    for (const std::string_view piece : image.pieces)
        sum.add(piece);
    putU64(head, vx::ProjectIndex::kChecksumAt, sum.value());
    image.kept = kept;
    return image;
}

namespace vx {

IoResult writeProjectIndexTemporary(const std::string &indexFile,
                                    const ProjectIndexBuilder &builder, std::string &temporary)
{
    const ProjectIndexBuilder::Image bytes = builder.image();
    if (bytes.size >= (uint64_t(1) << 32) + ProjectIndex::kHeaderSize)
        return IoResult::failure("The content index would be larger than 4 GiB");
    // Not flushed to the disk: a torn index fails its checksum and is not trusted, and a make
    // or update writes it again.
    return writeTemporary(indexFile, bytes.pieces, temporary, Flush::Skip);
}

std::vector<std::string> listedPaths(const ProjectPaths &paths)
{
    std::vector<std::string> out;
    const auto list = readWholeFile(paths.listFile);
    const auto names = readWholeFile(paths.namesFile);
    if (!list || !names)
        return out;
    std::string_view rest = *list;
    // The header line first, then one line per directory.
    bool header = true;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(rest.size(), end + 1));
        if (header || line.empty()) {
            header = false;
            continue;
        }
        const auto ref = parseProjectDirectoryLine(line);
        if (!ref.ok || ref.offset >= int64_t(names->size()))
            continue;
        const std::string_view block = std::string_view(*names).substr(
            size_t(ref.offset), size_t(std::min<int64_t>(ref.length, names->size() - ref.offset)));
        size_t cursor = 0;
        for (std::string name = nextProjectName(block, cursor); !name.empty();
             name = nextProjectName(block, cursor))
            out.push_back(ref.dir + name);
    }
    return out;
}

IndexUpdate updateProjectIndex(const ProjectPaths &paths)
{
    IndexUpdate update;
    const std::string indexFile = indexFileOf(paths.listFile);
    const std::vector<std::string> listed = listedPaths(paths);
    // A file whose size and times match the old index keeps its trigrams.
    const auto unchanged = [](const ProjectIndex::File &f, const struct stat &st) {
        // A file of an index without readings is read again to learn its reading.
        return f.kind != ProjectIndex::NotIndexed && f.reading != ProjectIndex::UnknownReading
               && f.size == int64_t(st.st_size) && f.mtimeNs == nanoseconds(st.st_mtim)
               && f.ctimeNs == nanoseconds(st.st_ctim);
    };
    // A listed file that is no longer there has nothing to read: it stays listed, not
    // indexed, and a search finds it gone as well.
    const auto gone = [](const std::string &path, struct stat &st) {
        return ::stat(path.c_str(), &st) != 0;
    };
    std::unique_ptr<ProjectIndex> old;
    std::vector<std::vector<uint32_t>> oldTrigrams;
    if (fileExists(indexFile)) {
        old = ProjectIndex::open(indexFile, update.oldProblem);
        // The same files in the same order, none changed: the index is current as it is.
        bool current = old && old->fileCount() == listed.size();
        int64_t missing = 0;
        for (uint32_t i = 0; current && i < listed.size(); ++i) {
            const ProjectIndex::File &f = old->file(i);
            struct stat st
            {};
            const bool isGone = gone(listed[i], st);
            missing += isGone;
            current = f.path == listed[i]
                      && (isGone ? f.kind == ProjectIndex::NotIndexed : unchanged(f, st));
        }
        if (current) {
            update.files = int64_t(listed.size());
            update.missing = missing;
            return update;
        }
        if (old && !old->fileTrigrams(oldTrigrams, update.oldProblem))
            old.reset();
    } else {
        update.oldProblem = "does not exist";
    }
    std::atomic<int64_t> missing{0};
    // Called by the helpers at once: reads the old index only.
    const auto reuse = [&](size_t i, ProjectIndexBuilder::Prepared &out) {
        struct stat st
        {};
        if (gone(listed[i], st)) {
            out.entry
                = {listed[i], 0, 0, 0, ProjectIndex::NotIndexed, ProjectIndex::UnknownReading};
            out.trigrams.clear();
            out.filter.clear();
            out.read = false;
            ++missing;
            return true;
        }
        const auto number = old ? old->find(listed[i], uint32_t(i)) : std::nullopt;
        if (!number || !unchanged(old->file(*number), st))
            return false;
        // An older index holds a document's or archive's bytes only: its text is read now.
        const std::string_view name = std::string_view(listed[i]).substr(listed[i].rfind('/') + 1);
        if (!old->holdsPartText() && vx::readers::readsAsParts(name, true, true))
            return false;
        const ProjectIndex::File &f = old->file(*number);
        out.entry = {listed[i], f.size, f.mtimeNs, f.ctimeNs, f.kind, f.reading};
        out.trigrams = oldTrigrams[*number];
        out.filter = old->filterBytes(*number);
        out.read = false;
        return true;
    };
    ProjectIndexBuilder builder;
    const std::atomic<bool> never{false};
    builder.addFiles(listed, never, reuse, &update.reindexed);
    update.files = int64_t(builder.fileCount());
    update.missing = missing;
    old.reset();
    oldTrigrams.clear();
    std::string temporary;
    update.result = writeTemporary(indexFile, builder.image().pieces, temporary, Flush::Skip);
    if (update.result)
        update.result = commitTemporary(temporary, indexFile);
    return update;
}

} // namespace vx
