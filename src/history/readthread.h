#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class ProgramDir;

// Rebuilds the history list from the result files on its own thread: for every result file
// in the history directory that gives an entry (see historyEntryOf), addItem(entry, name) is
// called on the reader's thread, one at a time; the caller hands it to its own thread and
// returns once the entry is in the list. onFinished is the reader's last call. A file that
// cannot be read is passed over. Destroying the reader stops it and waits for it.
class TReadThread
{
public:
    using AddItem = std::function<void(const std::string &entry, const std::string &fileName)>;
    using Finished = std::function<void()>;

    TReadThread(const ProgramDir &dir, AddItem addItem, Finished onFinished = {});
    ~TReadThread();
    TReadThread(const TReadThread &) = delete;
    TReadThread &operator=(const TReadThread &) = delete;

    void Stop() { m_stop = true; }
    void WaitFor();

    // The whole run on the calling thread.
    static void readEntries(const std::string &historyDir, const AddItem &addItem,
                            const std::atomic<bool> *stop = nullptr);

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
