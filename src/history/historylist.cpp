#include "history/historylist.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "history/resultfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Item = std::pair<std::string, std::string>; // entry, file name

// What orders the list: the entry's date, compared without regard to ASCII letter case.
std::string dateKey(std::string_view entry)
{
    return vx::toAsciiUpper(entry.substr(0, 8));
}

// An entry with a result file is that file; one without is its text.
std::string identity(const std::string &entry, const std::string &fileName)
{
    return fileName.empty() ? "\n" + entry : fileName;
}

// Held while the list file is read and rewritten, so that two programs saving at once do not
// both merge into the same old file. Locks the folder of the list file (no extra file to leave
// behind); a folder that cannot be locked is saved to without the lock.
class FolderLock
{
public:
    explicit FolderLock(const std::string &path)
    {
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

namespace vx {

std::vector<Item> parseHistoryList(std::string_view bytes)
{
    std::vector<Item> items;
    for (const std::string &line : splitResultLines(bytes)) {
        if (line.empty())
            continue;
        size_t nameEnd = line.find(".vx,");
        nameEnd = nameEnd != std::string::npos ? nameEnd + 3 : line.find(',');
        if (nameEnd == std::string::npos) {
            items.emplace_back(line, std::string());
            continue;
        }
        std::string name = line.substr(0, nameEnd);
        if (!name.empty() && !isPlainFileName(name))
            continue;
        items.emplace_back(line.substr(nameEnd + 1), std::move(name));
    }
    return items;
}

void sortHistoryItems(std::vector<Item> &items)
{
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(dateKey(items[i].first), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto &key : keys)
        sorted.push_back(std::move(items[key.second]));
    items = std::move(sorted);
}

} // namespace vx

int HistoryList::AddHistoryItem(const std::string &entry, const std::string &fileName)
{
    // The first entry whose date is not after the new one's; entries stand newest date first.
    const std::string key = dateKey(entry);
    const auto at = std::partition_point(m_entries.begin(), m_entries.end(),
                                         [&key](const std::string &e) { return dateKey(e) > key; });
    const std::ptrdiff_t i = at - m_entries.begin();
    m_entries.insert(at, entry);
    m_names.insert(m_names.begin() + i, fileName);
    m_current = int(i);
    return m_current;
}

void HistoryList::appendSorted(std::vector<Item> items)
{
    m_entries.reserve(m_entries.size() + items.size());
    m_names.reserve(m_names.size() + items.size());
    for (Item &item : items) {
        m_entries.push_back(std::move(item.first));
        m_names.push_back(std::move(item.second));
    }
}

std::vector<int> HistoryList::insertNewer(std::vector<Item> items)
{
    std::vector<int> placed;
    placed.reserve(items.size());
    std::vector<std::string> entries, names;
    entries.reserve(m_entries.size() + items.size());
    names.reserve(m_entries.size() + items.size());
    size_t old = 0;
    int current = -1;
    const auto takeOld = [&] {
        if (int(old) == m_current)
            current = int(entries.size());
        entries.push_back(std::move(m_entries[old]));
        names.push_back(std::move(m_names[old]));
        ++old;
    };
    for (Item &item : items) {
        const std::string key = dateKey(item.first);
        while (old < m_entries.size() && dateKey(m_entries[old]) > key)
            takeOld();
        placed.push_back(int(entries.size()));
        entries.push_back(std::move(item.first));
        names.push_back(std::move(item.second));
    }
    while (old < m_entries.size())
        takeOld();
    m_entries = std::move(entries);
    m_names = std::move(names);
    m_current = current;
    return placed;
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

int HistoryList::indexOfFile(std::string_view fileName) const
{
    const auto it = std::find(m_names.begin(), m_names.end(), fileName);
    return it == m_names.end() ? -1 : int(it - m_names.begin());
}

void HistoryList::LoadHistoryList(const std::string &path)
{
    if (const auto bytes = vx::readWholeFile(path)) {
        std::vector<Item> items = vx::parseHistoryList(*bytes);
        for (const Item &item : items)
            m_onDisk.insert(identity(item.first, item.second));
        // Entries already in the list are newer than the file's; both keep their order.
        for (size_t i = 0; i < m_entries.size(); ++i)
            items.emplace_back(std::move(m_entries[i]), std::move(m_names[i]));
        std::rotate(items.begin(), items.end() - std::ptrdiff_t(m_entries.size()), items.end());
        vx::sortHistoryItems(items);
        m_entries.clear();
        m_names.clear();
        appendSorted(std::move(items));
    }
    m_current = -1;
}

IoResult HistoryList::SaveHistoryList(const std::string &path)
{
    const FolderLock lock(path);
    std::vector<Item> onDisk;
    std::unordered_set<std::string> diskIds;
    const std::optional<std::string> bytes = vx::readWholeFile(path);
    if (bytes) {
        onDisk = vx::parseHistoryList(*bytes);
        for (const Item &item : onDisk)
            diskIds.insert(identity(item.first, item.second));
    }
    // A three-way merge against the file as this list last saw it: an entry another program
    // took out of the file since then goes, one it added stays, and so do this list's own
    // additions and removals. A missing file tells nothing: the list is written as it is.
    std::vector<Item> merged;
    merged.reserve(m_entries.size());
    std::unordered_set<std::string> ids;
    ids.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        std::string id = identity(m_entries[i], m_names[i]);
        if (bytes && m_onDisk.contains(id) && !diskIds.contains(id))
            continue;
        if (ids.insert(std::move(id)).second)
            merged.emplace_back(m_entries[i], m_names[i]);
    }
    for (Item &item : onDisk) {
        std::string id = identity(item.first, item.second);
        if (!m_onDisk.contains(id) && ids.insert(std::move(id)).second)
            merged.push_back(std::move(item));
    }
    vx::sortHistoryItems(merged);
    std::vector<std::string> lines;
    lines.reserve(merged.size());
    for (const Item &item : merged)
        lines.push_back(item.second + "," + item.first);
    const IoResult result = vx::writeLinesCrLf(path, lines);
    if (!result)
        return result;
    // The list becomes what it wrote, so that its next save starts from the same view.
    m_onDisk = std::move(ids);
    m_savedChanges = merged.size() != m_entries.size()
                     || !std::equal(merged.begin(), merged.end(), m_names.begin(),
                                    [](const Item &item, const std::string &name) {
                                        return item.second == name;
                                    });
    if (m_savedChanges) {
        const std::string current
            = m_current >= 0 ? identity(m_entries[size_t(m_current)], m_names[size_t(m_current)])
                             : std::string();
        clear();
        appendSorted(std::move(merged));
        for (size_t i = 0; i < m_entries.size() && !current.empty(); ++i) {
            if (identity(m_entries[i], m_names[i]) == current)
                m_current = int(i);
        }
    }
    return result;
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
