#pragma once

#include "common/ioresult.h"

#include <string>
#include <string_view>
#include <vector>

class ProgramDir;

// The history list: entries (eight date digits, a separator, the description line of a
// search) and, beside each, the name of its result file in the history directory. Entries
// stand newest first: in descending order of their upper-cased text, a new entry after the
// entries equal to it.
class HistoryList
{
public:
    // Inserts the pair in its place and makes it the current entry; returns its index.
    int AddHistoryItem(const std::string &entry, const std::string &fileName);
    void clear();
    // Takes out entry i and its file name; the current index follows its entry.
    void removeAt(int i);

    int size() const { return int(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    const std::string &entry(int i) const { return m_entries.at(size_t(i)); }
    const std::string &fileName(int i) const { return m_names.at(size_t(i)); }
    const std::vector<std::string> &entries() const { return m_entries; }
    const std::vector<std::string> &fileNames() const { return m_names; }
    int currentIndex() const { return m_current; } // -1: none
    void setCurrentIndex(int i) { m_current = i; }

    // HistoryList.txt: one line per entry, file name + "," + entry. Reading splits after the
    // first ".vx," when the line has one (a name may hold a comma), else at the first ",";
    // a line without "," is an entry without file. Empty lines and lines whose file name is
    // not a plain file name are passed over. No file: nothing is added. No entry is current
    // afterwards.
    void LoadHistoryList(const std::string &path);
    IoResult SaveHistoryList(const std::string &path) const;

    // The result files of earlier searches with this description line that still exist in
    // historyDir, in list order.
    std::vector<std::string> FindSameHistory(std::string_view description,
                                             const std::string &historyDir) const;

private:
    std::vector<std::string> m_entries;
    std::vector<std::string> m_names;
    int m_current = -1;
};
