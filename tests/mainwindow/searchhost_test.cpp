/*
 * Checks that WindowSearchHost hands the window the same output as RecordingHost. One TDirThread
 * search runs into a RecordingHost for reference, and the same request then runs through a
 * WindowSearchHost whose Target callbacks fill a Shown. The result lines, file-view lines, found
 * count and last status texts must match, and the end callback must fire exactly once. A second
 * test stops the scan from inside a delivery of result lines and checks that what was shown is a
 * leading part of the full result.
 */
#include "mainwindow/windowsearchhost.h"

#include "engine/dirsearch.h"
#include "recordinghost.h"
#include "temptree.h"
#include "testrequest.h"

#include <QTest>

#include <map>
#include <memory>

namespace {

// A tree of many small files, every third one with hits, in a few folders.
TempTree::Entries manyFiles(int count)
{
    // File i goes to folder d(i mod 4). Files with i divisible by 3 get two more lines with hits,
    // so 600 files give 200 files with hits.
    TempTree::Entries entries;
    for (int i = 0; i < count; ++i) {
        std::string text = "line one\nnothing here " + std::to_string(i) + "\n";
        if (i % 3 == 0)
            text += "a needle here\nand NEEDLE there, needle\n";
        entries.emplace_back("d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt", text);
    }
    return entries;
}

// A few files with thousands of hit lines each: more than the window takes in one turn.
TempTree::Entries manyHitLines()
{
    TempTree::Entries entries;
    // 60 files of 2000 lines each make the 120000 hit lines of the last data row.
    for (int i = 0; i < 60; ++i) {
        std::string text;
        for (int line = 0; line < 2000; ++line)
            text += "needle " + std::to_string(line) + "\n";
        entries.emplace_back("long" + std::to_string(i) + ".txt", text);
    }
    return entries;
}

SearchRequest request(const std::string &dir, int level)
{
    SearchRequest r = testRequest(dir, "needle");
    r.option.DisplayInfoLevel = level;
    return r;
}

// What the window host hands on, as the window would show it.
struct Shown
{
    std::vector<std::string> results, fileView;
    std::map<int, std::string> status;
    std::string label;
    int64_t found = -1;
    int ends = 0;

    WindowSearchHost::Target target()
    {
        // Each callback records into its own field; status keeps only the last text of each panel,
        // and label only the last label.
        return {
            [this](const auto &l) { results.insert(results.end(), l.begin(), l.end()); },
            [this](const auto &l) { fileView.insert(fileView.end(), l.begin(), l.end()); },
            [this](int panel, const std::string &t) { status[panel] = t; },
            [this](const std::string &t) { label = t; },
            [this](int64_t n) { found = n; },
            [this] { ++ends; },
        };
    }
};

} // namespace

class SearchHostTest final : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheEngineGives_data();
    void sameAsTheEngineGives();
    void stopKeepsWholeBlocks();
};

void SearchHostTest::sameAsTheEngineGives_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("names");
    QTest::addColumn<bool>("longBlocks");
    QTest::newRow("level 0") << 0 << false << false;
    QTest::newRow("level 1") << 1 << false << false;
    QTest::newRow("level 2") << 2 << false << false;
    QTest::newRow("file names, level 1") << 1 << true << false;
    QTest::newRow("120000 hit lines, level 1") << 1 << false << true;
}

void SearchHostTest::sameAsTheEngineGives()
{
    QFETCH(int, level);
    QFETCH(bool, names);
    QFETCH(bool, longBlocks);
    TempTree tree(longBlocks ? manyHitLines() : manyFiles(600));
    SearchRequest r = request(tree.root(), level);
    if (names) {
        r.kind = SearchKind::FileNames;
        r.option.SearchText = "f1*.txt";
    }

    RecordingHost reference;
    {
        TDirThread scanner(reference, r);
        scanner.Start();
        scanner.WaitFor();
    }

    Shown shown;
    WindowSearchHost host(shown.target());
    TDirThread scanner(host, r);
    scanner.Start();
    // The host's end is waited for before the thread is joined.
    host.waitForEnd();
    scanner.WaitFor();

    QVERIFY(!reference.results().empty());
    QCOMPARE(shown.results, reference.results());
    QCOMPARE(shown.fileView, reference.fileViewLines());
    QCOMPARE(shown.found, reference.foundCount());
    QCOMPARE(shown.ends, 1);
    // Walked is set by every searching thread, so its last text varies from run to run.
    for (int panel : {0, 1, 3})
        QCOMPARE(shown.status[panel], reference.lastStatus(panel));
    QCOMPARE(shown.status[2].empty(), reference.lastStatus(2).empty());
}

void SearchHostTest::stopKeepsWholeBlocks()
{
    TempTree tree(manyFiles(3000));
    const SearchRequest r = request(tree.root(), 1);
    RecordingHost reference;
    {
        TDirThread scanner(reference, r);
        scanner.Start();
        scanner.WaitFor();
    }
    const std::vector<std::string> all = reference.results();

    Shown shown;
    // The callback must reach the thread, but the thread is built from the host, which takes the
    // callback. So the holder exists first and is filled once the host is made.
    auto scanner = std::make_unique<std::unique_ptr<TDirThread>>();
    WindowSearchHost::Target target = shown.target();
    auto append = target.resultLines;
    // Each delivery of result lines is passed on and then asks the scan to stop, so the stop comes
    // right after the first block the window receives.
    target.resultLines = [&](const std::vector<std::string> &lines) {
        append(lines);
        (*scanner)->StopScan();
    };
    WindowSearchHost host(target);
    *scanner = std::make_unique<TDirThread>(host, r);
    (*scanner)->Start();
    host.waitForEnd();
    (*scanner)->WaitFor();

    QCOMPARE(shown.ends, 1);
    QVERIFY(!shown.results.empty());
    QVERIFY(shown.results.size() <= all.size());
    // The shown lines must be the start of the full result, and the last one must be a separator
    // of 40 dashes, so the stop cut between blocks.
    QVERIFY(std::equal(shown.results.begin(), shown.results.end(), all.begin()));
    QCOMPARE(shown.results.back(), std::string(40, '-'));
}

QTEST_GUILESS_MAIN(SearchHostTest)
#include "searchhost_test.moc"
