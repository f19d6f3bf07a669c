/*
 * Opens a project's content index read-only through a memory mapping and answers which files may
 * contain a text. open() maps the file. load() checks the header, the section bounds, optionally
 * the checksum, the file entries and the trigram table, and after that the mapping is read in
 * place. Each table entry pairs a 24-bit case-folded trigram with the offset of its list of file
 * numbers, stored as gap varints in the postings section; Filtered files carry a bit filter as
 * well. candidates() intersects the lists of a text's trigrams, and fileTrigrams() turns the lists
 * around into per-file trigram sets, one window of files at a time.
 */
#include "index/projectindex.h"

#include "common/bytes.h"
#include "index/stablefile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// memcpy reads the word unaligned, in the host's byte order.
uint32_t readU32(const unsigned char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t readU64(const unsigned char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// A bounded LEB128 reader: never reads at or past end.
struct VarintReader
{
    const unsigned char *at;
    const unsigned char *end;

    // Seven bits per byte, lowest first, with the top bit set while more bytes follow: 0x96 0x01
    // gives 0x16 | 1 << 7 = 150. At shift 63 only one bit is left, so a tenth byte above 1 fails,
    // and so does any eleventh byte.
    bool next(uint64_t &value)
    {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end)
                return false;
            const unsigned char byte = *at++;
            value |= uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return shift < 63 || byte <= 1;
        }
        return false;
    }
    bool nextSigned(int64_t &value)
    {
        uint64_t z;
        if (!next(z))
            return false;
        // Zigzag: 0, 1, 2 and 3 decode as 0, -1, 1 and -2.
        value = int64_t(z >> 1) ^ -int64_t(z & 1);
        return true;
    }
};

// a + b <= limit without overflow.
bool fits(uint64_t a, uint64_t b, uint64_t limit)
{
    // Example: a = limit with b = 0 fits, while a = 5 with b = limit fails without 5 + limit ever
    // being computed.
    return a <= limit && b <= limit - a;
}

} // namespace

namespace vx {

std::string indexFileOf(std::string_view listFile)
{
    std::string index(listFile);
    // ".vxi" becomes ".vxk", in step with namesFileOf.
    if (!index.empty())
        index.back() = 'k';
    return index;
}

uint32_t foldedTrigram(unsigned char a, unsigned char b, unsigned char c)
{
    // Each byte is lowered as ASCII, with the first in the high byte: "Abc" gives 0x616263, the
    // same as "abc".
    return uint32_t(asciiLower(a)) << 16 | uint32_t(asciiLower(b)) << 8 | asciiLower(c);
}

std::unique_ptr<ProjectIndex> ProjectIndex::open(const std::string &path, std::string &problem,
                                                 Check check)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot be opened";
        return nullptr;
    }
    struct stat st
    {};
    // A file that is not regular, or is shorter than the header, is refused before mapping; the
    // mapping length is the size fstat reports.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(kHeaderSize)) {
        ::close(fd);
        problem = "is too short";
        return nullptr;
    }
    // Populated at once: the checksum reads every page anyway.
    void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        problem = "cannot be read";
        return nullptr;
    }
    // From here on, a failure in load destroys index, and its destructor unmaps the file.
    std::unique_ptr<ProjectIndex> index(new ProjectIndex);
    index->m_data = static_cast<const unsigned char *>(map);
    index->m_size = size_t(st.st_size);
    // The identity holds the device, inode, size and modification time in the same form
    // identityOf() returns, so the two can be compared.
    index->m_identity = {st.st_dev, st.st_ino, int64_t(st.st_size), nanoseconds(st.st_mtim)};
    if (!index->load(problem, check))
        return nullptr;
    return index;
}

std::optional<ProjectIndex::FileIdentity> ProjectIndex::identityOf(const std::string &path)
{
    struct stat st
    {};
    // A missing path, or one that is not a regular file, gives nothing.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, int64_t(st.st_size), nanoseconds(st.st_mtim)};
}

ProjectIndex::~ProjectIndex()
{
    if (m_data)
        ::munmap(const_cast<unsigned char *>(m_data), m_size);
}

bool ProjectIndex::load(std::string &problem, Check check)
{
    // Set first so that every later failure without its own wording reports damage.
    problem = "is damaged";
    // Three magic values are accepted: the first-format one, whose entries lack the reading field;
    // kMagic, which also sets m_partText; and kSecondMagic.
    const bool first = std::memcmp(m_data, kFirstMagic, 8) == 0;
    m_partText = std::memcmp(m_data, kMagic, 8) == 0;
    if (!first && !m_partText && std::memcmp(m_data, kSecondMagic, 8) != 0) {
        problem = "is not an index of this version";
        return false;
    }
    // Header layout after the 8-byte magic: the file count and trigram count as 32-bit words at 8
    // and 12, then 64-bit offsets and lengths from 16 to 64, and the whole file size at 72.
    const uint32_t fileCount = readU32(m_data + 8);
    m_trigramCount = readU32(m_data + 12);
    const uint64_t filesOffset = readU64(m_data + 16);
    const uint64_t filesLength = readU64(m_data + 24);
    const uint64_t tableOffset = readU64(m_data + 32);
    const uint64_t postingsOffset = readU64(m_data + 40);
    m_postingsLength = readU64(m_data + 48);
    const uint64_t filtersOffset = readU64(m_data + 56);
    m_filtersLength = readU64(m_data + 64);
    if (readU64(m_data + 72) != m_size) {
        problem = "is truncated";
        return false;
    }
    // The checksum is verified only under Check::Whole; otherwise damage is found only where the
    // structure checks below catch it.
    if (check == Check::Whole && !checksumMatches())
        return false;
    // The table holds one 8-byte entry per trigram, plus a closing entry.
    const uint64_t tableLength = (uint64_t(m_trigramCount) + 1) * 8;
    // The sections must come in order, each ending at or before the next begins: header, files,
    // table, postings, filters, end of file. Trigrams are 24-bit, which bounds their count, and
    // table offsets are 32-bit, which bounds the postings.
    if (filesOffset < kHeaderSize || !fits(filesOffset, filesLength, tableOffset)
        || !fits(tableOffset, tableLength, postingsOffset)
        || !fits(postingsOffset, m_postingsLength, filtersOffset)
        || !fits(filtersOffset, m_filtersLength, m_size) || m_trigramCount > (1u << 24)
        || m_postingsLength > 0xFFFFFFFFull)
        return false;
    // Every file takes at least the six bytes of its entry.
    if (uint64_t(fileCount) > filesLength / 6 + 1)
        return false;
    m_table = m_data + tableOffset;
    m_postings = m_data + postingsOffset;
    m_filters = m_data + filtersOffset;
    // The sections are read in place from the mapping, which stays mapped for as long as the index
    // lives.
    if (!loadFiles(m_data + filesOffset, m_data + filesOffset + filesLength, fileCount, first))
        return false;
    if (!checkTable(problem))
        return false;
    problem.clear();
    return true;
}

bool ProjectIndex::loadFiles(const unsigned char *begin, const unsigned char *end,
                             uint32_t fileCount, bool first)
{
    VarintReader files{begin, end};
    // The files and their paths live in room of their own, taken at its full size once: the
    // paths are front-coded, and grown step by step they would map fresh pages several times.
    m_fileRoom = LargeBuffer(size_t(fileCount) * sizeof(File));
    m_files = {reinterpret_cast<File *>(m_fileRoom.data()), fileCount};
    std::vector<uint32_t> shared(fileCount);
    uint64_t pathBytes = 0, previousLength = 0;
    // First the entries, each path's own part left where it is in the index.
    for (uint32_t i = 0; i < fileCount; ++i) {
        uint64_t sharedBytes, rest, kind, reading = UnknownReading, size;
        File &f = *new (&m_files[i]) File;
        // Entry layout, all varints: the bytes shared with the previous path, the length of the
        // rest, the rest's raw bytes, kind, reading (absent in the first format), size, and the
        // modification and change times (zigzag), followed by the filter offset and length for a
        // Filtered file.
        if (!files.next(sharedBytes) || sharedBytes > previousLength || !files.next(rest)
            || rest > uint64_t(files.end - files.at))
            return false;
        // For now the path is only the entry's own suffix inside the mapping; the second pass
        // replaces it.
        f.path = {reinterpret_cast<const char *>(files.at), size_t(rest)};
        files.at += rest;
        shared[i] = uint32_t(sharedBytes);
        // Example: "src/a.c" followed by shared 4 and rest "b.h" gives previousLength 7, and
        // pathBytes grows by 7.
        previousLength = sharedBytes + rest;
        pathBytes += previousLength;
        if (!files.next(kind) || kind > Filtered
            || (!first && (!files.next(reading) || reading > ReadLegacy)) || !files.next(size)
            || size > uint64_t(INT64_MAX) || !files.nextSigned(f.mtimeNs)
            || !files.nextSigned(f.ctimeNs))
            return false;
        f.kind = Kind(kind);
        // In the first format, reading stays UnknownReading.
        f.reading = Reading(reading);
        if (f.kind == Filtered
            && (!files.next(f.filterOffset) || !files.next(f.filterLength) || f.filterLength == 0
                || f.filterLength > kMaxFilterBytes
                || !fits(f.filterOffset, f.filterLength, m_filtersLength)))
            return false;
        f.size = int64_t(size);
        // Longer than the system opens: no file of the project, but damage.
        if (previousLength > PATH_MAX)
            return false;
    }
    // Bytes left over after the last entry count as damage.
    if (files.at != files.end)
        return false;
    // Then the whole paths, each from the one before.
    m_pathRoom = LargeBuffer(size_t(pathBytes));
    char *at = m_pathRoom.data();
    std::string_view previous;
    for (uint32_t i = 0; i < fileCount; ++i) {
        File &f = m_files[i];
        char *const start = at;
        // copy_n takes the shared prefix from the previous full path, which shared[i] never
        // exceeds: "src/a.c" with 4 and "b.h" becomes "src/b.h". Each path ends up as a view into
        // m_pathRoom, which is sized to exactly pathBytes.
        at = std::copy_n(previous.data(), shared[i], at);
        at = std::copy(f.path.begin(), f.path.end(), at);
        f.path = previous = {start, size_t(at - start)};
    }
    return true;
}

bool ProjectIndex::checksumMatches() const
{
    // The stored value is hashed over the whole mapping with its own 8 bytes counted as zero, so
    // it can sit inside the bytes it covers.
    return readU64(m_data + kChecksumAt)
           == checksum({reinterpret_cast<const char *>(m_data), m_size});
}

bool ProjectIndex::checkTable(std::string &problem)
{
    uint32_t previous = 0;
    uint32_t previousOffset = 0;
    // Trigrams must rise strictly and stay below 2^24. Offsets must start at 0 and rise strictly,
    // and the closing entry must hold kTableEnd and the postings length, so list i spans from its
    // own offset to entry i + 1's. With no trigrams, the closing entry is entry 0 and the postings
    // must be empty.
    for (uint32_t i = 0; i <= m_trigramCount; ++i) {
        const uint32_t trigram = readU32(m_table + size_t(i) * 8);
        const uint32_t offset = readU32(m_table + size_t(i) * 8 + 4);
        const bool last = i == m_trigramCount;
        if (last ? trigram != kTableEnd || offset != m_postingsLength
                 : trigram >= (1u << 24) || (i > 0 && trigram <= previous)
                       || offset > m_postingsLength)
            return false;
        // A list holds at least one byte.
        if (i > 0 && offset <= previousOffset)
            return false;
        if (i == 0 && offset != 0)
            return false;
        previous = trigram;
        previousOffset = offset;
    }
    problem.clear();
    return true;
}

uint64_t ProjectIndex::checksum(std::string_view bytes)
{
    Checksum sum;
    sum.add(bytes);
    return sum.value();
}

// Four independent lanes of multiply and rotate, so the whole file is hashed at memory speed.
void ProjectIndex::Checksum::blocks(const unsigned char *p, size_t count)
{
    // In locals: the bytes could alias the members, which would keep the lanes in memory.
    uint64_t lane[4] = {m_lane[0], m_lane[1], m_lane[2], m_lane[3]};
    // Positions are absolute file offsets, so bytes fed in pieces hash the same as one buffer.
    uint64_t at = m_fed;
    for (const unsigned char *end = p + 32 * count; p != end; p += 32, at += 32)
        for (int k = 0; k < 4; ++k) {
            // Each of the four words of a 32-byte block goes to its own lane. A word that overlaps
            // [kChecksumAt, kChecksumAt + 8) at all is taken as zero, whatever its alignment.
            const uint64_t wordAt = at + 8 * uint64_t(k);
            // The checksum's own bytes count as zero.
            const uint64_t word
                = wordAt + 8 > kChecksumAt && wordAt < kChecksumAt + 8 ? 0 : readU64(p + 8 * k);
            lane[k] = (lane[k] ^ word) * kPrime;
            // Rotates left by 31.
            lane[k] = (lane[k] << 31) | (lane[k] >> 33);
        }
    std::copy(lane, lane + 4, m_lane);
    m_fed = at;
}

void ProjectIndex::Checksum::add(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t size = bytes.size();
    // A partial block left from the last call is topped up first, and if the input still does not
    // fill it, nothing is hashed yet.
    if (m_pending > 0) {
        const size_t taken = std::min(size, sizeof m_block - m_pending);
        std::memcpy(m_block + m_pending, p, taken);
        m_pending += taken;
        p += taken;
        size -= taken;
        if (m_pending < sizeof m_block)
            return;
        blocks(m_block, 1);
        m_pending = 0;
    }
    // Example: with 20 bytes pending and 50 added, 12 complete the block and 38 remain; one block
    // of 32 is hashed straight from the input and 6 stay pending. Afterwards fewer than 32 bytes
    // are pending, and m_fed is a multiple of 32.
    blocks(p, size / 32);
    m_pending = size % 32;
    std::memcpy(m_block, p + size - m_pending, m_pending);
}

uint64_t ProjectIndex::Checksum::value() const
{
    // The total length, the four lanes and then each pending byte at its offset are folded in.
    // value() changes no state, so it may be taken mid-stream.
    uint64_t h = m_fed + m_pending;
    for (int k = 0; k < 4; ++k)
        h = (h ^ m_lane[k]) * kPrime;
    for (size_t i = 0; i < m_pending; ++i) {
        const uint64_t at = m_fed + i;
        h = (h ^ (at >= kChecksumAt && at < kChecksumAt + 8 ? 0 : m_block[i])) * kPrime;
    }
    return h ^ (h >> 29);
}

std::string_view ProjectIndex::filterBytes(uint32_t number) const
{
    const File &f = m_files[number];
    // Empty for any file without a filter.
    if (f.kind != Filtered)
        return {};
    return {reinterpret_cast<const char *>(m_filters + f.filterOffset), size_t(f.filterLength)};
}

bool ProjectIndex::mayHold(const File &f, const std::vector<uint32_t> &trigrams) const
{
    // A file that was not indexed cannot be ruled out; a Listed file counts only through the
    // postings lists, which candidates() adds.
    if (f.kind == NotIndexed)
        return true;
    if (f.kind == Listed)
        return false; // decided by the lists
    const unsigned char *bits = m_filters + f.filterOffset;
    for (uint32_t t : trigrams) {
        // Each trigram picks one bit of the filter's filterLength * 8, with bit 0 the low bit of
        // byte 0; one clear bit proves the trigram absent.
        const uint64_t bit = filterBit(t, f.filterLength * 8);
        if (!(bits[bit >> 3] & (1u << (bit & 7))))
            return false;
    }
    return true;
}

std::optional<uint32_t> ProjectIndex::find(std::string_view path, uint32_t hint) const
{
    // The hint is tried first, so a caller walking in index order never needs the map.
    if (hint < m_files.size() && m_files[hint].path == path)
        return hint;
    // The map is built on first use, once, even with concurrent callers. Its keys are views into
    // m_pathRoom, which lives as long as the index.
    std::call_once(m_byPathMade, [this] {
        m_byPath.reserve(m_files.size());
        // Of two entries of one path the first counts.
        for (uint32_t i = 0; i < m_files.size(); ++i)
            m_byPath.emplace(m_files[i].path, i);
    });
    const auto it = m_byPath.find(path);
    if (it == m_byPath.end())
        return std::nullopt;
    return it->second;
}

std::optional<uint32_t> ProjectIndex::lookUp(uint32_t trigram) const
{
    // A lower bound over the trigram entries alone, with the closing entry excluded; low ends at
    // the first entry that is not below trigram.
    uint32_t low = 0, high = m_trigramCount;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const uint32_t t = readU32(m_table + size_t(mid) * 8);
        if (t < trigram)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < m_trigramCount && readU32(m_table + size_t(low) * 8) == trigram)
        return low;
    return std::nullopt;
}

bool ProjectIndex::decodeList(uint32_t entry, std::vector<uint32_t> &numbers) const
{
    // A list ends where the next entry's offset begins, and the closing entry makes this hold for
    // the last list.
    const uint32_t begin = readU32(m_table + size_t(entry) * 8 + 4);
    const uint32_t end = readU32(m_table + size_t(entry) * 8 + 12);
    VarintReader list{m_postings + begin, m_postings + end};
    numbers.clear();
    // Each gap is at least 1 and the count starts from -1, so the numbers rise strictly: gaps 1,
    // 3, 2 give 0, 3, 5.
    int64_t previous = -1;
    while (list.at < list.end) {
        uint64_t gap;
        if (!list.next(gap) || gap == 0 || gap > uint64_t(fileCount()))
            return false;
        previous += int64_t(gap);
        if (previous >= int64_t(fileCount()))
            return false;
        numbers.push_back(uint32_t(previous));
    }
    return true;
}

ProjectIndex::Reading ProjectIndex::readingOf(AutoReading reading)
{
    switch (reading) {
    case AutoReading::AsIs:
        return ReadAsIs;
    case AutoReading::Utf16:
        return ReadUtf16;
    case AutoReading::Legacy:
        return ReadLegacy;
    }
    return UnknownReading;
}

// The result is a set of Reading bits whose files stay candidates whatever their trigrams, and 0
// keeps none that way. A fixed encoding with a non-ASCII text, or one that may change an ASCII
// text's bytes, gets no value.
std::optional<unsigned> ProjectIndex::readAnyway(const EncodingMode &mode, std::string_view text,
                                                 bool regex)
{
    // The "bytes" mode matches the files' own bytes.
    if (mode.setting == kEncodingBytes)
        return 0u;
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (mode.setting == kEncodingAuto) {
        // An ASCII text has its own bytes in UTF-8 and in every legacy encoding without a mark,
        // and a legacy file is decoded only where those bytes occur; any other text, and the
        // literal a regular expression's matches hold in the decoded text, may take other bytes
        // in a legacy file. UTF-16 files are always decoded.
        unsigned read = bitOf(UnknownReading) | bitOf(ReadUtf16);
        if (!ascii || regex)
            read |= bitOf(ReadLegacy);
        return read;
    }
    // A fixed encoding: UTF-8 is searched as the bytes are; another only where it provably
    // keeps an ASCII text's bytes.
    if (toAsciiLower(mode.setting) == "utf-8" || (ascii && keepsAsciiBytes(mode.setting)))
        return 0u;
    return std::nullopt;
}

bool ProjectIndex::candidates(std::string_view text, std::vector<bool> &marks, std::string &problem,
                              unsigned readAnyway) const
{
    marks.assign(fileCount(), true);
    // A text shorter than a trigram leaves every file marked.
    if (text.size() < 3)
        return true;
    std::vector<uint32_t> trigrams;
    // Example: "abcd" gives the folded trigrams of "abc" and "bcd"; repeats are dropped after
    // sorting.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        trigrams.push_back(foldedTrigram(text[i], text[i + 1], text[i + 2]));
    std::sort(trigrams.begin(), trigrams.end());
    trigrams.erase(std::unique(trigrams.begin(), trigrams.end()), trigrams.end());

    // Start from the shortest list; each further list keeps only the numbers in both.
    std::vector<std::pair<uint32_t, uint32_t>> lists; // (length in bytes, entry)
    bool missing = false;
    for (uint32_t t : trigrams) {
        const auto entry = lookUp(t);
        // A trigram absent from the table means no Listed file holds the text. found stays empty,
        // and only the per-file rules below can mark files.
        if (!entry) {
            missing = true;
            break;
        }
        const uint32_t length = readU32(m_table + size_t(*entry) * 8 + 12)
                                - readU32(m_table + size_t(*entry) * 8 + 4);
        lists.emplace_back(length, *entry);
    }
    std::vector<uint32_t> found;
    if (!missing) {
        // The lists are ordered by byte length, shortest first, to keep the intersections small;
        // set_intersection relies on decodeList's rising numbers.
        std::sort(lists.begin(), lists.end());
        std::vector<uint32_t> numbers, both;
        for (size_t k = 0; k < lists.size(); ++k) {
            if (!decodeList(lists[k].second, numbers)) {
                problem = "is damaged";
                return false;
            }
            if (k == 0) {
                found.swap(numbers);
                continue;
            }
            both.clear();
            std::set_intersection(found.begin(), found.end(), numbers.begin(), numbers.end(),
                                  std::back_inserter(both));
            found.swap(both);
            if (found.empty())
                break;
        }
    }
    // Every mark is set again here: a reading in readAnyway, or a filter that may hold all the
    // trigrams, marks a file, and then every number found in all the lists is marked.
    for (uint32_t i = 0; i < fileCount(); ++i)
        marks[i] = (readAnyway & bitOf(m_files[i].reading)) || mayHold(m_files[i], trigrams);
    for (uint32_t n : found)
        marks[n] = true;
    return true;
}

bool ProjectIndex::fileTrigrams(std::vector<std::vector<uint32_t>> &perFile,
                                std::string &problem) const
{
    ListCursors cursors;
    // Fresh cursors and an end of fileCount() produce every file's trigrams in one window.
    return fileTrigrams(cursors, fileCount(), perFile, problem);
}

bool ProjectIndex::fileTrigrams(ListCursors &cursors, uint32_t end,
                                std::vector<std::vector<uint32_t>> &perFile,
                                std::string &problem) const
{
    constexpr uint32_t kDone = ListCursors::kDone;
    // The next number of a list from its gap at at, checked as decodeList checks it.
    const auto step = [this](VarintReader &list, int64_t previous, uint32_t &next) {
        uint64_t gap;
        if (list.at == list.end) {
            next = kDone;
            return true;
        }
        if (!list.next(gap) || gap == 0 || gap > uint64_t(fileCount())
            || previous + int64_t(gap) >= int64_t(fileCount()))
            return false;
        next = uint32_t(previous + int64_t(gap));
        return true;
    };
    const auto listEnd = [this](uint32_t entry) {
        return m_postings + readU32(m_table + size_t(entry) * 8 + 12);
    };
    problem = "is damaged";
    // Cursors sized for another trigram count are treated as new: each list is opened, its first
    // number is read, and the window starts at file 0.
    if (cursors.at.size() != m_trigramCount) {
        cursors.at.resize(m_trigramCount);
        cursors.next.resize(m_trigramCount);
        cursors.end = 0;
        for (uint32_t entry = 0; entry < m_trigramCount; ++entry) {
            VarintReader list{m_postings + readU32(m_table + size_t(entry) * 8 + 4),
                              listEnd(entry)};
            if (!step(list, -1, cursors.next[entry]))
                return false;
            cursors.at[entry] = uint32_t(list.at - m_postings);
        }
    }
    const uint32_t from = cursors.end;
    // The window runs from the previous call's end. An end below it gives an empty window, and an
    // end past the file count is cut to it. Example: with 10 files, end 4 gives files 0 to 3, and
    // then end 10 gives 4 to 9.
    end = std::clamp(end, from, uint32_t(fileCount()));
    perFile.resize(end - from);
    for (std::vector<uint32_t> &trigrams : perFile)
        trigrams.clear();
    for (uint32_t entry = 0; entry < m_trigramCount; ++entry) {
        uint32_t number = cursors.next[entry];
        // Most lists have nothing in a window: one look at their next number.
        if (number >= end)
            continue;
        const uint32_t trigram = readU32(m_table + size_t(entry) * 8);
        VarintReader list{m_postings + cursors.at[entry], listEnd(entry)};
        // Entries are visited in table order, so each file's trigrams come out ascending.
        while (number < end) {
            perFile[number - from].push_back(trigram);
            if (!step(list, number, number))
                return false;
        }
        // The saved position and next number let the following window resume this list.
        cursors.at[entry] = uint32_t(list.at - m_postings);
        cursors.next[entry] = number;
    }
    cursors.end = end;
    problem.clear();
    return true;
}

} // namespace vx
