#pragma once

#include "common/ioresult.h"
#include "index/projectindexwriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Where a builder sets aside its lists and filters, a batch of files at a time, so that its
// memory does not grow with the tree: a file without a name in the project's folder (gone with
// the process, whatever way it ends). Each batch's lists cover files after those of the batch
// before, so a trigram's whole list is its lists of every batch one after the other; at the
// end they are merged into the index, each batch read from start to end once.
class IndexSpill
{
public:
    explicit IndexSpill(std::string folder);
    ~IndexSpill();
    IndexSpill(const IndexSpill &) = delete;
    IndexSpill &operator=(const IndexSpill &) = delete;

    // Sets aside a batch: its filters, one after the other, and its lists.
    IoResult add(const std::vector<std::string_view> &filters,
                 const std::vector<BucketLists> &lists);
    bool empty() const { return m_batches.empty(); }

    // Writes the whole index to fd, which is empty: its header, the file table, the merged
    // lists and the filters.
    IoResult writeIndex(int fd, const IndexFileTable &files, bool textInside) const;

private:
    IoResult put(std::string_view bytes);
    struct Batch
    {
        uint64_t table = 0; // where its entries start: trigram, length, first, last (u32 each)
        uint64_t entries = 0;
        uint64_t postings = 0;
        uint64_t postingsLength = 0;
        uint64_t filters = 0;
        uint64_t filtersLength = 0;
    };
    std::string m_folder;
    int m_fd = -1;
    uint64_t m_end = 0;
    std::vector<Batch> m_batches;
};

} // namespace vx
