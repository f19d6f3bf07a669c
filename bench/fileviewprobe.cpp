// Clicks the hit line of a large file in the window and measures the time from the click to
// the hit painted in the file view, and the resident memory the file view added.
//
//   bench_fileviewprobe FILE LINE WORD [LINE2]
//
// LINE is the hit's line (1-based). With LINE2 a second hit of the same file is clicked once
// the file's line index is done: the time of a jump with the index at hand.
#include "mainwindow/filetextsource.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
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
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FILE LINE WORD [LINE2]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const int line = std::atoi(argv[2]);
    const std::string word = argv[3];
    const int line2 = argc > 4 ? std::atoi(argv[4]) : 0;

    TVXMainForm window({});
    window.resize(1000, 700);
    window.show();
    for (int i = 0; i < 20; ++i)
        app.processEvents();
    TResultPage *page = window.BuildNewResultPage(QString::fromStdString(word));
    page->setSearchWords(word, true, false);
    std::vector<std::string> lines{word + " in /*.txt", file,
                                   "   (" + std::to_string(line) + "): " + word};
    if (line2 > 0)
        lines.push_back("   (" + std::to_string(line2) + "): " + word);
    lines.push_back("   hits");
    page->appendResultLines(lines);
    for (int i = 0; i < 20; ++i)
        app.processEvents();
    FileTextView *view = page->fileTextView();
    PaintWatch watch;
    view->viewport()->installEventFilter(&watch);
    TResultListView *list = page->resultList();

    const auto clickAndWait = [&](int row, int hitLine, long &peakKb) {
        QElapsedTimer clock;
        watch.painted = false;
        clock.start();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(page->resultModel()->index(row, 0)).center());
        // The hit is on screen when the view marks it and has painted since.
        while (view->markedLine() != hitLine || !watch.painted) {
            if (view->markedLine() == hitLine && !watch.painted)
                view->viewport()->update();
            app.processEvents(QEventLoop::AllEvents, 5);
            peakKb = std::max(peakKb, residentKb());
            if (clock.elapsed() > 120000)
                return -1.0;
        }
        return double(clock.nsecsElapsed()) / 1e6;
    };

    const long before = residentKb();
    long peak = before;
    const double first = clickAndWait(2, line, peak);
    const long after = residentKb();
    std::printf("click to hit on screen: %.1f ms (line %d of %s); resident memory added: "
                "%.1f MB after, %.1f MB at the peak\n",
                first, line, file.c_str(), double(after - before) / 1024.0,
                double(peak - before) / 1024.0);
    if (line2 > 0) {
        QElapsedTimer wait;
        wait.start();
        while (!view->source()->indexComplete() && wait.elapsed() < 120000)
            app.processEvents(QEventLoop::AllEvents, 5);
        std::printf("line index complete %.1f ms after that: %llu lines\n",
                    double(wait.nsecsElapsed()) / 1e6,
                    static_cast<unsigned long long>(view->lineCount()));
        const double second = clickAndWait(3, line2, peak);
        std::printf("second hit (line %d), index at hand: %.1f ms; resident memory added: "
                    "%.1f MB, peak %.1f MB\n",
                    line2, second, double(residentKb() - before) / 1024.0,
                    double(peak - before) / 1024.0);
    }
    return 0;
}
