#pragma once

#include "common/largebuffer.h"
#include "common/textencoding.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

// The content index of a project: a third file "<name>.vxk" beside the list and names files.
// For every listed file it holds the path, size, modification and change time (nanoseconds) and
// the set of trigrams (three bytes, ASCII letters folded to lower case) that occur in the file,
// stored trigram by trigram as posting lists of file numbers. Data with too many distinct
// trigrams to list cheaply (compressed files, pictures) gets a filter instead: one bit per
// hashed trigram, about half of them set, so a file missing any trigram of the text is
// mostly ruled out at a tenth of a byte per trigram. A file that could not be read, or changed
// while it was read, is "not indexed" and always a candidate. Each file also records how the
// "auto" encoding mode reads it (as it is, as UTF-16, in a legacy encoding), so a search that
// decodes files rules out by trigrams only the files it searches by their own bytes.
//
// Layout, integers little-endian:
//   header (88 bytes): "VXINDEX2", u32 file count, u32 trigram count, u64 file table offset,
//     u64 file table length, u64 trigram table offset, u64 postings offset, u64 postings
//     length, u64 filters offset, u64 filters length, u64 total file size, u64 checksum of
//     every other byte of the file (a flipped bit could otherwise pass every other check);
//   file table: per file, varint bytes shared with the previous path, varint length and bytes
//     of the rest, varint kind (0 not indexed, 1 in the postings, 2 filter), varint reading
//     (0 unknown, 1 as it is, 2 UTF-16, 3 legacy), varint size, zigzag varint mtime, ctime; for
//     a filter then varint offset and length in the filters;
//   trigram table: per trigram, u32 trigram and u32 offset of its list in the postings,
//     ascending, then one entry 0xFFFFFFFF with the postings length;
//   postings: per list, varint gaps between ascending file numbers (the first counted from -1).
//
// The reader checks every offset and length against the file, and every list as it decodes it:
// a damaged index is reported and never trusted. An index of the first version ("VXINDEX1",
// without the readings) is still read: its files' readings are unknown. From "VXINDEX3" on, a
// document's or an archive's trigrams are those of its bytes together with those of the text
// inside it (what a search inside documents and archives reads); a "VXINDEX2" index, whose
// entries hold the bytes only, is read as before.

namespace vx {

// The index file of a list file: its last character replaced by "k".
std::string indexFileOf(std::string_view listFile);

// The trigram of three bytes, ASCII letters folded.
uint32_t foldedTrigram(unsigned char a, unsigned char b, unsigned char c);

class ProjectIndex
{
public:
    static constexpr char kMagic[9] = "VXINDEX3";
    static constexpr char kSecondMagic[9] = "VXINDEX2";
    static constexpr char kFirstMagic[9] = "VXINDEX1";
    static constexpr size_t kHeaderSize = 88;
    static constexpr size_t kChecksumAt = 80;
    static constexpr uint64_t kMaxFilterBytes = uint64_t(1) << 22; // room for every trigram
    enum Kind : uint8_t { NotIndexed = 0, Listed = 1, Filtered = 2 };
    enum Reading : uint8_t { UnknownReading = 0, ReadAsIs = 1, ReadUtf16 = 2, ReadLegacy = 3 };
    static Reading readingOf(AutoReading reading);
    static constexpr unsigned bitOf(Reading reading) { return 1u << reading; }
    // The readings (bits of bitOf) of the files a search must read whatever their trigrams, for
    // the text it looks up in the index (a regular expression's required literal); nothing when
    // the index cannot narrow the search.
    static std::optional<unsigned> readAnyway(const EncodingMode &mode, std::string_view text,
                                              bool regex);
    static constexpr uint32_t kTableEnd = 0xFFFFFFFFu;
    // Whether documents and archives hold the trigrams of the text inside them.
    bool holdsPartText() const { return m_partText; }

    struct File
    {
        std::string_view path;
        int64_t size = 0;
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        Kind kind = NotIndexed;
        Reading reading = UnknownReading;
        uint64_t filterOffset = 0; // a Filtered file's bits, within the filters
        uint64_t filterLength = 0;
    };
    // The checksum of an index file's bytes, its own eight bytes left out.
    static uint64_t checksum(std::string_view bytes);
    // The same of bytes given in pieces, one after the other.
    class Checksum
    {
    public:
        void add(std::string_view bytes);
        uint64_t value() const;

    private:
        static constexpr uint64_t kPrime = 0x9E3779B97F4A7C15ull;
        void blocks(const unsigned char *p, size_t count);
        uint64_t m_lane[4] = {1, 2, 3, 4};
        uint64_t m_fed = 0; // bytes hashed in whole blocks
        unsigned char m_block[32] = {};
        size_t m_pending = 0; // bytes of m_block not yet hashed
    };
    // The bit of a trigram in a filter of bits bits.
    static uint64_t filterBit(uint32_t trigram, uint64_t bits)
    {
        const uint32_t hash = trigram * 2654435761u;
        return (uint64_t(hash) * bits) >> 32;
    }

    // The index at path, or nothing with the reason in problem. AllButChecksum leaves the
    // checksum of the whole file to checksumMatches(), which may run on another thread while
    // the caller goes on; until it says true, nothing may be ruled out by the index.
    enum class Check { Whole, AllButChecksum };
    static std::unique_ptr<ProjectIndex> open(const std::string &path, std::string &problem,
                                              Check check = Check::Whole);
    bool checksumMatches() const;

    // Which file an index was read from: a file written anew (as every index is, through a
    // temporary file) differs in one of these.
    struct FileIdentity
    {
        dev_t device = 0;
        ino_t inode = 0;
        int64_t size = 0;
        int64_t mtimeNs = 0;
        bool operator==(const FileIdentity &) const = default;
    };
    // The identity of the file at path now; nothing when it is not a regular file.
    static std::optional<FileIdentity> identityOf(const std::string &path);
    // The identity of the file this index was read from, taken from the open file itself.
    const FileIdentity &identity() const { return m_identity; }
    ~ProjectIndex();
    ProjectIndex(const ProjectIndex &) = delete;
    ProjectIndex &operator=(const ProjectIndex &) = delete;

    uint32_t fileCount() const { return uint32_t(m_files.size()); }
    const File &file(uint32_t number) const { return m_files[number]; }
    // hint: the number the caller expects (the one after its last find); a project lists its
    // files in the index's order, so the map of all paths is built only on a miss.
    std::optional<uint32_t> find(std::string_view path, uint32_t hint = 0) const;

    // Marks the files that may hold text (any case of its ASCII letters): those not indexed,
    // those whose reading is one of the bits of readAnyway, and those holding all its trigrams.
    // False, with the reason, when a list is damaged. Text of fewer than three bytes marks
    // every file.
    bool candidates(std::string_view text, std::vector<bool> &marks, std::string &problem,
                    unsigned readAnyway = 0) const;
    std::string_view filterBytes(uint32_t number) const;
    // Where a refresh stands in reading the files' trigrams back, a window of file numbers at a
    // time: each list goes on from where the window before left it, so every list is decoded
    // once and only a window's trigrams are held.
    struct ListCursors
    {
        static constexpr uint32_t kDone = 0xFFFFFFFFu;
        uint32_t end = 0;           // the files before it are done
        std::vector<uint32_t> at;   // per list, where it goes on in the postings
        std::vector<uint32_t> next; // per list, the number it gives next (kDone: none)
    };
    // The trigrams, ascending, of the files from cursors.end up to end (empty for the files
    // not listed): perFile[k] is file cursors.end + k's. False, with the reason, when a list is
    // damaged.
    bool fileTrigrams(ListCursors &cursors, uint32_t end,
                      std::vector<std::vector<uint32_t>> &perFile, std::string &problem) const;
    // The same for every file at once.
    bool fileTrigrams(std::vector<std::vector<uint32_t>> &perFile, std::string &problem) const;

private:
    ProjectIndex() = default;
    bool load(std::string &problem, Check check);
    bool loadFiles(const unsigned char *begin, const unsigned char *end, uint32_t fileCount,
                   bool first);
    bool checkTable(std::string &problem);
    std::optional<uint32_t> lookUp(uint32_t trigram) const;
    bool decodeList(uint32_t entry, std::vector<uint32_t> &numbers) const;

    const unsigned char *m_data = nullptr;
    size_t m_size = 0;
    FileIdentity m_identity;
    LargeBuffer m_pathRoom; // the decoded paths, one after the other
    LargeBuffer m_fileRoom; // room for m_files
    std::span<File> m_files;
    // Built on the first miss of find(), which threads may call at once.
    mutable std::once_flag m_byPathMade;
    mutable std::unordered_map<std::string_view, uint32_t> m_byPath;
    uint32_t m_trigramCount = 0;
    bool m_partText = false; // documents and archives hold the trigrams of their text too
    const unsigned char *m_table = nullptr;
    const unsigned char *m_postings = nullptr;
    uint64_t m_postingsLength = 0;
    const unsigned char *m_filters = nullptr;
    uint64_t m_filtersLength = 0;
    bool mayHold(const File &f, const std::vector<uint32_t> &trigrams) const;
};

} // namespace vx
