/*
 * Turns what a builder gathered into the bytes of an index, handed back as pieces rather than one
 * buffer. bucketLists spreads the trigram buckets over up to four threads, each writing one
 * bucket's lists at a time as varint gaps into its own arena. writeTable then joins the buckets'
 * list entries into one trigram table, and indexHeader records every section's offset.
 * IndexFileTable::add encodes each file against the path before it, so entries must be added in
 * file-number order.
 */
#include "index/projectindexwriter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace vx {

// Seven bits a byte, lowest first, with the high bit set while more bytes follow: 300 becomes 0xAC
// 0x02, and 127 stays one byte. A uint32_t takes at most five bytes.
char *putVarint(char *out, uint64_t v)
{
    while (v >= 0x80) {
        *out++ = char(v | 0x80);
        v >>= 7;
    }
    *out++ = char(v);
    return out;
}

namespace {

// Host byte order; at + 8 must lie within out, which the header's fixed size ensures.
void putU64(std::string &out, size_t at, uint64_t v)
{
    std::memcpy(out.data() + at, &v, 8);
}

void appendVarint(std::string &out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// Zigzag, so small negative times stay short: 0 gives 0, -1 gives 1, 1 gives 2, -2 gives 3.
void putSigned(std::string &out, int64_t v)
{
    appendVarint(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63));
}

// What the pieces point into, besides the parts.
struct Kept
{
    std::string head;          // the header
    LargeBuffer table;         // fresh, every byte written
    std::vector<Arena> arenas; // the lists, made on several threads
};

// Counts each trigram's files and places the numbers by trigram (file order is kept within a
// trigram): numbers[starts[low]..starts[low + 1]) are the files of trigram b << 16 | low.
void placeNumbers(const TrigramBucket &bucket, std::vector<uint32_t> &starts,
                  std::vector<uint32_t> &next, uint32_t *numbers)
{
    // One count per low 16 bits, shifted up by one so that the running sum leaves starts[low] as
    // the first slot of low. Lows 5, 5, 7 give starts[5] = 0, starts[6] = 2, starts[7] = 2,
    // starts[8] = 3.
    starts.assign(0x10000 + 1, 0);
    bucket.lows.forEach([&](uint16_t v) { ++starts[v + 1]; });
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    next.assign(starts.begin(), starts.end() - 1);
    auto marks = bucket.marks.reader();
    // Each mark stands for a run of count lows that belong to file number; a mark with count zero
    // is passed over by the inner loop.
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
                Arena &arena, BucketLists &out)
{
    // A gap takes at most five bytes; only the room written is faulted in.
    char *const start = static_cast<char *>(arena.take(starts.back() * 5));
    char *at = start;
    // Every list that is not empty adds four fields (kBucketListFields) to out.table: trigram,
    // offset into this bucket's postings, first file, last file.
    for (uint32_t low = 0; low < 0x10000; ++low) {
        if (starts[low] == starts[low + 1])
            continue;
        out.table.push_back(b << 16 | low);
        out.table.push_back(uint32_t(at - start));
        out.table.push_back(numbers[starts[low]]);
        out.table.push_back(numbers[starts[low + 1] - 1]);
        uint32_t lastPlusOne = 0;
        for (uint32_t k = starts[low]; k < starts[low + 1]; ++k) {
            // Gaps are measured from the previous number plus one, so file 0 is written as 1, and
            // files 3 and 7 as 4 and 4.
            at = putVarint(at, numbers[k] + 1 - lastPlusOne);
            lastPlusOne = numbers[k] + 1;
        }
    }
    out.postings = {start, size_t(at - start)};
    arena.giveBack(start, out.postings.size());
}

} // namespace

std::vector<BucketLists> bucketLists(const std::vector<TrigramBucket> &buckets,
                                     std::vector<Arena> &arenas)
{
    std::vector<BucketLists> lists(buckets.size());
    std::atomic<uint32_t> nextBucket{0};
    size_t most = 1;
    for (const TrigramBucket &bucket : buckets)
        most = std::max(most, bucket.lows.size());
    // A hardware_concurrency of 0, meaning unknown, still gives one thread.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    arenas.resize(threads);
    const auto work = [&](Arena &arena) {
        std::vector<uint32_t> starts, next;
        // Room for the numbers of the largest bucket, taken once and never cleared.
        const LargeBuffer numberRoom(most * sizeof(uint32_t));
        auto *const numbers = reinterpret_cast<uint32_t *>(numberRoom.data());
        // The shared counter hands each bucket to exactly one thread, which writes only lists[b].
        // The result therefore does not depend on which thread took which bucket.
        for (uint32_t b; (b = nextBucket++) < buckets.size();) {
            if (buckets[b].lows.size() == 0)
                continue;
            placeNumbers(buckets[b], starts, next, numbers);
            writeLists(b, starts, numbers, arena, lists[b]);
        }
    };
    {
        // The jthreads join when this block ends, so every list is finished before lists is
        // returned; the calling thread works too, in arenas[0].
        std::vector<std::jthread> helpers;
        for (unsigned k = 1; k < threads; ++k)
            helpers.emplace_back(work, std::ref(arenas[k]));
        work(arenas[0]);
    }
    return lists;
}

namespace {

// The table of every list's trigram and offset in the postings, the buckets' postings put one
// after the other, closed by an end entry.
void writeTable(LargeBuffer &table, const std::vector<BucketLists> &lists, size_t tableSize,
                size_t postingsLength)
{
    table = LargeBuffer(tableSize);
    char *entry = table.data();
    const auto tableEntry = [&](uint32_t trigram, uint32_t listOffset) {
        std::memcpy(entry, &trigram, 4);
        std::memcpy(entry + 4, &listOffset, 4);
        entry += 8;
    };
    // base is the length of the earlier buckets' postings. These offsets hold only because
    // indexImage lays the postings out in the same bucket order.
    size_t base = 0;
    for (const BucketLists &l : lists) {
        for (size_t k = 0; k < l.table.size(); k += kBucketListFields)
            tableEntry(l.table[k], uint32_t(base + l.table[k + 1]));
        base += l.postings.size();
    }
    // The end entry's offset is the total postings length, so the last list's length is the
    // difference from this offset.
    tableEntry(ProjectIndex::kTableEnd, uint32_t(postingsLength));
}

} // namespace

void IndexFileTable::add(const IndexEntry &f)
{
    // Only the part after the common start is stored: after "src/a.cpp", "src/b.cpp" is written as
    // 4, 5, "b.cpp".
    size_t shared = 0;
    while (shared < m_previous.size() && shared < f.path.size()
           && m_previous[shared] == f.path[shared])
        ++shared;
    appendVarint(m_bytes, shared);
    appendVarint(m_bytes, f.path.size() - shared);
    m_bytes.append(f.path, shared);
    appendVarint(m_bytes, f.kind);
    appendVarint(m_bytes, f.reading);
    // A negative size is stored as 0.
    appendVarint(m_bytes, uint64_t(std::max<int64_t>(f.size, 0)));
    putSigned(m_bytes, f.mtimeNs);
    putSigned(m_bytes, f.ctimeNs);
    // Only filtered files carry a filter's place in the filters section.
    if (f.kind == ProjectIndex::Filtered) {
        appendVarint(m_bytes, f.filterOffset);
        appendVarint(m_bytes, f.filterLength);
    }
    m_previous = f.path;
    ++m_count;
}

uint64_t indexSize(const IndexLayout &layout)
{
    // The trigram table has one 8-byte entry per trigram plus the end entry.
    return ProjectIndex::kHeaderSize + layout.fileTableLength + (uint64_t(layout.trigrams) + 1) * 8
           + layout.postingsLength + layout.filtersLength;
}

std::string indexHeader(const IndexLayout &layout)
{
    std::string head(ProjectIndex::kHeaderSize, '\0');
    // The two versions differ only in what a document's or archive's trigrams are.
    std::memcpy(head.data(), layout.textInside ? ProjectIndex::kMagic : ProjectIndex::kSecondMagic,
                8);
    // The two counts take bytes 8 to 15; eight 64-bit fields follow, from byte 16 up to byte 79.
    std::memcpy(head.data() + 8, &layout.files, 4);
    std::memcpy(head.data() + 12, &layout.trigrams, 4);
    const uint64_t filesOffset = ProjectIndex::kHeaderSize;
    const uint64_t tableOffset = filesOffset + layout.fileTableLength;
    const uint64_t postingsOffset = tableOffset + (uint64_t(layout.trigrams) + 1) * 8;
    const uint64_t filtersOffset = postingsOffset + layout.postingsLength;
    putU64(head, 16, filesOffset);
    putU64(head, 24, layout.fileTableLength);
    putU64(head, 32, tableOffset);
    putU64(head, 40, postingsOffset);
    putU64(head, 48, layout.postingsLength);
    putU64(head, 56, filtersOffset);
    putU64(head, 64, layout.filtersLength);
    putU64(head, 72, indexSize(layout));
    return head;
}

IndexImage indexImage(const IndexParts &parts)
{
    // The head, the trigram table and the arenas are shared with the image, so the pieces that
    // point into them stay good as long as the image lives.
    const auto kept = std::make_shared<Kept>();
    const std::vector<BucketLists> lists = bucketLists(parts.buckets, kept->arenas);
    IndexLayout layout;
    layout.files = parts.files.count();
    layout.fileTableLength = parts.files.bytes().size();
    layout.filtersLength = parts.filtersSize;
    layout.textInside = parts.textInside;
    for (const BucketLists &l : lists) {
        layout.trigrams += uint32_t(l.table.size() / kBucketListFields);
        layout.postingsLength += l.postings.size();
    }
    kept->head = indexHeader(layout);
    const size_t tableSize = (size_t(layout.trigrams) + 1) * 8;
    writeTable(kept->table, lists, tableSize, layout.postingsLength);

    IndexImage image;
    image.size = indexSize(layout);
    // Pieces go in the order the header's offsets give: header, file table, trigram table,
    // postings of each non-empty bucket, filters.
    image.pieces.reserve(3 + lists.size() + parts.filters.size());
    image.pieces.push_back(kept->head);
    image.pieces.push_back(parts.files.bytes());
    image.pieces.emplace_back(kept->table.data(), tableSize);
    for (const BucketLists &l : lists)
        if (!l.postings.empty())
            image.pieces.push_back(l.postings);
    image.pieces.insert(image.pieces.end(), parts.filters.begin(), parts.filters.end());
    // The sum covers the header while its checksum field is still zero. The value is then written
    // into kept->head in place, and the first piece points into that same string, so the image
    // carries it.
    ProjectIndex::Checksum sum;
    for (const std::string_view piece : image.pieces)
        sum.add(piece);
    putU64(kept->head, ProjectIndex::kChecksumAt, sum.value());
    image.kept = kept;
    return image;
}

} // namespace vx
