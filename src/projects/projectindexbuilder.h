#pragma once

#include "common/ioresult.h"
#include "projects/projectfiles.h"
#include "projects/projectindex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
        std::vector<uint32_t> trigrams; // a listed file's
        std::string filter;             // a filtered file's bits
        bool read = true;               // false: taken over from an earlier index
    };
    // Fills in a file from an earlier index instead of reading it; false to read it. Called on
    // helper threads.
    using Reuse = std::function<bool(size_t index, Prepared &out)>;

    // Reads the file and records it.
    void addFile(const std::string &path);
    // Records the files in order, reading them on helper threads (one per core); false when
    // stop turned true first. readCount counts the files read.
    bool addFiles(const std::vector<std::string> &paths, const std::atomic<bool> &stop,
                  const Reuse &reuse = {}, int64_t *readCount = nullptr);
    // Records a file as an earlier index knew it; trigrams ascending.
    void addKnown(const std::string &path, int64_t size, int64_t mtimeNs, int64_t ctimeNs,
                  vx::ProjectIndex::Kind kind, vx::ProjectIndex::Reading reading,
                  const std::vector<uint32_t> &trigrams, std::string_view filter);

    size_t fileCount() const { return m_files.size(); }
    std::string bytes() const;

    // A file's bytes, read into room that is reused and not cleared first.
    struct ReadBuffer
    {
        std::unique_ptr<char[]> data;
        size_t capacity = 0;
        size_t size = 0;
        std::string_view view() const { return {data.get(), size}; }
    };
    // A larger file is not indexed (it is always searched): its bytes and trigrams would not
    // fit in memory beside the index.
    static constexpr uint64_t kLargestIndexed = uint64_t(1) << 30;

private:
    // A file's trigrams are listed in full up to this many; past that they are read back from
    // the bits that mark them.
    static constexpr size_t kLongList = size_t(1) << 22;
    // Up to this many bits are cleared one by one; past that the whole map at once.
    static constexpr size_t kClearOneByOne = size_t(1) << 15;
    static void prepare(const std::string &path, ReadBuffer &buffer, Prepared &out);
    static void takeApart(std::string_view bytes, Prepared &out);
    void record(Entry entry, const std::vector<uint32_t> &trigrams, std::string_view filter);

    // The lists are made at the end, one bucket of trigrams (those of one first byte) at a time,
    // so the table of a bucket's lists stays in the cache. Until then a bucket holds, in file
    // order, a file's number with kFileMark set, then the last two bytes of each trigram of that
    // file in the bucket.
    static constexpr uint32_t kFileMark = 0x80000000u;
    static constexpr size_t kBuckets = 256;
    // Grows by chunks: a vector's doubling would copy and fault in most of the pairs again.
    class Bucket
    {
    public:
        void push(uint32_t v)
        {
            if (m_used == kChunk || m_chunks.empty()) {
                m_chunks.push_back(std::make_unique_for_overwrite<uint32_t[]>(kChunk));
                m_used = 0;
            }
            m_chunks.back()[m_used++] = v;
        }
        size_t size() const
        {
            return m_chunks.empty() ? 0 : (m_chunks.size() - 1) * kChunk + m_used;
        }
        template<typename F>
        void forEach(F f) const
        {
            for (size_t c = 0; c < m_chunks.size(); ++c) {
                const size_t n = c + 1 == m_chunks.size() ? m_used : kChunk;
                for (size_t k = 0; k < n; ++k)
                    f(m_chunks[c][k]);
            }
        }
        uint32_t marked = 0; // the last file number marked + 1

    private:
        static constexpr size_t kChunk = 16384;
        std::vector<std::unique_ptr<uint32_t[]>> m_chunks;
        size_t m_used = 0;
    };
    // Room for this many trigrams of a file is kept for the next file.
    static constexpr size_t kKeptTrigrams = size_t(1) << 18;
    std::vector<Entry> m_files;
    std::vector<Bucket> m_buckets;
    std::string m_filters;
    ReadBuffer m_buffer; // the file being read
};

namespace vx {

// Indexes the files in order and writes the index to a temporary file beside indexFile; the
// caller commits it (commitTemporary). Stops early, writing nothing, when stop turns true.
IoResult writeProjectIndexTemporary(const std::string &indexFile,
                                    const std::vector<std::string> &paths,
                                    const std::atomic<bool> &stop, std::string &temporary);

// Every path a project lists, in the order of its names file.
std::vector<std::string> listedPaths(const ProjectPaths &paths);

struct IndexUpdate
{
    IoResult result;
    int64_t files = 0;
    int64_t reindexed = 0;  // read again: new, changed, or not indexed before
    std::string oldProblem; // why the old index could not be used; then all were read
};
// Brings the project's index up to date with its list: a file whose size and times match the
// old index keeps its trigrams, every other file is read again.
IndexUpdate updateProjectIndex(const ProjectPaths &paths);

} // namespace vx
