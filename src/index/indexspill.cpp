/*
 * Sets aside batches of an index's trigram lists and filters in a scratch file without a name,
 * then merges them into the final index file. add appends each batch's filters, then a table of
 * 16-byte entries (trigram, list length, first, last), then its posting bytes, and records in a
 * Batch where each part starts. writeIndex walks all batches' tables in trigram order twice
 * through merge. The first walk sizes each merged list and builds the trigram table. The second
 * copies the lists, recoding only the first number of each batch's part. Sink buffers the output
 * and sums it, and the sum is written last at a fixed offset.
 */
#include "index/indexspill.h"

#include "index/projectindex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

// The read buffer is 256 KiB per Reader, and the write buffer is 1 MiB.
constexpr size_t kReadRoom = size_t(256) << 10;
constexpr size_t kWriteRoom = size_t(1) << 20;

IoResult failure(const char *what, int err)
{
    return IoResult::failure(std::string(what) + ": " + std::strerror(err), err);
}

// Loops until all n bytes are out, retrying on EINTR and continuing after short writes. With `at`,
// it uses pwrite at *at and advances *at; without it, it writes at the file position. A zero-byte
// write counts as a failure with errno EIO, so the loop cannot spin.
bool writeWhole(int fd, const char *p, size_t n, uint64_t *at)
{
    while (n > 0) {
        const ssize_t w = at ? ::pwrite(fd, p, n, off_t(*at)) : ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= size_t(w);
        if (at)
            *at += uint64_t(w);
    }
    return true;
}

// The byte count of v as a varint with 7 bits per byte: 127 takes 1, 128 takes 2, and 16384 takes
// 3.
size_t varintLength(uint64_t v)
{
    size_t n = 1;
    for (; v >= 0x80; v >>= 7)
        ++n;
    return n;
}

// The index as it is written, its checksum taken on the way.
class Sink
{
public:
    explicit Sink(int fd)
        : m_fd(fd)
    {
        m_room.reserve(kWriteRoom);
    }
    // Every byte goes through the checksum in call order, whether it is buffered or not. A piece
    // that does not fit flushes the buffer and is then written straight through, so the file keeps
    // the order of the calls.
    bool add(std::string_view bytes)
    {
        m_sum.add(bytes);
        if (m_room.size() + bytes.size() <= kWriteRoom) {
            m_room.append(bytes);
            return true;
        }
        return flush() && writeWhole(m_fd, bytes.data(), bytes.size(), nullptr);
    }
    // The buffer is cleared even after a failed write.
    bool flush()
    {
        const bool ok = writeWhole(m_fd, m_room.data(), m_room.size(), nullptr);
        m_room.clear();
        return ok;
    }
    uint64_t checksum() const { return m_sum.value(); }

private:
    int m_fd;
    std::string m_room;
    ProjectIndex::Checksum m_sum;
};

// Reads a stretch of the spill from start to end.
class Reader
{
public:
    // The buffer is at most 256 KiB and never larger than the stretch. A length of 0 gives an
    // empty buffer, and any read then fails with EIO.
    Reader(int fd, uint64_t at, uint64_t length)
        : m_fd(fd)
        , m_at(at)
        , m_end(at + length)
        , m_room(std::min<uint64_t>(kReadRoom, length), '\0')
    {}
    // Fails when the stretch ends before n bytes have been read.
    bool get(char *out, size_t n)
    {
        while (n > 0) {
            if (m_pos == m_len && !fill())
                return false;
            const size_t k = std::min(n, m_len - m_pos);
            std::memcpy(out, m_room.data() + m_pos, k);
            m_pos += k;
            out += k;
            n -= k;
        }
        return true;
    }
    // Hands n bytes to the sink straight from the buffer. `written` turns false only when the sink
    // fails; a read failure returns false and leaves it untouched, so the caller can tell the two
    // apart.
    bool copy(Sink &sink, uint64_t n, bool &written)
    {
        while (n > 0) {
            if (m_pos == m_len && !fill())
                return false;
            const size_t k = size_t(std::min<uint64_t>(n, m_len - m_pos));
            if (!sink.add({m_room.data() + m_pos, k})) {
                written = false;
                return false;
            }
            m_pos += k;
            n -= k;
        }
        return true;
    }
    // A varint's value and length.
    bool varint(uint64_t &v, size_t &length)
    {
        // Reads 7-bit groups, lowest first. The bytes 0x96 0x01 give 0x16 + (1 << 7) = 150, with
        // length 2. Ten bytes that all have the high bit set are damaged data and fail with EIO.
        v = 0;
        for (length = 0; length < 10; ++length) {
            char c;
            if (!get(&c, 1))
                return false;
            v |= uint64_t(static_cast<unsigned char>(c) & 0x7F) << (7 * length);
            if (!(static_cast<unsigned char>(c) & 0x80)) {
                ++length;
                return true;
            }
        }
        errno = EIO;
        return false;
    }

private:
    // Asking for more past the stretch's end fails with EIO, and so does a pread that returns 0
    // bytes. pread at m_at leaves the descriptor's file position alone, so readers of different
    // stretches can share one descriptor.
    bool fill()
    {
        if (m_at >= m_end) {
            errno = EIO;
            return false;
        }
        const size_t want = size_t(std::min<uint64_t>(m_room.size(), m_end - m_at));
        ssize_t r;
        do
            r = ::pread(m_fd, m_room.data(), want, off_t(m_at));
        while (r < 0 && errno == EINTR);
        if (r <= 0) {
            if (r == 0)
                errno = EIO;
            return false;
        }
        m_at += uint64_t(r);
        m_pos = 0;
        m_len = size_t(r);
        return true;
    }

    int m_fd;
    uint64_t m_at;
    uint64_t m_end;
    std::string m_room;
    size_t m_pos = 0;
    size_t m_len = 0;
};

// A batch's list entries in trigram order.
struct Entries
{
    // An entry is four native uint32_t, 16 bytes, so a batch's table is a stretch of count * 16
    // bytes.
    Entries(int fd, uint64_t at, uint64_t count)
        : reader(fd, at, count * 16)
        , left(count)
    {}
    // At the end it returns true with valid false; it returns false only when a read fails.
    bool next()
    {
        if (left == 0) {
            valid = false;
            return true;
        }
        --left;
        uint32_t e[4];
        if (!reader.get(reinterpret_cast<char *>(e), sizeof e))
            return false;
        trigram = e[0];
        length = e[1];
        first = e[2];
        last = e[3];
        valid = true;
        return true;
    }
    Reader reader;
    uint64_t left;
    bool valid = false;
    uint32_t trigram = 0, length = 0, first = 0, last = 0;
};

// Walks the batches' entries in trigram order; for each trigram calls each(batch, entry) for
// the batches that hold it, in batch order, then done(trigram).
template<typename Each, typename Done>
bool merge(std::vector<Entries> &batches, Each each, Done done)
{
    // Each batch is primed with its first entry. With batch A holding 5 and 9 and batch B holding
    // 5 and 7, the calls are each(0, A5), each(1, B5), done(5), each(1, B7), done(7), each(0, A9),
    // done(9). A false from `each` or a failed read ends the walk with false.
    for (Entries &e : batches)
        if (!e.next())
            return false;
    for (;;) {
        uint32_t least = ProjectIndex::kTableEnd;
        for (const Entries &e : batches)
            if (e.valid)
                least = std::min(least, e.trigram);
        if (least == ProjectIndex::kTableEnd)
            return true;
        for (size_t b = 0; b < batches.size(); ++b) {
            Entries &e = batches[b];
            if (!e.valid || e.trigram != least)
                continue;
            if (!each(b, e) || !e.next())
                return false;
        }
        done(least);
    }
}

} // namespace

IndexSpill::IndexSpill(std::string folder)
    : m_folder(std::move(folder))
{}

IndexSpill::~IndexSpill()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Appends at m_end and advances it by what was written, so m_end is always where the next part of
// a batch starts.
IoResult IndexSpill::put(std::string_view bytes)
{
    if (!writeWhole(m_fd, bytes.data(), bytes.size(), &m_end))
        return failure("Cannot set aside the content index's lists", errno);
    return IoResult::success();
}

IoResult IndexSpill::add(const std::vector<std::string_view> &filters,
                         const std::vector<BucketLists> &lists)
{
    // The scratch file is opened on the first batch.
    if (m_fd < 0) {
        // Without a name it cannot outlive the builder; where the system cannot make such a
        // file, a named one is removed at once.
        m_fd = ::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            std::string name = m_folder + "/.vxk-batches-XXXXXX";
            m_fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (m_fd < 0)
                return failure("Cannot set aside the content index's lists", errno);
            ::unlink(name.c_str());
        }
    }
    // Filters are gathered into `room` up to 1 MiB. A single filter larger than that is put after
    // an empty room, on its own.
    Batch batch;
    batch.filters = m_end;
    // Filters are small and many: gathered before they are written.
    std::string room;
    for (const std::string_view f : filters) {
        if (room.size() + f.size() > kWriteRoom) {
            if (IoResult r = put(room); !r)
                return r;
            room.clear();
        }
        room.append(f);
    }
    if (IoResult r = put(room); !r)
        return r;
    batch.filtersLength = m_end - batch.filters;

    // The list length is the next row's start (field 1) minus this row's start, and the last row
    // runs to the end of the postings. Starts 0 and 12 with 20 posting bytes give lengths 12 and
    // 8.
    std::string table;
    for (const BucketLists &l : lists) {
        const size_t n = l.table.size() / kBucketListFields;
        for (size_t k = 0; k < n; ++k) {
            const uint32_t *f = l.table.data() + k * kBucketListFields;
            const uint32_t end = k + 1 < n ? f[kBucketListFields + 1] : uint32_t(l.postings.size());
            const uint32_t entry[4] = {f[0], end - f[1], f[2], f[3]};
            table.append(reinterpret_cast<const char *>(entry), sizeof entry);
        }
    }
    batch.table = m_end;
    batch.entries = table.size() / 16;
    if (IoResult r = put(table); !r)
        return r;
    // Each bucket's postings are appended in the same order as its table rows, so the entries'
    // lengths walk the batch's postings from start to end.
    batch.postings = m_end;
    for (const BucketLists &l : lists)
        if (IoResult r = put(l.postings); !r)
            return r;
    batch.postingsLength = m_end - batch.postings;
    m_batches.push_back(batch);
    return IoResult::success();
}

IoResult IndexSpill::writeIndex(int fd, const IndexFileTable &files, bool textInside) const
{
    const auto readFailure = [] {
        return failure("Cannot read the content index's lists", errno);
    };
    const auto entries = [&] {
        std::vector<Entries> out;
        out.reserve(m_batches.size());
        for (const Batch &b : m_batches)
            out.emplace_back(m_fd, b.table, b.entries);
        return out;
    };

    // First the table: each list's length is its batches' lengths with the first number of
    // each counted from the last one of the batch before.
    std::vector<uint32_t> table; // trigram, offset, trigram...
    uint64_t offset = 0;
    {
        std::vector<Entries> batches = entries();
        uint64_t length = 0;
        uint64_t lastPlusOne = 0;
        const bool read = merge(
            batches,
            [&](size_t, const Entries &e) {
                // A batch's list begins with the varint first+1. In the merged list that number
                // becomes first+1 minus the previous batch's last+1, and the rest is unchanged.
                // With a previous last of 299 and first 310, 311 (2 bytes) becomes 11 (1 byte), so
                // the list shrinks by 1.
                length += e.length - varintLength(uint64_t(e.first) + 1)
                          + varintLength(uint64_t(e.first) + 1 - lastPlusOne);
                lastPlusOne = uint64_t(e.last) + 1;
                return true;
            },
            [&](uint32_t trigram) {
                // Each trigram's row holds the offset where its merged list starts. Offsets add up
                // across trigrams, while the length and the base reset.
                table.push_back(trigram);
                table.push_back(uint32_t(offset));
                offset += length;
                length = 0;
                lastPlusOne = 0;
            });
        if (!read)
            return readFailure();
    }
    IndexLayout layout;
    layout.files = files.count();
    layout.trigrams = uint32_t(table.size() / 2);
    layout.fileTableLength = files.bytes().size();
    layout.postingsLength = offset;
    for (const Batch &b : m_batches)
        layout.filtersLength += b.filtersLength;
    layout.textInside = textInside;
    // The check comes before anything is written to fd.
    if (indexSize(layout) >= (uint64_t(1) << 32) + ProjectIndex::kHeaderSize)
        return IoResult::failure("The content index would be larger than 4 GiB");
    table.push_back(ProjectIndex::kTableEnd);
    table.push_back(uint32_t(offset));

    Sink sink(fd);
    const auto writeFailure = [] {
        return failure("Cannot write the content index", errno);
    };
    // The header needs the layout, and so the merged lengths, which is why the lists are sized in
    // a first walk before any of them is copied.
    if (!sink.add(indexHeader(layout)) || !sink.add(files.bytes())
        || !sink.add({reinterpret_cast<const char *>(table.data()), table.size() * 4}))
        return writeFailure();
    // Swapping with an empty vector frees the table's memory before the second walk.
    std::vector<uint32_t>().swap(table);

    // Then the lists, each batch's postings read in turn.
    {
        // Each batch gets one postings Reader. merge visits a batch's entries in the order its
        // lists were stored, so each Reader moves strictly forward.
        std::vector<Entries> batches = entries();
        std::vector<Reader> postings;
        postings.reserve(m_batches.size());
        for (const Batch &b : m_batches)
            postings.emplace_back(m_fd, b.postings, b.postingsLength);
        uint64_t lastPlusOne = 0;
        bool written = true;
        char gap[10];
        const bool read = merge(
            batches,
            [&](size_t b, const Entries &e) {
                uint64_t first;
                size_t length;
                if (!postings[b].varint(first, length))
                    return false;
                // `gap` holds 10 bytes, the most a 64-bit varint takes.
                if (!sink.add({gap, size_t(putVarint(gap, first - lastPlusOne) - gap)})) {
                    written = false;
                    return false;
                }
                lastPlusOne = uint64_t(e.last) + 1;
                // The rest of the batch's list, its length less the bytes of the first varint, is
                // copied as it is.
                return postings[b].copy(sink, e.length - length, written);
            },
            [&](uint32_t) { lastPlusOne = 0; });
        // A failed sink also makes `each` return false, so the write failure is checked first.
        if (!written)
            return writeFailure();
        if (!read)
            return readFailure();
    }
    bool written = true;
    for (const Batch &b : m_batches) {
        Reader filters(m_fd, b.filters, b.filtersLength);
        if (!filters.copy(sink, b.filtersLength, written))
            return written ? readFailure() : writeFailure();
    }
    if (!sink.flush())
        return writeFailure();
    // The sum covers every byte passed to the sink. It is written with pwrite after the flush, so
    // the sink's file position is left alone.
    const uint64_t sum = sink.checksum();
    uint64_t at = ProjectIndex::kChecksumAt;
    if (!writeWhole(fd, reinterpret_cast<const char *>(&sum), 8, &at))
        return writeFailure();
    return IoResult::success();
}

} // namespace vx
