#include "engine/walksearch.h"

#include "common/bytes.h"
#include "common/resultlines.h"
#include "engine/encodedsearch.h"
#include "engine/hitblock.h"
#include "engine/hitfinderfactory.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <sys/stat.h>

namespace {

// How far the searching threads may run ahead of the hand-over, in files: bounds the memory
// of finished blocks that wait for a slow file before them.
constexpr size_t kMaxAhead = 1024;
// How many result lines those finished blocks may hold: when the receiver takes lines slower
// than the threads find them (a window painting millions of hits), the threads wait instead of
// piling up copies of the page.
constexpr size_t kMaxReadyLines = 65536;
// How many paths may wait in the queue before the scanner waits for the worker: keeps memory
// bounded on trees of millions of files, while the walk still stays far ahead.
constexpr size_t kMaxQueued = 65536;
// How many queued files a searching thread takes at a turn.
constexpr size_t kTakenFiles = 32;
// A thread keeps the memory of its latest file's records for the next file, unless that file had
// more hits than this: one huge file's records are not held for the rest of the search.
constexpr size_t kKeptRecords = 65536;
// The same for a thread's scratch text of hit lines, in bytes.
constexpr size_t kKeptText = size_t(4) << 20;

struct Queued
{
    std::string path;
    bool read = true;
    std::shared_ptr<const DirHandle> dir;
    size_t walked = 0; // files handed over up to this one (a run of skipped files counts each)
};

// How a host takes what the worker found.
enum class Form { Lines, Text, Records };

struct Block
{
    std::string path;
    std::vector<std::string> lines; // Form::Lines
    std::string text;               // Form::Text
    vx::FileHits records;           // Form::Records
    size_t lineCount = 0;
    size_t hits = 0;
    std::string error; // why the file could not be read; empty when it was
    size_t files = 1;  // files or parts of a file with hits, when hits > 0
    std::vector<std::pair<std::string, std::string>> partsNotRead;
};

// The search of a file that shrank is worth nothing: it ends at the next check.
HitFinder::Checkpoint untilChanged(const FileView &view, const HitFinder::Checkpoint &checkpoint)
{
    return [&view, &checkpoint] {
        return !view.changed() && (!checkpoint || checkpoint());
    };
}

// Maps the file and runs `read` over its bytes, with a checkpoint that also ends the read when
// the file shrinks. False when the file could not be read whole; the reason is then in `error`
// when given (none for a file that vanished before it was opened).
// `read` is called as read(bytes, checkpoint). It and the call below are passed by reference,
// not copied into a std::function: the copy would allocate once a file.
template<typename Read>
bool readMapped(const std::string &path, FileView &view, const DirHandle *dir,
                const HitFinder::Checkpoint &checkpoint, std::string *error, const Read &read)
{
    if (!(dir ? view.MapFile(path, dir->fd()) : view.MapFile(path))) {
        if (error && view.error() != 0)
            *error = std::strerror(view.error());
        return false;
    }
    const HitFinder::Checkpoint check = untilChanged(view, checkpoint);
    const auto readBytes = [&] {
        read(view.bytes(), check);
    };
    const bool whole = view.guardedRead(std::cref(readBytes));
    view.UnmapFile();
    if (!whole && error)
        *error = "the file shrank while it was read";
    return whole;
}

// searchFileBlock's block as one text, every line ended by "\n", for a host that takes text.
// The hit lines are written into `hitText`, the thread's scratch space kept from file to file,
// and the block is copied out at its size, as it may wait a while for its hand-over.
std::string searchFileText(const std::string &path, FileView &view, const HitFinder &matcher,
                           const std::string &searchText, const vx::EncodingMode &encoding,
                           const HitFinder::Checkpoint &checkpoint, const DirHandle *dir,
                           std::string &hitText, size_t &hits, std::string &error)
{
    hitText.clear();
    size_t found = 0;
    const bool whole
        = readMapped(path, view, dir, checkpoint, &error,
                     [&](std::string_view bytes, const HitFinder::Checkpoint &check) {
                         found = searchEncodedText(bytes, matcher, encoding, hitText, check);
                     });
    hits = whole ? found : 0;
    std::string text;
    if (hits > 0) {
        const std::string pathLine = vx::escapeLineBreaks(path);
        const std::string count = hitCountLine(searchText, hits);
        text.reserve(pathLine.size() + hitText.size() + count.size() + vx::kSeparatorLine.size()
                     + 3);
        text.append(pathLine).push_back('\n');
        text.append(hitText);
        text.append(count).push_back('\n');
        text.append(vx::kSeparatorLine).push_back('\n');
    }
    if (hitText.capacity() > kKeptText)
        hitText = {};
    return text;
}

// The modification time of a file just searched, for records that say which state of the
// file they describe.
std::optional<int64_t> modifiedNs(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

struct TWalkThread::Shared
{
    Shared(SearchHost &host, bool caseSensitive, const std::string &words, int level,
           bool wholeWord, bool regex, vx::EncodingMode encodingMode)
        : host(host)
        , searchText(preparedWords(wordsRequest(words, caseSensitive, wholeWord, regex)) + ' ')
        , displayLevel(level)
        , encoding(std::move(encodingMode))
    {
        matcher = makeHitFinder(wordsRequest(words, caseSensitive, wholeWord, regex));
        form = host.takesHitRecords()   ? Form::Records
               : host.takesResultText() ? Form::Text
                                        : Form::Lines;
    }

    void workLoop();
    void searchQueued(size_t index, Queued &queued, FileView &view, vx::FileHits &found,
                      std::string &hitText, const HitFinder::Checkpoint &check);
    void waitForRoom(std::unique_lock<std::mutex> &lock);
    void complete(size_t index, Block block);
    bool checkpoint();
    void pausePoint();

    SearchHost &host;
    // Prepared text (see preparedWords), one blank appended: what the count line shows.
    const std::string searchText;
    std::unique_ptr<const HitFinder> matcher; // set once, before any thread reads it
    Form form = Form::Lines;                  // set once, before any thread reads it
    const int displayLevel;
    const vx::EncodingMode encoding;
    ContentReading reading; // set before the first file is queued, read-only afterwards

    std::mutex queueMutex;
    std::condition_variable wake; // guarded by queueMutex
    std::condition_variable room; // guarded by queueMutex
    // Paths handed over and not yet taken, in order; a taken path is dropped.
    std::deque<Queued> queue; // guarded by queueMutex
    size_t nextIndex = 0;     // queue index of the next path to take; guarded by queueMutex
    size_t queueCount = 0;    // paths handed over so far; guarded by queueMutex
    size_t fileCount = 0;     // files handed over so far; guarded by queueMutex
    std::atomic<bool> finish{false};
    std::atomic<bool> stop{false};
    int waiting = 0;    // guarded by queueMutex
    size_t threads = 1; // searching threads; set before they start

    std::mutex walkedMutex;
    size_t walkedShown = 0; // highest ordinal posted as "Walked:"; guarded by walkedMutex

    std::mutex pauseMutex;
    std::condition_variable pauseChanged; // guarded by pauseMutex
    std::atomic<bool> paused{false};

    std::mutex resultMutex;
    std::condition_variable handed; // guarded by resultMutex
    // Finished blocks not yet handed over, at their queue index modulo kMaxAhead: a thread
    // only starts files less than kMaxAhead past nextToHand, so no two share a place. Kept
    // instead of a map, so finishing a file allocates nothing. Guarded by resultMutex.
    std::vector<Block> ready = std::vector<Block>(kMaxAhead);
    std::vector<char> isReady = std::vector<char>(kMaxAhead); // guarded by resultMutex
    size_t readyLines = 0; // lines of the blocks in ready; guarded by resultMutex
    size_t nextToHand = 0; // guarded by resultMutex
    bool handing = false;  // guarded by resultMutex
    int64_t hitTotal = 0;  // guarded by resultMutex
    int64_t hitFiles = 0;  // guarded by resultMutex
};

TWalkThread::TWalkThread(SearchHost &host, bool caseSensitive, std::string searchText,
                         int displayLevel, bool wholeWord, bool regex, vx::EncodingMode encoding)
{
    m_shared = std::make_unique<Shared>(host, caseSensitive, searchText, std::max(displayLevel, 0),
                                        wholeWord, regex, std::move(encoding));
    m_thread = std::thread([this] { run(); });
}

TWalkThread::~TWalkThread()
{
    Stop();
    WaitFor();
}

void TWalkThread::setContentReading(ContentReading reading)
{
    std::lock_guard lock(m_shared->queueMutex);
    m_shared->reading = std::move(reading);
}

void TWalkThread::AddFile(std::string path, std::shared_ptr<const DirHandle> dir)
{
    std::unique_lock lock(m_shared->queueMutex);
    m_shared->waitForRoom(lock);
    m_shared->queue.push_back({std::move(path), true, std::move(dir), ++m_shared->fileCount});
    ++m_shared->queueCount;
}

void TWalkThread::AddSkipped(std::string path)
{
    std::unique_lock lock(m_shared->queueMutex);
    m_shared->waitForRoom(lock);
    m_shared->queue.push_back({std::move(path), false, nullptr, ++m_shared->fileCount});
    ++m_shared->queueCount;
}

void TWalkThread::AddSkippedRun(size_t count)
{
    if (count == 0)
        return;
    std::unique_lock lock(m_shared->queueMutex);
    m_shared->waitForRoom(lock);
    m_shared->fileCount += count;
    m_shared->queue.push_back({{}, false, nullptr, m_shared->fileCount});
    ++m_shared->queueCount;
}

void TWalkThread::AddFiles(std::vector<std::string> paths)
{
    std::unique_lock lock(m_shared->queueMutex);
    for (auto &path : paths) {
        m_shared->waitForRoom(lock);
        m_shared->queue.push_back({std::move(path), true, nullptr, ++m_shared->fileCount});
        ++m_shared->queueCount;
    }
}

void TWalkThread::AddFiles(std::vector<File> &files)
{
    if (files.empty())
        return;
    std::unique_lock lock(m_shared->queueMutex);
    for (auto &file : files) {
        m_shared->waitForRoom(lock);
        m_shared->queue.push_back(
            {std::move(file.path), true, std::move(file.dir), ++m_shared->fileCount});
        ++m_shared->queueCount;
    }
    files.clear();
    if (m_shared->waiting > 0)
        m_shared->wake.notify_all();
}

void TWalkThread::Wake()
{
    std::lock_guard lock(m_shared->queueMutex);
    m_shared->wake.notify_all();
}

void TWalkThread::Finish()
{
    m_shared->finish = true;
    Wake();
}

void TWalkThread::Stop()
{
    m_shared->finish = true;
    m_shared->stop = true;
    {
        std::lock_guard lock(m_shared->pauseMutex);
        m_shared->pauseChanged.notify_all();
    }
    {
        std::lock_guard lock(m_shared->resultMutex);
        m_shared->handed.notify_all();
    }
    {
        std::lock_guard lock(m_shared->queueMutex);
        m_shared->room.notify_all();
    }
    Wake();
}

void TWalkThread::Pause()
{
    std::lock_guard lock(m_shared->pauseMutex);
    m_shared->paused = true;
}

void TWalkThread::Resume()
{
    std::lock_guard lock(m_shared->pauseMutex);
    m_shared->paused = false;
    m_shared->pauseChanged.notify_all();
}

void TWalkThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool TWalkThread::walking() const
{
    std::lock_guard lock(m_shared->queueMutex);
    return m_shared->waiting == 0;
}

int64_t TWalkThread::hitTotal() const
{
    std::lock_guard lock(m_shared->resultMutex);
    return m_shared->hitTotal;
}

int64_t TWalkThread::hitFiles() const
{
    std::lock_guard lock(m_shared->resultMutex);
    return m_shared->hitFiles;
}

void TWalkThread::run()
{
    // Progress lines of display level 2 must read in file order, so that level searches with
    // one thread; otherwise one thread per core, blocks still handed over in queue order.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = m_shared->displayLevel >= 2 ? 1 : std::min(cores, 8u);
    m_shared->threads = threads;
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back([this] { m_shared->workLoop(); });
    m_shared->workLoop();
    for (auto &t : helpers)
        t.join();
    m_shared->host.setFoundCount(hitTotal());
}

std::vector<std::string>
TWalkThread::searchFileBlock(const std::string &path, FileView &view, const HitFinder &matcher,
                             const std::string &searchText, const HitFinder::Checkpoint &checkpoint,
                             size_t *hits, std::string *error, const vx::EncodingMode &encoding,
                             const DirHandle *dir)
{
    std::vector<std::string> lines;
    lines.emplace_back(); // the path line, written once the file has hits
    size_t found = 0;
    const bool whole
        = readMapped(path, view, dir, checkpoint, error,
                     [&](std::string_view bytes, const HitFinder::Checkpoint &check) {
                         found = searchEncodedFile(bytes, matcher, encoding, lines, check);
                     });
    *hits = whole ? found : 0;
    if (*hits == 0)
        return {};
    lines.front() = vx::escapeLineBreaks(path);
    lines.push_back(hitCountLine(searchText, *hits));
    lines.emplace_back(vx::kSeparatorLine);
    return lines;
}

size_t TWalkThread::searchFileHits(const std::string &path, FileView &view,
                                   const HitFinder &matcher,
                                   const HitFinder::Checkpoint &checkpoint, vx::FileHits &file,
                                   std::string *error, const vx::EncodingMode &encoding,
                                   const DirHandle *dir, bool wholeLines)
{
    file.path = path;
    file.text.clear();
    file.hits.clear();
    file.mtimeNs.reset();
    const bool whole
        = readMapped(path, view, dir, checkpoint, error,
                     [&](std::string_view bytes, const HitFinder::Checkpoint &check) {
                         collectFileHits(bytes, matcher, encoding, wholeLines, file, check);
                     });
    if (!whole) {
        file.text.clear();
        file.hits.clear();
        return 0;
    }
    return file.hits.size();
}

// A full queue holds the scanner back (no lock is held meanwhile): it wakes the worker, which
// may be waiting for exactly that, and waits until a path was taken.
void TWalkThread::Shared::waitForRoom(std::unique_lock<std::mutex> &lock)
{
    if (queue.size() < kMaxQueued)
        return;
    wake.notify_all();
    room.wait(lock, [this] { return queue.size() < kMaxQueued || stop; });
}

void TWalkThread::Shared::pausePoint()
{
    if (!paused.load(std::memory_order_relaxed))
        return;
    std::unique_lock lock(pauseMutex);
    pauseChanged.wait(lock, [this] { return !paused || stop; });
}

bool TWalkThread::Shared::checkpoint()
{
    pausePoint();
    return !stop.load(std::memory_order_relaxed);
}

void TWalkThread::Shared::workLoop()
{
    FileView view;
    // Kept from file to file, so their memory is reused.
    vx::FileHits found;
    std::string hitText;
    const HitFinder::Checkpoint check = [this] {
        return checkpoint();
    };
    std::vector<Queued> taken; // kept from batch to batch, so its memory is reused
    for (;;) {
        size_t first;
        {
            std::unique_lock lock(queueMutex);
            // The predicate looks at the queue and the flags under the lock, so a wake given
            // while this thread was still searching is never lost.
            ++waiting;
            wake.wait(lock, [this] { return stop || finish || nextIndex < queueCount; });
            --waiting;
            if (stop)
                return;
            if (nextIndex >= queueCount) {
                if (finish)
                    return;
                continue;
            }
            // A paused thread takes nothing: what it took would wait the pause out.
            if (paused.load(std::memory_order_relaxed)) {
                lock.unlock();
                pausePoint();
                continue;
            }
            // Several files at a turn, so the threads meet at this lock once a batch instead of
            // once a file; a short queue is shared out among them.
            const size_t count
                = std::clamp<size_t>((queueCount - nextIndex) / threads, 1, kTakenFiles);
            first = nextIndex;
            nextIndex += count;
            taken.clear();
            for (size_t i = 0; i < count; ++i) {
                taken.push_back(std::move(queue.front()));
                queue.pop_front();
            }
            if (queue.size() + count >= kMaxQueued)
                room.notify_all();
        }
        {
            const size_t last = first + taken.size() - 1;
            std::unique_lock lock(resultMutex);
            // The next file to hand over always goes ahead, so the waits always end.
            handed.wait(lock, [&] {
                return stop || first == nextToHand
                       || (last < nextToHand + kMaxAhead && readyLines < kMaxReadyLines);
            });
        }
        for (size_t i = 0; i < taken.size(); ++i) {
            if (stop)
                return;
            searchQueued(first + i, taken[i], view, found, hitText, check);
        }
    }
}

// Searches one taken file and completes its block.
void TWalkThread::Shared::searchQueued(size_t index, Queued &queued, FileView &view,
                                       vx::FileHits &found, std::string &hitText,
                                       const HitFinder::Checkpoint &check)
{
    std::string path = std::move(queued.path);
    const bool read = queued.read;
    const size_t walked = queued.walked;
    std::shared_ptr<const DirHandle> dir = std::move(queued.dir);
    pausePoint();
    if (displayLevel >= 1) {
        // Threads take files in order but may post out of it: never show a lower ordinal.
        std::lock_guard walkedLock(walkedMutex);
        if (walked > walkedShown) {
            walkedShown = walked;
            host.setStatusText(SearchHost::WalkedPanel, "Walked: " + std::to_string(walked));
        }
    }
    if (displayLevel >= 2 && !path.empty())
        host.appendFileViewLines({"[Go   ] " + path});

    Block block;
    // JSON takes records of a file's own bytes; the console refuses it with the readers on.
    if (read && form != Form::Records && readsAsParts(reading, path)) {
        PartsBlock parts = searchParts(path, view, *matcher, searchText, encoding, reading, check,
                                       dir ? dir->fd() : -1);
        block.hits = parts.hits;
        block.files = parts.parts;
        block.lineCount = parts.lines.size();
        block.partsNotRead = std::move(parts.notRead);
        if (form == Form::Text) {
            for (const auto &line : parts.lines)
                block.text.append(line).push_back('\n');
        } else
            block.lines = std::move(parts.lines);
    } else if (read && form == Form::Lines) {
        block.lines = TWalkThread::searchFileBlock(path, view, *matcher, searchText, check,
                                                   &block.hits, &block.error, encoding, dir.get());
        block.lineCount = block.lines.size();
    } else if (read && form == Form::Text) {
        block.text = searchFileText(path, view, *matcher, searchText, encoding, check, dir.get(),
                                    hitText, block.hits, block.error);
        block.lineCount = block.hits > 0 ? block.hits + 3 : 0;
    } else if (read) {
        block.hits = TWalkThread::searchFileHits(path, view, *matcher, check, found, &block.error,
                                                 encoding, dir.get(), true);
        if (block.hits > 0) {
            block.lineCount = block.hits + 3;
            found.mtimeNs = modifiedNs(path);
            block.records = std::move(found);
            found = {};
        }
        if (found.hits.capacity() > kKeptRecords)
            found = {};
    }
    dir.reset(); // the directory may close before the hand-over
    block.path = std::move(path);
    complete(index, std::move(block));
}

// Files finish in any order; whichever thread finishes the next file in queue order hands
// over every block that is ready from there, one hand-over at a time.
void TWalkThread::Shared::complete(size_t index, Block block)
{
    std::unique_lock lock(resultMutex);
    readyLines += block.lineCount;
    ready[index % kMaxAhead] = std::move(block);
    isReady[index % kMaxAhead] = 1;
    if (handing)
        return; // the handing thread looks at `ready` again before it lets go
    handing = true;
    for (;;) {
        std::vector<std::string> lines;
        // Instead of lines for a host that takes text: each block's own, as joining them would
        // copy them into ever larger fresh memory.
        std::vector<std::string> texts;
        std::vector<vx::FileHits> records;
        std::vector<std::string> foundPaths; // display level 2 only
        bool found = false;
        std::vector<std::pair<std::string, std::string>> notRead;
        for (; isReady[nextToHand % kMaxAhead]; ++nextToHand) {
            isReady[nextToHand % kMaxAhead] = 0;
            Block b = std::move(ready[nextToHand % kMaxAhead]);
            readyLines -= b.lineCount;
            if (!b.error.empty())
                notRead.emplace_back(vx::escapeLineBreaks(b.path), std::move(b.error));
            std::move(b.partsNotRead.begin(), b.partsNotRead.end(), std::back_inserter(notRead));
            if (b.hits == 0)
                continue;
            hitTotal += int64_t(b.hits);
            hitFiles += int64_t(b.files);
            if (form == Form::Text)
                texts.push_back(std::move(b.text));
            else if (form == Form::Records)
                records.push_back(std::move(b.records));
            else if (lines.empty())
                lines = std::move(b.lines);
            else
                std::move(b.lines.begin(), b.lines.end(), std::back_inserter(lines));
            found = true;
            if (displayLevel >= 2)
                foundPaths.push_back("[Found] " + b.path);
        }
        handed.notify_all();
        if (!found && notRead.empty())
            break;
        const std::string foundText = displayLevel >= 1 ? "Found: " + std::to_string(hitTotal) + "/"
                                                              + std::to_string(hitFiles)
                                                        : std::string();
        lock.unlock();
        for (const auto &[path, reason] : notRead)
            host.fileNotRead(path, reason);
        if (found) {
            if (form == Form::Text) {
                for (auto &text : texts)
                    host.appendResultText(std::move(text));
            } else if (form == Form::Records) {
                host.appendFileHits(std::move(records));
            } else {
                host.appendResultLines(std::move(lines));
            }
            if (displayLevel >= 1)
                host.setStatusText(SearchHost::FoundPanel, foundText);
            if (displayLevel >= 2)
                host.appendFileViewLines(std::move(foundPaths));
        }
        lock.lock();
    }
    handing = false;
}
