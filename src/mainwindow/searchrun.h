#pragma once

#include "mainwindow/windowsearchhost.h"

#include <cstdint>
#include <functional>
#include <memory>

class TScanThread;

// One running search of the window: its scanner and the host that brings the scanner's calls
// to the user-interface thread. Created on that thread, which the scanner's end reaches
// through the target's `ended`. Destroying a run that has not ended stops it first; nothing
// reaches the target any more then.
class SearchRun final
{
public:
    using ScannerFactory = std::function<std::unique_ptr<TScanThread>(SearchHost &)>;

    SearchRun(WindowSearchHost::Target target, const ScannerFactory &makeScanner);
    ~SearchRun();
    SearchRun(const SearchRun &) = delete;
    SearchRun &operator=(const SearchRun &) = delete;

    // True until the end step has been handed to the target.
    bool running() const { return !m_host.endDelivered(); }
    bool paused() const;
    int64_t bufferCount() const;

    void pause();
    void resume();
    // Asks the scanner and its worker to stop (a paused one is resumed first).
    void stop();
    // A stop came before the engine had ended: the result holds only what was found so far.
    bool stoppedEarly() const { return m_stoppedEarly; }
    // Serves the posted calls (no user input) until the end step has run, then joins the
    // scanner.
    void waitForEnd();
    // "PATH: reason" of every file or folder the search could not read, taken out of the run.
    std::vector<std::string> takeNotRead() { return m_host.takeNotRead(); }

private:
    WindowSearchHost m_host;
    std::unique_ptr<TScanThread> m_scanner;
    bool m_stoppedEarly = false;
};
