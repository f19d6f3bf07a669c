// Clicks the hit line of a large file in the window and measures the time from the click to
// the hit painted in the file view, and the resident memory the file view added.
//
//   bench_fileviewprobe cold|prepared FILE LINE WORD
//
// LINE is the hit's line (1-based). "cold": the click comes before anything knows the file's
// lines (as on a page opened from a result file). "prepared": the page gets its lines as a
// search hands them over, which indexes large files in the background; the click comes when
// that is done, and the time it took is printed too.
#include "mainwindow/filetextsource.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(4096, '\n');
    }
    return 0;
}

// The longest the window's thread took over one event while the hit came: how long the window
// did not answer.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;
    bool timing = false;
    double longestMs = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timing || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        longestMs = std::max(longestMs, double(clock.nsecsElapsed()) / 1e6);
        --m_depth;
        return done;
    }

private:
    int m_depth = 0;
};

struct PaintWatch final : QObject
{
    bool painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    TimedApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s cold|prepared FILE LINE WORD\n", argv[0]);
        return 2;
    }
    const bool prepared = std::strcmp(argv[1], "prepared") == 0;
    const std::string file = argv[2];
    const int line = std::atoi(argv[3]);
    const std::string word = argv[4];

    TVXMainForm window({});
    window.resize(1000, 700);
    window.show();
    for (int i = 0; i < 20; ++i)
        app.processEvents();
    const long before = residentKb();

    TResultPage *page = window.BuildNewResultPage(QString::fromStdString(word));
    const std::vector<std::string> lines{word + " in /*.txt", file,
                                         "   (" + std::to_string(line) + "): " + word,
                                         "   1 lines found"};
    QElapsedTimer clock;
    clock.start();
    if (prepared) {
        page->setSearchWords(word, true, false);
        page->appendResultLines(lines);
        while (!LineIndexCache::instance().indexed(file) && clock.elapsed() < 600000)
            app.processEvents(QEventLoop::AllEvents, 5);
        std::printf("index built in the background in %.1f ms; ", double(clock.elapsed()));
    } else {
        page->appendResultLines(lines);
        page->setSearchWords(word, true, false);
    }
    for (int i = 0; i < 20; ++i)
        app.processEvents();

    FileTextView *view = page->fileTextView();
    PaintWatch watch;
    view->viewport()->installEventFilter(&watch);
    TResultListView *list = page->resultList();
    long peak = residentKb();
    clock.restart();
    app.timing = true;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->resultModel()->index(2, 0)).center());
    // The hit is on screen when the view marks it and has painted since.
    bool seen = false;
    while (!seen && clock.elapsed() < 600000) {
        if (view->markedLine() == line && !watch.painted)
            view->viewport()->update();
        app.processEvents(QEventLoop::AllEvents, 1);
        seen = view->markedLine() == line && watch.painted;
        peak = std::max(peak, residentKb());
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    app.timing = false;
    const long after = residentKb();
    std::printf("%s click to hit on screen: %.1f ms (line %d); the window's thread held at most "
                "%.1f ms at once; resident memory added: %.1f MB after, %.1f MB at the peak\n",
                prepared ? "prepared" : "cold", ms, line, app.longestMs,
                double(after - before) / 1024.0, double(peak - before) / 1024.0);
    return seen ? 0 : 1;
}
