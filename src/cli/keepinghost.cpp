#include "cli/keepinghost.h"

KeepingHost::KeepingHost(SearchHost &inner)
    : m_inner(inner)
{}

void KeepingHost::setStatusText(int panel, const std::string &text)
{
    m_inner.setStatusText(panel, text);
}

void KeepingHost::setFileLabel(const std::string &text)
{
    m_inner.setFileLabel(text);
}

void KeepingHost::appendFileViewLines(std::vector<std::string> lines)
{
    m_inner.appendFileViewLines(std::move(lines));
}

void KeepingHost::notice(const std::string &text)
{
    m_inner.notice(text);
}

void KeepingHost::appendResultLines(std::vector<std::string> lines)
{
    {
        std::lock_guard lock(m_mutex);
        m_lines.insert(m_lines.end(), lines.begin(), lines.end());
    }
    m_inner.appendResultLines(std::move(lines));
}

void KeepingHost::setFoundCount(int64_t count)
{
    m_inner.setFoundCount(count);
}

void KeepingHost::fileNotRead(const std::string &path, const std::string &reason)
{
    m_inner.fileNotRead(path, reason);
}

void KeepingHost::searchEnded()
{
    m_inner.searchEnded();
}

void KeepingHost::keep(const std::string &line)
{
    std::lock_guard lock(m_mutex);
    m_lines.push_back(line);
}

std::vector<std::string> KeepingHost::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}
