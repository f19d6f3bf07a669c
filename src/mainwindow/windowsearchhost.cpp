#include "mainwindow/windowsearchhost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A batch of result lines is handed over once it is this old or this long, but not before
// the window has had kRest to itself since the last hand-over, so that it keeps taking input
// and repainting however fast lines come. Beyond kMaxPending lines the search waits for that.
constexpr auto kMaxBatchAge = std::chrono::milliseconds(20);
constexpr size_t kBatchLines = 2000;
constexpr auto kRest = std::chrono::milliseconds(10);
constexpr size_t kMaxPending = 50000;
// How often the window takes what is pending, and coalesced texts are shown.
constexpr int kPollMs = 40;

} // namespace

WindowSearchHost::WindowSearchHost(Target target, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowSearchHost::flush);
    m_timer.start();
}

WindowSearchHost::~WindowSearchHost() = default;

void WindowSearchHost::setStatusText(int panel, const std::string &text)
{
    if (panel < 0 || panel >= int(m_status.size()))
        return;
    std::lock_guard lock(m_mutex);
    m_status[size_t(panel)] = text;
}

void WindowSearchHost::setFileLabel(const std::string &text)
{
    std::lock_guard lock(m_mutex);
    m_label = text;
}

void WindowSearchHost::appendFileViewLines(std::vector<std::string> lines)
{
    std::lock_guard lock(m_mutex);
    if (m_fileView.empty())
        m_fileView = std::move(lines);
    else
        m_fileView.insert(m_fileView.end(), std::make_move_iterator(lines.begin()),
                          std::make_move_iterator(lines.end()));
}

void WindowSearchHost::appendResultLines(std::vector<std::string> lines)
{
    std::unique_lock lock(m_mutex);
    const auto now = Clock::now();
    if (m_results.empty()) {
        m_oldestResult = now;
        m_results = std::move(lines);
    } else {
        m_results.insert(m_results.end(), std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
    }
    for (;;) {
        if (m_results.empty())
            return; // the window's timer took them
        const auto time = Clock::now();
        const bool due = m_results.size() >= kBatchLines || time - m_oldestResult >= kMaxBatchAge;
        const auto rested = m_lastFlushEnd + kRest;
        if (due && time >= rested) {
            lock.unlock();
            postAndWait([this] { flush(); });
            return;
        }
        if (m_results.size() < kMaxPending || m_detached)
            return;
        lock.unlock();
        std::this_thread::sleep_until(std::max(rested, time + std::chrono::milliseconds(1)));
        lock.lock();
    }
}

void WindowSearchHost::setFoundCount(int64_t count)
{
    postAndWait([this, count] {
        flush();
        if (m_target.foundCount)
            m_target.foundCount(count);
    });
}

void WindowSearchHost::searchEnded()
{
    m_engineEnded = true;
    QMetaObject::invokeMethod(this, &WindowSearchHost::deliverEnd, Qt::QueuedConnection);
}

void WindowSearchHost::deliverEnd()
{
    if (m_endDelivered)
        return;
    flush();
    m_timer.stop();
    m_endDelivered = true;
    if (m_target.ended)
        m_target.ended();
}

void WindowSearchHost::flush()
{
    std::vector<std::string> results, fileView;
    std::array<std::optional<std::string>, 5> status;
    std::optional<std::string> label;
    {
        std::lock_guard lock(m_mutex);
        results.swap(m_results);
        fileView.swap(m_fileView);
        status.swap(m_status);
        label.swap(m_label);
    }
    if (!results.empty() && m_target.resultLines)
        m_target.resultLines(results);
    if (!fileView.empty() && m_target.fileViewLines)
        m_target.fileViewLines(fileView);
    if (label && m_target.fileLabel)
        m_target.fileLabel(*label);
    for (size_t panel = 0; panel < status.size(); ++panel) {
        if (status[panel] && m_target.statusText)
            m_target.statusText(int(panel), *status[panel]);
    }
    std::lock_guard lock(m_mutex);
    m_lastFlushEnd = Clock::now();
}

void WindowSearchHost::waitForEnd()
{
    while (!m_endDelivered) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                        | QEventLoop::WaitForMoreEvents);
    }
}

void WindowSearchHost::detachAndDrain()
{
    m_detached = true;
    m_target = {};
    m_timer.stop();
    // A call posted before the detach may still be waiting for this thread.
    while (!m_engineEnded) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::removePostedEvents(this);
}

void WindowSearchHost::postAndWait(const std::function<void()> &call)
{
    if (m_detached)
        return;
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}
