#pragma once

#include "engine/scanthread.h"

#include <memory>
#include <string>

// The directory scanner: walks the start directory (and, with SubDir, every directory below
// it, depth first, a directory's files before its sub-directories) and accepts the files that
// pass the masks and the filter. Hidden names (leading ".") are skipped; links to directories
// are not entered. A content search keeps each directory open while its files wait in the
// worker's queue, a bounded number at a time, so they are opened relative to it.
class TDirThread final : public TScanThread
{
public:
    TDirThread(SearchHost &host, SearchRequest request);
    ~TDirThread() override;

private:
    void scan() override;
    void walk(const std::string &dir);
    void scanDir(const std::string &dir, std::vector<std::string> *subDirs);
    bool waitForDirHandle();

    struct OpenDirs;
    std::string m_root; // SearchPath with a trailing "/"
    // Shared with the handles, which may outlive the scanner in the worker's queue.
    std::shared_ptr<OpenDirs> m_openDirs;
};
