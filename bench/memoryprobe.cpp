// Memory of the window around one search with many hit lines: resident memory before, the peak
// while the lines arrive and the result file is written, and what stays after the page is
// closed. Not a test: bench/memory.sh runs it,
//   bench_memory DIR WORDS MASKS
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), as bytes.
double statusBytes(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":"))
            return std::stod(line.substr(key.size() + 1)) * 1024;
    return 0;
}

void settle(QApplication &app)
{
    for (int i = 0; i < 50; ++i) {
        app.processEvents();
        QThread::msleep(10);
    }
}

constexpr double MB = 1024.0 * 1024.0;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_memory DIR WORDS MASKS\n");
        return 2;
    }
    TVXMainForm window({});
    window.resize(1000, 700);
    window.show();
    settle(app);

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
    window.settings().SaveHistory = true;
    window.settings().SearchHistory = false;

    const double before = statusBytes("VmRSS");
    window.StartSearch();
    while (window.isSearching() || window.historyWriting())
        app.processEvents(QEventLoop::AllEvents, 50);
    const TResultListModel *model = window.currentPage()->resultModel();
    double pageBytes = 0;
    for (int row = 0; row < model->lineCount(); ++row)
        pageBytes += double(model->line(row).size()) + 2; // as the result file holds them
    const int lines = model->lineCount();
    const double peak = statusBytes("VmHWM");
    window.DeleteCurrentPage();
    settle(app);
    const double after = statusBytes("VmRSS");

    const double peakGoal = 1.3 * pageBytes + 100 * MB;
    std::printf("page: %d lines, %.0f MB as a result file\n", lines, pageBytes / MB);
    std::printf("resident before the search: %.0f MB\n", before / MB);
    std::printf("peak resident: %.0f MB (goal: at most 1.3 x page + 100 MB = %.0f MB) %s\n",
                peak / MB, peakGoal / MB, peak <= peakGoal ? "met" : "MISSED");
    std::printf("resident after closing the page: %.0f MB, %+.0f MB against before (goal: "
                "within 100 MB) %s\n",
                after / MB, (after - before) / MB, after - before <= 100 * MB ? "met" : "MISSED");
    return 0;
}
