#pragma once

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx {
class ProjectIndex;
}

// What a long-lived program knows of a project's listed files between its searches: the state
// each file had at its last stat, kept as long as the kernel (inotify) reports no change in the
// file's directory. A search of the project then stats only the files reported changed,
// created or removed, and the files it has not seen yet.
//
// Contract: one search at a time uses a watch (the scanner holds lock() for its run); every
// other call comes from that search's thread. The watch is set on a directory before its files
// are stat'ed, so a change after the stat is always reported. A watch that cannot be set (the
// user's watch limit, a file system that reports no changes) turns the watch off for the rest of
// the session: each search then stats every file and gives the reason as a notice. An overflow
// of the kernel's event queue forgets every state once: that search stats every file.
//
// The watch also keeps the project's content index open between searches, while its file stays
// the same one; the index is kept whether or not the folders can be watched.
class ListedFileWatch
{
public:
    // A listed file as a stat found it.
    struct State
    {
        bool found = false; // a regular file (a link to one counts)
        int64_t size = 0;
        timespec mtime{};
        timespec ctime{};
    };

    ListedFileWatch();
    ~ListedFileWatch();
    ListedFileWatch(const ListedFileWatch &) = delete;
    ListedFileWatch &operator=(const ListedFileWatch &) = delete;

    std::mutex &lock() { return m_mutex; }

    // The start of a search: takes the changes reported since the last one. Returns why the
    // watch does not serve this search; empty when it does (or when it gave a reason before and
    // stays off: then off() is true and notice() repeats it).
    std::string beginSearch();
    bool off() const { return !m_offReason.empty(); }
    const std::string &offReason() const { return m_offReason; }

    // The search's start directory (ends in "/"): the directories between it and a listed
    // file's are watched too, so a directory renamed or replaced on the way is reported. A
    // start directory met for the first time, or naming another directory than before,
    // forgets what lies under it.
    void setStartDirectory(const std::string &dir);
    // The state the watch vouches for; nullptr when the file must be stat'ed.
    const State *known(const std::string &path) const;
    // Makes sure changes in dir (ends in "/", at or below the start directory) are reported;
    // called before its files are stat'ed. false when the files of dir cannot be vouched for;
    // when the watch turned off, off() says so and offReason() says why.
    bool watchDirectory(const std::string &dir);
    // A stat's answer for path, whose directory watchDirectory() accepted.
    void record(const std::string &path, const State &state);

    // The content index a search of this session opened and verified, when indexFile is still
    // the file it was read from (one stat); otherwise nothing, and the kept index is let go.
    std::shared_ptr<const vx::ProjectIndex> keptIndex(const std::string &indexFile);
    // Keeps an index whose checksum matched (nullptr: keeps none).
    void keepIndex(std::shared_ptr<const vx::ProjectIndex> index);

    // Tests: the most directories one watch may watch, as if the user's limit were this (0: the
    // system's own limit).
    static void setWatchLimitForTests(int limit);

private:
    bool addWatch(const std::string &dir);
    void readEvents();
    void forgetUnder(std::string_view prefix);
    void unwatchUnder(std::string_view prefix);
    void turnOff(std::string reason);

    std::mutex m_mutex;
    int m_fd = -1;
    std::string m_offReason;
    bool m_overflowed = false;
    std::string m_startDir; // this search's; empty: nothing is vouched for
    // Every start directory used, with the directory it named when it was first met.
    std::unordered_map<std::string, std::pair<dev_t, ino_t>> m_startDirs;
    std::unordered_map<int, std::string> m_dirOfWatch;
    std::unordered_map<std::string, int> m_watchOfDir;
    std::unordered_map<std::string, State> m_states;
    std::vector<char> m_eventRoom;
    std::shared_ptr<const vx::ProjectIndex> m_index;
};
