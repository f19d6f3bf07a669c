#pragma once

#include "engine/scanthread.h"

#include <string>

// The directory scanner: walks the start directory (and, with SubDir, every directory below
// it, depth first, a directory's files before its sub-directories) and accepts the files that
// pass the masks and the filter. Hidden names (leading ".") are skipped; links to directories
// are not entered.
class TDirThread final : public TScanThread
{
public:
    TDirThread(SearchHost &host, SearchRequest request);
    ~TDirThread() override;

private:
    void scan() override;
    void walk(const std::string &dir);
    void scanDir(const std::string &dir, std::vector<std::string> *subDirs);

    std::string m_root; // SearchPath with a trailing "/"
};
