#include "engine/dirsearch.h"

#include "common/bytes.h"
#include "common/dirlist.h"
#include "engine/dirhandle.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/resource.h>

namespace {

// Directories held open for queued files: a quarter of the descriptors the process may open,
// at most 512. Beyond that the scanner, far ahead of the searching threads, waits.
int maxOpenDirs()
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
        return 512;
    return int(std::clamp<rlim_t>(r.rlim_cur / 4, 8, 512));
}

} // namespace

struct TDirThread::OpenDirs
{
    std::mutex mutex;
    std::condition_variable closed; // guarded by mutex
    const int limit = maxOpenDirs();
    int open = 0;         // guarded by mutex
    bool waiting = false; // the scanner waits for closed; guarded by mutex
};

TDirThread::TDirThread(SearchHost &host, SearchRequest request)
    : TScanThread(host, std::move(request))
    , m_root(m_request.option.SearchPath)
    , m_openDirs(std::make_shared<OpenDirs>())
{
    if (!vx::endsWith(m_root, "/"))
        m_root += '/';
}

TDirThread::~TDirThread()
{
    // The run calls scan() of this class: it must end before this object does.
    StopScan();
    WaitFor();
}

void TDirThread::scan()
{
    walk(m_root);
}

// A directory's files first, then each sub-directory with everything below it.
void TDirThread::walk(const std::string &dir)
{
    std::vector<std::string> subDirs;
    scanDir(dir, m_request.flags.SubDir ? &subDirs : nullptr);
    for (const auto &sub : subDirs) {
        if (!keepGoing())
            return;
        walk(dir + sub + '/');
    }
}

// False once the search stops. The wait ends when a queued file's directory closes; it looks
// at the stop flag now and then, as a stop does not wake it.
bool TDirThread::waitForDirHandle()
{
    std::unique_lock lock(m_openDirs->mutex);
    if (m_openDirs->open >= m_openDirs->limit) {
        // Waits till half are closed, so scanner and searching threads do not take turns at
        // every directory.
        m_openDirs->waiting = true;
        while (m_openDirs->open > m_openDirs->limit / 2) {
            if (stopRequested())
                break;
            m_openDirs->closed.wait_for(lock, std::chrono::milliseconds(20));
        }
        m_openDirs->waiting = false;
        if (stopRequested())
            return false;
    }
    ++m_openDirs->open;
    return true;
}

void TDirThread::scanDir(const std::string &dir, std::vector<std::string> *subDirs)
{
    const bool withStat = m_filter.needsStat();
    const bool keepOpen = contentSearch() && waitForDirHandle();
    int fd = -1;
    DirListing listing = listDirectory(dir, withStat, keepOpen ? &fd : nullptr);
    std::shared_ptr<const DirHandle> handle;
    if (fd >= 0) {
        handle = std::make_shared<const DirHandle>(fd, [openDirs = m_openDirs] {
            std::lock_guard lock(openDirs->mutex);
            --openDirs->open;
            if (openDirs->waiting && openDirs->open <= openDirs->limit / 2)
                openDirs->closed.notify_one();
        });
    } else if (keepOpen) {
        std::lock_guard lock(m_openDirs->mutex);
        --m_openDirs->open;
    }
    if (!listing.ok)
        m_host.fileNotRead(vx::escapeLineBreaks(dir), std::strerror(listing.error));
    for (const DirEntry &entry : listing.files) {
        if (!keepGoing())
            break;
        if (!nameAccepted(entry.name) || !m_filter.acceptsName(entry.name))
            continue;
        if (withStat && (entry.size < 0 || !m_filter.acceptsStat(entry.size, entry.mtime)))
            continue;
        acceptFile(dir + entry.name, true, handle);
    }
    endOfBatch();
    if (subDirs)
        *subDirs = std::move(listing.dirs);
}
