#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The bytes of the file shown in a file view, read in pieces on demand so that a file of any
// size shows at once and memory stays near what is shown. Lines end as the search counts them:
// CR LF, LF or a lone CR.
//
// Reads for the view (read(), lineStartAfter()) run on the caller's thread and are bounded by
// what they ask for. The line index, which finds where line N starts, is built on a thread of
// its own: one count of line breaks per step of kIndexStep bytes, so it costs a few kilobytes
// for a gigabyte. Its progress callback runs on that thread.
class FileTextSource final
{
public:
    static constexpr uint64_t kIndexStep = uint64_t(1) << 20;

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

    // Starts the line index in the background; `progress` is called on the index's thread
    // now and then and once at the end. Without a call, lineStart() knows line 1 only.
    void startIndex(std::function<void()> progress);

    enum class Lookup : uint8_t { Found, NotYet, PastEnd };
    struct LineStart
    {
        Lookup lookup;
        uint64_t offset = 0;
    };
    // Where line `line` (1-based) starts, as far as the index has come.
    LineStart lineStart(uint64_t line) const;
    bool indexComplete() const { return m_indexDone.load(); }
    // The number of lines, once the index is complete; 0 before.
    uint64_t lineCount() const;

private:
    FileTextSource(int fd, uint64_t size);
    void buildIndex(std::function<void()> progress);

    int m_fd = -1;
    std::string m_memory; // the text when there is no descriptor
    uint64_t m_size = 0;
    mutable std::atomic<uint64_t> m_bytesRead{0};

    mutable std::mutex m_indexMutex;
    std::vector<uint64_t> m_breaksBefore; // guarded by m_indexMutex: breaks before step k
    uint64_t m_totalBreaks = 0;           // guarded by m_indexMutex
    bool m_endsWithBreak = false;         // guarded by m_indexMutex
    std::atomic<bool> m_indexDone{false};
    std::atomic<bool> m_stop{false};
    std::thread m_indexThread;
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
    size_t windowBytes = size_t(1) << 20;
    size_t pieceBytes = size_t(4) << 10;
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
