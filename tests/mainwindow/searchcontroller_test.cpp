// The search run without the window: a recording window turns every call the controller makes
// into a line of text, so a start refusal or a whole search is checked with one comparison.
#include "common/filewrite.h"
#include "common/languagetexts.h"
#include "common/resultlines.h"
#include "engine/listedfilewatch.h"
#include "history/resultfile.h"
#include "index/projectgenerator.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/searchwindow.h"
#include "temptree.h"
#include "testrequest.h"

#include <QScopeGuard>
#include <QtTest>

#include <map>

namespace {

using Lines = std::vector<std::string>;

// Stands in for the window. Each call that changes what would be seen appends one text line to
// calls, while result lines, file-view lines and status texts go into their own fields for the
// tests to read.
class RecordingWindow final : public SearchWindow
{
public:
    // Creates the data folders under the given root and turns history saving and the end beep on,
    // and the lookup of an earlier search off. Single tests change these settings afterwards.
    explicit RecordingWindow(const std::string &root)
        : m_dir(root)
        , m_settings(Settings::defaults())
    {
        m_dir.createDataDirs();
        m_settings.SaveHistory = 1;
        m_settings.BeepAfterEnd = 1;
        m_settings.SearchHistory = 0;
    }

    Settings &settings() override { return m_settings; }
    const ProgramDir &programDir() const override { return m_dir; }
    RunState runState() const override { return m_state; }
    void setRunState(RunState state) override
    {
        m_state = state;
        // The state is recorded as its integer value, which is how the expected lists in the tests
        // write it.
        record("state " + std::to_string(int(state)));
    }
    // The key itself, but the summary forms as built in, so the closing lines read as usual.
    QString Text(const char *key) const override
    {
        if (std::string_view(key).starts_with("lngSum"))
            return QString::fromStdString(LanguageTexts(vx::mainFormKeys())[key]);
        return QString::fromLatin1(key);
    }

    int openResultPage(const QString &title) override
    {
        // Page numbers start at 0 and grow by one for each page. The empty entry makes hasPage
        // true before any line arrives, and the new page becomes the current one.
        const int number = m_nextPage++;
        m_pages[number];
        m_current = number;
        record("page " + std::to_string(number) + " " + title.toStdString());
        return number;
    }
    bool hasPage(int page) const override { return m_pages.count(page) > 0; }
    void appendResultLines(int page, const Lines &lines) override
    {
        // Lines for a page that was never opened are dropped.
        if (hasPage(page))
            m_pages[page].insert(m_pages[page].end(), lines.begin(), lines.end());
    }
    void appendFileViewLines(int, const Lines &lines) override
    {
        // The page number is ignored: every file-view line goes into one list, which the project
        // test clears before each search.
        fileView.insert(fileView.end(), lines.begin(), lines.end());
    }
    void setFileLabel(int, const QString &) override {}
    ResultBytes resultBytes(int page) const override
    {
        // Builds the bytes from the recorded lines joined with CRLF, and passes the shared string
        // along with the text built from it.
        auto text = std::make_shared<const std::string>(vx::joinCrLf(resultLines(page)));
        return ResultBytes{{*text}, text};
    }
    Lines resultLines(int page) const override
    {
        return hasPage(page) ? m_pages.at(page) : Lines();
    }
    std::string resultLine(int page, int row) const override
    {
        const Lines lines = resultLines(page);
        return row >= 0 && row < int(lines.size()) ? lines[size_t(row)] : std::string();
    }
    void setPageWidgetsEnabled(int page, bool enabled) override
    {
        record("page " + std::to_string(page) + " enabled " + std::to_string(enabled));
    }
    void setHistoryName(int page, const QString &name) override
    {
        record("page " + std::to_string(page) + " saved as " + name.toStdString());
    }
    int currentPageNumber() const override { return m_current; }

    // The engine's texts are coalesced, so only the last text of each panel is kept.
    void setStatusPanelText(int panel, const QString &text) override
    {
        panels[panel] = text.toStdString();
    }
    void setSearchButtonCaption(const QString &caption) override
    {
        record("search button " + caption.toStdString());
    }
    void setPauseButton(bool shown, const QString &caption) override
    {
        record("pause button " + std::to_string(shown) + " " + caption.toStdString());
    }
    void SetCommandsEnabled(bool enabled) override
    {
        record("commands " + std::to_string(enabled));
    }
    void enablePageArea(bool enabled) override { record("page area " + std::to_string(enabled)); }
    void setSearchCaption(const QString &caption) override
    {
        record("caption " + caption.toStdString());
    }
    void setApplicationTitle(const QString &title) override
    {
        record("title " + title.toStdString());
    }
    void repaintNow() override {}
    void showSearchEnd(bool withFileView) override
    {
        record("search end " + std::to_string(withFileView));
    }
    void setBusyCursor(bool) override {}

    void AddHistoryItem(const std::string &entry, const std::string &) override
    {
        record("history " + entry);
    }
    void OpenHistoryFile(const std::string &fileName, const QString &) override
    {
        record("open " + fileName);
    }
    std::string FindSameHistory(const std::string &description) override
    {
        record("same history? " + description);
        // Returns whatever the test put in m_earlier. The test of an earlier result sets a history
        // file name there, and the controller then opens that file instead of searching.
        return m_earlier;
    }
    // Counts history writes that are still running; the tests wait for zero before they read the
    // history folder or finish.
    void historyWriteStarted() override { ++m_writers; }
    void historyWriteEnded() override { --m_writers; }

    void showNotice(const QString &text) override { record("notice " + text.toStdString()); }
    void beep() override { record("beep"); }
    void closeWindow() override { record("close"); }

    // These fields are public so the tests can read the record and set the state and the earlier
    // result directly.
    Lines calls;
    Lines fileView;
    std::map<int, std::string> panels;
    std::map<int, Lines> m_pages;
    std::string m_earlier;
    int m_writers = 0;
    RunState m_state = RunState::vxStandby;

private:
    void record(std::string call) { calls.push_back(std::move(call)); }

    ProgramDir m_dir;
    Settings m_settings;
    int m_nextPage = 0;
    int m_current = -1;
};

// One call a line, so that a failed comparison shows both sequences.
QString joined(const Lines &lines)
{
    QStringList all;
    for (const std::string &line : lines)
        all << QString::fromStdString(line);
    return all.join(QLatin1Char('\n'));
}

SearchRequest makeRequest(const std::string &dir, const std::string &words)
{
    // Clears SubDir; the project test sets it back to 1 so that the files under sub/ are searched
    // too.
    SearchRequest r = testRequest(dir, words);
    r.flags.SubDir = 0;
    return r;
}

} // namespace

class SearchControllerTest final : public QObject
{
    Q_OBJECT

private slots:
    void startRefusals_data();
    void startRefusals();
    void searchAndEndStep();
    void earlierResultInsteadOfSearching();
    void projectSearchesFollowChangesInTheSession_data();
    void projectSearchesFollowChangesInTheSession();
};

// Each row gives the typed words, folder and masks, the run state before the start, and the exact
// calls expected. Text returns keys as they are, so the notices read as keys.
void SearchControllerTest::startRefusals_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("masks");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("calls");
    // The test replaces <tree> with the temporary root, so "<tree>missing" names a path inside it
    // that was never created.
    const QString tree = QStringLiteral("<tree>");
    const int standby = int(RunState::vxStandby), quit = int(RunState::vxStartQuit);
    QTest::newRow("no words") << "" << tree << "*.txt" << standby
                              << QStringList{"notice lngMsg26 \r\nlngMsg27"};
    QTest::newRow("no directory") << "w"
                                  << ""
                                  << "*.txt" << standby << QStringList{"notice lngMsg05"};
    QTest::newRow("missing directory") << "w"
                                       << "<tree>missing"
                                       << "*.txt" << standby << QStringList{"notice lngMsg07"};
    QTest::newRow("no masks") << "w" << tree << "" << standby << QStringList{"notice lngMsg09"};
    // In the vxStartQuit state, the same refusal notice is followed by closing the window.
    QTest::newRow("start and quit closes")
        << ""
        << ""
        << "" << quit << QStringList{"notice lngMsg26 \r\nlngMsg27", "close"};
}

void SearchControllerTest::startRefusals()
{
    QFETCH(QString, words);
    QFETCH(QString, dir);
    QFETCH(QString, masks);
    QFETCH(int, state);
    QFETCH(QStringList, calls);
    TempTree home;
    RecordingWindow window(home.root());
    // Set before the start so that StartSearch sees it through runState.
    window.m_state = RunState(state);
    SearchController controller(window);
    // Saved to show that a refused start adds nothing to the recent search words.
    const auto recentWords = window.settings().Search.places();
    SearchRequest &r = controller.request();
    r.option.SearchText = words.toStdString();
    r.option.SearchPath
        = dir.replace(QStringLiteral("<tree>"), QString::fromStdString(home.root())).toStdString();
    r.option.SearchExt = masks.toStdString();
    controller.StartSearch();
    QVERIFY(!controller.isSearching());
    Lines expected;
    for (const QString &call : calls)
        expected.push_back(call.toStdString());
    // The whole call list must equal the expected one, so a refusal may show nothing besides its
    // notice and, when quitting, the close.
    QCOMPARE(joined(window.calls), joined(expected));
    QVERIFY(window.m_pages.empty());
    QCOMPARE(window.settings().Search.places(), recentWords);
}

void SearchControllerTest::searchAndEndStep()
{
    TempTree home;
    // b.txt has no hit, so the page lists only a.txt with one hit and c.txt with two.
    TempTree tree({{"a.txt", "one needle\n"}, {"b.txt", "none\n"}, {"c.txt", "needle\nneedle\n"}});
    RecordingWindow window(home.root());
    SearchController controller(window);
    controller.request() = makeRequest(tree.root(), "needle");
    controller.StartSearch();
    QVERIFY(controller.isSearching());
    // The search runs on other threads. The test polls first for its end and then for the history
    // write, waiting up to 60 seconds for each.
    QVERIFY(QTest::qWaitFor([&] { return !controller.isSearching(); }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return window.m_writers == 0; }, 60000));

    // The description is made of the words, "in", the folder and the masks, and it is the page's
    // first line.
    const std::string description = "needle in " + tree.root() + "*.txt";
    const Lines page = window.m_pages.at(0);
    const std::string separator(vx::kSeparatorLine);
    // The last of the 12 lines is left out of this comparison. It is checked only as the end of
    // status panel 0's text, which is the summary line followed by it.
    QCOMPARE(page.size(), size_t(12));
    QCOMPARE(Lines(page.begin(), page.end() - 1),
             (Lines{description, tree.path("a.txt"), "   (1): one needle",
                    "Found \"needle \"  1  times.", separator, tree.path("c.txt"), "   (1): needle",
                    "   (2): needle", "Found \"needle \"  2  times.", separator,
                    "搜尋完成，共找到 \"needle\"  3  次。"}));
    // Exactly one history file is written, and reading it back gives the page line for line.
    const QStringList files
        = QDir(QString::fromStdString(home.root() + "history/")).entryList({"*.vx"});
    QCOMPARE(files.size(), 1);
    const std::string name = files.front().toStdString();
    QCOMPARE(vx::readResultFile(home.root() + "history/" + name).value(), page);

    // The controller's calls in order: commands off, then the caption, page, title and page area.
    // Next come the running state with the search and pause buttons, then the end state. After the
    // end come the history entry (the file name's first eight characters plus the description),
    // the saved name, the restored buttons and commands, the end shown, and the beep.
    const Lines expected = {
        "commands 0",
        "caption VX: " + description,
        "page 0 needle",
        "title VX: needle",
        "page area 0",
        "state 12",
        "search button btn2-1",
        "pause button 1 btn3",
        "state 9",
        "page 0 enabled 1",
        "history " + name.substr(0, 8) + " " + description,
        "page 0 saved as " + name,
        "search button btn2",
        "commands 1",
        "search end 0",
        "pause button 0 btn3",
        "beep",
    };
    QCOMPARE(joined(window.calls), joined(expected));
    QCOMPARE(window.panels[0], page[10] + page[11]);
    // The words and the folder become the first entries of the recent lists.
    QCOMPARE(window.settings().Search.at(0), std::string("needle"));
    QCOMPARE(window.settings().RecentDirs.at(0), tree.root());
}

void SearchControllerTest::earlierResultInsteadOfSearching()
{
    TempTree home;
    TempTree tree({{"a.txt", "needle\n"}});
    RecordingWindow window(home.root());
    // The lookup of an earlier result is on and the beep is off, so the record ends with the pause
    // button.
    window.settings().SearchHistory = 1;
    window.settings().BeepAfterEnd = 0;
    window.m_earlier = "20040305_needle00.vx";
    SearchController controller(window);
    controller.request() = makeRequest(tree.root(), "needle");
    controller.StartSearch();
    QVERIFY(!controller.isSearching());
    const std::string description = "needle in " + tree.root() + "*.txt";
    // The controller asks for the same description, opens the file it gets back and goes straight
    // to the end calls. There is no page, no state change and no history entry.
    QCOMPARE(joined(window.calls), joined(Lines{
                                       "commands 0",
                                       "caption VX: " + description,
                                       "same history? " + description,
                                       "open 20040305_needle00.vx",
                                       "search button btn2",
                                       "commands 1",
                                       "search end 0",
                                       "pause button 0 btn3",
                                   }));
    QVERIFY(window.m_pages.empty());
}

void SearchControllerTest::projectSearchesFollowChangesInTheSession_data()
{
    // The row with 0 expects no notice. With a limit of one, the limit is reached at sub/, and
    // each search reports in the file view that every listed file is checked.
    QTest::addColumn<int>("watchLimit");
    QTest::newRow("watched") << 0;
    QTest::newRow("a watch limit of one: every file checked") << 1;
}

// One window session searches an indexed project again and again: each search finds what the
// files hold at that moment, whether the session's watch serves it or has to give up.
void SearchControllerTest::projectSearchesFollowChangesInTheSession()
{
    QFETCH(int, watchLimit);
    ListedFileWatch::setWatchLimitForTests(watchLimit);
    // The guard puts the limit back to 0 when the test returns, on failure too.
    const auto resetLimit = qScopeGuard([] { ListedFileWatch::setWatchLimitForTests(0); });
    TempTree home;
    TempTree tree({{"a.txt", "GIT_ROOT_DIR\n"},
                   {"b.txt", "none\n"},
                   {"sub/c.txt", "none\n"},
                   {"sub/d.txt", "GIT_ROOT_DIR\n"}});
    RecordingWindow window(home.root());
    window.settings().BeepAfterEnd = 0;
    // The project idx covers the tree's *.txt files and is written into the program's project
    // folder before the controller is made.
    ProjectGenerator generator(window.programDir().projectDir());
    QCOMPARE(generator.generate({"idx", tree.root(), "*.txt", true, true}).status,
             ProjectGenerator::Status::Written);
    SearchController controller(window);
    SearchRequest request = makeRequest(tree.root(), "GIT_ROOT_DIR");
    request.flags.SubDir = 1;
    request.option.ProjectName = "idx.vxi";
    // The files with hits on the page of one search, and the notices it gave.
    const auto search = [&] {
        window.fileView.clear();
        controller.request() = request;
        controller.StartSearch();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isSearching(); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return window.m_writers == 0; }, 60000));
    };
    // Result lines that begin with the tree root are the file names. The root is cut off so the
    // lists compare as relative paths.
    const auto filesFound = [&] {
        Lines files;
        for (const std::string &line : window.m_pages.at(controller.searchPage()))
            if (line.starts_with(tree.root()))
                files.push_back(line.substr(tree.root().size()));
        return files;
    };
    const std::string notice
        = "changes in the folders of project idx.vxi cannot be followed: the user's limit of "
          "watched folders is reached at "
          + tree.path("sub/") + "; every listed file is checked";
    // The file view is cleared before each search, so with the limit of one the same single notice
    // is expected after every search.
    const Lines notices = watchLimit == 1 ? Lines{notice} : Lines{};

    // Four searches follow: the first state of the index; then a changed, a removed and a
    // no-longer-matching file; then a file created again; and a repeat that must give the same
    // answer.
    search();
    QCOMPARE(joined(filesFound()), joined({"a.txt", "sub/d.txt"}));
    QCOMPARE(joined(window.fileView), joined(notices));

    tree.write("b.txt", "now GIT_ROOT_DIR\n");          // changed
    QVERIFY(::unlink(tree.path("a.txt").c_str()) == 0); // removed
    tree.write("sub/d.txt", "no longer\n");             // changed, same folder
    search();
    QCOMPARE(joined(filesFound()), joined({"b.txt"}));
    QCOMPARE(joined(window.fileView), joined(notices));

    tree.write("a.txt", "GIT_ROOT_DIR is back\n"); // created again
    search();
    QCOMPARE(joined(filesFound()), joined({"a.txt", "b.txt"}));
    search();
    QCOMPARE(joined(filesFound()), joined({"a.txt", "b.txt"}));
    QCOMPARE(joined(window.fileView), joined(notices));
}

QTEST_GUILESS_MAIN(SearchControllerTest)
#include "searchcontroller_test.moc"
