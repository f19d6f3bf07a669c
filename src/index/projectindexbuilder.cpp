#include "index/projectindexbuilder.h"

#include "common/filewrite.h"
#include "index/projectindex.h"
#include "readers/partreader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A document's or archive's trigrams are those of its bytes and of the text inside it, so a
// search of either can rule it out. One whose text is too large to take apart, or holds a part
// that cannot be read (encrypted, damaged), stays unindexed: always searched, so a search names
// what it could not read as the walk does.
vx::ProjectIndex::Kind takeApartWithText(const std::string &path, std::string_view bytes,
                                         bool textInside, std::vector<uint32_t> &trigrams,
                                         std::string &filter)
{
    if (!textInside || !vx::readers::readsAsParts(path.substr(path.rfind('/') + 1), true, true))
        return vx::takeApart(bytes, trigrams, filter);
    constexpr size_t kMostText = size_t(256) << 20;
    std::string all(bytes);
    bool unread = false;
    vx::readers::ReadOptions options;
    options.documents = options.archives = true;
    const bool whole = vx::readers::readParts(
        path, bytes, options,
        [&](const vx::readers::Part &part) {
            if (all.size() + part.bytes.size() >= kMostText)
                return false;
            all += '\n';
            all.append(part.bytes);
            return true;
        },
        [&](const std::string &, const std::string &) { unread = true; });
    if (!whole || unread)
        return vx::ProjectIndex::NotIndexed;
    return vx::takeApart(all, trigrams, filter);
}

std::atomic<size_t> batchBytesForTests{0};
std::atomic<uint64_t> updateWindowForTests{0};

} // namespace

ProjectIndexBuilder::ProjectIndexBuilder(bool textInside, std::string spillFolder)
    : m_buckets(vx::kTrigramBuckets)
    , m_spill(spillFolder.empty() ? nullptr : std::make_unique<vx::IndexSpill>(spillFolder))
    , m_textInside(textInside)
{}

void ProjectIndexBuilder::setBatchBytesForTests(size_t bytes)
{
    batchBytesForTests = bytes;
}

ProjectIndexBuilder::~ProjectIndexBuilder() = default;

void ProjectIndexBuilder::prepare(const std::string &path, bool textInside, ReadBuffer &buffer,
                                  Prepared &out)
{
    out.entry = Entry{};
    out.entry.path = path;
    out.filter.clear();
    out.trigrams.clear();
    out.read = true;
    struct stat st
    {};
    if (vx::readStable(path, buffer, st, kLargestIndexed)) {
        out.entry.size = int64_t(st.st_size);
        out.entry.mtimeNs = vx::nanoseconds(st.st_mtim);
        out.entry.ctimeNs = vx::nanoseconds(st.st_ctim);
        out.entry.kind
            = takeApartWithText(path, buffer.view(), textInside, out.trigrams, out.filter);
        out.entry.reading = vx::ProjectIndex::readingOf(vx::autoReading(buffer.view()));
    }
    vx::keepOrFree(buffer);
}

void ProjectIndexBuilder::addFile(const std::string &path)
{
    Prepared p;
    prepare(path, m_textInside, m_buffer, p);
    record(std::move(p.entry), p.trigrams, p.filter);
}

bool ProjectIndexBuilder::addFiles(const std::vector<std::string> &paths,
                                   const std::atomic<bool> &stop, const Reuse &reuse,
                                   int64_t *readCount)
{
    PathFeed feed(paths);
    return addFiles(feed, stop, reuse, readCount);
}

// Helpers read and take apart the files ahead of this thread, which records them in order.
bool ProjectIndexBuilder::addFiles(PathFeed &feed, const std::atomic<bool> &stop,
                                   const Reuse &reuse, int64_t *readCount)
{
    const auto prepareOne
        = [&reuse, textInside = m_textInside](size_t i, const std::string &path, Prepared &prepared,
                                              ReadBuffer &buffer) {
              // A file's lists and filter go back and forth through the ring, so their room is
              // reused rather than allocated and faulted in for every file; a big file's is not
              // kept.
              if (prepared.trigrams.capacity() > kKeptTrigrams)
                  std::vector<uint32_t>().swap(prepared.trigrams);
              if (prepared.filter.capacity() > kKeptTrigrams)
                  std::string().swap(prepared.filter);
              if (!reuse || !reuse(i, prepared))
                  prepare(path, textInside, buffer, prepared);
          };
    vx::OrderedPool<Prepared, ReadBuffer> pool(feed, prepareOne);
    return pool.run(stop, [&](Prepared &prepared) {
        if (prepared.read && readCount)
            ++*readCount;
        record(std::move(prepared.entry), prepared.trigrams, prepared.filter);
    });
}

void ProjectIndexBuilder::addKnown(const std::string &path, int64_t size, int64_t mtimeNs,
                                   int64_t ctimeNs, vx::ProjectIndex::Kind kind,
                                   vx::ProjectIndex::Reading reading,
                                   const std::vector<uint32_t> &trigrams, std::string_view filter)
{
    static const std::vector<uint32_t> none;
    Entry entry{path, size, mtimeNs, ctimeNs, kind, reading};
    record(std::move(entry), kind == vx::ProjectIndex::Listed ? trigrams : none,
           kind == vx::ProjectIndex::Filtered ? filter : std::string_view());
}

void ProjectIndexBuilder::record(Entry entry, const std::vector<uint32_t> &trigrams,
                                 std::string_view filter)
{
    const uint32_t number = m_fileTable.count();
    // Beyond this many files, files are searched, not indexed; after a failed spill, the
    // index will not be written.
    if (number > kLastNumber || !m_spillResult) {
        entry.kind = vx::ProjectIndex::NotIndexed;
        entry.reading = vx::ProjectIndex::UnknownReading;
        m_fileTable.add(entry);
        return;
    }
    if (!filter.empty()) {
        entry.filterOffset = m_filtersSize;
        entry.filterLength = filter.size();
        char *copy = static_cast<char *>(m_arena.take(filter.size()));
        std::memcpy(copy, filter.data(), filter.size());
        m_filters.emplace_back(copy, filter.size());
        m_filtersSize += filter.size();
    }
    // A file's trigrams come grouped by bucket (by first byte): each group goes to its bucket
    // at once.
    const size_t n = trigrams.size();
    size_t groups = 0;
    for (size_t k = 0; k < n;) {
        const uint32_t b = trigrams[k] >> 16;
        size_t end = k + 1;
        while (end < n && trigrams[end] >> 16 == b)
            ++end;
        vx::TrigramBucket &bucket = m_buckets[b];
        if (bucket.marked != number + 1) {
            bucket.marks.push({number, 0}, m_arena);
            bucket.marked = number + 1;
            ++groups;
        }
        bucket.marks.back().count += uint32_t(end - k);
        // The last two bytes of each trigram.
        bucket.lows.append(trigrams.data() + k, end - k, m_arena);
        k = end;
    }
    m_fileTable.add(entry);
    m_batchBytes += n * sizeof(uint16_t) + groups * sizeof(vx::BucketMark) + filter.size();
    const size_t batch = batchBytesForTests ? batchBytesForTests.load() : kBatchBytes;
    if (m_spill && m_batchBytes >= batch)
        spill();
}

// The batch's lists are made as at the end and set aside; their room is used again by the
// next batch.
void ProjectIndexBuilder::spill()
{
    m_spillResult = m_spill->add(m_filters, vx::bucketLists(m_buckets, m_listArenas));
    for (vx::Arena &arena : m_listArenas)
        arena.reuse();
    m_buckets.assign(vx::kTrigramBuckets, {});
    m_arena.reuse();
    m_filters.clear();
    m_batchBytes = 0;
}

IoResult ProjectIndexBuilder::writeSpilled(int fd)
{
    if (m_spillResult && m_batchBytes > 0)
        spill();
    if (!m_spillResult)
        return m_spillResult;
    return m_spill->writeIndex(fd, m_fileTable, m_textInside);
}

std::string ProjectIndexBuilder::bytes() const
{
    const Image whole = image();
    std::string out;
    out.reserve(whole.size);
    for (const std::string_view piece : whole.pieces)
        out.append(piece);
    return out;
}

ProjectIndexBuilder::Image ProjectIndexBuilder::image() const
{
    return vx::indexImage({m_fileTable, m_buckets, m_filters, m_filtersSize, m_textInside});
}

namespace vx {

IoResult writeProjectIndexTemporary(const std::string &indexFile, ProjectIndexBuilder &builder,
                                    std::string &temporary)
{
    temporary.clear();
    if (!builder.spillResult())
        return builder.spillResult();
    if (builder.spilled()) {
        // An empty temporary, made as any other, then filled by the merge.
        std::string made;
        IoResult result = writeTemporary(indexFile, {}, made, Flush::Skip);
        if (!result)
            return result;
        const int fd = ::open(made.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            result = IoResult::failure("Cannot write file \"" + indexFile + "\"", errno);
        else
            result = builder.writeSpilled(fd);
        if (fd >= 0 && ::close(fd) != 0 && result)
            result = IoResult::failure("Cannot write file \"" + indexFile + "\"", errno);
        if (!result) {
            ::unlink(made.c_str());
            return result;
        }
        temporary = std::move(made);
        return result;
    }
    const ProjectIndexBuilder::Image bytes = builder.image();
    if (bytes.size >= (uint64_t(1) << 32) + ProjectIndex::kHeaderSize)
        return IoResult::failure("The content index would be larger than 4 GiB");
    // Not flushed to the disk: a torn index fails its checksum and is not trusted, and a make
    // or update writes it again.
    return writeTemporary(indexFile, bytes.pieces, temporary, Flush::Skip);
}

std::vector<std::string> listedPaths(const ProjectPaths &paths)
{
    std::vector<std::string> out;
    const auto list = readWholeFile(paths.listFile);
    const auto names = readWholeFile(paths.namesFile);
    if (!list || !names)
        return out;
    std::string_view rest = *list;
    // The header line first, then one line per directory.
    bool header = true;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(rest.size(), end + 1));
        if (header || line.empty()) {
            header = false;
            continue;
        }
        const auto ref = parseProjectDirectoryLine(line);
        if (!ref.ok || ref.offset >= int64_t(names->size()))
            continue;
        const std::string_view block = std::string_view(*names).substr(
            size_t(ref.offset), size_t(std::min<int64_t>(ref.length, names->size() - ref.offset)));
        size_t cursor = 0;
        for (std::string name = nextProjectName(block, cursor); !name.empty();
             name = nextProjectName(block, cursor))
            out.push_back(ref.dir + name);
    }
    return out;
}

namespace {

// A file whose size and times match the old index keeps its trigrams.
bool unchanged(const ProjectIndex::File &f, const struct stat &st)
{
    // A file of an index without readings is read again to learn its reading.
    return f.kind != ProjectIndex::NotIndexed && f.reading != ProjectIndex::UnknownReading
           && f.size == int64_t(st.st_size) && f.mtimeNs == nanoseconds(st.st_mtim)
           && f.ctimeNs == nanoseconds(st.st_ctim);
}

// A listed file that is no longer there has nothing to read: it stays listed, not indexed,
// and a search finds it gone as well.
bool gone(const std::string &path, struct stat &st)
{
    return ::stat(path.c_str(), &st) != 0;
}

// The same files in the same order, none changed: the index is current as it is. missing
// counts the files gone.
bool isCurrent(const ProjectIndex &old, const std::vector<std::string> &listed, int64_t &missing)
{
    if (old.fileCount() != listed.size())
        return false;
    for (uint32_t i = 0; i < listed.size(); ++i) {
        const ProjectIndex::File &f = old.file(i);
        struct stat st
        {};
        const bool isGone = gone(listed[i], st);
        missing += isGone;
        if (f.path != listed[i]
            || !(isGone ? f.kind == ProjectIndex::NotIndexed : unchanged(f, st)))
            return false;
    }
    return true;
}

// The trigrams an update takes over from the old index, read back a window of old file numbers
// at a time (ProjectIndex::ListCursors): a window is read when its first file is asked for and
// let go once each of its files an update may take over was taken or let go, so the update
// holds a window or two of lists rather than every file's.
class OldTrigrams
{
public:
    // planned: the old numbers of the files that may be taken over, ascending.
    OldTrigrams(const ProjectIndex &old, const std::vector<uint32_t> &planned)
        : m_old(old)
    {
        // A listed file has at most as many trigrams as bytes: a window's lists stay within
        // about kWindowTrigrams, whatever the files are.
        const uint64_t window
            = updateWindowForTests ? updateWindowForTests.load() : kWindowTrigrams;
        uint64_t room = 0;
        for (uint32_t number = 0; number < old.fileCount(); ++number) {
            if (m_windows.empty() || room >= window) {
                m_windows.push_back({number, 0, {}});
                room = 0;
            }
            const ProjectIndex::File &f = old.file(number);
            if (f.kind == ProjectIndex::Listed)
                room += uint64_t(std::min<int64_t>(f.size, int64_t(1) << 24));
        }
        for (const uint32_t number : planned)
            ++windowOf(number).waiting;
    }

    // Moves the trigrams of the old file number, which was planned, into out, or lets them go
    // (out null); false when they cannot be read back (the old index is damaged).
    bool take(uint32_t number, std::vector<uint32_t> *out)
    {
        std::lock_guard lock(m_mutex);
        Window &window = windowOf(number);
        --window.waiting;
        while (!m_damaged && m_made <= size_t(&window - m_windows.data())) {
            Window &next = m_windows[m_made++];
            const uint32_t end
                = m_made < m_windows.size() ? m_windows[m_made].from : uint32_t(m_old.fileCount());
            m_damaged = !m_old.fileTrigrams(m_cursors, end, next.lists, m_problem);
            if (next.waiting == 0 && &next != &window)
                std::vector<std::vector<uint32_t>>().swap(next.lists);
        }
        const bool taken = !m_damaged;
        if (taken && out)
            *out = std::move(window.lists[number - window.from]);
        if (window.waiting == 0)
            std::vector<std::vector<uint32_t>>().swap(window.lists);
        return taken;
    }
    // Why lists could not be read back; empty when they all could.
    std::string problem() const { return m_damaged ? m_problem : std::string(); }

private:
    static constexpr uint64_t kWindowTrigrams = uint64_t(16) << 20;
    struct Window
    {
        uint32_t from;  // its first old file number; it ends where the next one starts
        size_t waiting; // its planned files not yet taken or let go
        std::vector<std::vector<uint32_t>> lists;
    };
    Window &windowOf(uint32_t number)
    {
        const auto after = std::upper_bound(m_windows.begin(), m_windows.end(), number,
                                            [](uint32_t n, const Window &w) { return n < w.from; });
        return *std::prev(after);
    }

    const ProjectIndex &m_old;
    std::mutex m_mutex;
    ProjectIndex::ListCursors m_cursors;
    std::vector<Window> m_windows;
    size_t m_made = 0; // the windows read so far
    bool m_damaged = false;
    std::string m_problem;
};

// Records the listed files, each unchanged one as old (if any) has it, the others read again;
// returns how many are gone. problem: why old lists could not be read back.
int64_t recordAgain(ProjectIndexBuilder &builder, const std::vector<std::string> &listed,
                    const ProjectIndex *old, int64_t &reindexed, std::string &problem)
{
    // The old file of each listed one, where there is one, found once here. The old lists are
    // read back in the order of the old numbers: of files listed out of that order, the fewest
    // are read again (those off the longest run of ascending old numbers).
    std::vector<std::optional<uint32_t>> oldNumber(listed.size());
    std::vector<uint32_t> planned;
    if (old) {
        std::vector<std::pair<size_t, uint32_t>> found; // listed file, old number
        for (size_t i = 0; i < listed.size(); ++i)
            if (const auto number
                = old->find(listed[i], found.empty() ? 0 : found.back().second + 1))
                found.push_back({i, *number});
        // tails[k]: the found entry ending the best run of k + 1 files so far.
        std::vector<size_t> tails;
        std::vector<size_t> before(found.size(), SIZE_MAX);
        for (size_t k = 0; k < found.size(); ++k) {
            const auto at
                = std::lower_bound(tails.begin(), tails.end(), found[k].second,
                                   [&](size_t t, uint32_t n) { return found[t].second < n; });
            if (at != tails.begin())
                before[k] = *std::prev(at);
            if (at == tails.end())
                tails.push_back(k);
            else
                *at = k;
        }
        for (size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k]) {
            oldNumber[found[k].first] = found[k].second;
            planned.push_back(found[k].second);
        }
        std::reverse(planned.begin(), planned.end());
    }
    std::optional<OldTrigrams> oldTrigrams;
    if (old)
        oldTrigrams.emplace(*old, planned);
    std::atomic<int64_t> missing{0};
    // Called by the helpers at once.
    const auto reuse = [&](size_t i, ProjectIndexBuilder::Prepared &out) {
        struct stat st
        {};
        const bool isGone = gone(listed[i], st);
        const std::optional<uint32_t> number = oldNumber[i];
        // An older index holds a document's or archive's bytes only: its text is read now.
        const std::string_view name = std::string_view(listed[i]).substr(listed[i].rfind('/') + 1);
        bool keep = number && !isGone && unchanged(old->file(*number), st)
                    && !(builder.textInside() && !old->holdsPartText()
                         && vx::readers::readsAsParts(name, true, true));
        // Taken or let go whatever becomes of the file, so that its window can go.
        if (number && !oldTrigrams->take(*number, keep ? &out.trigrams : nullptr))
            keep = false;
        if (isGone) {
            out.entry
                = {listed[i], 0, 0, 0, ProjectIndex::NotIndexed, ProjectIndex::UnknownReading};
            out.trigrams.clear();
            out.filter.clear();
            out.read = false;
            ++missing;
            return true;
        }
        if (!keep)
            return false;
        const ProjectIndex::File &f = old->file(*number);
        out.entry = {listed[i], f.size, f.mtimeNs, f.ctimeNs, f.kind, f.reading};
        out.filter = old->filterBytes(*number);
        out.read = false;
        return true;
    };
    const std::atomic<bool> never{false};
    builder.addFiles(listed, never, reuse, &reindexed);
    if (oldTrigrams)
        problem = oldTrigrams->problem();
    return missing;
}
} // namespace

void setUpdateWindowForTests(uint64_t trigrams)
{
    updateWindowForTests = trigrams;
}

IndexUpdate updateProjectIndex(const ProjectPaths &paths)
{
    IndexUpdate update;
    const std::string indexFile = indexFileOf(paths.listFile);
    const std::vector<std::string> listed = listedPaths(paths);
    std::unique_ptr<ProjectIndex> old;
    bool textInside = false; // an update keeps what the index holds
    if (fileExists(indexFile)) {
        old = ProjectIndex::open(indexFile, update.oldProblem);
        textInside = old && old->holdsPartText();
        int64_t missing = 0;
        if (old && isCurrent(*old, listed, missing)) {
            update.files = int64_t(listed.size());
            update.missing = missing;
            return update;
        }
    } else {
        update.oldProblem = "does not exist";
    }
    ProjectIndexBuilder builder(textInside, indexFile.substr(0, indexFile.rfind('/') + 1));
    std::string listsProblem;
    update.missing = recordAgain(builder, listed, old.get(), update.reindexed, listsProblem);
    if (!listsProblem.empty())
        update.oldProblem = listsProblem;
    update.files = int64_t(builder.fileCount());
    old.reset();
    std::string temporary;
    update.result = writeProjectIndexTemporary(indexFile, builder, temporary);
    if (update.result)
        update.result = commitTemporary(temporary, indexFile);
    return update;
}

} // namespace vx
