#pragma once

#include "engine/listedfilewatch.h"
#include "engine/scanthread.h"

#include <ctime>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The project scanner: instead of walking the disk it looks the start directory up in the
// project's list file, reads the matching blocks of names from the names file and accepts the
// names whose files still exist and pass the masks and the filter, as the directory scanner
// does. With SubDir the directory's own line and the lines of every directory below it are
// used; without, the first line at or below it.
//
// Paths are stored with their real case; the lookup compares ASCII letters in either case.
//
// A content search of a project with a content index reads only the files that may hold the
// text: a file the index rules out, unchanged in size and times since indexing, takes its
// turn in the queue unread. A damaged index is reported through the host and not used.
//
// With a ListedFileWatch (a long-lived caller's, kept between its searches of the project) only
// the files the watch cannot vouch for are stat'ed; the others keep the state it remembers. The
// watch also keeps the content index open from one search to the next while its file is the same
// one, so only the first search of a session opens and verifies it, and the files a search
// accepted by their names, so a later search with the same names goes through the index's
// numbers: a file the watch vouches for as indexed and the index rules out costs no path, no
// stat and no look-up.

namespace vx {
class ProjectIndex;
}

class TPrjThread final : public TScanThread
{
public:
    // projectDir ends in "/"; request.option.ProjectName names the list file in it.
    TPrjThread(SearchHost &host, SearchRequest request, const std::string &projectDir,
               ListedFileWatch *watch = nullptr);
    ~TPrjThread() override;

private:
    void scan() override;
    void LookupDirectory();
    // The first offset at or after start where a line of the list (the header excepted)
    // begins with key, ASCII letters compared in either case; -1 when there is none or the
    // search was stopped.
    int64_t FindInIndex(std::string_view key, int64_t start) const;
    void ReadNameBlocks();
    struct NameChunk;
    void CheckNames(NameChunk &chunk);
    void OpenContentIndex();
    void DropContentIndex(const std::string &problem);
    void KeepContentIndex();
    // What a stat said of a listed file.
    struct FileTimes
    {
        int64_t size = 0;
        timespec mtime{};
        timespec ctime{};
    };
    bool NeedsReading(const std::string &path, const FileTimes &times);
    bool NeedsReading(uint32_t number, const FileTimes &times) const;
    // What the session's listing of the files accepted by name is kept under; empty when this
    // search does not go by it.
    std::string ListingKey() const;
    void ScanListing(const ListedFileWatch::Listing &listing);
    void AddToListing(const std::string &path);
    // The state of one listed file, through the watch when it vouches for it. False when it is
    // not a regular file.
    bool CurrentTimes(uint32_t entry, const std::string &path, FileTimes &times);
    void StartWatch();
    void StatWithWatch(NameChunk &chunk);
    void WatchNotice(const std::string &reason);
    bool ReadsTextInside(std::string_view name) const;

    std::string m_lookupDir; // SearchPath trimmed, with "/"
    std::string m_listPath;  // project directory + ProjectName
    std::string m_namesPath; // the list path with its last character "j"
    std::string m_index;     // the list file's bytes while the lookup runs
    std::vector<std::string> m_matchedLines;
    std::shared_ptr<const vx::ProjectIndex> m_contentIndex; // none: every file is read
    bool m_indexTried = false;                // this search opened an index or took the kept one
    std::future<bool> m_indexChecked;         // the index's checksum, until NeedsReading takes it
    std::vector<bool> m_candidates;           // per indexed file: may hold the text
    uint32_t m_nextInIndex = 0;               // where the next file is expected
    ListedFileWatch *m_watch;                 // none, or off for this search: every file is stat'ed
    ListedFileWatch *m_indexKeeper = nullptr; // the watch whose lock this search holds
    // The listing this search makes while it reads the names, for the next ones.
    std::optional<ListedFileWatch::Listing> m_newListing;
    uint32_t m_nextListed = 0;    // where the next name is expected in the index
    std::string m_lastWatchedDir; // ScanListing: the folder watchDirectory() last accepted
};
