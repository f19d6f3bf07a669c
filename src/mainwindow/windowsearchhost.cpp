#include "mainwindow/windowsearchhost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// A batch of result lines is handed over once it is this old or this long, but not before
// the window has had kRest to itself since the last hand-over. The window takes at most
// kChunk lines per turn of its event loop, so it keeps taking input and repainting however
// fast lines come; beyond kMaxPending lines waiting, the search is held back.
constexpr auto kMaxBatchAge = std::chrono::milliseconds(20);
constexpr size_t kBatchLines = 2000;
constexpr auto kRest = std::chrono::milliseconds(10);
constexpr size_t kChunk = 8000;
constexpr size_t kMaxPending = 40000;
// How often the window takes what is pending, and coalesced texts are shown.
constexpr int kPollMs = 40;

template<typename T>
void appendMoved(std::vector<T> &to, std::vector<T> &from)
{
    if (to.empty())
        to.swap(from);
    else
        to.insert(to.end(), std::make_move_iterator(from.begin()),
                  std::make_move_iterator(from.end()));
}

} // namespace

WindowSearchHost::WindowSearchHost(Target target, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowSearchHost::flush);
    m_timer.start();
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        qFatal("eventfd: %s", strerror(errno));
    m_wakeNotifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
    connect(m_wakeNotifier, &QSocketNotifier::activated, this, &WindowSearchHost::servePosted);
}

WindowSearchHost::~WindowSearchHost()
{
    delete m_wakeNotifier;
    ::close(m_wakeFd);
}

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
    appendMoved(m_fileView, lines);
}

void WindowSearchHost::appendResultLines(std::vector<std::string> lines)
{
    std::unique_lock lock(m_mutex);
    if (m_results.empty())
        m_oldestResult = Clock::now();
    appendMoved(m_results, lines);
    for (;;) {
        if (m_results.empty() || m_detached)
            return;
        const auto now = Clock::now();
        const bool due = m_results.size() >= kBatchLines || now - m_oldestResult >= kMaxBatchAge;
        const auto rested = m_lastFlushEnd + kRest;
        if (due && now >= rested) {
            lock.unlock();
            postAndWait([this] { flush(); });
            lock.lock();
        } else {
            if (m_results.size() < kMaxPending)
                return;
            lock.unlock();
            std::this_thread::sleep_until(std::max(rested, now + std::chrono::milliseconds(1)));
            lock.lock();
        }
        if (m_results.size() < kMaxPending)
            return;
    }
}

void WindowSearchHost::setFoundCount(int64_t count)
{
    postAndWait([this, count] {
        if (m_target.foundCount)
            m_target.foundCount(count);
    });
}

// Kept for the end step, which lists them on the page: no hand-over needed.
void WindowSearchHost::fileNotRead(const std::string &path, const std::string &reason)
{
    std::lock_guard lock(m_mutex);
    m_notRead.push_back(path + ": " + reason);
}

void WindowSearchHost::notice(const std::string &text)
{
    appendFileViewLines({text});
}

std::vector<std::string> WindowSearchHost::takeNotRead()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_notRead, {});
}

void WindowSearchHost::searchEnded()
{
    // The engine's last call: the host may be gone once the lock is released.
    std::lock_guard lock(m_mutex);
    if (!m_detached) {
        m_posted.push_back([this] { deliverEnd(); });
        ++m_postedCount;
        wake();
    }
    m_engineEnded = true;
}

void WindowSearchHost::deliverEnd()
{
    if (m_endDelivered)
        return;
    // The end step comes after the last line; what is left goes in chunks first.
    if (!flush()) {
        QMetaObject::invokeMethod(this, &WindowSearchHost::deliverEnd, Qt::QueuedConnection);
        return;
    }
    m_timer.stop();
    m_endDelivered = true;
    if (m_target.ended)
        m_target.ended();
}

bool WindowSearchHost::flush()
{
    std::vector<std::string> results, fileView;
    std::array<std::optional<std::string>, 5> status;
    std::optional<std::string> label;
    bool rest = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_results.size() > kChunk) {
            const auto cut = m_results.begin() + ptrdiff_t(kChunk);
            results.assign(std::make_move_iterator(m_results.begin()),
                           std::make_move_iterator(cut));
            m_results.erase(m_results.begin(), cut);
            rest = true;
        } else {
            results.swap(m_results);
        }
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
    {
        std::lock_guard lock(m_mutex);
        m_lastFlushEnd = Clock::now();
    }
    // The rest follows in the next turn of the event loop, after input and painting.
    if (rest && !m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_flushPosted = false;
                flush();
            },
            Qt::QueuedConnection);
    }
    return !rest;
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
    {
        // A call posted before the detach may be waiting: it is dropped and its thread let go.
        std::lock_guard lock(m_mutex);
        m_detached = true;
        m_posted.clear();
    }
    m_served.notify_all();
    m_target = {};
    m_timer.stop();
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_engineEnded)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::removePostedEvents(this);
}

void WindowSearchHost::wake()
{
    const uint64_t one = 1;
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WindowSearchHost::postAndWait(std::function<void()> call)
{
    if (m_detached)
        return;
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_detached)
        return;
    m_posted.push_back(std::move(call));
    const uint64_t ticket = ++m_postedCount;
    wake();
    m_served.wait(lock, [&] { return m_servedCount >= ticket || m_detached; });
}

void WindowSearchHost::servePosted()
{
    uint64_t count = 0;
    while (::read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_posted.empty())
                return;
            call = std::move(m_posted.front());
            m_posted.pop_front();
        }
        call();
        {
            std::lock_guard lock(m_mutex);
            ++m_servedCount;
        }
        m_served.notify_all();
    }
}
