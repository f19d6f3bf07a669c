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

// What a builder gathered: the files in number order, the trigram buckets that say which
// files hold which trigrams, and the filters one after the other.
struct IndexParts
{
    const std::vector<IndexEntry> &files;
    const std::vector<TrigramBucket> &buckets;
    const std::vector<std::string_view> &filters;
    uint64_t filtersSize = 0;
    // Documents and archives hold the trigrams of the text inside them too.
    bool textInside = false;
};

// The image of the index of those parts, in the format ProjectIndex reads.
IndexImage indexImage(const IndexParts &parts);

} // namespace vx
