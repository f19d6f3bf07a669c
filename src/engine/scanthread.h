#pragma once

#include "common/searchparam.h"
#include "engine/filefilter.h"
#include "engine/hitfinder.h"
#include "engine/searchhost.h"
#include "engine/walksearch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class DirHandle;

// What the directory scanner and the project scanner share: the request, the file filter,
// the name masks, the walk worker of a content search, the hand-over of accepted files with
// their status texts, stop, pause and the end of the run.
//
// Threads: Start, StopScan, PauseScan, ResumeScan and WaitFor are called by the owner (the
// window's thread, the console front end, a test). The run itself is on the scanner's own
// thread and reaches the owner only through the search host; its last call is
// SearchHost::searchEnded(). Destroying a scanner stops it and waits for it.
class TScanThread
{
public:
    virtual ~TScanThread();
    TScanThread(const TScanThread &) = delete;
    TScanThread &operator=(const TScanThread &) = delete;

    void Start();
    void StopScan();
    void PauseScan();
    void ResumeScan();
    // Blocks until the run has returned; searchEnded() has been called by then.
    void WaitFor();

    bool isPaused() const { return m_paused.load(); }
    // Number of files accepted so far (handed to the worker, or listed).
    int64_t bufferCount() const { return m_bufferCount.load(); }

protected:
    TScanThread(SearchHost &host, SearchRequest request);

    // Lists and accepts the files; runs on the scanner's thread between the two phase texts.
    virtual void scan() = 0;

    // The mask test of one bare file name (single mask, list, or the words of a name search);
    // a regular expression's name search asks for a match in the name instead.
    bool nameAccepted(std::string_view name) const;
    // Hands one accepted file on: to the worker in a content search, into the result page in
    // a file-name search; counts it and posts the status texts of the display level. A file
    // that need not be read (a content index rules it out) still takes its turn as walked.
    // `dir`, when given, is the open directory the file lies in.
    void acceptFile(std::string path, bool read = true,
                    std::shared_ptr<const DirHandle> dir = nullptr);
    // count files in a row that need not be read, in a content search: as many acceptFile(path,
    // false) calls, less what only display level 2 shows of each (the caller handles that level
    // file by file).
    void acceptSkippedRun(size_t count);
    bool contentSearch() const { return !m_nameSearch; }
    // After each directory or batch: wakes a waiting worker, flushes listed names.
    void endOfBatch();
    // Blocks while paused; false once a stop was requested.
    bool keepGoing();
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }

    SearchHost &m_host;
    const SearchRequest m_request;
    const bool m_nameSearch;
    const int m_displayLevel;
    FileFilter m_filter;

private:
    void run();
    void flushListedNames();
    void flushPending();

    std::string m_maskList;                       // upper-cased, ends in ";"
    std::unique_ptr<const HitFinder> m_nameRegex; // a name search for a regular expression
    std::unique_ptr<TWalkThread> m_worker;        // content search only
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged; // guarded by m_pauseMutex
    std::atomic<int64_t> m_bufferCount{0};
    int m_batch = 0; // files handed to the workers since the batch began; scanner thread only
    std::vector<std::string> m_listed; // names listed but not yet handed over; scanner thread
    // Files for the worker not yet handed over, in order; scanner thread only.
    std::vector<TWalkThread::File> m_pending;
};
