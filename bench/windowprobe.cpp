// Runs one search from the window over DIR and measures, while its lines arrive, how late a
// 10 ms timer fires, how long a click posted every 50 ms waits before the window takes it,
// and how long a repaint of the result list asked for every 50 ms waits. It names the events
// that held the window's thread longest (processor time of that thread, so a machine busy
// with other work does not count), which is where a late frame comes from.
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QStatusBar>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Every event the window's thread handles, timed; the longest are kept with what they were.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    struct Held
    {
        double cpuMs;
        double wallMs;
        std::string what;
    };
    bool timing = false;
    std::vector<Held> longest;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timing || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        // The event may delete its receiver (a deferred delete), and its type is read after.
        const char *className = receiver->metaObject()->className();
        const QPointer<QObject> alive(receiver);
        const int type = int(event->type());
        const double cpu = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        const bool done = QApplication::notify(receiver, event);
        const double spent = threadCpuMs() - cpu;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        --m_depth;
        // An event that waited (on a lock, on the disk) holds the window as long as one
        // that worked, so a long wall time counts too.
        if (spent > 2.0 || wallMs > 8.0) {
            const std::string name = alive ? alive->objectName().toStdString() : "(deleted)";
            longest.push_back(
                {spent, wallMs,
                 std::string(className) + " " + name + " event " + std::to_string(type)});
        }
        return done;
    }

private:
    int m_depth = 0;
};

struct Watch final : QObject
{
    QElapsedTimer *clock;
    std::vector<qint64> *pressTimes, *paintTimes;
    std::atomic<qint64> *asked;
    QObject *paintTarget = nullptr;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            pressTimes->push_back(clock->nsecsElapsed());
        if (e->type() == QEvent::Paint && o == paintTarget && *asked) {
            paintTimes->push_back(clock->nsecsElapsed() - *asked);
            *asked = 0;
        }
        return false;
    }
};
double worst(std::vector<double> v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}
double p99(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(double(v.size() - 1) * 0.99)];
}
} // namespace

int main(int argc, char *argv[])
{
    TimedApplication app(argc, argv);
    // The mouse events made on the asking thread use the device the application owns.
    (void)QPointingDevice::primaryPointingDevice();
    TVXMainForm window({});
    window.resize(1000, 700);
    window.show();
    for (int i = 0; i < 20; ++i)
        app.processEvents();

    SearchRequest r = window.searchRequest();
    r.option.SearchPath = argv[1];
    r.option.SearchText = argv[2];
    r.option.SearchExt = argv[3];
    r.option.DisplayInfoLevel = 1;
    r.option.ProjectName.clear();
    r.flags.SubDir = 1;
    r.flags.CaseSenstive = 1;
    r.flags.UseFilter = 0;
    r.kind = SearchKind::Contents;
    window.setSearchRequest(r);

    QElapsedTimer clock;
    std::vector<qint64> posted, pressed, paints;
    std::vector<double> tickLate;
    QLabel *target = window.statusBar()->findChild<QLabel *>();
    Watch watch;
    watch.clock = &clock;
    watch.pressTimes = &pressed;
    watch.paintTimes = &paints;
    std::atomic<qint64> asked{0};
    watch.asked = &asked;
    target->installEventFilter(&watch);

    QTimer ticker;
    qint64 lastTick = 0;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 t = clock.nsecsElapsed();
        if (lastTick)
            tickLate.push_back(double(t - lastTick) / 1e6 - 10.0);
        lastTick = t;
    });
    // Clicks and repaint requests come from another thread, as a user's would, so that a
    // busy window cannot delay the asking itself.
    std::mutex probeMutex;
    std::atomic<bool> probing{true};
    auto ask = [&] {
        while (probing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard lock(probeMutex);
            posted.push_back(clock.nsecsElapsed());
            const QPointF at(2, 2);
            QCoreApplication::postEvent(target,
                                        new QMouseEvent(QEvent::MouseButtonPress, at, at,
                                                        Qt::LeftButton, Qt::LeftButton, {}));
            QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, at,
                                                                Qt::LeftButton, {}, {}));
            if (!asked && watch.paintTarget) {
                asked = clock.nsecsElapsed();
                QMetaObject::invokeMethod(static_cast<QWidget *>(watch.paintTarget),
                                          qOverload<>(&QWidget::update), Qt::QueuedConnection);
            }
        }
    };

    clock.start();
    app.timing = true;
    window.StartSearch();
    TResultPage *page = window.currentPage();
    watch.paintTarget = page->resultList()->viewport();
    page->resultList()->viewport()->installEventFilter(&watch);
    ticker.start();
    std::thread asker(ask);
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!window.isSearching())
            app.quit();
    });
    done.start(5);
    app.exec();
    const qint64 end = clock.nsecsElapsed();
    const double seconds = double(end) / 1e9;
    // The measuring ends with the search: a tick, or a click taken, while the asking thread is
    // joined below would count the join's wait as the window's.
    ticker.stop();
    app.timing = false;
    probing = false;
    asker.join();
    app.processEvents();

    std::vector<double> clickWait;
    for (size_t i = 0; i < std::min(posted.size(), pressed.size()) && pressed[i] <= end; ++i)
        clickWait.push_back(double(pressed[i] - posted[i]) / 1e6);
    std::vector<double> paintWait;
    for (qint64 wait : paints)
        paintWait.push_back(double(wait) / 1e6);
    std::printf("%d result lines in %.2f s; timer lateness p99 %.1f ms, worst %.1f ms; "
                "click wait p99 %.1f ms, worst %.1f ms (%zu clicks); repaint wait worst "
                "%.1f ms (%zu repaints)\n",
                page->resultModel()->lineCount(), seconds, p99(tickLate), worst(tickLate),
                p99(clickWait), worst(clickWait), clickWait.size(), worst(paintWait),
                paintWait.size());
    std::sort(app.longest.begin(), app.longest.end(), [](const auto &a, const auto &b) {
        return std::max(a.cpuMs, a.wallMs) > std::max(b.cpuMs, b.wallMs);
    });
    std::printf("longest events on the window's thread (processor ms / wall ms):\n");
    for (size_t i = 0; i < app.longest.size() && i < 8; ++i)
        std::printf("  %6.1f / %6.1f  %s\n", app.longest[i].cpuMs, app.longest[i].wallMs,
                    app.longest[i].what.c_str());
    return 0;
}
