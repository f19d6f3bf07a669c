#include "mainwindow/searchrun.h"

#include "engine/scanthread.h"

SearchRun::SearchRun(WindowSearchHost::Target target, const ScannerFactory &makeScanner)
    : m_host(std::move(target))
    , m_scanner(makeScanner(m_host))
{
    m_scanner->Start();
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
