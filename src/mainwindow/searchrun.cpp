#include "mainwindow/searchrun.h"

#include "engine/scanthread.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

// How much lower than the window's thread the search's threads run. They keep both cores busy;
// at the window's own priority its thread then waited for a core, up to tens of milliseconds,
// while its own work for a batch of lines took a few: frames were late, clicks waited.
constexpr int kSearchNiceness = 5;

// Starts the scanner from a thread that first lowers its own priority: threads inherit it, so
// the scanner, its worker and the worker's helpers all run below the window.
void startBelowTheWindow(TScanThread &scanner)
{
    std::thread launcher([&scanner] {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0); // this thread alone, on Linux
        if (errno == 0)
            setpriority(PRIO_PROCESS, 0, std::min(nice + kSearchNiceness, 19));
        scanner.Start();
    });
    launcher.join();
}

} // namespace

SearchRun::SearchRun(WindowSearchHost::Target target, const ScannerFactory &makeScanner)
    : m_host(std::move(target))
    , m_scanner(makeScanner(m_host))
{
    startBelowTheWindow(*m_scanner);
}

SearchRun::~SearchRun()
{
    if (!m_host.endDelivered())
        stop();
    m_host.detachAndDrain();
    m_scanner->WaitFor();
}

bool SearchRun::paused() const
{
    return m_scanner->isPaused();
}

int64_t SearchRun::bufferCount() const
{
    return m_scanner->bufferCount();
}

void SearchRun::pause()
{
    m_scanner->PauseScan();
}

void SearchRun::resume()
{
    m_scanner->ResumeScan();
}

void SearchRun::stop()
{
    if (!m_host.engineEnded())
        m_stoppedEarly = true;
    if (m_scanner->isPaused())
        m_scanner->ResumeScan();
    m_scanner->StopScan();
}

void SearchRun::waitForEnd()
{
    m_host.waitForEnd();
    m_scanner->WaitFor();
}
