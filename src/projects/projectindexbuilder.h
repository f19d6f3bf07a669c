#pragma once

#include "common/ioresult.h"
#include "common/largebuffer.h"
#include "projects/projectfiles.h"
#include "projects/projectindex.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Builds the bytes of a project's content index (format in projectindex.h), one file after
// the other in the order of the project's names; the file numbers are that order.
class ProjectIndexBuilder
{
public:
    // A file with more distinct trigrams than this and than half its size is data rather than
    // text: listing them would cost about as much as the file, so it gets a filter instead.
    static constexpr size_t kDenseTrigrams = 2048;

    ProjectIndexBuilder();
    ~ProjectIndexBuilder();
    ProjectIndexBuilder(const ProjectIndexBuilder &) = delete;
    ProjectIndexBuilder &operator=(const ProjectIndexBuilder &) = delete;

    struct Entry
    {
        std::string path;
        int64_t size = 0;
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        vx::ProjectIndex::Kind kind = vx::ProjectIndex::NotIndexed;
        vx::ProjectIndex::Reading reading = vx::ProjectIndex::UnknownReading;
        uint64_t filterOffset = 0;
        uint64_t filterLength = 0;
    };
    // One file taken apart, ready to be recorded.
    struct Prepared
    {
        Entry entry;
        std::vector<uint32_t> trigrams; // a listed file's, grouped by first byte
        std::string filter;             // a filtered file's bits
        bool read = true;               // false: taken over from an earlier index
    };
    // Fills in a file from an earlier index instead of reading it; false to read it. Called on
    // helper threads.
    using Reuse = std::function<bool(size_t index, Prepared &out)>;

    // Paths handed to addFiles while they are still being found, so the files are read
    // during the walk that finds them. Another thread adds them, then closes the feed.
    class PathFeed
    {
    public:
        void add(std::vector<std::string> &paths); // after those added before; empties paths
        void close();                              // no more come; addFiles returns

    private:
        friend class ProjectIndexBuilder;
        std::mutex m_mutex;
        std::condition_variable m_forHelpers;  // paths came, a slot came free, or the end
        std::condition_variable m_forRecorder; // a file is ready, or no more paths come
        std::vector<std::string> m_paths;      // guarded by m_mutex
        bool m_closed = false;                 // guarded by m_mutex
    };

    // Reads the file and records it.
    void addFile(const std::string &path);
    // Records the files in order, reading them on helper threads (one per core); false when
    // stop turned true first. readCount counts the files read.
    bool addFiles(const std::vector<std::string> &paths, const std::atomic<bool> &stop,
                  const Reuse &reuse = {}, int64_t *readCount = nullptr);
    // The same with the paths as the feed gives them, until it is closed.
    bool addFiles(PathFeed &feed, const std::atomic<bool> &stop, const Reuse &reuse = {},
                  int64_t *readCount = nullptr);
    // Records a file as an earlier index knew it; trigrams ascending.
    void addKnown(const std::string &path, int64_t size, int64_t mtimeNs, int64_t ctimeNs,
                  vx::ProjectIndex::Kind kind, vx::ProjectIndex::Reading reading,
                  const std::vector<uint32_t> &trigrams, std::string_view filter);

    size_t fileCount() const { return m_files.size(); }
    std::string bytes() const;

    // The index's bytes, as bytes() has them, in pieces to be written one after the other:
    // the lists and filters stay where they were made rather than being put together in fresh
    // memory, which costs a page fault per page. The pieces point into the builder and into
    // kept, so the image is good while the builder lives.
    struct Image
    {
        std::vector<std::string_view> pieces;
        size_t size = 0;
        std::shared_ptr<const void> kept;
    };
    Image image() const;
    // A file's bytes, read into room that is reused and not cleared first.
    struct ReadBuffer
    {
        vx::LargeBuffer room;
        size_t size = 0;
        std::string_view view() const { return {room.data(), size}; }
    };
    // A file's new trigrams are noted in order up to this many; past that they are read back
    // from the bits that mark them.
    static constexpr size_t kLongList = size_t(1) << 22;
    // A larger file is not indexed (it is always searched): its bytes and trigrams would not
    // fit in memory beside the index.
    static constexpr uint64_t kLargestIndexed = uint64_t(1) << 30;

private:
    // Up to this many bits are cleared one by one; past that the whole map at once.
    static constexpr size_t kClearOneByOne = size_t(1) << 15;
    // A file of at least kDataAtLeast bytes whose first kProbe trigrams are nearly all distinct
    // is taken for data. kProbe is a multiple of takeApart's run of trigrams.
    static constexpr size_t kProbe = 16384;
    static constexpr size_t kDataAtLeast = 65536;
    static void prepare(const std::string &path, ReadBuffer &buffer, Prepared &out);
    static void takeApart(std::string_view bytes, Prepared &out);
    static void takeApartWithText(const std::string &path, std::string_view bytes, Prepared &out);
    void record(Entry entry, const std::vector<uint32_t> &trigrams, std::string_view filter);

    // The lists are made at the end, one bucket of trigrams (those of one first byte) at a time,
    // so the table of a bucket's lists stays in the cache, and the buckets on several threads.
    // Until then a bucket holds the last two bytes of each trigram in the order recorded, and
    // for each file in it the file's number and how many they are.
    static constexpr uint32_t kLastNumber = 0x7FFFFFFFu;
    static constexpr size_t kBuckets = 256;
    // Hands out room from large blocks.
    class Arena
    {
    public:
        void *take(size_t bytes); // aligned for any scalar
        // The last room taken shrinks to its first bytes; the rest goes to the next take.
        void giveBack(void *last, size_t kept)
        {
            m_used = size_t(static_cast<char *>(last) - m_blocks.back().data()) + kept;
        }

    private:
        std::vector<vx::LargeBuffer> m_blocks;
        size_t m_used = 0;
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
        size_t size() const
        {
            return m_chunks.empty() ? 0 : (m_chunks.size() - 1) * kChunk + m_used;
        }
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
    struct Mark
    {
        uint32_t number;
        uint32_t count; // of the file's trigrams in the bucket
    };
    struct Bucket
    {
        Chunked<uint16_t, 32768> lows;
        Chunked<Mark, 4096> marks;
        uint32_t marked = 0; // the last file number marked + 1
    };
    // Room for this many trigrams of a file is kept for the next file.
    static constexpr size_t kKeptTrigrams = size_t(1) << 18;
    std::vector<Entry> m_files;
    Arena m_arena;
    std::vector<Bucket> m_buckets;
    std::vector<std::string_view> m_filters; // in m_arena
    uint64_t m_filtersSize = 0;
    ReadBuffer m_buffer; // the file being read
};

namespace vx {

// Writes the index of the files the builder recorded to a temporary file beside indexFile;
// the caller commits it (commitTemporary).
IoResult writeProjectIndexTemporary(const std::string &indexFile,
                                    const ProjectIndexBuilder &builder, std::string &temporary);

// Every path a project lists, in the order of its names file.
std::vector<std::string> listedPaths(const ProjectPaths &paths);

struct IndexUpdate
{
    IoResult result;
    int64_t files = 0;
    int64_t reindexed = 0;  // read again: new, changed, or not indexed before
    int64_t missing = 0;    // listed, but no longer there: not read
    std::string oldProblem; // why the old index could not be used; then all were read
};
// Brings the project's index up to date with its list: a file whose size and times match the
// old index keeps its trigrams, every other file is read again.
IndexUpdate updateProjectIndex(const ProjectPaths &paths);

} // namespace vx
