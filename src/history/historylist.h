#pragma once

#include "common/ioresult.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class ProgramDir;

// The history list: entries (eight date digits, a separator, the description line of a
// search) and, beside each, the name of its result file in the history directory. Entries
// stand newest first: in descending order of their date (the first eight characters, ASCII
// letters upper-cased), and within one date the newer before the older.
//
// Several programs share one list file (two windows, a window and a session started on a
// folder): saving merges this list's changes since it was read into the file as it is on disk
// at that moment, so no program drops the entries another added.
class HistoryList
{
public:
    // Inserts the pair before the entries of its date (it is the newest of them) and makes it
    // the current entry; returns its index.
    int AddHistoryItem(const std::string &entry, const std::string &fileName);
    // Appends pairs already in list order (newest first) after the present entries, for a
    // rebuild that hands its entries over sorted. Nothing becomes current.
    void appendSorted(std::vector<std::pair<std::string, std::string>> items);
    // Merges in pairs of results found meanwhile (in list order, newest first): each goes
    // before the entries of its date. The current entry stays current. Returns the new pairs'
    // indexes, ascending.
    std::vector<int> insertNewer(std::vector<std::pair<std::string, std::string>> items);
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
    // The index of the entry of this result file, or -1.
    int indexOfFile(std::string_view fileName) const;

    // HistoryList.txt: one line per entry, file name + "," + entry. Reading splits after the
    // first ".vx," when the line has one (a name may hold a comma), else at the first ",";
    // a line without "," is an entry without file. Empty lines and lines whose file name is
    // not a plain file name are passed over. Entries of one date keep the file's order. No
    // file: nothing is added. No entry is current afterwards.
    void LoadHistoryList(const std::string &path);
    // Writes the list merged with the file on disk, under a lock on its folder: the entries
    // the file holds now, less those this list removed since it last read or wrote the file,
    // plus this list's own, less those another program removed from the file since then. The
    // list then holds what was written (savedChanges() tells whether that changed it).
    IoResult SaveHistoryList(const std::string &path);
    bool savedChanges() const { return m_savedChanges; }

    // The result files of earlier searches with this description line that still exist in
    // historyDir, in list order.
    std::vector<std::string> FindSameHistory(std::string_view description,
                                             const std::string &historyDir) const;

private:
    std::vector<std::string> m_entries;
    std::vector<std::string> m_names;
    int m_current = -1;
    // The identities of the entries the list file held when this list last read or wrote it.
    std::unordered_set<std::string> m_onDisk;
    bool m_savedChanges = false;
};

namespace vx {

// The pairs (entry, file name) of a list file's bytes, in file order.
std::vector<std::pair<std::string, std::string>> parseHistoryList(std::string_view bytes);
// Sorts pairs newest date first, keeping the given order within a date.
void sortHistoryItems(std::vector<std::pair<std::string, std::string>> &items);

} // namespace vx
