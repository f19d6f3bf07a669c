#include "index/projectindexwriter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace vx {

namespace {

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

// What the pieces point into, besides the parts.
struct Kept
{
    std::string head;          // the header and the file table
    LargeBuffer table;         // fresh, every byte written
    std::vector<Arena> arenas; // the lists, made on several threads
};

// The header, its offsets left for later, and the file table; each path shares its start
// with the path before.
void putHeadAndFiles(std::string &head, const std::vector<IndexEntry> &files, bool textInside)
{
    head.assign(ProjectIndex::kHeaderSize, '\0');
    // The two versions differ only in what a document's or archive's trigrams are.
    std::memcpy(head.data(), textInside ? ProjectIndex::kMagic : ProjectIndex::kSecondMagic, 8);
    const uint32_t count = uint32_t(files.size());
    std::memcpy(head.data() + 8, &count, 4);
    std::string_view previous;
    for (const IndexEntry &f : files) {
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
        if (f.kind == ProjectIndex::Filtered) {
            putVarint(head, f.filterOffset);
            putVarint(head, f.filterLength);
        }
        previous = f.path;
    }
}

// One bucket's lists: the postings one after the other, and per list its trigram and its
// offset in the postings.
struct Lists
{
    std::string_view postings;   // in the worker's arena
    std::vector<uint32_t> table; // trigram, offset, trigram, offset...
};

// Counts each trigram's files and places the numbers by trigram (file order is kept within a
// trigram): numbers[starts[low]..starts[low + 1]) are the files of trigram b << 16 | low.
void placeNumbers(const TrigramBucket &bucket, std::vector<uint32_t> &starts,
                  std::vector<uint32_t> &next, uint32_t *numbers)
{
    starts.assign(0x10000 + 1, 0);
    bucket.lows.forEach([&](uint16_t v) { ++starts[v + 1]; });
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    next.assign(starts.begin(), starts.end() - 1);
    auto marks = bucket.marks.reader();
    uint32_t left = 0, file = 0;
    bucket.lows.forEach([&](uint16_t v) {
        while (left == 0) {
            const BucketMark &m = marks.next();
            file = m.number;
            left = m.count;
        }
        --left;
        numbers[next[v]++] = file;
    });
}

// Writes the lists in ascending trigram order, each as the gaps between its file numbers.
void writeLists(uint32_t b, const std::vector<uint32_t> &starts, const uint32_t *numbers,
                Arena &arena, Lists &out)
{
    // A gap takes at most five bytes; only the room written is faulted in.
    char *const start = static_cast<char *>(arena.take(starts.back() * 5));
    char *at = start;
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

// Every bucket's lists, made on as many threads as there are cores (up to four), each thread
// in its own arena.
std::vector<Lists> bucketLists(const std::vector<TrigramBucket> &buckets,
                               std::vector<Arena> &arenas)
{
    std::vector<Lists> lists(buckets.size());
    std::atomic<uint32_t> nextBucket{0};
    size_t most = 1;
    for (const TrigramBucket &bucket : buckets)
        most = std::max(most, bucket.lows.size());
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    arenas.resize(threads);
    const auto work = [&](Arena &arena) {
        std::vector<uint32_t> starts, next;
        // Room for the numbers of the largest bucket, taken once and never cleared.
        const LargeBuffer numberRoom(most * sizeof(uint32_t));
        auto *const numbers = reinterpret_cast<uint32_t *>(numberRoom.data());
        for (uint32_t b; (b = nextBucket++) < buckets.size();) {
            if (buckets[b].lows.size() == 0)
                continue;
            placeNumbers(buckets[b], starts, next, numbers);
            writeLists(b, starts, numbers, arena, lists[b]);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned k = 1; k < threads; ++k)
            helpers.emplace_back(work, std::ref(arenas[k]));
        work(arenas[0]);
    }
    return lists;
}

// The table of every list's trigram and offset in the postings, the buckets' postings put one
// after the other, closed by an end entry.
void writeTable(LargeBuffer &table, const std::vector<Lists> &lists, size_t tableSize,
                size_t postingsLength)
{
    table = LargeBuffer(tableSize);
    char *entry = table.data();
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
    tableEntry(ProjectIndex::kTableEnd, uint32_t(postingsLength));
}

} // namespace

IndexImage indexImage(const IndexParts &parts)
{
    const auto kept = std::make_shared<Kept>();
    std::string &head = kept->head;
    putHeadAndFiles(head, parts.files, parts.textInside);
    const size_t filesOffset = ProjectIndex::kHeaderSize;
    const size_t tableOffset = head.size();
    const std::vector<Lists> lists = bucketLists(parts.buckets, kept->arenas);
    uint32_t trigrams = 0;
    size_t postingsLength = 0;
    for (const Lists &l : lists) {
        trigrams += uint32_t(l.table.size() / 2);
        postingsLength += l.postings.size();
    }
    std::memcpy(head.data() + 12, &trigrams, 4);
    const size_t tableSize = (size_t(trigrams) + 1) * 8;
    const size_t postingsOffset = tableOffset + tableSize;
    const size_t filtersOffset = postingsOffset + postingsLength;
    const size_t total = filtersOffset + parts.filtersSize;
    putU64(head, 16, filesOffset);
    putU64(head, 24, tableOffset - filesOffset);
    putU64(head, 32, tableOffset);
    putU64(head, 40, postingsOffset);
    putU64(head, 48, postingsLength);
    putU64(head, 56, filtersOffset);
    putU64(head, 64, parts.filtersSize);
    putU64(head, 72, total);
    writeTable(kept->table, lists, tableSize, postingsLength);

    IndexImage image;
    image.size = total;
    image.pieces.reserve(2 + lists.size() + parts.filters.size());
    image.pieces.push_back(head);
    image.pieces.emplace_back(kept->table.data(), tableSize);
    for (const Lists &l : lists)
        if (!l.postings.empty())
            image.pieces.push_back(l.postings);
    image.pieces.insert(image.pieces.end(), parts.filters.begin(), parts.filters.end());
    ProjectIndex::Checksum sum;
    for (const std::string_view piece : image.pieces)
        sum.add(piece);
    putU64(head, ProjectIndex::kChecksumAt, sum.value());
    image.kept = kept;
    return image;
}

} // namespace vx
