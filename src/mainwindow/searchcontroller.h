#pragma once

#include "common/searchparam.h"
#include "common/searchtexts.h"
#include "history/writethread.h"
#include "mainwindow/windowsearchhost.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ListedFileWatch;
class SearchRun;
class SearchWindow;

// The window's search run: the current request, its checks, the start, stop and pause, the
// end step with the summary, the result file and the history entry, and the beep. It reaches
// the window only through SearchWindow, so it runs without one in tests. Everything here is
// on the user-interface thread.
//
// Destroying the controller stops a search still running and waits for every result file
// being written.
class SearchController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchController)

public:
    explicit SearchController(SearchWindow &window, QObject *parent = nullptr);
    ~SearchController() override;

    SearchRequest &request() { return m_request; }
    const SearchRequest &request() const { return m_request; }
    bool isSearching() const { return m_searching; }
    bool isPaused() const { return m_paused; }
    // The number of the page the search writes to, -1 before the first search.
    int searchPage() const { return m_searchPage; }

    // Checks the request, then opens an equal earlier result or starts a search on a new page.
    void StartSearch();
    // The stop of the search button: the end step runs before this returns.
    void StopSearch();
    // Stops a running search and waits for its end step (closing pages, closing the window).
    void StopScanner();
    // Pauses a running search, or resumes a paused one (the pause button).
    void pauseOrResume();
    // Waits for the result files still being written and runs their reports (a window that
    // closes right after its search still shows a failed save).
    void waitForWriters();
    // A result file could not be written.
    bool writeFailed() const { return m_writeFailed; }

private:
    void EndSearch();
    void RestoreAfterSearch();
    // The window's words for the first check the request fails; empty when it may start.
    QString startRefusal() const;
    WindowSearchHost::Target searchTarget();
    void showPauseButton(bool searching);
    // The summary, time and not-read lines in the window's language.
    SummaryTexts summaryTexts() const;
    void releaseEndedRun();
    // Starts saving the search's page as a result file; returns its name (no folder).
    std::string WriteHistoryFile(const std::string &searchText);
    // Hands the search page's pieces that are complete to the result file written meanwhile.
    void feedResultStream();
    void writerFinished(const std::string &path, const IoResult &result);

    struct SearchRunDeleter
    {
        void operator()(SearchRun *run) const;
    };

    SearchWindow &m_window;
    SearchRequest m_request;
    // Result files being written; destroyed last, so every one is finished.
    void reportWriteFailure(const IoResult &result);
    std::vector<std::unique_ptr<TWriteThread>> m_writers;
    // The running search's result file, written while its page fills (when history is saved).
    std::unique_ptr<ResultStream> m_resultStream;
    bool m_writeFailed = false;
    // Per project list file: what this session knows of its files between searches. Declared
    // before the runs, so no run outlives the watch it uses.
    std::map<std::string, std::unique_ptr<ListedFileWatch>> m_projectWatches;
    ListedFileWatch *projectWatch(const std::string &listPath);
    std::unique_ptr<SearchRun, SearchRunDeleter> m_searchRun;
    std::unique_ptr<SearchRun, SearchRunDeleter> m_endedRun; // released once its end step ran
    bool m_searching = false;
    bool m_stopWaiting = false; // StopScanner waits for the end step
    bool m_paused = false;
    int64_t m_startTick = 0;
    int64_t m_foundCount = 0;
    int m_searchPage = -1;
};
