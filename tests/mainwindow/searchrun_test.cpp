// Real searches from the window: the page against the console front end, stop, pause, the end
// step with its result file and history entry, the start checks and the earlier-result offer.
#include "windowtest.h"

#include "clicapture.h"
#include "engine/dirsearch.h"
#include "filesizelimit.h"
#include "history/resultfile.h"
#include "index/projectgenerator.h"
#include "index/projectindex.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "recordinghost.h"
#include "temptree.h"
#include "testrequest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(SearchRequest)

namespace {

using Lines = std::vector<std::string>;

// Small files, every third with hits; `count` of them over four folders.
TempTree::Entries manyFiles(int count)
{
    // Each entry pairs a relative path with its text. For example, count 10 gives f0 to f9 spread
    // over d0 to d3 by i % 4, and only f0, f3, f6 and f9 get the hit lines. d0/other.c is added
    // after the loop whatever the count is.
    TempTree::Entries entries;
    for (int i = 0; i < count; ++i) {
        // The index in the second line makes every file's text different, so no two files share
        // contents.
        std::string text = "first line\nnothing " + std::to_string(i) + "\n";
        if (i % 3 == 0)
            text += "a Needle here\r\nand needle, needle there\n";
        entries.emplace_back("d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt", text);
    }
    // A file with a different extension, so the extension masks decide whether it is searched.
    entries.emplace_back("d0/other.c", "needle in a c file\n");
    return entries;
}

// The request comes from testRequest with only the display level changed. The default level 1 is
// what most tests use.
SearchRequest request(const std::string &dir, const std::string &words, int level = 1)
{
    SearchRequest r = testRequest(dir, words);
    r.option.DisplayInfoLevel = level;
    return r;
}

// What the console front end prints for the request, line by line.
Lines cliLines(const SearchRequest &r)
{
    // Only the captured standard output is used; the searcher's other results are dropped here.
    const std::string text = runDirectorySearchCaptured(r).out;
    Lines lines;
    // The text is split on LF alone, so a CR stays in the line as the front end printed it.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // When no LF is left, end is npos, and substr takes the rest of the text. A trailing LF
        // ends the loop without adding an empty line. For example, "a\nb\n" gives {"a", "b"}, and
        // "a\nb" gives the same two lines.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

Lines pageLines(TVXMainForm &window)
{
    // Gives an empty list when no page is current, so callers can compare without checking for one
    // first.
    return window.currentPage() ? window.currentPage()->resultModel()->lines() : Lines();
}

// The lines without the time line, which differs from run to run; checks its form.
Lines withoutTime(Lines lines)
{
    // An empty list has no time line to remove.
    if (lines.empty())
        return lines;
    static const QRegularExpression form(QStringLiteral("^本次搜尋花費 [0-9.]+ 秒。$"));
    // If the last line is not in the time format, the list comes back unchanged. The caller's size
    // check can therefore tell whether a time line was there at all.
    if (!form.match(QString::fromStdString(lines.back())).hasMatch())
        return lines;
    lines.pop_back();
    return lines;
}

// A minimal language file in INI form, with CR LF line ends. Its texts are the ones the start
// checks and the earlier-result question show, so the tests can compare against known English
// words.
const QByteArray kTexts = "[MainForm]\r\nlngMsg00=Earlier result?\r\nlngMsg05=No directory.\r\n"
                          "lngMsg07=No such directory.\r\nlngMsg09=No file types.\r\n"
                          "lngMsg26=Nothing to search for.\r\nlngMsg27=Type the words.\r\n";

// Writes the settings file and the test language file into the test home. The optional setup text
// is appended to the [Setup] section, as earlierResultInsteadOfSearching does with
// "SearchHistory=1\r\n".
void writeSettings(const TestHome &home, const QByteArray &setup = {})
{
    // The console's encoding, so that both describe the same request.
    home.write(
        QStringLiteral("Vexseek.ini"),
        "[Setup]\r\nBeepAfterEnd=0\r\nSaveHistory=1\r\nLanguage=Test.lng\r\nEncoding=bytes\r\n"
            + setup);
    // The language file goes under language/, which is where the Language= entry of the settings
    // is looked up.
    home.write(QStringLiteral("language/Test.lng"), kTexts);
}

bool waitForEnd(TVXMainForm &window)
{
    // runUntil's result is passed on, so callers wrap this in QVERIFY, and a search that never
    // ends fails the test.
    return runUntil([&] { return !window.isSearching(); });
}

QStringList historyFiles(const TestHome &home)
{
    // Only the .vx result files in the history folder are counted. Each finished search that saved
    // its result adds one.
    return QDir(home.path(QStringLiteral("history"))).entryList({QStringLiteral("*.vx")});
}

QToolButton *button(TVXMainForm &window, const char *name)
{
    // The window's tool buttons are found by object name. findChild gives a null pointer when no
    // child has that name.
    return window.findChild<QToolButton *>(QLatin1String(name));
}

} // namespace

// QtTest runs each private slot as one test function. A slot ending in _data supplies the rows
// that the slot of the same name reads with QFETCH.
class SearchRunTest final : public QObject
{
    Q_OBJECT

private slots:
    void pageEqualsTheConsoleFrontEnd_data();
    void pageEqualsTheConsoleFrontEnd();
    void searchFromTheDialog();
    void projectSearchGivesTheSameBlocks();
    void savedSettingsWithoutSearching();
    void nothingFoundIsSavedToo();
    void stopKeepsBlocksAndSaves();
    void summaryInTheUsersLanguage();
    void engineWordsInTheWindowsLanguage();
    void pauseAndResume();
    void closingThePageStopsTheSearch();
    void windowGoingAwayStopsTheSearch();
    void startChecks_data();
    void startChecks();
    void earlierResultInsteadOfSearching();
    void severalEarlierResultsInTheDirectoryDialog();
    void startAndQuitMode();
    void startAndQuitWithoutWords();
    void unreadableFoldersEndThePage();
    void startAndQuitShowsAFailedSave();
};

void SearchRunTest::pageEqualsTheConsoleFrontEnd_data()
{
    // Each row gives the display level and whether the search is by file names instead of
    // contents.
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("names");
    QTest::newRow("contents, level 0") << 0 << false;
    QTest::newRow("contents, level 1") << 1 << false;
    QTest::newRow("contents, level 2") << 2 << false;
    QTest::newRow("file names, level 1") << 1 << true;
}

void SearchRunTest::pageEqualsTheConsoleFrontEnd()
{
    QFETCH(int, level);
    QFETCH(bool, names);
    TestHome home;
    writeSettings(home);
    // 400 files make the search run long enough to produce progress output at every level.
    TempTree tree(manyFiles(400));
    SearchRequest r = request(tree.root(), "needle", level);
    if (names) {
        r.kind = SearchKind::FileNames;
        // A name search with an upper-case mask, so the compared output also covers how letter
        // case in the mask is matched.
        r.option.SearchText = "F1*.TXT";
    }
    // The reference run feeds the same request to the engine through a recording host, to learn
    // which status texts the engine reports. The inner scope ends the scanner before the window
    // starts.
    RecordingHost reference;
    {
        TDirThread scanner(reference, r);
        scanner.Start();
        scanner.WaitFor();
    }

    const auto window = startWindow();
    // Kept to show that level 0 leaves the walked-files panel untouched.
    const QString before = window->statusPanelText(2);
    window->setSearchRequest(r);
    window->StartSearch();
    // Right after StartSearch the search is running, the button named FlatButton4 is disabled, and
    // FlatButton2 has become the stop button.
    QVERIFY(window->isSearching());
    QVERIFY(!button(*window, "FlatButton4")->isEnabled());
    QCOMPARE(button(*window, "FlatButton2")->text(), QStringLiteral("Stop Search"));
    QVERIFY(waitForEnd(*window));

    const Lines shown = pageLines(*window);
    const Lines printed = cliLines(r);
    // More than three printed lines means there is more than the description, summary and time, so
    // at least one block was found.
    QVERIFY(printed.size() > 3);
    QCOMPARE(withoutTime(shown), withoutTime(printed));
    // Exactly one line was dropped, so the page really ended with a line in the time format.
    QVERIFY(withoutTime(shown).size() == shown.size() - 1);

    QCOMPARE(window->runState(), RunState::vxSearchComplete);
    // Panel 0 joins the summary line and the time line with no blank between them. Compare
    // summaryInTheUsersLanguage, where English puts a blank there.
    QCOMPARE(window->statusPanelText(0),
             QString::fromStdString(shown[shown.size() - 2] + shown.back()));
    if (level >= 1) {
        for (int panel : {1, 3}) {
            // A panel is compared only when the reference run recorded a text for it; an empty
            // recording says nothing about the window.
            if (!reference.lastStatus(panel).empty())
                QCOMPARE(window->statusPanelText(panel),
                         QString::fromStdString(reference.lastStatus(panel)));
        }
        // The last "Walked:" is the number of files searched (a name search walks none).
        QCOMPARE(window->statusPanelText(2),
                 names ? QStringLiteral("Walked: 0") : QStringLiteral("Walked: 400"));
    } else {
        // At level 0 the walked count is never reported, so panel 2 keeps the text it had before
        // the search.
        QCOMPARE(window->statusPanelText(2), before);
    }
    QVERIFY(button(*window, "FlatButton4")->isEnabled());
    QCOMPARE(button(*window, "FlatButton2")->text(), QStringLiteral("Start Search"));
    // The pause button is disabled once the search has ended.
    QVERIFY(!button(*window, "FlatButton3")->isEnabled());
    // After the search the first line of the result list is selected.
    QCOMPARE(window->currentPage()->resultList()->selectedIndex(), 0);
    if (level >= 2)
        QCOMPARE(window->currentPage()->fileLabel()->text(), QStringLiteral("Total Searched List"));

    // The result file holds the page, and the history list its entry.
    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    const QString name = window->currentPage()->historyName();
    // Exactly one history file exists, and it is the one the page names.
    QCOMPARE(historyFiles(home), QStringList{name});
    QCOMPARE(vx::readResultFile(home.path("history/" + name).toStdString()).value(), shown);
    // The history list entry is the first eight characters of the file name, a blank, then the
    // page's first line (the description).
    QCOMPARE(window->historyList().entry(0), name.left(8).toStdString() + " " + shown[0]);
}

void SearchRunTest::searchFromTheDialog()
{
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(30));
    const auto window = startWindow();
    // A zero-time single shot fires once the modal dialog's own event loop is running. The click
    // below blocks until the dialog closes, so the dialog can only be filled in from this
    // callback.
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        QVERIFY(dlg && dlg->objectName() == QLatin1String("SearchDlg"));
        auto type = [dlg](const char *box, const QString &text) {
            auto *combo = dlg->findChild<QComboBox *>(QLatin1String(box));
            combo->setEditText(text);
        };
        type("cbxSearch", QStringLiteral("needle"));
        type("cbxDir", QString::fromStdString(tree.root()));
        type("cbxEXT", QStringLiteral("*.txt"));
        // Index 1 of the level box matches the default level 1 of request(), so the page can be
        // compared with the console output for that level.
        dlg->findChild<QComboBox *>(QStringLiteral("cbxDisplayLevel"))->setCurrentIndex(1);
        dlg->findChild<QPushButton *>(QStringLiteral("FlatButton1"))->click();
    });
    // FlatButton2 opens the search dialog here because no search is running.
    QTest::mouseClick(button(*window, "FlatButton2"), Qt::LeftButton);
    QVERIFY(waitForEnd(*window));

    SearchRequest r = request(tree.root(), "needle");
    // The dialog-started search is compared with a request that does not search subfolders. Only
    // the files directly under the root, and the *.txt mask, take part.
    r.flags.SubDir = 0;
    QCOMPARE(withoutTime(pageLines(*window)), withoutTime(cliLines(r)));
    // The description is the words, " in ", the root, the mask, two blanks and the encoding in
    // brackets. The window title prefixes it with "VX: ", while the application title shows only
    // the words.
    const std::string description = "needle in " + tree.root() + "*.txt  [encoding: bytes]";
    QCOMPARE(window->windowTitle(), QString::fromStdString("VX: " + description));
    QCOMPARE(window->applicationTitle(), QStringLiteral("VX: needle"));
    // The words, the folder and the mask each went to the front of their recent lists.
    QCOMPARE(window->settings().Search.at(0), std::string("needle"));
    QCOMPARE(window->settings().RecentDirs.at(0), tree.root());
    QCOMPARE(window->settings().Ext.at(0), std::string("*.txt"));
}

void SearchRunTest::projectSearchGivesTheSameBlocks()
{
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(90));
    // The window has to exist before the generator runs, since the project folder is created by
    // it.
    const auto window = startWindow(); // makes the project folder
    // The generator works in the project folder of the test home.
    ProjectGenerator generator(home.path(QStringLiteral("project/")).toStdString());
    // The project covers the same folder and mask as the request, so its search has to reach the
    // same files as a folder walk.
    const ProjectSetup setup{"demo", tree.root(), "*.txt", true};
    const ProjectGenerator::Check check = generator.check(setup, false);
    // The problem code and status are compared as ints, which QCOMPARE can print on failure.
    QCOMPARE(int(check.problem), int(ProjectGenerator::Problem::None));
    QCOMPARE(int(generator.generate(setup).status), int(ProjectGenerator::Status::Written));

    SearchRequest r = request(tree.root(), "needle");
    r.option.ProjectName
        = QFileInfo(QString::fromStdString(check.paths.listFile)).fileName().toStdString();
    window->setSearchRequest(r);
    window->StartSearch();
    QVERIFY(waitForEnd(*window));
    const std::string project = r.option.ProjectName;
    // The same lines as the walk's, but for the project the description names.
    Lines shown = pageLines(*window);
    // The page's first line is the walk's description plus a project suffix. The suffix is cut off
    // so that the rest of the page can be compared with the plain console output.
    QVERIFY(shown.at(0).ends_with(" [project: demo]"));
    shown[0].resize(shown[0].size() - std::string(" [project: demo]").size());
    // With no project name, the console front end walks the folder, which gives the reference
    // lines.
    r.option.ProjectName.clear();
    QCOMPARE(withoutTime(shown), withoutTime(cliLines(r)));

    // With a damaged content index: the same blocks, and the file view says why it went unused.
    ProjectSetup indexed = setup;
    indexed.index = true;
    // Generating again with indexing turned on also writes a content index next to the list file.
    // vx::indexFileOf gives its path.
    QCOMPARE(int(generator.generate(indexed).status), int(ProjectGenerator::Status::Written));
    const std::string indexFile = vx::indexFileOf(check.paths.listFile);
    std::string bytes = readFileBytes(indexFile);
    // Flipping bit 0x20 of the middle byte damages the index without changing its size.
    bytes[bytes.size() / 2] ^= 0x20;
    QFile damaged(QString::fromStdString(indexFile));
    // Opening WriteOnly truncates the file, so the damaged bytes replace the whole old content.
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes.data(), qint64(bytes.size()));
    damaged.close();
    // The name was cleared for the console run and is set again for the window's second project
    // search.
    r.option.ProjectName = project;
    window->setSearchRequest(r);
    window->StartSearch();
    QVERIFY(waitForEnd(*window));
    r.option.ProjectName.clear();
    shown = pageLines(*window);
    QVERIFY(shown.at(0).ends_with(" [project: demo]"));
    shown[0].resize(shown[0].size() - std::string(" [project: demo]").size());
    QCOMPARE(withoutTime(shown), withoutTime(cliLines(r)));
    // The damaged index is not used; the same blocks still appear, and the file view names the
    // index file as damaged.
    QVERIFY(window->currentPage()->fileView()->toPlainText().contains(
        QString::fromStdString("the content index " + indexFile + " is damaged")));
}

void SearchRunTest::savedSettingsWithoutSearching()
{
    TestHome home;
    writeSettings(home);
    const auto window = startWindow();
    const int pages = window->pageCount();
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        QVERIFY(dlg && dlg->objectName() == QLatin1String("SearchDlg"));
        // The blanks around the words test that the request keeps them trimmed.
        dlg->findChild<QComboBox *>(QStringLiteral("cbxSearch"))
            ->setEditText(QStringLiteral(" kept "));
        // In this dialog, clicking FlatCheckBox4 turns on the Word flag, and FlatButton5 followed
        // by FlatButton2 closes it without starting a search. The asserts below show all three.
        dlg->findChild<QCheckBox *>(QStringLiteral("FlatCheckBox4"))->click();
        dlg->findChild<QPushButton *>(QStringLiteral("FlatButton5"))->click();
        dlg->findChild<QPushButton *>(QStringLiteral("FlatButton2"))->click();
    });
    QTest::mouseClick(button(*window, "FlatButton2"), Qt::LeftButton);
    // The dialog's values reach the request, but no page is opened and no search runs.
    QCOMPARE(window->searchRequest().option.SearchText, std::string("kept"));
    QCOMPARE(window->searchRequest().flags.Word, uint8_t(1));
    QCOMPARE(window->pageCount(), pages);
    QVERIFY(!window->isSearching());
    // The recent-search list still has the entry it had at start, so "kept" is not pushed there
    // unless a search starts.
    QCOMPARE(window->settings().Search.at(0), std::string("DATUM"));
}

void SearchRunTest::nothingFoundIsSavedToo()
{
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(10));
    const auto window = startWindow();
    window->setSearchRequest(request(tree.root(), "absent words"));
    window->StartSearch();
    QVERIFY(waitForEnd(*window));
    const Lines shown = pageLines(*window);
    // Three lines: the description, the summary and the time line, with no blocks between them.
    QCOMPARE(shown.size(), size_t(3));
    QCOMPARE(shown[1], std::string("搜尋完成，沒找到符合的 \"absent words\"。"));
    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    QCOMPARE(historyFiles(home).size(), 1);
    // The name ends with the words, the blank turned into an underscore, then a two-digit counter.
    // A second search with the same words would end in 01.vx, as
    // severalEarlierResultsInTheDirectoryDialog shows.
    QVERIFY(historyFiles(home).constFirst().endsWith(QLatin1String("_absent_words00.vx")));
}

void SearchRunTest::stopKeepsBlocksAndSaves()
{
    TestHome home;
    writeSettings(home);
    // 6000 files make the search long enough to be stopped part way.
    TempTree tree(manyFiles(6000));
    const SearchRequest r = request(tree.root(), "needle", 2);
    // The full console result, which the stopped page must be a prefix of.
    const Lines all = withoutTime(cliLines(r));

    const auto window = startWindow();
    window->setSearchRequest(r);
    window->StartSearch();
    // The test waits for at least one line after the description. It stops early if the search has
    // already ended, and the next check then fails with a message.
    QVERIFY(runUntil([&] { return pageLines(*window).size() > 1 || !window->isSearching(); }));
    QVERIFY2(window->isSearching(), "the search ended before it could be stopped");
    QTest::mouseClick(button(*window, "FlatButton2"), Qt::LeftButton);
    // The stop takes effect within the click, with no waiting for the search thread.
    QVERIFY(!window->isSearching());
    QCOMPARE(window->runState(), RunState::vxSearchComplete);

    const Lines shown = withoutTime(pageLines(*window));
    QVERIFY(shown.size() < all.size());
    // Whole blocks in search order, then the summary with the hits found so far.
    const Lines blocks(shown.begin(), shown.end() - 1);
    QVERIFY(std::equal(blocks.begin(), blocks.end(), all.begin()));
    // The page ends with a whole block, closed by its 40-dash separator.
    QCOMPARE(blocks.back(), std::string(40, '-'));
    int64_t hits = 0;
    for (const std::string &line : blocks) {
        if (line.starts_with("Found \""))
            hits += std::stoll(line.substr(line.find("  ") + 2));
    }
    // It says that the search was stopped, not that it was complete.
    const std::string stopped
        = "搜尋已停止，停止前共找到 \"needle\"  " + std::to_string(hits) + "  次。";
    QCOMPARE(shown.back(), stopped);
    QVERIFY(window->statusPanelText(0).startsWith(QString::fromStdString(stopped)));
    // Panel 3 still shows the buffer line after a stop.
    QVERIFY(window->statusPanelText(3).startsWith(QLatin1String("Buffers: ")));
    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    // A stopped search is saved as one result file, like a finished one.
    QCOMPARE(historyFiles(home).size(), 1);
    // The result file keeps the line as the page showed it.
    const auto saved
        = vx::readResultFile(home.path("history/" + historyFiles(home).constFirst()).toStdString());
    QVERIFY(saved);
    // The saved lines match the page once the time line is dropped from both.
    QCOMPARE(withoutTime(*saved), shown);
}

// The summary and time lines in the language of the window, on the page and in the result file.
void SearchRunTest::summaryInTheUsersLanguage()
{
    TestHome home;
    // The shipped English language file is copied in, so the summary texts come from a real
    // translation rather than kTexts.
    QFile shipped(QStringLiteral(VX_LANGUAGE_SOURCE_DIR "English.lng"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    home.write(QStringLiteral("language/English.lng"), shipped.readAll());
    home.write(QStringLiteral("Vexseek.ini"),
               "[Setup]\r\nBeepAfterEnd=0\r\nSaveHistory=1\r\nLanguage=English.lng\r\n");
    TempTree tree(manyFiles(10));
    const auto window = startWindow();
    // The second words contain %2, to show that the words are placed into the summary as they are,
    // not treated as a placeholder.
    for (const auto &[words, summary] : std::vector<std::pair<std::string, std::string>>{
             {"needle", "Search complete: \"needle\" found  12  times."},
             {"absent %2", "Search complete: \"absent %2\" was not found."}}) {
        window->setSearchRequest(request(tree.root(), words));
        window->StartSearch();
        QVERIFY(waitForEnd(*window));
        const Lines shown = pageLines(*window);
        QCOMPARE(shown.at(shown.size() - 2), summary);
        QVERIFY(QRegularExpression(QStringLiteral("^This search took [0-9.]+ seconds\\.$"))
                    .match(QString::fromStdString(shown.back()))
                    .hasMatch());
        // The status bar puts a blank between them, as English is read.
        QCOMPARE(window->statusPanelText(0),
                 QString::fromStdString(shown.at(shown.size() - 2) + " " + shown.back()));
        // Each pass waits for its own result file. The file must equal the page, with the summary
        // and time line in English.
        QVERIFY(runUntil([&] { return !window->historyWriting(); }));
        const std::string name = window->currentPage()->historyName().toStdString();
        QCOMPARE(vx::readResultFile(home.path("history/").toStdString() + name).value(), shown);
    }
}

// With the Chinese file, what the engine writes in its fixed words (status panels, the file
// label, progress lines, each block's count line) and the welcome page read in Chinese; the
// page's lines and its result file keep the fixed words.
void SearchRunTest::engineWordsInTheWindowsLanguage()
{
    TestHome home;
    QFile shipped(QStringLiteral(VX_LANGUAGE_SOURCE_DIR "TraditionalChinese.lng"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // The file's bytes are kept, both for the test home and for collecting the Latin words it uses
    // itself.
    const QByteArray chinese = shipped.readAll();
    home.write(QStringLiteral("language/TraditionalChinese.lng"), chinese);
    home.write(QStringLiteral("Vexseek.ini"), "[Setup]\r\nBeepAfterEnd=0\r\nSaveHistory=1\r\n"
                                              "Language=TraditionalChinese.lng\r\n");
    // Latin words the Chinese file uses itself (names such as Vexlorin, Qt, SIMD).
    QSet<QString> ownWords;
    // A Latin run of three or more letters counts as a word; shorter runs such as units or single
    // letters are not checked.
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{3,}"));
    for (auto it = latinWord.globalMatch(QString::fromUtf8(chinese)); it.hasNext();)
        ownWords.insert(it.next().captured());
    // Gives, joined by blanks, every Latin word in the text that the Chinese file does not use and
    // that is not the searched word. An empty result means no English from the engine leaked
    // through.
    const auto foreignWords = [&](const QString &text) {
        QStringList found;
        for (auto it = latinWord.globalMatch(text); it.hasNext();) {
            const QString word = it.next().captured();
            if (!ownWords.contains(word) && word != QLatin1String("needle"))
                found << word;
        }
        return found.join(QLatin1Char(' '));
    };

    TempTree tree(manyFiles(10));
    const auto window = startWindow();
    const TResultListModel *welcome = window->currentPage()->resultModel();
    // More than 30 lines shows the welcome page was really filled before every line is checked.
    QVERIFY(welcome->lineCount() > 30);
    for (int row = 0; row < welcome->lineCount(); ++row)
        QVERIFY2(foreignWords(welcome->displayText(row)).isEmpty(),
                 qPrintable(welcome->displayText(row)));

    window->setSearchRequest(request(tree.root(), "needle", 2));
    window->StartSearch();
    QVERIFY(waitForEnd(*window));
    const TResultPage *page = window->currentPage();
    const TResultListModel *model = page->resultModel();
    int countLines = 0;
    // Row 0, the description, is skipped. Only count lines are examined.
    for (int row = 1; row < model->lineCount(); ++row) {
        // The stored line keeps the engine's English count line, while displayText gives the
        // translated one.
        const std::string line(model->line(row));
        if (!line.starts_with("Found \""))
            continue;
        ++countLines;
        QVERIFY2(line.ends_with("  times."), line.c_str());
        const QString shown = model->displayText(row);
        QVERIFY2(shown.startsWith(QStringLiteral("找到 \"needle \"  "))
                     && shown.endsWith(QStringLiteral("  次。")),
                 qPrintable(shown));
    }
    // More than one count line shows that several blocks were checked.
    QVERIFY(countLines > 1);
    for (int panel = 0; panel < 4; ++panel)
        QVERIFY2(foreignWords(window->statusPanelText(panel)).isEmpty(),
                 qPrintable(window->statusPanelText(panel)));
    // Panel 1 shows the hit total, 12 for these ten files, over the number of count lines seen on
    // the page.
    QCOMPARE(window->statusPanelText(1), QStringLiteral("找到：12/%1").arg(countLines));
    QCOMPARE(page->fileLabel()->text(), QStringLiteral("全部搜尋清單"));
    // The label shows the translation, while fileLabelText keeps the engine's English words.
    QCOMPARE(page->fileLabelText(), std::string("Total Searched List"));
    const QStringList progress = page->fileView()->toPlainText().split(QLatin1Char('\n'));
    // At level 2 the file view holds progress lines, and every one of them has to start with one
    // of the two translated prefixes.
    QVERIFY(progress.size() >= 10);
    for (const QString &line : progress)
        QVERIFY2(line.startsWith(QStringLiteral("[搜尋] "))
                     || line.startsWith(QStringLiteral("[找到] ")),
                 qPrintable(line));

    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    const std::string name = page->historyName().toStdString();
    // The result file holds the stored lines, with the English fixed words, not the translated
    // display texts.
    QCOMPARE(vx::readResultFile(home.path("history/").toStdString() + name).value(),
             model->lines());
}

void SearchRunTest::pauseAndResume()
{
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(6000));
    const auto window = startWindow();
    window->setSearchRequest(request(tree.root(), "needle", 2));
    QToolButton *pause = button(*window, "FlatButton3");
    // The pause button is hidden while no search runs.
    QVERIFY(pause->isHidden());
    window->StartSearch();
    QVERIFY(pause->isVisible() && pause->isEnabled());
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    // The result list is disabled while the search runs and enabled while it is paused, so it can
    // be browsed only then.
    QVERIFY(!window->currentPage()->resultList()->isEnabled());

    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(window->runState(), RunState::vxSearchPause);
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    QVERIFY(window->currentPage()->resultList()->isEnabled());
    // A paused search still counts as searching.
    QVERIFY(window->isSearching());
    QTest::mouseClick(pause, Qt::LeftButton);
    // A second click resumes; the run state is vxSearchResume rather than a plain running state.
    QCOMPARE(window->runState(), RunState::vxSearchResume);
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    QVERIFY(!window->currentPage()->resultList()->isEnabled());

    // A stop while paused ends the search as well.
    QTest::mouseClick(pause, Qt::LeftButton);
    QTest::mouseClick(button(*window, "FlatButton2"), Qt::LeftButton);
    QVERIFY(!window->isSearching());
    // After the stop, the pause button is hidden, disabled and reset to "Pause", ready for the
    // next search.
    QVERIFY(pause->isHidden() && !pause->isEnabled());
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    QCOMPARE(window->runState(), RunState::vxSearchComplete);
}

void SearchRunTest::closingThePageStopsTheSearch()
{
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(6000));
    const auto window = startWindow();
    const int pages = window->pageCount();
    window->setSearchRequest(request(tree.root(), "needle", 2));
    window->StartSearch();
    // Closing the search's own page during the search is enough to stop it.
    window->DeleteCurrentPage();
    QVERIFY(!window->isSearching());
    // The page count is back to its value before StartSearch, so the search's page was the one
    // removed.
    QCOMPARE(window->pageCount(), pages);
    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    // The stopped search's result is still saved.
    QCOMPARE(historyFiles(home).size(), 1);
}

void SearchRunTest::windowGoingAwayStopsTheSearch()
{
    // A command-line state closes without stopping anything; the window must still go
    // cleanly, with a search's hand-overs waiting for it.
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(6000));
    auto window = startWindow();
    window->setSearchRequest(request(tree.root(), "needle", 2));
    window->StartSearch();
    // The search must have produced output before the window goes, so data is on its way to the
    // page when it is destroyed.
    QVERIFY(runUntil([&] { return pageLines(*window).size() > 1 || !window->isSearching(); }));
    // vxStartQuit is the state of a command-line start that quits, which makes close() skip
    // stopping the search.
    window->setRunState(RunState::vxStartQuit);
    window->close();
    // Destroying the window here has to end the search without a crash or hang.
    window.reset();
    // No result file is left behind by a window destroyed mid-search.
    QVERIFY(historyFiles(home).isEmpty());
}

void SearchRunTest::startChecks_data()
{
    QTest::addColumn<QString>("words");
    // Any other value is used as the folder path itself, including the empty one.
    QTest::addColumn<QString>("dir"); // "T" for the temp tree
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QString>("notice");
    QTest::newRow("no words") << ""
                              << "T"
                              << "*.txt"
                              << "Nothing to search for. \nType the words.";
    QTest::newRow("no directory") << "x"
                                  << ""
                                  << "*.txt"
                                  << "No directory.";
    QTest::newRow("missing directory") << "x"
                                       << "/no/such/folder"
                                       << "*.txt"
                                       << "No such directory.";
    QTest::newRow("no masks") << "x"
                              << "T"
                              << ""
                              << "No file types.";
}

void SearchRunTest::startChecks()
{
    QFETCH(QString, words);
    QFETCH(QString, dir);
    QFETCH(QString, masks);
    QFETCH(QString, notice);
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(3));
    const auto window = startWindow();
    const int pages = window->pageCount();
    const RecentList searched = window->settings().Search;
    SearchRequest r
        = request(dir == QLatin1String("T") ? tree.root() : dir.toStdString(), words.toStdString());
    r.option.SearchExt = masks.toStdString();
    window->setSearchRequest(r);
    // The answerer records the message box texts shown while it exists, which is how the notice is
    // read without a user.
    BoxAnswerer answers;
    window->StartSearch();
    // Exactly one notice per row, in the test language's words.
    QCOMPARE(answers.texts(), QStringList{notice});
    QVERIFY(!window->isSearching());
    QCOMPARE(window->pageCount(), pages);
    // A refused start leaves the recent-search list as it was, opens no page and keeps the window
    // open.
    QVERIFY(window->settings().Search == searched);
    QVERIFY(window->isVisible());
}

void SearchRunTest::earlierResultInsteadOfSearching()
{
    TestHome home;
    // SearchHistory=1 turns on the offer of an earlier result for the same search.
    writeSettings(home, "SearchHistory=1\r\n");
    TempTree tree(manyFiles(30));
    const auto window = startWindow();
    const SearchRequest r = request(tree.root(), "needle");
    window->setSearchRequest(r);
    // The first start has no earlier result to offer, so it searches without asking.
    window->StartSearch(); // nothing earlier: searches
    QVERIFY(waitForEnd(*window));
    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    const QString first = window->currentPage()->historyName();
    const Lines firstLines = pageLines(*window);

    // The same request is started twice more: first answering yes to the offer, then no.
    for (const bool yes : {true, false}) {
        const int pages = window->pageCount();
        // The answerer replies with the given answer to the one question box.
        BoxAnswerer answers({yes});
        window->StartSearch();
        // The question is the lngMsg00 text, a line break, then the earlier result's file name.
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("Earlier result?\n") + first});
        QVERIFY(waitForEnd(*window));
        QVERIFY(runUntil([&] { return !window->historyWriting(); }));
        // FlatButton4 is enabled again after both answers.
        QVERIFY(button(*window, "FlatButton4")->isEnabled());
        if (yes) {
            // The page of the earlier result is shown again; nothing was searched.
            QCOMPARE(window->pageCount(), pages);
            QCOMPARE(window->currentPage()->historyName(), first);
            QCOMPARE(pageLines(*window), firstLines);
            QCOMPARE(historyFiles(home).size(), 1);
        } else {
            // Answering no runs a new search on a new page, which is saved as a second file.
            QCOMPARE(window->pageCount(), pages + 1);
            QCOMPARE(historyFiles(home).size(), 2);
        }
    }
}

void SearchRunTest::severalEarlierResultsInTheDirectoryDialog()
{
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(9));
    const auto window = startWindow();
    window->setSearchRequest(request(tree.root(), "needle"));
    // Two identical searches, while the offer is still off, give two result files ending in 00.vx
    // and 01.vx.
    for (int i = 0; i < 2; ++i) {
        window->StartSearch();
        QVERIFY(waitForEnd(*window));
    }
    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    // The offer is turned on only in the window's settings, after the files exist.
    window->settings().SearchHistory = true;
    const int pages = window->pageCount();
    QStringList offered;
    // With more than one earlier result, the window asks through AskDirDlg's list instead of a yes
    // or no box. The callback records the offered names and picks the 00 one.
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        QVERIFY(dlg && dlg->objectName() == QLatin1String("AskDirDlg"));
        auto *list = dlg->findChild<QListWidget *>(QStringLiteral("aCopyListBox1"));
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // indexOf with a regular expression gives the row of the first name ending in 00.vx.
        list->setCurrentRow(int(offered.indexOf(QRegularExpression(QStringLiteral(".*00\\.vx$")))));
        dlg->findChild<QPushButton *>(QStringLiteral("FlatButton1"))->click();
    });
    window->StartSearch();
    // Each of the two history files is offered, one ending in 00.vx and one in 01.vx.
    QCOMPARE(offered.size(), 2);
    QVERIFY(offered.filter(QRegularExpression(QStringLiteral("_needle0[01]\\.vx$"))).size() == 2);
    // The chosen result's page is still open, so it becomes current again.
    QCOMPARE(window->pageCount(), pages);
    QVERIFY(window->currentPage()->historyName().endsWith(QLatin1String("00.vx")));
    // Choosing an earlier result shows it without searching.
    QVERIFY(!window->isSearching());
}

void SearchRunTest::startAndQuitMode()
{
    TestHome home;
    TempTree tree(manyFiles(60));
    Lines shown;
    {
        // The arguments are Q, the folder, the words and the mask. The window searches on its own
        // and hides when done.
        const auto window = startWindow({QStringLiteral("Q"), QString::fromStdString(tree.root()),
                                         QStringLiteral("needle"), QStringLiteral("*.txt")});
        QVERIFY(runUntil([&] { return !window->isVisible(); }));
        // The page is read before the window is destroyed at the end of the block.
        shown = pageLines(*window);
        QCOMPARE(window->runState(), RunState::vxStartQuit);
    }
    // The result file is complete once the window is gone; no settings were written.
    const QStringList files = historyFiles(home);
    QCOMPARE(files.size(), 1);
    SearchRequest r = request(tree.root(), "needle");
    // Like the dialog search, this start does not search subfolders.
    r.flags.SubDir = 0;
    // No settings file exists in this test home, so the window uses its default encoding, auto,
    // and the reference request has to match it.
    r.encoding.setting = "auto"; // a fresh window's
    QCOMPARE(withoutTime(shown), withoutTime(cliLines(r)));
    QCOMPARE(vx::readResultFile(home.path("history/" + files[0]).toStdString()).value(), shown);
    // A start-and-quit run does not create the settings file.
    QVERIFY(!home.exists(QStringLiteral("Vexseek.ini")));
}

void SearchRunTest::startAndQuitWithoutWords()
{
    TestHome home;
    // Only a language file is written, with no settings file. The notice still uses kTexts' words,
    // so English.lng is the file read without settings.
    home.write(QStringLiteral("language/English.lng"), kTexts);
    TempTree tree(manyFiles(3));
    BoxAnswerer answers;
    // Without words the start check refuses, shows its one notice, and the window still closes.
    const auto window = startWindow({QStringLiteral("Q"), QString::fromStdString(tree.root())});
    QVERIFY(runUntil([&] { return !window->isVisible(); }));
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY(answers.texts()[0].startsWith(QLatin1String("Nothing to search for.")));
    // A refused start saves nothing.
    QVERIFY(historyFiles(home).isEmpty());
}

// A folder whose path is longer than the system takes cannot be read, even by root: the page
// and the status bar say so, with the folder and the reason, and the result file keeps it.
void SearchRunTest::unreadableFoldersEndThePage()
{
    TestHome home;
    writeSettings(home);
    TempTree tree(manyFiles(10));
    const std::string name(200, 'd');
    // 24 nested folders with 200-character names give a path of more than 4800 characters.
    tree.makeNested(name, 24);
    const auto window = startWindow();
    window->setSearchRequest(request(tree.root(), "needle"));
    window->StartSearch();
    QVERIFY(waitForEnd(*window));
    const Lines shown = pageLines(*window);
    QVERIFY(shown.size() > 4);
    // The second-to-last line is a count line for the unreadable entries. Only the nested chain
    // fails here, so the count is 1.
    QCOMPARE(shown[shown.size() - 2], std::string("有 1 個檔案或資料夾無法讀取："));
    // The last line is the root, a run of d-folders each followed by a slash, a colon, then the
    // system's reason text.
    QVERIFY2(QString::fromStdString(shown.back())
                 .contains(QRegularExpression(
                     QStringLiteral("^%1(d+/)+: File name too long$")
                         .arg(QRegularExpression::escape(QString::fromStdString(tree.root()))))),
             shown.back().c_str());
    // The status bar ends with the same count line.
    QVERIFY(window->statusPanelText(0).endsWith(QStringLiteral("有 1 個檔案或資料夾無法讀取：")));
    QVERIFY(runUntil([&] { return !window->historyWriting(); }));
    const QStringList files = historyFiles(home);
    QCOMPARE(files.size(), 1);
    const auto saved
        = vx::readResultFile(home.path(QStringLiteral("history/") + files.front()).toStdString());
    QVERIFY(saved.has_value());
    // The result file keeps the unreadable-folder lines as the page shows them.
    QCOMPARE(*saved, shown);
}

// The window of a start and quit closes right after its search, before the writer is done: a
// result file that cannot be written is still shown, and the program's exit status says so.
void SearchRunTest::startAndQuitShowsAFailedSave()
{
    TestHome home;
    TempTree tree(manyFiles(60));
    BoxAnswerer answers;
    int status = 0;
    {
        // The limit stays in effect until the end of the block, covering the window's whole run
        // and finish, so the result file cannot be written.
        const FileSizeLimit limit(64);
        const auto window = startWindow({QStringLiteral("Q"), QString::fromStdString(tree.root()),
                                         QStringLiteral("needle"), QStringLiteral("*.txt")});
        QVERIFY(runUntil([&] { return !window->isVisible(); }));
        // finish gives the program's exit status once the window is done. 1 shows the failed save.
        status = window->finish();
    }
    QCOMPARE(status, 1);
    // Only one box is shown for the failure, and no result file is left in the history folder.
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY2(answers.texts()[0].startsWith(QLatin1String("Write ErrorCode: ")),
             qPrintable(answers.texts()[0]));
    QVERIFY(historyFiles(home).isEmpty());
}

// QTEST_MAIN makes the application object and runs every private slot. The moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SearchRunTest)
#include "searchrun_test.moc"
