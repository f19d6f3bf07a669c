// The history as the window keeps it: result files that reopen whole, picks from the history
// box, searches told apart by their options, results other programs save, sessions started
// on a folder, and results with relative paths from older versions.
#include "windowtest.h"

#include "common/filewrite.h"
#include "dialogs/searchdialog.h"
#include "history/resultfile.h"
#include "history/resultfilename.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "temptree.h"
#include "testrequest.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <filesystem>
#include <functional>

namespace {

using Lines = std::vector<std::string>;

void writeSettings(const TestHome &home, const QByteArray &setup = {})
{
    home.write(QStringLiteral("Vexseek.ini"),
               "[Setup]\r\nBeepAfterEnd=0\r\nSaveHistory=1\r\n" + setup);
}

Lines pageLines(const TVXMainForm &window)
{
    return window.currentPage() ? window.currentPage()->resultModel()->lines() : Lines();
}

QStringList boxEntries(const TVXMainForm &window)
{
    QStringList entries;
    for (int i = 0; i < window.historyBox()->count(); ++i)
        entries << window.historyBox()->itemText(i);
    return entries;
}

// A result file as an older version saved it, listed in HistoryList.txt.
void writeOlderResult(const TestHome &home, const QString &name, const QByteArray &lines)
{
    home.write(QStringLiteral("history/") + name, lines);
    const QByteArray description = lines.left(lines.indexOf('\r'));
    home.write(QStringLiteral("HistoryList.txt"), home.read(QStringLiteral("HistoryList.txt"))
                                                      + name.toUtf8() + "," + name.left(8).toUtf8()
                                                      + " " + description + "\r\n");
}

} // namespace

class HistoryWindowTest final : public QObject
{
    Q_OBJECT

private slots:
    void binaryHitsReopenWhole();
    void largeResultIsSavedAsThePageHoldsIt();
    void picksFromTheOpenListAlwaysOpen();
    void optionsTellSearchesApart();
    void filterIsShown();
    void resultsOfOtherProgramsAppear();
    void folderSessionListsItsResults();
    void relativePathOfAnOlderResultOpens();
};

// A search that hits a binary file keeps NUL bytes in its hit lines: the page reopened from
// its result file holds every line it held, the summary and the time line included.
void HistoryWindowTest::binaryHitsReopenWhole()
{
    TestHome home;
    writeSettings(home, "Encoding=bytes\r\n");
    TempTree tree({{"a.bin", std::string("head\0needle\0tail\nneedle again\n", 30)},
                   {"b.txt", "one needle\n"}});
    const auto window = startWindow();
    SearchRequest r = testRequest(tree.root(), "needle", "*.*");
    QVERIFY(searchAndSave(*window, r));
    const Lines shown = pageLines(*window);
    QVERIFY(shown.size() > 8);
    QVERIFY(shown[2].find('\0') != std::string::npos);
    const std::string name = window->currentPage()->historyName().toStdString();

    window->DeleteCurrentPage();
    window->OpenHistoryItem(window->historyList().indexOfFile(name));
    QCOMPARE(window->currentPage()->historyName().toStdString(), name);
    QCOMPARE(pageLines(*window), shown);
}

// A result of megabytes goes to its file while the page fills: the file holds the page's lines
// byte for byte, and nothing else is left in the history folder.
void HistoryWindowTest::largeResultIsSavedAsThePageHoldsIt()
{
    TestHome home;
    writeSettings(home, "Encoding=bytes\r\n");
    std::string big;
    for (int i = 0; i < 60000; ++i)
        big += "line " + std::to_string(i) + " has the needle and a tail of text to fill it\n";
    TempTree tree({{"big.txt", big}, {"small.txt", "one needle\n"}});
    const auto window = startWindow();
    QVERIFY(searchAndSave(*window, testRequest(tree.root(), "needle", "*.txt")));
    const Lines shown = pageLines(*window);
    QVERIFY(shown.size() > 60000);
    const QString name = window->currentPage()->historyName();
    QCOMPARE(home.read(QStringLiteral("history/") + name).toStdString(), vx::joinCrLf(shown));
    const QStringList left = QDir(home.path(QStringLiteral("history")))
                                 .entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(left, QStringList{name});
}

// After Close All the box has the focus and keys went to it; Esc opens its list, and a pick
// from the list by Enter or by the mouse opens the entry, again and again.
void HistoryWindowTest::picksFromTheOpenListAlwaysOpen()
{
    TestHome home;
    writeSettings(home);
    for (const char *word : {"alpha", "beta", "gamma"})
        writeOlderResult(home, QStringLiteral("20240101_%1.vx").arg(QLatin1String(word)),
                         QByteArray(word) + " in /x/*.c\r\nend\r\n");
    const auto window = startWindow();
    QComboBox *box = window->historyBox();
    QCOMPARE(box->count(), 3);
    QAbstractItemView *view = box->view();
    QAction *esc = window->findChild<QAction *>(QStringLiteral("ShortCutX04"));
    QVERIFY(esc);
    BoxAnswerer answers; // Close All: do not close the window too
    const auto openList = [&] {
        QVERIFY(window->pageCount() > 0);
        window->FlatButton13Click(); // Close All
        QCOMPARE(window->pageCount(), 0);
        box->setFocus();
        // Keys in the closed box: a modifier, and a move that must not open anything.
        QTest::keyPress(box, Qt::Key_Control);
        QTest::keyRelease(box, Qt::Key_Control);
        const int pages = window->pageCount();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(window->pageCount(), pages);
        esc->trigger();
        QVERIFY(runUntil([&] { return view->isVisible(); }));
    };
    for (int round = 0; round < 2; ++round) {
        openList();
        view->setCurrentIndex(box->model()->index(1, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(runUntil([&] { return window->pageCount() == 1; }));
        QCOMPARE(window->currentPage()->historyName(),
                 QString::fromStdString(window->historyList().fileName(1)));

        openList();
        const QRect item = view->visualRect(box->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        QVERIFY(runUntil([&] { return window->pageCount() == 1; }));
        QCOMPARE(window->currentPage()->historyName(),
                 QString::fromStdString(window->historyList().fileName(2)));
    }
}

// With "Look for an Earlier Result" on, a search is offered only results of the same request;
// a result saved before the options were named counts as a default request.
void HistoryWindowTest::optionsTellSearchesApart()
{
    TestHome home;
    writeSettings(home, "SearchHistory=1\r\n");
    TempTree tree({{"a.txt", "needle Needle needles\n"}});
    const QString older = QStringLiteral("20240101_needle00.vx");
    writeOlderResult(home, older,
                     "needle in " + QByteArray::fromStdString(tree.root())
                         + "*.txt\r\nolder result\r\n");
    const auto window = startWindow();
    SearchRequest plain = testRequest(tree.root(), "needle");
    plain.flags.SubDir = 0;
    struct Variant
    {
        const char *name;
        SearchRequest request;
        const char *mark;
    };
    std::vector<Variant> variants;
    const auto variant = [&](const char *name, auto change, const char *mark) {
        SearchRequest r = plain;
        change(r);
        variants.push_back({name, r, mark});
    };
    variant(
        "whole word", [](SearchRequest &r) { r.flags.Word = 1; }, "  [word]");
    variant(
        "case", [](SearchRequest &r) { r.flags.CaseSenstive = 1; }, "  [case]");
    variant(
        "filtered",
        [](SearchRequest &r) {
            r.flags.UseFilter = 1;
            r.filter.FSize = 3;
            r.filter.FSizeStr1 = 100;
        },
        "  [filter: < 100 KB]");
    for (const Variant &v : variants) {
        BoxAnswerer answers({true});
        QVERIFY(searchAndSave(*window, v.request));
        QVERIFY2(answers.texts().isEmpty(), v.name);
        QVERIFY2(pageLines(*window)[0].ends_with(v.mark), pageLines(*window)[0].c_str());
        QVERIFY2(window->currentPage()->historyName() != older, v.name);
    }
    // Each is offered its own result again, and the plain request the older one.
    for (const Variant &v : variants) {
        BoxAnswerer answers({false});
        QVERIFY(searchAndSave(*window, v.request));
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(!answers.texts()[0].contains(older), v.name);
    }
    BoxAnswerer answers({true});
    window->setSearchRequest(plain);
    window->StartSearch();
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY(answers.texts()[0].endsWith(older));
    QVERIFY(runUntil([&] { return !window->isSearching(); }));
    QCOMPARE(window->currentPage()->historyName(), older);
}

// A filter that is on shows beside "Use Filter", in the page's description and in the status
// bar while its page is current.
void HistoryWindowTest::filterIsShown()
{
    TestHome home;
    writeSettings(home);
    TempTree tree({{"a.txt", "needle\n"}});
    TOption3 filter;
    filter.OutFiles = 1;
    filter.OutFilesStr = "*.o";
    filter.FSize = 1;
    filter.FSizeStr1 = 2;
    {
        TSearchDlg dlg("");
        SearchRequest request;
        request.filter = filter;
        request.flags.UseFilter = 1;
        dlg.setRequest(request);
        auto *hint = dlg.findChild<QLabel *>(QStringLiteral("FilterHint"));
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("not *.o, > 2 KB"));
        dlg.findChild<QCheckBox *>(QStringLiteral("FlatCheckBox6"))->click();
        QCOMPARE(hint->text(), QString());
    }
    const auto window = startWindow();
    auto *panel = window->findChild<QLabel *>(QStringLiteral("StatusFilter"));
    QVERIFY(panel);
    SearchRequest r = testRequest(tree.root(), "needle");
    QVERIFY(searchAndSave(*window, r));
    QVERIFY2(panel->isHidden(), qPrintable(panel->text()));
    const int plainPage = window->currentPage()->number();
    r.flags.UseFilter = 1;
    r.filter = filter;
    QVERIFY(searchAndSave(*window, r));
    QVERIFY(pageLines(*window)[0].ends_with("  [subdirs] [filter: not *.o, > 2 KB]"));
    QVERIFY(!panel->isHidden());
    QVERIFY(panel->text().contains(QStringLiteral("not *.o, > 2 KB")));
    window->ChangeActivePage2_AndSelectFocus(QString::number(plainPage));
    QVERIFY(runUntil([&] { return panel->isHidden(); }));
}

// Results that another window, a "Q" run or the console save appear in the box by themselves,
// newest first, and so do those saved while no window was open.
void HistoryWindowTest::resultsOfOtherProgramsAppear()
{
    TestHome home;
    writeSettings(home);
    const std::string historyDir = home.path(QStringLiteral("history/")).toStdString();
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("history"))));
    const std::string date = vx::resultFileDate(std::time(nullptr));
    std::string name;
    QVERIFY(vx::saveNewResultFile(historyDir, "before", date, "before in /x/*.c\r\nend\r\n", name)
                .ok());
    const auto window = startWindow();
    QVERIFY(runUntil([&] { return window->historyBox()->count() == 1; }));
    for (const char *word : {"first", "second"}) {
        QVERIFY(vx::saveNewResultFile(historyDir, word, date,
                                      std::string(word) + " in /x/*.c\r\nend\r\n", name)
                    .ok());
        const int count = window->historyBox()->count();
        QVERIFY(runUntil([&] { return window->historyBox()->count() == count + 1; }));
    }
    const QString day = QString::fromStdString(date);
    QCOMPARE(boxEntries(*window), (QStringList{day + "_second in /x/*.c", day + "_first in /x/*.c",
                                               day + "_before in /x/*.c"}));
    // The window's own search joins them once, on top.
    TempTree tree({{"a.txt", "needle\n"}});
    QVERIFY(searchAndSave(*window, testRequest(tree.root(), "needle")));
    QTest::qWait(800);
    QCOMPARE(window->historyBox()->count(), 4);
    QVERIFY(window->historyBox()->itemText(0).contains(QStringLiteral("needle in ")));
}

// A session started on a folder asks nothing at its close and keeps the settings as they were,
// but its results are listed in the history like any other session's.
void HistoryWindowTest::folderSessionListsItsResults()
{
    TestHome home;
    writeSettings(home);
    writeOlderResult(home, QStringLiteral("20240101_old00.vx"), "old in /x/*.c\r\nend\r\n");
    const QByteArray settings = home.read(QStringLiteral("Vexseek.ini"));
    TempTree tree({{"a.txt", "needle\n"}});
    // The search dialog the folder opens, once it is up.
    std::function<void()> answer = [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg || dlg->objectName() != QLatin1String("SearchDlg")) {
            QTimer::singleShot(10, answer);
            return;
        }
        dlg->findChild<QComboBox *>(QStringLiteral("cbxSearch"))
            ->setEditText(QStringLiteral("needle"));
        dlg->findChild<QPushButton *>(QStringLiteral("FlatButton1"))->click();
    };
    QTimer::singleShot(0, answer);
    auto window = startWindow({QString::fromStdString(tree.root())});
    QVERIFY(runUntil([&] {
        return window->currentPage() && !window->isSearching() && !window->historyWriting();
    }));
    QCOMPARE(window->runState(), RunState::vxAutoStart);
    const QString name = window->currentPage()->historyName();
    QVERIFY(name.endsWith(QStringLiteral(".vx")));
    window->close();
    QCOMPARE(window->finish(), 0);
    window.reset();
    QCOMPARE(home.read(QStringLiteral("Vexseek.ini")), settings);

    const auto next = startWindow();
    QCOMPARE(next->historyList().size(), 2);
    QVERIFY(next->historyList().indexOfFile(name.toStdString()) >= 0);
    QVERIFY(next->historyList().indexOfFile("20240101_old00.vx") >= 0);
}

// Older versions saved a relative directory's paths as typed: such a hit opens relative to the
// directory the window runs in.
void HistoryWindowTest::relativePathOfAnOlderResultOpens()
{
    TestHome home;
    writeSettings(home);
    TempTree tree({{"sub/a.txt", "x\nneedle\n"}});
    writeOlderResult(
        home, QStringLiteral("20240101_needle00.vx"),
        "needle in ./*.txt\r\n./sub/a.txt\r\n   (2): needle\r\n"
        "Found \"needle \"  1  times.\r\n----------------------------------------\r\n");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(tree.root()));
    const auto window = startWindow();
    window->OpenHistoryItem(0);
    window->currentPage()->resultList()->setSelectedIndex(2);
    const std::string opened = window->GetSelectedFile(true);
    QDir::setCurrent(cwd);
    QCOMPARE(opened, tree.path("sub/a.txt") + " /2");
}

QTEST_MAIN(HistoryWindowTest)
#include "mainform_history_test.moc"
