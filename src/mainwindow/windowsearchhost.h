#pragma once

#include "engine/searchhost.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The window's search host: brings the engine's calls from the scanner and worker threads to
// the user-interface thread and hands them to the window there, in order.
//
// Result lines are taken into a pending batch; the calling thread waits (post and wait) when
// the batch is older than a few milliseconds or large, so a fast search hands many blocks over
// in one call. The window takes the lines in chunks, one per turn of its event loop, with a
// rest between hand-overs for its own input and painting; a search that outpaces it is held
// back. A timer on the user-interface thread takes what is pending, so no block waits longer
// than about 50 ms. Status texts and the file label are coalesced (only the latest of each is
// shown); file-view lines all arrive, in order, in batches. The end step comes after every
// line.
//
// searchEnded() posts the end step without waiting, so the end step may wait for the scanner
// and release it. While the user-interface thread waits for a scanner it runs waitForEnd(),
// which keeps serving the posted calls but no user input.
//
// The engine's threads post calls into a queue of the host's own, under its mutex, and wake
// the user-interface thread through an eventfd; a waiting thread sleeps on a condition
// variable until its call has run. No Qt object crosses threads, so the hand-over is ordered
// by our own locks, which ThreadSanitizer can check.
class WindowSearchHost final : public QObject, public SearchHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowSearchHost)

public:
    // Where the calls go; every member runs on the host's (the user-interface) thread.
    struct Target
    {
        std::function<void(const std::vector<std::string> &)> resultLines;
        std::function<void(const std::vector<std::string> &)> fileViewLines;
        std::function<void(int panel, const std::string &)> statusText;
        std::function<void(const std::string &)> fileLabel;
        std::function<void(int64_t)> foundCount;
        std::function<void()> ended;
    };

    explicit WindowSearchHost(Target target, QObject *parent = nullptr);
    ~WindowSearchHost() override;

    // --- engine threads
    void setStatusText(int panel, const std::string &text) override;
    void setFileLabel(const std::string &text) override;
    void appendFileViewLines(std::vector<std::string> lines) override;
    void appendResultLines(std::vector<std::string> lines) override;
    void setFoundCount(int64_t count) override;
    void fileNotRead(const std::string &path, const std::string &reason) override;
    // Shown in the file view with the progress lines, where the user watches the run.
    void notice(const std::string &text) override;
    void searchEnded() override;

    // --- user-interface thread
    // Hands what is pending to the target, result lines at most a chunk at a time; true when
    // nothing was left over (the rest follows by itself).
    bool flush();
    // "PATH: reason" of every file or folder not read so far, taken out of the host.
    std::vector<std::string> takeNotRead();
    // True once the end step has been handed on.
    bool endDelivered() const { return m_endDelivered; }
    // Runs the calls posted to this thread, without user input, until the end step has run.
    void waitForEnd();
    // From now on nothing reaches the target and the engine's calls return at once; runs
    // only this host's posted calls until the engine's last call (for a window going away).
    void detachAndDrain();

private:
    // --- any thread
    void postAndWait(std::function<void()> call);
    void wake(); // with m_mutex held
    // --- user-interface thread
    void servePosted();
    void deliverEnd();

    Target m_target;
    QTimer m_timer;
    bool m_endDelivered = false; // user-interface thread only
    bool m_flushPosted = false;  // user-interface thread only
    std::atomic<bool> m_detached{false};
    std::atomic<bool> m_engineEnded{false};
    int m_wakeFd = -1; // eventfd: calls are waiting in m_posted
    QSocketNotifier *m_wakeNotifier = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_served;                     // a posted call has run
    std::deque<std::function<void()>> m_posted;           // guarded by m_mutex
    uint64_t m_postedCount = 0;                           // guarded by m_mutex
    uint64_t m_servedCount = 0;                           // guarded by m_mutex
    std::vector<std::string> m_results;                   // guarded by m_mutex
    std::vector<std::string> m_fileView;                  // guarded by m_mutex
    std::vector<std::string> m_notRead;                   // guarded by m_mutex
    std::array<std::optional<std::string>, 5> m_status;   // guarded by m_mutex
    std::optional<std::string> m_label;                   // guarded by m_mutex
    std::chrono::steady_clock::time_point m_oldestResult; // guarded by m_mutex
    std::chrono::steady_clock::time_point m_lastFlushEnd; // guarded by m_mutex
};
