#include "cli/consolehost.h"

#include <cerrno>

ConsoleHost::ConsoleHost(std::FILE *out, std::FILE *err, int displayLevel)
    : m_out(out)
    , m_err(err)
    , m_level(displayLevel)
{}

void ConsoleHost::progress(const std::string &text)
{
    if (m_level < 1)
        return;
    std::lock_guard lock(m_mutex);
    std::fwrite(text.data(), 1, text.size(), m_err);
    std::fputc('\n', m_err);
}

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
    std::lock_guard lock(m_mutex);
    std::fprintf(m_err, "vexlorin-cli: %s\n", text.c_str());
}

void ConsoleHost::appendResultLines(std::vector<std::string> lines)
{
    size_t bytes = 0;
    for (const auto &line : lines)
        bytes += line.size() + 1;
    std::string text;
    text.reserve(bytes);
    for (const auto &line : lines)
        text.append(line).push_back('\n');
    std::unique_lock lock(m_mutex);
    if (m_writeFailed)
        return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_out) == text.size() && std::fflush(m_out) == 0)
        return;
    m_writeFailed = true;
    m_writeError = errno != 0 ? errno : EIO;
    lock.unlock();
    if (m_stop)
        m_stop();
}

void ConsoleHost::onWriteFailure(std::function<void()> stop)
{
    m_stop = std::move(stop);
}

void ConsoleHost::fileNotRead(const std::string &path, const std::string &reason)
{
    std::lock_guard lock(m_mutex);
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
    appendResultLines({line});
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
