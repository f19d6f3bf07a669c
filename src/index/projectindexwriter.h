#pragma once

#include "index/projectindex.h"
#include "index/trigrambuckets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A file of the index as the file table holds it.
struct IndexEntry
{
    std::string path;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    ProjectIndex::Kind kind = ProjectIndex::NotIndexed;
    ProjectIndex::Reading reading = ProjectIndex::UnknownReading;
    uint64_t filterOffset = 0;
    uint64_t filterLength = 0;
};

// The index's bytes in pieces to be written one after the other: the lists and filters stay
// where they were made rather than being put together in fresh memory, which costs a page
// fault per page. The pieces point into the parts they were made of and into kept.
struct IndexImage
{
    std::vector<std::string_view> pieces;
    size_t size = 0;
    std::shared_ptr<const void> kept;
};

// The file table as the index holds it, put together file by file: a few dozen bytes a file
// rather than an entry each.
class IndexFileTable
{
public:
    void add(const IndexEntry &f);
    uint32_t count() const { return m_count; }
    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    std::string m_previous; // the last path, whose start the next one shares
    uint32_t m_count = 0;
};

// What a builder gathered: the files in number order, the trigram buckets that say which
// files hold which trigrams, and the filters one after the other.
struct IndexParts
{
    const IndexFileTable &files;
    const std::vector<TrigramBucket> &buckets;
    const std::vector<std::string_view> &filters;
    uint64_t filtersSize = 0;
    // Documents and archives hold the trigrams of the text inside them too.
    bool textInside = false;
};

// The image of the index of those parts, in the format ProjectIndex reads.
IndexImage indexImage(const IndexParts &parts);

// The sizes of an index's parts, from which its header follows.
struct IndexLayout
{
    uint32_t files = 0;
    uint32_t trigrams = 0;
    uint64_t fileTableLength = 0;
    uint64_t postingsLength = 0;
    uint64_t filtersLength = 0;
    bool textInside = false;
};
// The header of such an index, its checksum left at zero.
std::string indexHeader(const IndexLayout &layout);
// The index's size, header included.
uint64_t indexSize(const IndexLayout &layout);

// One bucket's lists: the postings one after the other, and per list its trigram, its offset
// in the postings, its first and its last file number.
struct BucketLists
{
    std::string_view postings;   // in one of the arenas
    std::vector<uint32_t> table; // trigram, offset, first, last, trigram...
};
inline constexpr size_t kBucketListFields = 4;
// Every bucket's lists, made on as many threads as there are cores (up to four), each thread
// in its own arena (arenas is resized to their number).
std::vector<BucketLists> bucketLists(const std::vector<TrigramBucket> &buckets,
                                     std::vector<Arena> &arenas);

char *putVarint(char *out, uint64_t v);

} // namespace vx
