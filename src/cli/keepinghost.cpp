/*
 * Copies result lines under its own mutex before passing them on, and lets the caller add its own
 * lines to the same copy, so lines() returns everything in arrival order.
 */
#include "cli/keepinghost.h"

void KeepingHost::appendResultLines(std::vector<std::string> lines)
{
    {
        std::lock_guard lock(m_mutex);
        // Copied before the forward, because the vector is moved away by it.
        m_lines.insert(m_lines.end(), lines.begin(), lines.end());
    }
    ForwardingHost::appendResultLines(std::move(lines));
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
