// Starts the window over a home with N history entries (a result file and a HistoryList.txt
// line each) and measures how long it takes until the window answers its first event after
// the start-up steps, and how long closing it takes (the close sequence saves the list), then
// checks the saved list still holds every entry. Also times opening the history box's list.
//
//   bench_historyprobe N HOME     (HOME: an empty folder the probe fills)
#include "mainwindow/mainform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// N entries over N / 1000 + 1 days, a few words each, as searches leave them.
void fillHome(const std::string &home, int n)
{
    std::string list;
    for (int i = 0; i < n; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "2024%02d%02d", 1 + (i / 1000) % 12, 1 + (i / 12000) % 28);
        const std::string word = "word" + std::to_string(i);
        const std::string name = std::string(date) + "_" + word + "00.vx";
        const std::string description = word + " in /home/user/src/*.c;*.h";
        list += name + "," + date + " " + description + "\r\n";
        QFile file(QString::fromStdString(home + "/history/" + name));
        if (!file.open(QIODevice::WriteOnly))
            std::exit(2);
        file.write((description + "\r\nSearch complete.\r\n").c_str());
    }
    QFile file(QString::fromStdString(home + "/HistoryList.txt"));
    if (!file.open(QIODevice::WriteOnly))
        std::exit(2);
    file.write(list.data(), qint64(list.size()));
}

int listLines(const std::string &home)
{
    QFile file(QString::fromStdString(home + "/HistoryList.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count('\n'));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_historyprobe N HOME\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const std::string home = argv[2];
    QApplication app(argc, argv);
    QDir().mkpath(QString::fromStdString(home + "/history"));
    fillHome(home, n);
    qputenv("VEXLORIN_HOME", QByteArray::fromStdString(home));

    QElapsedTimer clock;
    clock.start();
    auto *window = new TVXMainForm({});
    window->show();
    double started = 0;
    // Posted after the window's own start step, so it runs once that step is done.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            started = double(clock.nsecsElapsed()) / 1e9;
            app.quit();
        });
    });
    app.exec();
    const int shown = window->historyList().size();

    // Opening the history box's list and closing it again.
    clock.restart();
    window->historyBox()->showPopup();
    QCoreApplication::processEvents();
    window->historyBox()->hidePopup();
    QCoreApplication::processEvents();
    const double list = double(clock.nsecsElapsed()) / 1e9;

    clock.restart();
    window->close();
    const int status = window->finish();
    delete window;
    const double quit = double(clock.nsecsElapsed()) / 1e9;
    std::printf("entries %d shown %d saved %d start %.3f s list %.3f s quit %.3f s status %d\n", n,
                shown, listLines(home), started, list, quit, status);
    return 0;
}
