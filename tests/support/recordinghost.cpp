/*
 * Records each SearchHost call as one text line in m_calls, under a single mutex. It also keeps
 * result lines, file-view lines, files not read, the last status per panel, the found count and
 * the number of ends. The search may call in from its own thread while the test reads through the
 * const getters, which return copies taken under the lock. searchEnded counts an end and wakes
 * waitForEnd, which returns once at least one end has been seen, even one that came before the
 * wait began.
 */
#include "recordinghost.h"

void RecordingHost::setStatusText(int panel, const std::string &text)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("status " + std::to_string(panel) + ": " + text);
    // A panel outside 0..4 still appears in the call list but is not stored as a status;
    // lastStatus returns an empty string for such panels.
    if (panel >= 0 && panel < 5)
        m_status[panel] = text;
}

void RecordingHost::setFileLabel(const std::string &text)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("label: " + text);
}

void RecordingHost::appendFileViewLines(std::vector<std::string> lines)
{
    std::lock_guard lock(m_mutex);
    for (auto &line : lines) {
        m_calls.push_back("view: " + line);
        m_fileView.push_back(std::move(line));
    }
}

void RecordingHost::appendResultLines(std::vector<std::string> lines)
{
    std::lock_guard lock(m_mutex);
    for (auto &line : lines) {
        m_calls.push_back("line: " + line);
        m_results.push_back(std::move(line));
    }
}

void RecordingHost::setFoundCount(int64_t count)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("found count: " + std::to_string(count));
    // m_found starts at -1, so a test can tell a count that was never reported from a count of
    // zero.
    m_found = count;
}

void RecordingHost::fileNotRead(const std::string &path, const std::string &reason)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("not read: " + path + ": " + reason);
    m_notRead.push_back(path + ": " + reason);
}

void RecordingHost::notice(const std::string &text)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("notice: " + text);
}

void RecordingHost::searchEnded()
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("ended");
    ++m_ends;
    m_ended.notify_all();
}

void RecordingHost::waitForEnd()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_ends > 0; });
}

std::vector<std::string> RecordingHost::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<std::string> RecordingHost::results() const
{
    std::lock_guard lock(m_mutex);
    return m_results;
}

std::vector<std::string> RecordingHost::fileViewLines() const
{
    std::lock_guard lock(m_mutex);
    return m_fileView;
}

std::vector<std::string> RecordingHost::notRead() const
{
    std::lock_guard lock(m_mutex);
    return m_notRead;
}

std::string RecordingHost::lastStatus(int panel) const
{
    std::lock_guard lock(m_mutex);
    return panel >= 0 && panel < 5 ? m_status[panel] : std::string();
}

int64_t RecordingHost::foundCount() const
{
    std::lock_guard lock(m_mutex);
    return m_found;
}

int RecordingHost::endCount() const
{
    std::lock_guard lock(m_mutex);
    return m_ends;
}
