#include "engine/dirsearch.h"

#include "common/bytes.h"
#include "engine/dirlist.h"

#include <cstring>

TDirThread::TDirThread(SearchHost &host, SearchRequest request)
    : TScanThread(host, std::move(request))
    , m_root(m_request.option.SearchPath)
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

void TDirThread::scanDir(const std::string &dir, std::vector<std::string> *subDirs)
{
    const bool withStat = m_filter.needsStat();
    DirListing listing = listDirectory(dir, withStat);
    if (!listing.ok)
        m_host.fileNotRead(vx::escapeLineBreaks(dir), std::strerror(listing.error));
    for (const DirEntry &entry : listing.files) {
        if (!keepGoing())
            break;
        if (!nameAccepted(entry.name) || !m_filter.acceptsName(entry.name))
            continue;
        if (withStat && (entry.size < 0 || !m_filter.acceptsStat(entry.size, entry.mtime)))
            continue;
        acceptFile(dir + entry.name);
    }
    endOfBatch();
    if (subDirs)
        *subDirs = std::move(listing.dirs);
}
