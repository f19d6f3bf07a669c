#include "history/historylist.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "history/resultfile.h"

int HistoryList::AddHistoryItem(const std::string &entry, const std::string &fileName)
{
    const std::string key = vx::toAsciiUpper(entry);
    size_t i = 0;
    while (i < m_entries.size() && !(key > vx::toAsciiUpper(m_entries[i])))
        ++i;
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(i), entry);
    m_names.insert(m_names.begin() + std::ptrdiff_t(i), fileName);
    m_current = int(i);
    return m_current;
}

void HistoryList::clear()
{
    m_entries.clear();
    m_names.clear();
    m_current = -1;
}

void HistoryList::removeAt(int i)
{
    if (i < 0 || i >= size())
        return;
    m_entries.erase(m_entries.begin() + i);
    m_names.erase(m_names.begin() + i);
    if (m_current == i)
        m_current = -1;
    else if (m_current > i)
        --m_current;
}

void HistoryList::LoadHistoryList(const std::string &path)
{
    const auto bytes = vx::readWholeFile(path);
    if (bytes) {
        for (const std::string &line : vx::splitResultLines(*bytes)) {
            if (line.empty())
                continue;
            size_t nameEnd = line.find(".vx,");
            nameEnd = nameEnd != std::string::npos ? nameEnd + 3 : line.find(',');
            if (nameEnd == std::string::npos) {
                AddHistoryItem(line, {});
                continue;
            }
            const std::string name = line.substr(0, nameEnd);
            if (!name.empty() && !vx::isPlainFileName(name))
                continue;
            AddHistoryItem(line.substr(nameEnd + 1), name);
        }
    }
    m_current = -1;
}

IoResult HistoryList::SaveHistoryList(const std::string &path) const
{
    std::vector<std::string> lines;
    lines.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        lines.push_back(m_names[i] + "," + m_entries[i]);
    return vx::writeLinesCrLf(path, lines);
}

std::vector<std::string> HistoryList::FindSameHistory(std::string_view description,
                                                      const std::string &historyDir) const
{
    std::vector<std::string> candidates;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const std::string_view entry = vx::trimControl(m_entries[i]);
        if (entry.size() < 9 || entry.substr(9) != description)
            continue;
        const std::string &name = m_names[i];
        if (vx::isPlainFileName(name) && vx::fileExists(historyDir + name))
            candidates.push_back(name);
    }
    return candidates;
}
