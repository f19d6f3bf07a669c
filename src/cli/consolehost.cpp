/*
 * Collects result text in m_pending under one mutex and writes it to `out` with one fwrite plus
 * fflush. That write happens at once when `out` is a terminal, otherwise when 64 KiB have
 * collected, on writeLine or flush, and before any text goes to `err`. Progress lines, notices and
 * unread-file lines write what waits first, so both streams keep their order. The first failed
 * write, or readerGone, sets m_writeFailed, drops the waiting text and runs the stop set through
 * onWriteFailure. After that, result text is ignored, while texts to `err` still go out.
 */
#include "cli/consolehost.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Result text waits in memory up to this much before one write, unless it goes to a terminal.
constexpr size_t kWriteSize = size_t(64) << 10;

} // namespace

ConsoleHost::ConsoleHost(std::FILE *out, std::FILE *err, int displayLevel)
    : m_out(out)
    , m_err(err)
    , m_level(displayLevel)
    , m_writeEachBlock(::isatty(::fileno(out)) == 1)
{}

void ConsoleHost::progress(const std::string &text)
{
    // Level 0 drops progress texts only; notices and unread-file lines are still written.
    if (m_level < 1)
        return;
    std::unique_lock lock(m_mutex);
    writePending(lock);
    std::fwrite(text.data(), 1, text.size(), m_err);
    std::fputc('\n', m_err);
}

// The panel number is not used; every status text becomes one progress line.
void ConsoleHost::setStatusText(int, const std::string &text)
{
    progress(text);
}

void ConsoleHost::setFileLabel(const std::string &text)
{
    progress(text);
}

void ConsoleHost::appendFileViewLines(std::vector<std::string> lines)
{
    for (const auto &line : lines)
        progress(line);
}

void ConsoleHost::notice(const std::string &text)
{
    std::unique_lock lock(m_mutex);
    writePending(lock);
    std::fprintf(m_err, "vexlorin-cli: %s\n", text.c_str());
}

void ConsoleHost::appendResultLines(std::vector<std::string> lines)
{
    std::unique_lock lock(m_mutex);
    appendPending(lines);
    if (m_writeEachBlock || m_pending.size() >= kWriteSize)
        writePending(lock);
}

void ConsoleHost::appendResultText(std::string text)
{
    std::unique_lock lock(m_mutex);
    if (m_writeFailed)
        return;
    // After the swap `text` holds the old, empty buffer and frees it on return.
    if (m_pending.empty() && text.capacity() > m_pending.capacity())
        m_pending.swap(text); // no copy, and the larger buffer stays for what follows
    else
        m_pending.append(text);
    if (m_writeEachBlock || m_pending.size() >= kWriteSize)
        writePending(lock);
}

void ConsoleHost::appendPending(const std::vector<std::string> &lines)
{
    if (m_writeFailed)
        return;
    // Each line counts one byte more for its newline. Example: with nothing waiting and no
    // capacity, lines of 10 and 20 bytes need 32, so capacity grows to max(32, 0, 98304) = 98304.
    size_t bytes = m_pending.size();
    for (const auto &line : lines)
        bytes += line.size() + 1;
    // Grown twofold: the buffer is kept, and fresh memory costs a fault per page.
    if (bytes > m_pending.capacity())
        m_pending.reserve(std::max({bytes, 2 * m_pending.capacity(), kWriteSize + kWriteSize / 2}));
    for (const auto &line : lines)
        m_pending.append(line).push_back('\n');
}

void ConsoleHost::flush()
{
    std::unique_lock lock(m_mutex);
    writePending(lock);
}

// Called with `lock` held; returns with it held. A failed write runs the stop without the lock,
// since the stop waits for threads that may be handing lines over.
void ConsoleHost::writePending(std::unique_lock<std::mutex> &lock)
{
    if (m_writeFailed || m_pending.empty())
        return;
    // Cleared so that a stream failing without setting errno is reported as EIO.
    errno = 0;
    const bool written
        = std::fwrite(m_pending.data(), 1, m_pending.size(), m_out) == m_pending.size()
          && std::fflush(m_out) == 0;
    // Cleared on failure as well: text that could not be written is dropped, not retried.
    m_pending.clear();
    if (written)
        return;
    m_writeFailed = true;
    m_writeError = errno != 0 ? errno : EIO;
    // The m_writeFailed check at the top, shared with readerGone, makes the stop run at most once.
    if (!m_stop)
        return;
    lock.unlock();
    m_stop();
    lock.lock();
}

void ConsoleHost::readerGone()
{
    std::unique_lock lock(m_mutex);
    if (m_writeFailed)
        return;
    // Marked under the lock, so a write racing with this call either already failed or sees the
    // flag and writes nothing.
    m_writeFailed = true;
    m_writeError = EPIPE;
    m_pending.clear();
    if (!m_stop)
        return;
    lock.unlock();
    m_stop();
}

void ConsoleHost::onWriteFailure(std::function<void()> stop)
{
    // Assigned without the lock, so it must be set or cleared only while no search thread can hit
    // a failed write.
    m_stop = std::move(stop);
}

void ConsoleHost::fileNotRead(const std::string &path, const std::string &reason)
{
    std::unique_lock lock(m_mutex);
    writePending(lock);
    // A nonzero count makes runDirectorySearch exit with 2 even when hits were found.
    ++m_notRead;
    std::fprintf(m_err, "vexlorin-cli: %s: %s\n", path.c_str(), reason.c_str());
}

int ConsoleHost::writeError() const
{
    std::lock_guard lock(m_mutex);
    return m_writeError;
}

int64_t ConsoleHost::notReadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_notRead;
}

void ConsoleHost::writeLine(const std::string &line)
{
    std::unique_lock lock(m_mutex);
    // Appended first and then written with all earlier text, so the line never overtakes result
    // text that is still waiting.
    appendPending({line});
    writePending(lock);
}

void ConsoleHost::setFoundCount(int64_t count)
{
    std::lock_guard lock(m_mutex);
    m_found = count;
}

int64_t ConsoleHost::foundCount() const
{
    std::lock_guard lock(m_mutex);
    return m_found;
}

bool ConsoleHost::writeFailed() const
{
    std::lock_guard lock(m_mutex);
    return m_writeFailed;
}
