/*
 * Builds the scanner for a request without starting it: a project scanner when the options name a
 * project, otherwise a directory scanner.
 */
#include "engine/scannerfactory.h"

#include "engine/dirsearch.h"
#include "engine/prjsearch.h"

std::unique_ptr<TScanThread> makeScanner(SearchHost &host, const SearchRequest &request,
                                         const std::string &projectDir, ListedFileWatch *watch)
{
    // Only the project scanner gets projectDir and watch.
    if (!request.option.ProjectName.empty())
        return std::make_unique<TPrjThread>(host, request, projectDir, watch);
    return std::make_unique<TDirThread>(host, request);
}
