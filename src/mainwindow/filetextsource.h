#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Where the lines of one file start: the count of line breaks before every step of kStep
// bytes, so it costs a few kilobytes for a gigabyte. Lines end as the search counts them: CR LF,
// LF or a lone CR.
//
// Any number of threads may build one index at once (build()): each takes steps no one has
// taken yet and counts them, so a view's threads can join a build that a thread of low
// priority began. A builder that stops gives its step back; the next build goes on from there.
// Readers may look at it from any thread while it grows.
class LineIndex final
{
public:
    static constexpr uint64_t kStep = uint64_t(1) << 20;

    // Reads up to `count` bytes at `offset` into `buffer`; fewer at the end.
    using ReadAt = std::function<size_t(uint64_t offset, char *buffer, size_t count)>;
    // Counts the breaks of steps no one has taken, until none is left or `stop`. The index is
    // complete once every step is counted (a file that shrank: up to where its bytes ended).
    void build(uint64_t size, const ReadAt &readAt, const std::atomic<bool> &stop);

    bool complete() const { return m_done.load(); }
    // The number of lines, once complete; 0 before.
    uint64_t lineCount() const;

    enum class Lookup : uint8_t { Found, NotYet, PastEnd };
    // The step that holds break number `wanted` (1-based) and the breaks before it.
    struct StepOf
    {
        Lookup lookup;
        uint64_t step = 0;
        uint64_t before = 0;
    };
    StepOf stepOf(uint64_t wanted) const;

private:
    struct StepCount
    {
        uint64_t breaks = 0; // as if the step were a file of its own
        uint64_t bytes = 0;
        bool firstIsLf = false;
        bool lastIsCr = false;
        bool lastIsBreak = false;
        bool counted = false;
    };
    std::optional<StepCount> countStep(uint64_t step, const ReadAt &readAt, std::string &buffer,
                                       const std::atomic<bool> &stop) const;
    void record(uint64_t step, const StepCount &count); // with m_mutex held

    mutable std::mutex m_mutex;
    bool m_started = false;               // guarded by m_mutex
    uint64_t m_size = 0;                  // guarded by m_mutex
    uint64_t m_nextStep = 0;              // guarded by m_mutex: the first step no one took
    std::vector<uint64_t> m_givenBack;    // guarded by m_mutex: steps a stopped builder left
    std::vector<StepCount> m_counts;      // guarded by m_mutex
    std::vector<uint64_t> m_breaksBefore; // guarded by m_mutex: breaks before step k, for the
                                          // steps counted from the start on, and one past them
    uint64_t m_totalBreaks = 0;           // guarded by m_mutex
    bool m_endsWithBreak = false;         // guarded by m_mutex
    std::atomic<bool> m_done{false};
};

// The line indexes of the files shown lately, by device, inode, size and time of change, so a
// file shown again (or on another page) is not counted again; and a thread of low priority that
// indexes large files of hit blocks while the user has not clicked them yet.
class LineIndexCache final
{
public:
    struct Key
    {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t seconds = 0, nanoseconds = 0;

        bool operator==(const Key &) const = default;
    };

    static LineIndexCache &instance();
    ~LineIndexCache();
    LineIndexCache(const LineIndexCache &) = delete;
    LineIndexCache &operator=(const LineIndexCache &) = delete;

    // The index of the file, and whether it was made now. One left incomplete is built on by
    // the next builder.
    std::pair<std::shared_ptr<LineIndex>, bool> obtain(const Key &key);
    // Whether the file has a complete index.
    bool indexed(const std::string &path);

    // Files at least this large get an index before they are shown.
    static constexpr uint64_t kPrepareFrom = uint64_t(16) << 20;
    // Queues a file to index in the background, when it is large; cheap for the caller.
    void prepare(std::string path);

private:
    LineIndexCache() = default;
    void run();

    std::mutex m_mutex;
    std::vector<std::pair<Key, std::shared_ptr<LineIndex>>> m_entries; // guarded by m_mutex
    std::vector<std::string> m_queue;                                  // guarded by m_mutex
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::thread m_worker; // started by the first prepare()
};

// The bytes of the file shown in a file view, read in pieces on demand so that a file of any
// size shows at once and memory stays near what is shown.
//
// Reads for the view (read(), lineStart()) run on the caller's thread and are bounded by what
// they ask for. The line index is shared through LineIndexCache; startIndex() builds what is
// left of it on threads of its own, one per core for a large file.
class FileTextSource final
{
public:
    // A file read through its descriptor.
    static std::unique_ptr<FileTextSource> open(const std::string &path, std::string &error);
    // Text already in memory (a file the view had to decode whole).
    explicit FileTextSource(std::string bytes);
    ~FileTextSource();
    FileTextSource(const FileTextSource &) = delete;
    FileTextSource &operator=(const FileTextSource &) = delete;

    uint64_t size() const { return m_size; }
    // Up to `count` bytes from `offset`; fewer at the end of the file or on a read error.
    std::string read(uint64_t offset, size_t count) const;
    // Bytes handed out by read() so far: what showing the file cost.
    uint64_t bytesRead() const { return m_bytesRead.load(); }

    // Builds what is left of the line index in the background, beside any thread that builds
    // it already. Without it, lineStart() knows line 1 only.
    void startIndex();

    using Lookup = LineIndex::Lookup;
    struct LineStart
    {
        Lookup lookup;
        uint64_t offset = 0;
    };
    // Where line `line` (1-based) starts, as far as the index has come.
    LineStart lineStart(uint64_t line) const;
    bool indexComplete() const { return m_index->complete(); }
    // The number of lines, once the index is complete; 0 before.
    uint64_t lineCount() const { return m_index->lineCount(); }

private:
    FileTextSource(int fd, uint64_t size, std::shared_ptr<LineIndex> index);
    size_t readInto(uint64_t offset, char *buffer, size_t count) const;

    int m_fd = -1;
    std::string m_memory; // the text when there is no descriptor
    uint64_t m_size = 0;
    mutable std::atomic<uint64_t> m_bytesRead{0};
    std::shared_ptr<LineIndex> m_index;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_indexThreads;
};

// Counts line breaks in `bytes` as the search does; `afterCr` says whether the byte before
// them was a CR, so an LF first in `bytes` ends no line of its own.
uint64_t countBreaksAfter(std::string_view bytes, bool afterCr);

// One row of a file view: a line, or a piece of a line too long to lay out as one.
struct TextRow
{
    uint64_t line = 1;      // 1-based
    uint64_t lineStart = 0; // offset of the line's first byte
    uint64_t offset = 0;    // offset of the row's first byte
    uint32_t length = 0;    // bytes of text, without the line break

    bool continued() const { return offset != lineStart; }
};

// How much a file view holds. A line up to wholeLineBytes is one row; a longer one is cut into
// rows of pieceBytes, so the text layout is never handed a line it cannot paint, and a window
// of a long line still holds rows to scroll through. A window holds about windowBytes, or more
// to reach minRows rows (at most kMostWindowSteps times as much).
struct WindowLimits
{
    size_t windowBytes = size_t(256) << 10;
    size_t pieceBytes = size_t(1) << 10;
    size_t wholeLineBytes = size_t(128) << 10;
    size_t minRows = 200;

    static constexpr size_t kMostWindowSteps = 16;
};

// The rows of a file from the row start `from` on, for about limits.windowBytes.
struct TextWindow
{
    std::vector<TextRow> rows;
    std::string bytes;  // the window's bytes, from rows.front().offset
    bool atEnd = false; // the last row is the file's last
};
// `utf8` keeps a UTF-8 character whole when a line is cut into pieces.
TextWindow readTextWindow(const FileTextSource &source, const TextRow &from,
                          const WindowLimits &limits, bool utf8);
// A row start about `back` bytes before the row start `from`: after a line break, or on the
// piece grid of a long line; `from` itself when nothing comes before it.
TextRow rowStartBefore(const FileTextSource &source, const TextRow &from, size_t back,
                       const WindowLimits &limits, bool utf8);
