#pragma once

#include "common/ioresult.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

// The undo data of a replace: a folder "<result file>.undo" beside the replace's result file in
// the history folder. It holds each file's original bytes ("1.orig", "2.orig"...: the original
// file linked, or a copy) and "files.jsonl", one JSON record per replaced file: its path, the
// original's name, its former
// modification time and the hash of the bytes the replace wrote. A record is added only once
// its file is written, so the list names exactly the files the replace changed.

namespace vx {

std::string undoFolderOf(const std::string &resultFile);

// Its calls may come from several threads at once.
class UndoWriter
{
public:
    explicit UndoWriter(std::string folder);

    // Keeps the original bytes of `path`, read from the file `before` describes, before the
    // file is written; `id` names them for replaced(). When that file has no other name and
    // lies on the folder's file system, it is linked into the folder: the replace puts a new
    // file in its place, so the old one is kept whole without a copy. A copy made otherwise
    // reaches the disk now, or with `flushNow` false at flushCopies().
    IoResult keepOriginal(const std::string &path, std::string_view bytes,
                          const struct stat &before, int &id, bool flushNow = true);
    // Brings the copies kept without flushNow to the disk.
    IoResult flushCopies();
    // The file `id` now holds bytes with this hash; its record waits for writeRecords().
    void replaced(int id, uint64_t hash);
    // Adds the records of the files replaced since the last call to the list, with one flush.
    IoResult writeRecords();
    // Removes a kept original whose file was not written after all.
    void dropOriginal(int id);

    const std::string &folder() const { return m_folder; }

private:
    struct Kept
    {
        std::string path;
        int64_t mtimeNs = 0;
    };
    std::string m_folder;
    mutable std::mutex m_mutex;
    std::vector<Kept> m_kept;     // guarded by m_mutex
    std::string m_records;        // guarded by m_mutex: lines not written yet
    bool m_folderMade = false;    // guarded by m_mutex
    bool m_copiesToFlush = false; // guarded by m_mutex
};

struct UndoOutcome
{
    std::vector<std::string> restored;
    std::vector<std::pair<std::string, std::string>> notRestored; // path, reason
    std::string error;                                            // the undo data could not be read
};

// Puts back every file still exactly as the replace left it (its hash), with its former
// modification time; names the others. Records of restored files leave the undo data, and the
// folder goes once nothing is left in it.
UndoOutcome undoReplace(const std::string &folder);

// Whether `resultFile` has undo data, and removing it (with its history entry).
bool hasUndoData(const std::string &resultFile);
void removeUndoData(const std::string &resultFile);
// Removes the undo data of every result file in historyDir (the history deleted as a whole).
void removeAllUndoData(const std::string &historyDir);

} // namespace vx
