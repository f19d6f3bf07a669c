#include "engine/prjsearch.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "engine/hitfinderfactory.h"
#include "engine/listedfilewatch.h"
#include "index/projectfiles.h"
#include "index/projectindex.h"
#include "readers/partreader.h"

#include <algorithm>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {

// Files accepted from one block are handed over in batches of this many.
constexpr int kBatch = 61;

// Stats a listed file; false when it is not a regular file. spotLinks: tells a link's own entry
// apart (in link), which the same stat gives for any other file.
// The name is looked up in the folder dirFd (AT_FDCWD: as a path of its own).
template<typename Times>
bool statListed(int dirFd, const char *name, Times &times, bool spotLinks, bool &link)
{
    struct stat st;
    bool ok = ::fstatat(dirFd, name, &st, spotLinks ? AT_SYMLINK_NOFOLLOW : 0) == 0;
    link = ok && spotLinks && S_ISLNK(st.st_mode);
    if (link)
        ok = ::fstatat(dirFd, name, &st, 0) == 0;
    if (!ok || !S_ISREG(st.st_mode))
        return false;
    times = {int64_t(st.st_size), st.st_mtim, st.st_ctim};
    return true;
}

} // namespace

TPrjThread::TPrjThread(SearchHost &host, SearchRequest request, const std::string &projectDir,
                       ListedFileWatch *watch)
    : TScanThread(host, std::move(request))
    , m_lookupDir(vx::trimControl(m_request.option.SearchPath))
    , m_watch(watch)
{
    if (!vx::endsWith(m_lookupDir, "/"))
        m_lookupDir += '/';
    // The name joins the project folder: only a plain file name may.
    if (vx::isPlainFileName(m_request.option.ProjectName)) {
        m_listPath = projectDir + m_request.option.ProjectName;
        m_namesPath = vx::namesFileOf(m_listPath);
    }
}

TPrjThread::~TPrjThread()
{
    // The run calls scan() of this class: it must end before this object does.
    StopScan();
    WaitFor();
}

void TPrjThread::scan()
{
    if (m_listPath.empty())
        return;
    std::unique_lock<std::mutex> watchLock;
    if (m_watch) {
        // A watch another search holds is left to it; this one stats every file.
        watchLock = std::unique_lock(m_watch->lock(), std::try_to_lock);
        if (!watchLock.owns_lock()) {
            m_watch = nullptr;
        } else {
            m_indexKeeper = m_watch;
            StartWatch();
        }
    }
    OpenContentIndex();
    const std::string key = ListingKey();
    const ListedFileWatch::Listing *listing = key.empty() ? nullptr : m_watch->listing(key);
    if (listing && listing->index == m_contentIndex) {
        ScanListing(*listing);
    } else {
        if (!key.empty())
            m_newListing = ListedFileWatch::Listing{key, m_contentIndex, {}, {}};
        LookupDirectory();
        // A stopped search read only some of the names.
        if (m_newListing && !stopRequested())
            m_indexKeeper->keepListing(std::move(*m_newListing));
        m_newListing.reset();
    }
    if (m_indexChecked.valid())
        m_indexChecked.wait(); // it reads the index
    KeepContentIndex();
    m_contentIndex.reset();
}

void TPrjThread::OpenContentIndex()
{
    std::string_view text = vx::trimControl(m_request.option.SearchText);
    // A regular expression is looked up by the bytes every match holds; without three of them
    // the index cannot rule a file out, and every file is searched.
    std::string required;
    if (m_request.flags.Regex && contentSearch()) {
        required = makeHitFinder(m_request)->requiredText();
        text = required;
    }
    const std::string indexFile = vx::indexFileOf(m_listPath);
    if (!contentSearch() || text.size() < 3)
        return;
    // A search that decodes files finds its text in bytes the index never saw, in the files
    // it decodes; where the encoding cannot tell which, every listed file is read.
    const auto readAnyway
        = vx::ProjectIndex::readAnyway(m_request.encoding, text, m_request.flags.Regex != 0);
    if (!readAnyway)
        return;
    if (m_indexKeeper)
        m_contentIndex = m_indexKeeper->keptIndex(indexFile);
    const bool kept = m_contentIndex != nullptr;
    if (!kept && !vx::fileExists(indexFile))
        return;
    m_indexTried = true;
    std::string problem;
    if (!kept)
        m_contentIndex
            = vx::ProjectIndex::open(indexFile, problem, vx::ProjectIndex::Check::AllButChecksum);
    if (m_contentIndex && !m_contentIndex->candidates(text, m_candidates, problem, *readAnyway))
        m_contentIndex.reset();
    if (!m_contentIndex) {
        DropContentIndex(problem);
        return;
    }
    // The checksum reads the whole index: it runs beside the lookup of the names, and the
    // first file the index would rule out waits for it. A kept index passed it when opened.
    if (!kept)
        m_indexChecked = std::async(std::launch::async | std::launch::deferred,
                                    [index = m_contentIndex] { return index->checksumMatches(); });
}

// Only an index whose checksum matched is kept for the next search; a damaged one is let go.
void TPrjThread::KeepContentIndex()
{
    if (!m_indexKeeper || !m_indexTried)
        return;
    bool sound = m_contentIndex != nullptr;
    if (m_indexChecked.valid())
        sound = m_indexChecked.get() && sound;
    m_indexKeeper->keepIndex(sound ? m_contentIndex : nullptr);
}

void TPrjThread::DropContentIndex(const std::string &problem)
{
    m_contentIndex.reset();
    m_host.notice("the content index " + vx::indexFileOf(m_listPath) + " " + problem
                  + "; every listed file is searched");
}

bool TPrjThread::NeedsReading(const std::string &path, const FileTimes &times)
{
    if (m_indexChecked.valid() && !m_indexChecked.get())
        DropContentIndex("is damaged");
    if (!m_contentIndex)
        return true;
    const auto number = m_contentIndex->find(path, m_nextInIndex);
    if (!number)
        return true;
    m_nextInIndex = *number + 1;
    return NeedsReading(*number, times);
}

bool TPrjThread::NeedsReading(uint32_t number, const FileTimes &times) const
{
    const vx::ProjectIndex::File &f = m_contentIndex->file(number);
    const auto ns = [](const timespec &t) {
        return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    // Changed since indexing: searched, never ruled out.
    if (f.kind == vx::ProjectIndex::NotIndexed || f.size != times.size
        || f.mtimeNs != ns(times.mtime) || f.ctimeNs != ns(times.ctime))
        return true;
    return m_candidates[number];
}

std::string TPrjThread::ListingKey() const
{
    // Display level 2 shows every file by its path; a filter or the readers look at more than
    // the names the listing keeps.
    if (!m_watch || !contentSearch() || !m_contentIndex || m_filter.active()
        || m_request.readers.any() || m_displayLevel >= 2)
        return {};
    const auto list = vx::ProjectIndex::identityOf(m_listPath);
    const auto names = vx::ProjectIndex::identityOf(m_namesPath);
    if (!list || !names)
        return {};
    std::string key = m_lookupDir + '\n' + (m_request.flags.SubDir ? "1" : "0") + '\n'
                      + m_request.option.SearchExt + '\n';
    for (const auto &id : {*list, *names})
        for (const int64_t n : {int64_t(id.device), int64_t(id.inode), id.size, id.mtimeNs})
            key += std::to_string(n) + ' ';
    return key;
}

// The files accepted by name, in the listing's order, as the names would give them: a file the
// watch vouches for as indexed and the index rules out only adds to a run of unread files.
void TPrjThread::ScanListing(const ListedFileWatch::Listing &listing)
{
    using Listing = ListedFileWatch::Listing;
    size_t unread = 0;
    int handed = 0;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        if (i % 1024 == 0 && !keepGoing())
            return;
        const uint32_t entry = listing.entries[i];
        const bool indexed = entry < Listing::kUnindexed;
        if (indexed && m_watch && m_watch->unchangedSinceIndexing(entry) && !m_candidates[entry]) {
            ++unread;
            continue;
        }
        acceptSkippedRun(unread);
        unread = 0;
        std::string path = indexed ? std::string(m_contentIndex->file(entry).path)
                                   : listing.unindexed[entry - Listing::kUnindexed];
        FileTimes times;
        if (!CurrentTimes(entry, path, times))
            continue;
        const bool read = !indexed || NeedsReading(entry, times);
        acceptFile(std::move(path), read);
        if (++handed >= kBatch) {
            endOfBatch();
            handed = 0;
        }
    }
    acceptSkippedRun(unread);
    endOfBatch();
}

bool TPrjThread::CurrentTimes(uint32_t entry, const std::string &path, FileTimes &times)
{
    const bool indexed = entry < ListedFileWatch::Listing::kUnindexed;
    if (m_watch) {
        const ListedFileWatch::State *known
            = indexed ? m_watch->known(entry) : m_watch->known(path);
        if (known) {
            times = {known->size, known->mtime, known->ctime};
            return known->found;
        }
    }
    // A folder is watched before its files are stat'ed, so no change after the stat goes
    // unreported.
    bool vouched = false;
    if (m_watch) {
        const std::string dir = path.substr(0, path.rfind('/') + 1);
        vouched = dir == m_lastWatchedDir || m_watch->watchDirectory(dir);
        m_lastWatchedDir = vouched ? dir : std::string();
    }
    bool link = false;
    const bool found = statListed(AT_FDCWD, path.c_str(), times, m_watch != nullptr, link);
    if (m_watch && m_watch->off()) {
        WatchNotice(m_watch->offReason());
        m_watch = nullptr;
    }
    // What a link names may change in a folder nobody watches.
    if (m_watch && vouched && !link) {
        const ListedFileWatch::State state{found, times.size, times.mtime, times.ctime};
        if (indexed)
            m_watch->record(entry, state);
        else
            m_watch->record(path, state);
    }
    return found;
}

// A document or archive searched for the text inside it is ruled out only by an index that
// holds the trigrams of that text, and only for the bytes as they are: the text inside may be
// in an encoding the index cannot tell.
bool TPrjThread::ReadsTextInside(std::string_view name) const
{
    // Asked of every file the index rules out: the name's kind only when it matters.
    if (m_contentIndex && m_contentIndex->holdsPartText()
        && m_request.encoding.setting == vx::kEncodingBytes)
        return false;
    return vx::readers::readsAsParts(name, m_request.readers.documents, m_request.readers.archives);
}

void TPrjThread::LookupDirectory()
{
    auto index = vx::readWholeFile(m_listPath);
    if (!index || index->empty())
        return;
    m_index = std::move(*index);
    const std::string_view text = m_index;
    bool found = false;
    int64_t at = FindInIndex(m_lookupDir, 0);
    while (at >= 0 && keepGoing()) {
        size_t end = text.find_first_of("\r\n", size_t(at));
        if (end == std::string_view::npos)
            end = text.size();
        // The whole line: a long directory path is searched too.
        std::string line;
        for (char c : text.substr(size_t(at), end - size_t(at)))
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == 27)
                line += c;
        if (!line.empty())
            m_matchedLines.push_back(std::move(line));
        found = true;
        if (!m_request.flags.SubDir)
            break;
        at = FindInIndex(m_lookupDir, int64_t(end));
    }
    m_index.clear();
    m_index.shrink_to_fit();
    if (found && !stopRequested())
        ReadNameBlocks();
    m_matchedLines.clear();
}

int64_t TPrjThread::FindInIndex(std::string_view key, int64_t start) const
{
    const std::string_view text = m_index;
    // Lines begin after the header line.
    size_t lineStart = text.find_first_of("\r\n");
    if (lineStart == std::string_view::npos)
        return -1;
    ++lineStart;
    if (size_t(start) > lineStart)
        lineStart = size_t(start);
    while (lineStart < text.size()) {
        if (stopRequested())
            return -1;
        // Exactly: on a file system where names differ by case, so do directories.
        if (text[lineStart] != '\r' && text[lineStart] != '\n'
            && text.substr(lineStart, key.size()) == key)
            return int64_t(lineStart);
        const size_t next = text.find_first_of("\r\n", lineStart);
        if (next == std::string_view::npos)
            return -1;
        lineStart = next + 1;
    }
    return -1;
}

// Names of several blocks, stat'ed together on every core: one stat after the other is most of
// an indexed search, and the stats of different files need not wait for each other. Each name
// is stat'ed in its folder, opened once for the names in a row that share it: the system then
// looks up one name rather than every folder of the path again.
struct TPrjThread::NameChunk
{
    static constexpr size_t kMaxNames = 1024;

    struct Name
    {
        uint32_t block; // within the chunk
        bool found = false;
        std::string path;
        size_t nameAt;     // where the name starts in path
        FileTimes times;   // when found
        bool link = false; // stat'ed through a symbolic link (spotLinks only)
    };
    std::vector<Name> names;
    uint32_t blocks = 0;

    // Room for the most names at once, kept from chunk to chunk.
    NameChunk() { names.reserve(2 * kMaxNames); }

    bool full() const { return names.size() >= kMaxNames; }
    void add(std::string_view bytes, const std::string &dir)
    {
        const uint32_t block = blocks++;
        size_t cursor = 0;
        for (std::string name = vx::nextProjectName(bytes, cursor); !name.empty();
             name = vx::nextProjectName(bytes, cursor))
            // A names file is data: a name that would leave its directory is skipped.
            if (vx::isPlainFileName(name))
                names.push_back({block, false, dir + name, dir.size(), {}});
    }
    void statAll() { statSome({}, false); }
    // Stats the names numbered in which (every name when it is empty). spotLinks: tells a
    // link's own entry apart, which the same stat gives for any other file.
    void statSome(const std::vector<uint32_t> &which, bool spotLinks)
    {
        const size_t count = which.empty() ? names.size() : which.size();
        const auto statRange = [this, &which, spotLinks](size_t from, size_t to) {
            std::optional<vx::OwnedFd> dir;
            std::string_view dirPath;
            for (size_t i = from; i < to; ++i) {
                Name &n = names[which.empty() ? i : which[i]];
                const std::string_view nameDir = std::string_view(n.path).substr(0, n.nameAt);
                if (nameDir != dirPath || i == from) {
                    dirPath = nameDir;
                    dir.emplace(
                        ::open(std::string(nameDir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                }
                // A folder that cannot be opened: the whole path gives the same answer.
                n.found = dir->get() >= 0
                              ? statListed(dir->get(), n.path.c_str() + n.nameAt, n.times,
                                           spotLinks, n.link)
                              : statListed(AT_FDCWD, n.path.c_str(), n.times, spotLinks, n.link);
            }
        };
        // Asked once: the answer is read from a file of the system.
        static const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
        if (count < 256 || threads == 1) {
            statRange(0, count);
            return;
        }
        std::vector<std::thread> helpers;
        const size_t share = (count + threads - 1) / threads;
        for (size_t from = share; from < count; from += share)
            helpers.emplace_back(statRange, from, std::min(count, from + share));
        statRange(0, share);
        for (std::thread &t : helpers)
            t.join();
    }
    void clear()
    {
        blocks = 0;
        names.clear();
    }
};

void TPrjThread::ReadNameBlocks()
{
    // One descriptor for every block: a project of many directories reads many blocks.
    const vx::OwnedFd namesFile(::open(m_namesPath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {};
    if (namesFile.get() < 0 || ::fstat(namesFile.get(), &st) != 0)
        return;
    const int64_t fileSize = int64_t(st.st_size);
    NameChunk chunk;
    for (const std::string &line : m_matchedLines) {
        if (!keepGoing())
            return;
        const vx::ProjectBlockRef ref = vx::parseProjectDirectoryLine(line);
        if (!ref.ok)
            continue;
        if (ref.offset < 0 || ref.length <= 0)
            break;
        if (ref.offset >= fileSize)
            continue;
        // A damaged length reads no further than the file goes.
        const int64_t length = std::min<int64_t>(ref.length, fileSize - ref.offset);
        const vx::FileBytes block = vx::readFileAt(namesFile.get(), size_t(length), ref.offset);
        if (block.bytes.empty())
            continue;
        chunk.add(block.bytes, ref.dir);
        if (chunk.full()) {
            CheckNames(chunk);
            chunk.clear();
        }
    }
    CheckNames(chunk);
}

void TPrjThread::CheckNames(NameChunk &chunk)
{
    if (!keepGoing())
        return;
    if (m_watch)
        StatWithWatch(chunk);
    else
        chunk.statAll();
    size_t next = 0;
    for (uint32_t block = 0; block < chunk.blocks; ++block) {
        int count = 0;
        for (; next < chunk.names.size() && chunk.names[next].block == block; ++next) {
            if (!keepGoing())
                return;
            NameChunk::Name &n = chunk.names[next];
            const std::string_view name = std::string_view(n.path).substr(n.nameAt);
            const bool named
                = (n.found || m_newListing) && nameAccepted(name) && m_filter.acceptsName(name);
            if (m_newListing && named)
                AddToListing(n.path);
            if (!n.found || !named)
                continue;
            // Sizes in kilobytes, as in a directory search.
            if (m_filter.needsStat() && !m_filter.acceptsStat(n.times.size, n.times.mtime.tv_sec))
                continue;
            const bool read = NeedsReading(n.path, n.times) || ReadsTextInside(name);
            acceptFile(std::move(n.path), read);
            if (++count >= kBatch) {
                endOfBatch();
                count = 0;
            }
        }
        if (!stopRequested())
            endOfBatch();
    }
}

void TPrjThread::AddToListing(const std::string &path)
{
    ListedFileWatch::Listing &listing = *m_newListing;
    if (const auto number = listing.index->find(path, m_nextListed)) {
        listing.entries.push_back(*number);
        m_nextListed = *number + 1;
        return;
    }
    listing.entries.push_back(ListedFileWatch::Listing::kUnindexed
                              + uint32_t(listing.unindexed.size()));
    listing.unindexed.push_back(path);
}

void TPrjThread::StartWatch()
{
    if (const std::string reason = m_watch->beginSearch(); !reason.empty())
        WatchNotice(reason);
    if (m_watch->off())
        m_watch = nullptr;
    else
        m_watch->setStartDirectory(m_lookupDir);
}

void TPrjThread::WatchNotice(const std::string &reason)
{
    m_host.notice("changes in the folders of project " + m_request.option.ProjectName
                  + " cannot be followed: " + reason + "; every listed file is checked");
}

void TPrjThread::StatWithWatch(NameChunk &chunk)
{
    std::vector<uint32_t> unknown;
    for (uint32_t i = 0; i < chunk.names.size(); ++i) {
        NameChunk::Name &n = chunk.names[i];
        if (const ListedFileWatch::State *known = m_watch->known(n.path)) {
            n.found = known->found;
            n.times = {known->size, known->mtime, known->ctime};
        } else {
            unknown.push_back(i);
        }
    }
    // None to stat: an empty list would stat them all.
    if (unknown.empty())
        return;
    // A folder is watched before its files are stat'ed, so no change after the stat goes
    // unreported.
    std::vector<bool> vouched(unknown.size());
    std::string_view lastDir;
    bool lastVouched = false;
    for (size_t k = 0; k < unknown.size(); ++k) {
        const NameChunk::Name &n = chunk.names[unknown[k]];
        const std::string_view dir = std::string_view(n.path).substr(0, n.nameAt);
        if (dir != lastDir) {
            lastDir = dir;
            lastVouched = m_watch->watchDirectory(std::string(dir));
        }
        vouched[k] = lastVouched;
    }
    chunk.statSome(unknown, true);
    if (m_watch->off()) {
        WatchNotice(m_watch->offReason());
        m_watch = nullptr;
        return;
    }
    for (size_t k = 0; k < unknown.size(); ++k) {
        const NameChunk::Name &n = chunk.names[unknown[k]];
        // What a link names may change in a folder nobody watches.
        if (vouched[k] && !n.link)
            m_watch->record(n.path, {n.found, n.times.size, n.times.mtime, n.times.ctime});
    }
}
