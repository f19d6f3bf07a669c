#pragma once

#include "common/ioresult.h"
#include "index/indexspill.h"
#include "index/orderedpool.h"
#include "index/projectfiles.h"
#include "index/projectindex.h"
#include "index/projectindexwriter.h"
#include "index/stablefile.h"
#include "index/trigrambuckets.h"
#include "index/trigrams.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Builds the bytes of a project's content index (format in projectindex.h), one file after
// the other in the order of the project's names; the file numbers are that order. Each file
// is read whole and unchanged (stablefile.h), taken apart into trigrams (trigrams.h) on the
// helpers of an ordered pool (orderedpool.h), and recorded in trigram buckets
// (trigrambuckets.h), from which projectindexwriter.h writes the image. Given a folder to spill
// into, the builder sets the lists and filters of each batch of files aside there
// (indexspill.h) whenever they have grown past a batch's room, so its memory does not grow with
// the tree's bytes; only the file table (a few dozen bytes a file) stays.
class ProjectIndexBuilder
{
public:
    // textInside: a document's or archive's trigrams are those of the text inside it too, so
    // that searches inside documents and archives can rule them out; reading that text costs
    // far more than the bytes, so only projects made for such searches ask for it.
    // spillFolder: where batches are set aside; none keeps everything in memory.
    explicit ProjectIndexBuilder(bool textInside = false, std::string spillFolder = {});
    ~ProjectIndexBuilder();
    ProjectIndexBuilder(const ProjectIndexBuilder &) = delete;
    ProjectIndexBuilder &operator=(const ProjectIndexBuilder &) = delete;

    using Entry = vx::IndexEntry;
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

    // Paths handed to addFiles while they are still being found.
    using PathFeed = vx::PathFeed;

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

    size_t fileCount() const { return m_fileTable.count(); }
    bool textInside() const { return m_textInside; }
    // Whether batches were set aside: then only writeSpilled gives the index.
    bool spilled() const { return m_spill && !m_spill->empty(); }
    std::string bytes() const;

    // The index's bytes, as bytes() has them, in pieces (vx::IndexImage); good while the
    // builder lives, and only when nothing was set aside.
    using Image = vx::IndexImage;
    Image image() const;
    // Why a batch could not be set aside; the index cannot be written then.
    const IoResult &spillResult() const { return m_spillResult; }
    // Sets aside the last batch and writes the whole index to fd, an empty file.
    IoResult writeSpilled(int fd);

    // The room a batch's lists and filters may take before they are set aside; for tests,
    // which make it small so that a small tree spills many times. 0 for the default.
    static void setBatchBytesForTests(size_t bytes);
    using ReadBuffer = vx::ReadBuffer;
    // How files are taken apart (trigrams.h).
    static constexpr size_t kDenseTrigrams = vx::kDenseTrigrams;
    static constexpr size_t kLongList = vx::kLongTrigramList;
    // A larger file is not indexed (it is always searched): its bytes and trigrams would not
    // fit in memory beside the index.
    static constexpr uint64_t kLargestIndexed = uint64_t(1) << 30;

private:
    static void prepare(const std::string &path, bool textInside, ReadBuffer &buffer,
                        Prepared &out);
    void record(Entry entry, const std::vector<uint32_t> &trigrams, std::string_view filter);
    void spill();

    static constexpr uint32_t kLastNumber = 0x7FFFFFFFu;
    // Room for this many trigrams of a file is kept for the next file.
    static constexpr size_t kKeptTrigrams = size_t(1) << 15;
    // About what a batch's lists and filters take in memory.
    static constexpr size_t kBatchBytes = size_t(64) << 20;
    vx::IndexFileTable m_fileTable;
    vx::Arena m_arena;
    std::vector<vx::TrigramBucket> m_buckets;
    std::vector<std::string_view> m_filters; // in m_arena
    uint64_t m_filtersSize = 0;
    size_t m_batchBytes = 0; // taken by the lists and filters since the last spill
    std::unique_ptr<vx::IndexSpill> m_spill;
    std::vector<vx::Arena> m_listArenas; // where a batch's lists are made
    IoResult m_spillResult;
    ReadBuffer m_buffer; // the file being read
    bool m_textInside = false;
};

namespace vx {

// Writes the index of the files the builder recorded to a temporary file beside indexFile;
// the caller commits it (commitTemporary).
IoResult writeProjectIndexTemporary(const std::string &indexFile, ProjectIndexBuilder &builder,
                                    std::string &temporary);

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
// The room, in trigrams, of a window of old lists an update reads back at once; for tests, which
// make it small so that a small tree takes many windows. 0 for the default.
void setUpdateWindowForTests(uint64_t trigrams);

} // namespace vx
