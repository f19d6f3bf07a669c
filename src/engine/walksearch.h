#pragma once

#include "common/textencoding.h"
#include "engine/dirhandle.h"
#include "engine/filehits.h"
#include "engine/fileview.h"
#include "engine/hitfinder.h"
#include "engine/partsearch.h"
#include "engine/searchhost.h"
#include "engine/textmatcher.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The walk worker of a content search: takes the paths its scanner queues, searches each with
// the text matcher and hands every file's block to the host, in queue order.
//
// Threads: AddFile(s), Wake, Finish, Stop, Pause and Resume are called by the scanner (or a
// test) from any thread; the queue is guarded by its own lock, and AddFile waits while it is
// very long, so memory stays bounded. The worker runs on its own
// thread and may search with helper threads, one per core; blocks still reach the host in
// queue order, one hand-over at a time. A wake is never lost: the worker looks at the queue
// and the flags again under the lock before it waits.
class TWalkThread
{
public:
    // With `regex` the search text is a valid regular expression (see regexFault()).
    TWalkThread(SearchHost &host, bool caseSensitive, std::string searchText, int displayLevel,
                bool wholeWord, bool regex = false, vx::EncodingMode encoding = {});
    ~TWalkThread(); // stops and waits
    TWalkThread(const TWalkThread &) = delete;
    TWalkThread &operator=(const TWalkThread &) = delete;

    // Documents and archives read as parts (off unless set); called before the first file.
    void setContentReading(ContentReading reading);

    // `dir`, when given, is the open directory the file lies in.
    void AddFile(std::string path, std::shared_ptr<const DirHandle> dir = nullptr);
    void AddFiles(std::vector<std::string> paths);
    struct File
    {
        std::string path;
        std::shared_ptr<const DirHandle> dir; // the open directory it lies in, when given
    };
    // Queues `files` in order under one lock, empties it (its memory is kept) and wakes a
    // waiting thread: a scanner hands a directory's files over at once.
    void AddFiles(std::vector<File> &files);
    // A file known not to hold the text (a content index says so): it takes its turn in the
    // queue and is counted and shown as walked like any other, but is never read.
    void AddSkipped(std::string path);
    // count such files in a row, taking their turns together: counted and shown as walked, never
    // read, and without a path, as nothing shows them one by one below display level 2.
    void AddSkippedRun(size_t count);
    void Wake();
    // No more files will come: search what is queued, then end.
    void Finish();
    // End as soon as possible: the file being searched ends early but keeps its block.
    void Stop();
    void Pause();
    void Resume();
    void WaitFor();

    // False while a searching thread waits for files, so a wake would start it.
    bool walking() const;
    // Valid after WaitFor().
    int64_t hitTotal() const;
    int64_t hitFiles() const;

    // The block of one file: its path line, hit lines, count line and separator; nothing when
    // it has no hit. `stop` ends the scan early; the block is still closed. A file that cannot
    // be read, or shrinks while it is read, gives nothing and, when `error` is given, the
    // reason there. `encoding` decides how the bytes are searched (see searchEncodedFile).
    // `dir`, when given, is the open directory the file lies in.
    static std::vector<std::string>
    searchFileBlock(const std::string &path, FileView &view, const HitFinder &matcher,
                    const std::string &searchText, const HitFinder::Checkpoint &checkpoint,
                    size_t *hits, std::string *error = nullptr,
                    const vx::EncodingMode &encoding = {}, const DirHandle *dir = nullptr);

    // The records of one file's hits, in `file` (whose memory is reused); returns their number.
    // With `wholeLines` the records hold each hit's whole line. Errors as searchFileBlock's.
    static size_t searchFileHits(const std::string &path, FileView &view, const HitFinder &matcher,
                                 const HitFinder::Checkpoint &checkpoint, vx::FileHits &file,
                                 std::string *error = nullptr,
                                 const vx::EncodingMode &encoding = {},
                                 const DirHandle *dir = nullptr, bool wholeLines = false);

private:
    struct Shared;
    void run();

    std::unique_ptr<Shared> m_shared;
    std::thread m_thread;
};
