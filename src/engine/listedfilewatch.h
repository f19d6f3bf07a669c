#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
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
    // Keeps an index whose checksum matched (nullptr: keeps none). The states of its listed
    // files are then kept by their numbers in it, so a search through it looks nothing up.
    void keepIndex(std::shared_ptr<const vx::ProjectIndex> index);

    // The same by the kept index's file numbers (number < its file count).
    const State *known(uint32_t number) const;
    void record(uint32_t number, const State &state);
    // Vouched for, a regular file, and the same size and times as when it was indexed: the
    // kept index's trigrams still hold for it.
    bool unchangedSinceIndexing(uint32_t number) const
    {
        return vouching() && m_numberState[number] == NumberState::Unchanged;
    }

    // The listed files a search accepts by their names, in the order of the project's listing,
    // as numbers in the kept index: what a search with the same key (the list and names files'
    // identities, the start directory, the masks...) accepts again, as long as the index is
    // kept. An entry of kUnindexed + k names unindexed[k], a path the index does not hold.
    struct Listing
    {
        static constexpr uint32_t kUnindexed = 0x80000000u;
        std::string key;
        std::shared_ptr<const vx::ProjectIndex> index;
        std::vector<uint32_t> entries;
        std::vector<std::string> unindexed;
    };
    // The listing kept for key, when it is of the kept index; nullptr otherwise.
    const Listing *listing(const std::string &key) const;
    void keepListing(Listing listing);

    // Tests: the most directories one watch may watch, as if the user's limit were this (0: the
    // system's own limit).
    static void setWatchLimitForTests(int limit);

private:
    bool addWatch(const std::string &dir);
    void readEvents();
    void forgetUnder(std::string_view prefix);
    void unwatchUnder(std::string_view prefix);
    void turnOff(std::string reason);
    bool vouching() const { return !off() && !m_startDir.empty(); }
    // Keeps the states by the numbers of index from now on.
    void numberStatesBy(std::shared_ptr<const vx::ProjectIndex> index);
    void forgetNumbered(const std::string &path);
    std::optional<uint32_t> numberOf(std::string_view path) const;

    enum class NumberState : uint8_t {
        Unknown,
        Known,
        Unchanged, // known, and as the index has it
        Never,     // a second entry of a path the index lists twice: its events name the first
    };

    std::mutex m_mutex;
    int m_fd = -1;
    std::string m_offReason;
    bool m_overflowed = false;
    std::string m_startDir; // this search's; empty: nothing is vouched for
    // Every start directory used, with the directory it named when it was first met.
    std::unordered_map<std::string, std::pair<dev_t, ino_t>> m_startDirs;
    std::unordered_map<int, std::string> m_dirOfWatch;
    std::unordered_map<std::string, int> m_watchOfDir;
    // The states of files m_statesIndex does not hold (all of them before an index was kept).
    std::unordered_map<std::string, State> m_states;
    std::vector<char> m_eventRoom;
    std::shared_ptr<const vx::ProjectIndex> m_index;
    // The index the states are kept by: the kept one, or the last one kept while none is.
    std::shared_ptr<const vx::ProjectIndex> m_statesIndex;
    // Per file number of m_statesIndex.
    std::vector<State> m_numbered;
    std::vector<NumberState> m_numberState;
    bool m_secondsMarked = false;      // the second entries of a path are marked Never
    mutable uint32_t m_nextNumber = 0; // where a path is looked for first
    Listing m_listing;
};
