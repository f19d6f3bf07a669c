#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

class ProgramDir;

// Reads history entries from the result files on its own thread: for every result file in
// the history directory that gives an entry (see historyEntryOf) and whose name is not in
// `known`, one (entry, file name) pair. The pairs are handed over once all are read, in list
// order: newest date first, and within a date the most recently written file first.
// addItems runs on the reader's thread; the caller hands the pairs to its own thread. onFinished
// is the reader's last call. A file that cannot be read is passed over. Destroying the reader
// stops it and waits for it.
//
// With no names known this is a rebuild of the whole list; with the list's names it finds the
// results that other programs saved meanwhile.
class TReadThread
{
public:
    using Items = std::vector<std::pair<std::string, std::string>>; // entry, file name
    using AddItems = std::function<void(Items items)>;
    using Finished = std::function<void()>;

    TReadThread(const ProgramDir &dir, AddItems addItems, Finished onFinished = {},
                std::unordered_set<std::string> known = {});
    ~TReadThread();
    TReadThread(const TReadThread &) = delete;
    TReadThread &operator=(const TReadThread &) = delete;

    void Stop() { m_stop = true; }
    void WaitFor();

    // The whole run on the calling thread: the pairs, in list order. Nothing when stopped.
    static Items readEntries(const std::string &historyDir,
                             const std::unordered_set<std::string> &known = {},
                             const std::atomic<bool> *stop = nullptr);

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
