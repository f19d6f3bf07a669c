// Measures a result page of a million lines in the real window: appending in batches and
// scrolling, each step followed by a repaint. Not a test: run it by hand,
//   QT_QPA_PLATFORM=offscreen build/bench_resultlist [marked]
// (configured with -DVEXLORIN_BENCH=ON).
// With "marked" the lines are hit lines and the page marks the search text in them, twice a line.
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Sums each step's time and keeps the slowest; for example add(3) then add(5) leaves totalMs 8 and
// worstMs 5.
struct Timing
{
    double totalMs = 0;
    double worstMs = 0;
    void add(double ms)
    {
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }
};

// Nanoseconds over 1e6 as a double, so steps shorter than a millisecond still count.
double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // The variable is set before the application and window are built, and points at a folder that
    // QTemporaryDir removes when main returns.
    qputenv("VEXLORIN_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    TVXMainForm window({});
    window.show();
    app.processEvents();
    const bool marked = argc > 1 && QByteArray(argv[1]) == "marked";
    TResultPage *page = window.BuildNewResultPage("million");
    // Set before any line is appended, so every batch below goes to a page that already has its
    // search words.
    if (marked)
        page->setSearchWords("words", false, false);
    TResultListView *list = page->resultList();

    // 1000 batches of 1000 make the page's million lines.
    constexpr int Batches = 1000;
    constexpr int PerBatch = 1000;
    Timing append;
    for (int b = 0; b < Batches; ++b) {
        std::vector<std::string> batch;
        batch.reserve(PerBatch);
        for (int i = 0; i < PerBatch; ++i)
            batch.push_back(
                marked ? "   (" + std::to_string(b * PerBatch + i + 1)
                             + "): a hit line of about eighty bytes with the words in it, Words"
                       : "(" + std::to_string(b * PerBatch + i + 1)
                             + ") a hit line of about eighty bytes with the words in it .....");
        // The timer covers the append, the scrollbar update, a synchronous repaint and the pending
        // events, so each figure is the batch's full cost.
        QElapsedTimer timer;
        timer.start();
        page->appendResultLines(batch);
        window.UpdateListScrollbar();
        list->repaint();
        app.processEvents();
        append.add(elapsedMs(timer));
    }

    Timing scroll;
    for (int step = 0; step < 500; ++step) {
        QElapsedTimer timer;
        timer.start();
        // Multiples of 7919 taken modulo the line count scatter the jumps; step 127 gives
        // 1,005,713 % 1,000,000 = 5,713.
        list->setTopIndex((step * 7919) % (Batches * PerBatch));
        list->repaint();
        app.processEvents();
        scroll.add(elapsedMs(timer));
    }
    Timing keys;
    for (int step = 0; step < 500; ++step) {
        QElapsedTimer timer;
        timer.start();
        // Even steps send End and odd steps PageDown, so each PageDown starts from the bottom.
        QKeyEvent key(QEvent::KeyPress, step % 2 ? Qt::Key_PageDown : Qt::Key_End, Qt::NoModifier);
        // sendEvent delivers the key at once, inside the timed span.
        QApplication::sendEvent(list, &key);
        list->repaint();
        app.processEvents();
        keys.add(elapsedMs(timer));
    }

    std::printf("lines: %d\n", page->resultModel()->lineCount());
    std::printf("append %d batches of %d lines with repaint: total %.0f ms, worst batch %.1f ms\n",
                Batches, PerBatch, append.totalMs, append.worstMs);
    std::printf("500 jumps with repaint: total %.0f ms, worst %.1f ms\n", scroll.totalMs,
                scroll.worstMs);
    std::printf("500 End/PageDown keys with repaint: total %.0f ms, worst %.1f ms\n", keys.totalMs,
                keys.worstMs);
    return 0;
}
