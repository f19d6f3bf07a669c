#include "mainwindow/filetextsource.h"

#include "engine/textmatcher.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Paths queued for the background index beyond this many are not indexed ahead.
constexpr size_t kMostQueued = 4096;
// Indexes kept for files no view shows.
constexpr size_t kMostKept = 64;
// Files from this size on are indexed by several threads.
constexpr uint64_t kParallelFrom = uint64_t(32) << 20;

// Reads up to `count` bytes at `offset`; fewer at the end or on an error.
size_t preadAll(int fd, uint64_t offset, char *buffer, size_t count)
{
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, buffer + got, count - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the file shrank or cannot be read: what came is what there is
        got += size_t(n);
    }
    return got;
}

// Opens a regular file to read; never blocks on a fifo that took the file's place.
int openRegular(const std::string &path, struct stat &info, int &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
}

LineIndexCache::Key keyOf(const struct stat &info)
{
    return {uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec)};
}

} // namespace

uint64_t countBreaksAfter(std::string_view bytes, bool afterCr)
{
    if (bytes.empty())
        return 0;
    uint64_t count = countLineBreaks(bytes, 0, bytes.size());
    if (afterCr && bytes.front() == '\n')
        --count;
    return count;
}

void LineIndex::build(uint64_t size, const ReadAt &readAt, const std::atomic<bool> &stop)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_started) {
            m_started = true;
            m_size = size;
            m_counts.resize(size_t((size + kStep - 1) / kStep));
            m_breaksBefore = {0};
            if (m_counts.empty())
                m_done = true;
        }
    }
    std::string buffer;
    for (;;) {
        uint64_t step = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (m_done)
                return;
            if (!m_givenBack.empty()) {
                step = m_givenBack.back();
                m_givenBack.pop_back();
            } else if (m_nextStep < m_counts.size()) {
                step = m_nextStep++;
            } else {
                // Every step is taken: the first one still being counted is counted again
                // here, as its builder may be one of low priority that waits for the processor.
                const auto it
                    = std::find_if(m_counts.begin() + ptrdiff_t(m_breaksBefore.size() - 1),
                                   m_counts.end(), [](const StepCount &c) { return !c.counted; });
                if (it == m_counts.end())
                    return;
                step = uint64_t(it - m_counts.begin());
            }
        }
        const std::optional<StepCount> count = countStep(step, readAt, buffer, stop);
        const std::lock_guard lock(m_mutex);
        if (!count) {
            m_givenBack.push_back(step);
            return;
        }
        record(step, *count);
    }
}

std::optional<LineIndex::StepCount> LineIndex::countStep(uint64_t step, const ReadAt &readAt,
                                                         std::string &buffer,
                                                         const std::atomic<bool> &stop) const
{
    // Read in pieces that stay in the processor's cache while they are counted.
    constexpr size_t kPiece = size_t(256) << 10;
    buffer.resize(kPiece);
    const uint64_t from = step * kStep;
    uint64_t want = 0;
    {
        const std::lock_guard lock(m_mutex);
        want = std::min(kStep, m_size - from);
    }
    StepCount count;
    bool afterCr = false;
    for (uint64_t offset = 0; offset < want;) {
        if (stop)
            return std::nullopt;
        const size_t asked = size_t(std::min<uint64_t>(kPiece, want - offset));
        const size_t got = readAt(from + offset, buffer.data(), asked);
        const std::string_view bytes(buffer.data(), got);
        if (!bytes.empty()) {
            if (offset == 0)
                count.firstIsLf = bytes.front() == '\n';
            count.breaks += countBreaksAfter(bytes, afterCr);
            afterCr = bytes.back() == '\r';
            count.lastIsCr = afterCr;
            count.lastIsBreak = afterCr || bytes.back() == '\n';
        }
        offset += got;
        count.bytes = offset;
        if (got < asked)
            break; // the file shrank: the step holds what there was
    }
    count.counted = true;
    return count;
}

void LineIndex::record(uint64_t step, const StepCount &count)
{
    if (m_done || m_counts[size_t(step)].counted)
        return; // counted by another builder
    m_counts[size_t(step)] = count;
    // The steps counted from the start on get their place; a CR LF split between two steps is
    // one break.
    for (size_t k = m_breaksBefore.size() - 1; k < m_counts.size() && m_counts[k].counted; ++k) {
        const StepCount &c = m_counts[k];
        const bool splitPair = k > 0 && m_counts[k - 1].lastIsCr && c.firstIsLf;
        m_breaksBefore.push_back(m_breaksBefore.back() + c.breaks - (splitPair ? 1 : 0));
        const bool shrank = c.bytes < std::min(kStep, m_size - uint64_t(k) * kStep);
        if (c.bytes > 0)
            m_endsWithBreak = c.lastIsBreak;
        if (shrank || k + 1 == m_counts.size()) {
            m_totalBreaks = m_breaksBefore.back();
            m_done = true;
            return;
        }
    }
}

uint64_t LineIndex::lineCount() const
{
    if (!m_done)
        return 0;
    const std::lock_guard lock(m_mutex);
    if (m_size == 0)
        return 0;
    return m_totalBreaks + (m_endsWithBreak ? 0 : 1);
}

LineIndex::StepOf LineIndex::stepOf(uint64_t wanted) const
{
    const std::lock_guard lock(m_mutex);
    if (m_done && wanted > m_totalBreaks)
        return {Lookup::PastEnd};
    // The last counted step whose start comes before that break.
    const auto it = std::lower_bound(m_breaksBefore.begin(), m_breaksBefore.end(), wanted);
    if (it == m_breaksBefore.begin() || it == m_breaksBefore.end())
        return {Lookup::NotYet};
    const uint64_t step = uint64_t(it - m_breaksBefore.begin()) - 1;
    return {Lookup::Found, step, m_breaksBefore[step]};
}

LineIndexCache &LineIndexCache::instance()
{
    static LineIndexCache cache;
    return cache;
}

LineIndexCache::~LineIndexCache()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

std::pair<std::shared_ptr<LineIndex>, bool> LineIndexCache::obtain(const Key &key)
{
    const std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->first == key) {
            // Most recent last: the first ones go when there are too many.
            std::rotate(it, it + 1, m_entries.end());
            return {m_entries.back().second, false};
        }
    auto index = std::make_shared<LineIndex>();
    m_entries.emplace_back(key, index);
    for (auto it = m_entries.begin(); m_entries.size() > kMostKept && it != m_entries.end();)
        it = it->second.use_count() == 1 ? m_entries.erase(it) : it + 1;
    return {index, true};
}

bool LineIndexCache::indexed(const std::string &path)
{
    struct stat info
    {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    const Key key = keyOf(info);
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto &e) { return e.first == key && e.second->complete(); });
}

void LineIndexCache::prepare(std::string path)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_queue.size() >= kMostQueued || m_stop)
            return;
        m_queue.push_back(std::move(path));
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void LineIndexCache::run()
{
    // Behind the search and the window: this work only saves a wait later.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
    for (;;) {
        std::string path;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            path = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
        }
        struct stat info
        {};
        int error = 0;
        const int fd = openRegular(path, info, error);
        if (fd < 0)
            continue;
        if (uint64_t(info.st_size) >= kPrepareFrom) {
            const std::shared_ptr<LineIndex> index = obtain(keyOf(info)).first;
            index->build(
                uint64_t(info.st_size),
                [fd](uint64_t offset, char *buffer, size_t count) {
                    return preadAll(fd, offset, buffer, count);
                },
                m_stop);
        }
        ::close(fd);
    }
}

std::unique_ptr<FileTextSource> FileTextSource::open(const std::string &path, std::string &error)
{
    struct stat info
    {};
    int failed = 0;
    const int fd = openRegular(path, info, failed);
    if (fd < 0) {
        error = std::strerror(failed);
        return nullptr;
    }
    std::shared_ptr<LineIndex> index = LineIndexCache::instance().obtain(keyOf(info)).first;
    return std::unique_ptr<FileTextSource>(
        new FileTextSource(fd, uint64_t(info.st_size), std::move(index)));
}

FileTextSource::FileTextSource(int fd, uint64_t size, std::shared_ptr<LineIndex> index)
    : m_fd(fd)
    , m_size(size)
    , m_index(std::move(index))
{}

FileTextSource::FileTextSource(std::string bytes)
    : m_memory(std::move(bytes))
    , m_size(m_memory.size())
    , m_index(std::make_shared<LineIndex>())
{}

FileTextSource::~FileTextSource()
{
    m_stop = true;
    for (std::thread &thread : m_indexThreads)
        thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

size_t FileTextSource::readInto(uint64_t offset, char *buffer, size_t count) const
{
    if (offset >= m_size)
        return 0;
    count = size_t(std::min<uint64_t>(count, m_size - offset));
    if (m_fd >= 0)
        return preadAll(m_fd, offset, buffer, count);
    m_memory.copy(buffer, count, size_t(offset));
    return count;
}

std::string FileTextSource::read(uint64_t offset, size_t count) const
{
    if (offset >= m_size)
        return {};
    std::string bytes(size_t(std::min<uint64_t>(count, m_size - offset)), '\0');
    bytes.resize(readInto(offset, bytes.data(), bytes.size()));
    m_bytesRead += bytes.size();
    return bytes;
}

void FileTextSource::startIndex()
{
    if (!m_indexThreads.empty() || m_index->complete())
        return;
    // Counting is as fast as memory: one thread per core finds a hit near the end of a
    // gigabyte in a fraction of the time.
    const size_t threads = m_size >= kParallelFrom
                               ? std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4)
                               : 1;
    for (size_t i = 0; i < threads; ++i)
        m_indexThreads.emplace_back([this] {
            m_index->build(
                m_size,
                [this](uint64_t offset, char *buffer, size_t count) {
                    return readInto(offset, buffer, count);
                },
                m_stop);
        });
}

FileTextSource::LineStart FileTextSource::lineStart(uint64_t line) const
{
    if (line <= 1)
        return {Lookup::Found, 0};
    const uint64_t wanted = line - 1; // the break that ends the line before
    const LineIndex::StepOf at = m_index->stepOf(wanted);
    if (at.lookup != Lookup::Found)
        return {at.lookup};
    // One step read again, with the byte before it (a CR whose LF starts the step) and after it
    // (the LF of a CR that ends it).
    const uint64_t from = at.step * LineIndex::kStep;
    const uint64_t lead = from > 0 ? 1 : 0;
    const std::string bytes = read(from - lead, size_t(LineIndex::kStep + lead + 1));
    size_t p = size_t(lead);
    if (lead && bytes.size() > 1 && bytes[0] == '\r' && bytes[1] == '\n')
        ++p;
    uint64_t count = at.before;
    for (; p < bytes.size(); ++p) {
        const char c = bytes[p];
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n')
            ++p;
        if (++count == wanted) {
            const uint64_t offset = from - lead + p + 1;
            if (offset >= m_size && m_index->complete())
                return {Lookup::PastEnd};
            return {Lookup::Found, offset};
        }
    }
    return {Lookup::NotYet};
}

namespace {

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The end of the piece of a line that starts at `rowStart`: the grid of pieceBytes from the
// line's start, moved back onto a character's first byte. `at` gives the byte at an offset,
// or nothing past the known bytes.
template<typename ByteAt>
uint64_t pieceEnd(uint64_t lineStart, uint64_t rowStart, size_t pieceBytes, bool utf8, ByteAt &&at)
{
    // A row that starts a few bytes before a grid point (a character moved back) ends at the
    // next one.
    const uint64_t k = (rowStart - lineStart + 4) / pieceBytes + 1;
    uint64_t end = lineStart + k * pieceBytes;
    if (utf8)
        for (int i = 0; i < 3 && end > rowStart + 1; ++i) {
            const int c = at(end);
            if (c < 0 || !isUtf8Continuation(char(c)))
                break;
            --end;
        }
    return end;
}

} // namespace

namespace {

TextWindow readRows(const FileTextSource &source, const TextRow &from, const WindowLimits &limits,
                    bool utf8, size_t windowBytes)
{
    TextWindow window;
    const uint64_t base = from.offset;
    // One byte more: the LF of a CR that ends the window.
    window.bytes = source.read(base, windowBytes + 1);
    const std::string &b = window.bytes;
    const size_t limit = std::min(b.size(), windowBytes);
    const bool fileEndsHere = base + limit >= source.size();
    const auto at = [&](uint64_t offset) {
        return offset >= base && offset - base < b.size()
                   ? int(static_cast<unsigned char>(b[size_t(offset - base)]))
                   : -1;
    };
    TextRow row = from;
    size_t p = 0;
    while (p < limit) {
        size_t brk = p;
        while (brk < limit && b[brk] != '\r' && b[brk] != '\n')
            ++brk;
        const bool lineStartsHere = row.lineStart == base + p;
        const bool found = brk < limit || fileEndsHere;
        // A line is one row when its end shows within wholeLineBytes of its start.
        const bool whole = lineStartsHere && found && brk - p <= limits.wholeLineBytes;
        if (!whole && lineStartsHere && !found && limit - p <= limits.wholeLineBytes)
            break; // whether this line is long shows in the next window
        if (!whole) {
            const uint64_t cut
                = pieceEnd(row.lineStart, base + p, limits.pieceBytes, utf8, at) - base;
            if (cut < brk && cut <= limit) {
                row.offset = base + p;
                row.length = uint32_t(cut - p);
                window.rows.push_back(row);
                p = size_t(cut);
                continue;
            }
            if (!found)
                break; // the rest of this piece lies past the window
        }
        row.offset = base + p;
        row.length = uint32_t(brk - p);
        window.rows.push_back(row);
        if (brk == limit) {
            p = limit;
            break;
        }
        p = brk + 1;
        if (b[brk] == '\r' && p < b.size() && b[p] == '\n')
            ++p;
        ++row.line;
        row.lineStart = base + p;
    }
    window.atEnd = fileEndsHere && p >= limit;
    window.bytes.resize(std::min(window.bytes.size(), p));
    return window;
}

} // namespace

TextWindow readTextWindow(const FileTextSource &source, const TextRow &from,
                          const WindowLimits &limits, bool utf8)
{
    size_t bytes = limits.windowBytes;
    for (;;) {
        TextWindow window = readRows(source, from, limits, utf8, bytes);
        if (window.atEnd || window.rows.size() >= limits.minRows
            || bytes >= limits.windowBytes * WindowLimits::kMostWindowSteps)
            return window;
        bytes *= 2;
    }
}

TextRow rowStartBefore(const FileTextSource &source, const TextRow &from, size_t back,
                       const WindowLimits &limits, bool utf8)
{
    if (from.offset == 0)
        return from;
    const uint64_t start = from.offset > back ? from.offset - back : 0;
    if (start == 0) {
        TextRow first;
        first.line = 1;
        return first;
    }
    // From one byte earlier: an LF there that follows a CR belongs to the CR.
    const std::string bytes = source.read(start - 1, size_t(from.offset - start + 1));
    size_t p = 1;
    while (p < bytes.size() && bytes[p] != '\r' && bytes[p] != '\n')
        ++p;
    if (p < bytes.size() && bytes[p] == '\n' && bytes[p - 1] == '\r') {
        ++p; // an LF that ends a CR LF begun before: the next break is the one
        while (p < bytes.size() && bytes[p] != '\r' && bytes[p] != '\n')
            ++p;
    }
    if (p < bytes.size()) {
        size_t next = p + 1;
        if (bytes[p] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        if (next < bytes.size()) {
            TextRow row;
            row.offset = row.lineStart = start - 1 + next;
            row.line
                = from.line
                  - countBreaksAfter(std::string_view(bytes).substr(next), bytes[next - 1] == '\r');
            return row;
        }
    }
    // No line starts there: a piece of the same long line.
    if (from.lineStart >= start)
        return from;
    const uint64_t k = (start - from.lineStart + limits.pieceBytes - 1) / limits.pieceBytes;
    TextRow row = from;
    row.offset = from.lineStart + k * limits.pieceBytes;
    if (utf8 && row.offset < from.offset) {
        // Moved back onto a character's first byte, as the pieces of a window are cut.
        const std::string near = source.read(row.offset - 3, 4);
        for (size_t i = near.size(); i-- > 1 && isUtf8Continuation(near[i]);)
            --row.offset;
    }
    return row.offset < from.offset ? row : from;
}
