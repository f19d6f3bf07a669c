#include "mainwindow/filetextsource.h"

#include "engine/textmatcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Progress reports of the index: every this many steps, so the window is woken a few times a
// second at most.
constexpr uint64_t kStepsPerReport = 64;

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

std::unique_ptr<FileTextSource> FileTextSource::open(const std::string &path, std::string &error)
{
    // Never blocks on a fifo that took the file's place; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info
    {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = std::strerror(fstat(fd, &info) != 0 ? errno : EINVAL);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileTextSource>(new FileTextSource(fd, uint64_t(info.st_size)));
}

FileTextSource::FileTextSource(int fd, uint64_t size)
    : m_fd(fd)
    , m_size(size)
{}

FileTextSource::FileTextSource(std::string bytes)
    : m_memory(std::move(bytes))
    , m_size(m_memory.size())
{}

FileTextSource::~FileTextSource()
{
    m_stop = true;
    if (m_indexThread.joinable())
        m_indexThread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string FileTextSource::read(uint64_t offset, size_t count) const
{
    if (offset >= m_size)
        return {};
    count = size_t(std::min<uint64_t>(count, m_size - offset));
    std::string bytes;
    if (m_fd < 0) {
        bytes = m_memory.substr(size_t(offset), count);
    } else {
        bytes.resize(count);
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(m_fd, bytes.data() + got, count - got, off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the file shrank or cannot be read: what came is what there is
            got += size_t(n);
        }
        bytes.resize(got);
    }
    m_bytesRead += bytes.size();
    return bytes;
}

void FileTextSource::startIndex(std::function<void()> progress)
{
    if (m_indexThread.joinable() || m_indexDone)
        return;
    m_indexThread = std::thread([this, progress = std::move(progress)] { buildIndex(progress); });
}

void FileTextSource::buildIndex(std::function<void()> progress)
{
    std::string chunk;
    uint64_t breaks = 0;
    bool afterCr = false;
    uint64_t steps = 0;
    for (uint64_t offset = 0; offset < m_size && !m_stop; offset += kIndexStep) {
        const size_t want = size_t(std::min<uint64_t>(kIndexStep, m_size - offset));
        std::string_view bytes;
        if (m_fd < 0) {
            bytes = std::string_view(m_memory).substr(size_t(offset), want);
        } else {
            chunk.resize(want);
            size_t got = 0;
            while (got < want) {
                const ssize_t n
                    = ::pread(m_fd, chunk.data() + got, want - got, off_t(offset + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            bytes = std::string_view(chunk).substr(0, got);
        }
        {
            const std::lock_guard lock(m_indexMutex);
            m_breaksBefore.push_back(breaks);
        }
        breaks += countBreaksAfter(bytes, afterCr);
        if (!bytes.empty()) {
            afterCr = bytes.back() == '\r';
            const std::lock_guard lock(m_indexMutex);
            m_endsWithBreak = bytes.back() == '\r' || bytes.back() == '\n';
        }
        if (bytes.size() < want)
            break; // the file shrank: index what there was
        if (++steps % kStepsPerReport == 0 && progress)
            progress();
    }
    {
        const std::lock_guard lock(m_indexMutex);
        m_totalBreaks = breaks;
    }
    if (m_stop)
        return;
    m_indexDone = true;
    if (progress)
        progress();
}

uint64_t FileTextSource::lineCount() const
{
    if (!m_indexDone)
        return 0;
    const std::lock_guard lock(m_indexMutex);
    if (m_size == 0)
        return 0;
    return m_totalBreaks + (m_endsWithBreak ? 0 : 1);
}

FileTextSource::LineStart FileTextSource::lineStart(uint64_t line) const
{
    if (line <= 1)
        return {Lookup::Found, 0};
    const uint64_t wanted = line - 1; // the break that ends the line before
    uint64_t step = 0;
    uint64_t before = 0;
    {
        const std::lock_guard lock(m_indexMutex);
        const bool done = m_indexDone;
        if (done && wanted > m_totalBreaks)
            return {Lookup::PastEnd};
        // The last step whose start comes before that break; its count must be complete.
        const auto it = std::lower_bound(m_breaksBefore.begin(), m_breaksBefore.end(), wanted);
        if (it == m_breaksBefore.begin())
            return {Lookup::NotYet};
        step = uint64_t(it - m_breaksBefore.begin()) - 1;
        if (it == m_breaksBefore.end() && !done)
            return {Lookup::NotYet};
        before = m_breaksBefore[step];
    }
    // One step read again, with the byte before it (a CR whose LF starts the step) and after it
    // (the LF of a CR that ends it).
    const uint64_t from = step * kIndexStep;
    const uint64_t lead = from > 0 ? 1 : 0;
    const std::string bytes = read(from - lead, size_t(kIndexStep + lead + 1));
    size_t p = size_t(lead);
    if (lead && bytes.size() > 1 && bytes[0] == '\r' && bytes[1] == '\n')
        ++p;
    uint64_t count = before;
    for (; p < bytes.size(); ++p) {
        const char c = bytes[p];
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n')
            ++p;
        if (++count == wanted) {
            const uint64_t offset = from - lead + p + 1;
            if (offset >= m_size && m_indexDone)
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
