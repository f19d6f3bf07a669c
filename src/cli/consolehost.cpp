#include "cli/consolehost.h"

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
    std::lock_guard lock(m_mutex);
    if (std::fwrite(text.data(), 1, text.size(), m_out) != text.size() || std::fflush(m_out) != 0)
        m_writeFailed = true;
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
