// Start-up in every command-line mode, texts, and the close and save sequence of the window.
#include "windowtest.h"

#include "filesizelimit.h"

#include "common/settings.h"
#include "history/historyfiles.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Qt Test fixture: QTEST_MAIN runs every private slot as a test case, and each slot ending in
// _data supplies the rows for the slot of the same stem, read there with QFETCH.
class MainFormStartupTest final : public QObject
{
    Q_OBJECT

private slots:
    void startWithoutSettingsFile();
    void settingsTakeEffect();
    void commandLineModes_data();
    void commandLineModes();
    void languageFileTexts();
    void toolTipSwitch();
    void closeWritesSettingsListsAndDesktopEntry();
    void secondStartKeepsDesktopEntryAlone();
    void clearHistoryQuestion_data();
    void clearHistoryQuestion();
    void openPagesListedAndReopened();
    void busyQuestion_data();
    void busyQuestion();
    void commandLineStatesCloseWithoutSaving();
    void openPagesWriteErrorIsReported();
    void activationClosesOnlyAfterAnUnusableCommandLine_data();
    void activationClosesOnlyAfterAnUnusableCommandLine();
    void unusableCommandLineKeepsTheStoredWindowState();
    void historyBoxOpensEntries();
    void refreshRebuildsTheHistoryList();
    void refreshOnBeginWorksOnce();
    void unwritableSettingsAreReportedAtExit();
    void firstWindowHasRoomToRead();
    void placeAndSplitterAreRemembered_data();
    void placeAndSplitterAreRemembered();
    void statusTextStretchesAndShowsWhole();
    void qtDialogsSpeakTheLanguage();
};

namespace {

// The file view's share of the pages' height, in percent.
int fileViewPercent(const TVXMainForm &window)
{
    // Index 0 of the splitter is the result view above and index 1 the file view. For sizes {420,
    // 280} this gives 280 * 100 / 700 = 40. QList::value returns 0 for an absent index, and
    // std::max keeps the divisor at least 1, so a splitter with no or zero sizes yields 0 rather
    // than dividing by zero.
    const QList<int> sizes = window.findChild<QSplitter *>("Splitter1")->sizes();
    return sizes.value(1) * 100 / std::max(1, sizes.value(0) + sizes.value(1));
}

} // namespace

// With an empty home, and so no stored size, the first window must take 70 percent of the
// available screen in each direction, within 2 pixels. On a 1920 by 1040 area that is 1344 by 728.
// Its centre must lie on that screen, and the file view must get at least 40 percent of the pages'
// height.
void MainFormStartupTest::firstWindowHasRoomToRead()
{
    TestHome home;
    const auto window = startWindow();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(qAbs(window->width() - screen.width() * 7 / 10) <= 2,
             QByteArray::number(window->width()));
    QVERIFY2(qAbs(window->height() - screen.height() * 7 / 10) <= 2,
             QByteArray::number(window->height()));
    QVERIFY(screen.contains(window->geometry().center()));
    QVERIFY2(fileViewPercent(*window) >= 40, QByteArray::number(fileViewPercent(*window)));
    // Maximised, the file view keeps its share instead of staying as high as before.
    window->showMaximized();
    // Lets the maximise and the relayout it causes run before the splitter is measured again.
    QApplication::processEvents();
    QVERIFY2(fileViewPercent(*window) >= 40, QByteArray::number(fileViewPercent(*window)));
}

void MainFormStartupTest::placeAndSplitterAreRemembered_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

// Sets a place and a 70/30 split, optionally maximises, and closes. It then checks both the stored
// ini text and a second window started from it.
void MainFormStartupTest::placeAndSplitterAreRemembered()
{
    QFETCH(bool, maximized);
    TestHome home;
    // These 720 by 560 are what the ini must hold even in the maximised row, so the stored size is
    // the normal geometry, not the maximised one.
    const QRect place(40, 30, 720, 560);
    {
        auto window = startWindow();
        window->setGeometry(place);
        auto *splitter = window->findChild<QSplitter *>("Splitter1");
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        // Splits the current total 70/30. A total of 500 becomes {350, 150}, and the rounding is
        // put on the first pane so the two still add up to the total.
        splitter->setSizes({total - total * 3 / 10, total * 3 / 10});
        // The signal is emitted by hand so the window learns of the new sizes the way it would
        // from the user dragging the handle.
        emit splitter->splitterMoved(splitter->sizes().value(0), 1); // as a drag of the handle
        if (maximized)
            window->showMaximized();
        QApplication::processEvents();
        // The window lives only in this block, so it is destroyed before the ini is read below.
        QVERIFY(window->close());
    }
    const QByteArray ini = home.read("Vexseek.ini");
    // The failure message turns the CRLF line ends into spaces so the whole ini prints on one
    // line.
    QVERIFY2(ini.contains("WindowWidth=720\r\n") && ini.contains("WindowHeight=560\r\n"),
             QByteArray(ini).replace("\r\n", " ").constData());
    // WinStatus is 1 for the maximised row and 0 for the normal one.
    QVERIFY(ini.contains(maximized ? "WinStatus=1\r\n" : "WinStatus=0\r\n"));

    const auto again = startWindow();
    QCOMPARE(again->isMaximized(), maximized);
    // Only the size of the normal geometry is compared, not its position.
    QCOMPARE(again->normalGeometry().size(), place.size());
    QVERIFY2(qAbs(fileViewPercent(*again) - 30) <= 1, QByteArray::number(fileViewPercent(*again)));
    // fileViewShare is checked against 300 for the 30 percent set above, so it is expected on a
    // per-mille scale, within 5, that is half a percent.
    QVERIFY2(qAbs(again->fileViewShare() - 300) <= 5, QByteArray::number(again->fileViewShare()));
}

// Qt's own file dialog follows the language file; the window takes Qt's texts along when it
// goes.
void MainFormStartupTest::qtDialogsSpeakTheLanguage()
{
    // A non-native QFileDialog is built so its QDialogButtonBox exists as a child. The Cancel text
    // then shows whatever Qt translations are installed at that moment.
    const auto cancelText = [] {
        QFileDialog dlg;
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        return dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->text();
    };
    // Taken before any window exists, so this is the text with no language file applied.
    const QString english = cancelText();
    TestHome home;
    QFile source(QStringLiteral(VX_LANGUAGE_SOURCE_DIR "TraditionalChinese.lng"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The real language file is copied from the source tree into the test home and selected
    // through the ini below.
    home.write("language/TraditionalChinese.lng", source.readAll());
    home.write("Vexseek.ini", "[Setup]\r\nLanguage=TraditionalChinese.lng\r\n");
    auto window = startWindow();
    const QString chinese = cancelText();
    QVERIFY2(chinese != english && chinese.contains(QStringLiteral("取消")),
             qPrintable(chinese + " (Qt's translations: qt6-translations-l10n)"));
    // Destroying the window must remove Qt's translations again, which the next comparison with
    // the first text requires.
    window.reset();
    QCOMPARE(cancelText(), english);
}

// The long status text must also be the panel's tooltip. The panel must take up all of a width
// increase and keep at least 100 pixels at the window's smallest width.
void MainFormStartupTest::statusTextStretchesAndShowsWhole()
{
    TestHome home;
    const auto window = startWindow();
    auto *panel = window->findChild<QLabel *>("StatusPanel0");
    const QString text = QStringLiteral("Search complete: \"ioctl\" found  1234  times."
                                        "This search took 1.5 seconds.");
    window->setStatusPanelText(0, text);
    QCOMPARE(panel->toolTip(), text);
    const int before = panel->width();
    window->resize(window->width() + 200, window->height());
    QApplication::processEvents();
    // The whole 200 extra pixels go to this panel, so it is the part of the status bar that
    // stretches.
    QCOMPARE(panel->width(), before + 200);
    window->resize(window->minimumSizeHint().width(), window->height());
    QApplication::processEvents();
    QVERIFY2(panel->isVisible() && panel->width() >= 100, QByteArray::number(panel->width()));
}

// With an empty home the window starts in the welcome state, not maximised. It creates the history
// and project folders and fills the settings lists with their defaults.
void MainFormStartupTest::startWithoutSettingsFile()
{
    TestHome home;
    const auto window = startWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Vexlorin 0.72"));
    QCOMPARE(window->runState(), RunState::vxReadWelcome);
    QVERIFY(!window->isMaximized());
    QVERIFY(home.exists("history") && home.exists("project"));

    const Settings &s = window->settings();
    // The first search entry defaults to DATUM, and the entries after it are empty strings.
    QCOMPARE(s.Search.at(0), std::string("DATUM"));
    QCOMPARE(s.Search.at(1), std::string());
    QCOMPARE(s.RecentDirs.at(0), Settings::homeDir());
    QCOMPARE(s.Ext.at(0), std::string("*.*"));
    QCOMPARE(s.CopyPath.at(0), std::string());
    QCOMPARE(s.Language, std::string("English.lng"));

    // The welcome page is page 0 and holds the welcome text.
    QCOMPARE(window->pageCount(), 1);
    auto *tabs = window->findChild<QTabWidget *>("PageControl1");
    QCOMPARE(tabs->tabText(0), QStringLiteral("0.Vexlorin!!"));
    // The single welcome page carries the built-in welcome lines and the history name VX_Empty.
    QCOMPARE(window->currentPage()->resultModel()->lines(), vx::welcomePageLines());
    QCOMPARE(window->currentPage()->historyName(), QStringLiteral("VX_Empty"));
    QCOMPARE(window->statusPanelText(0), QStringLiteral("目前已有 0 個歷史檔"));
    QCOMPARE(window->findChild<QToolButton *>("FlatButton2")->text(),
             QStringLiteral("Start Search"));
    QCOMPARE(window->historyBox()->toolTip(), QStringLiteral("History List"));
}

// Each ini key written below must show up in the window: maximised, multi-line, case-sensitive,
// and a compacted search list.
void MainFormStartupTest::settingsTakeEffect()
{
    TestHome home;
    // S0 to S9 hold a, b, a, blank, c and blanks. The loaded list is a, b, c, blank, so repeated
    // and blank entries are dropped and the rest move up in order.
    home.write("Vexseek.ini", "[Setup]\r\nWinStatus=1\r\nMultiLine=1\r\n[Option1]\r\n"
                              "CaseSenstive=1\r\nDisplayInfoLevel=7\r\n[Search]\r\nS0=a\r\nS1=b\r\n"
                              "S2=a\r\nS3=\r\nS4=c\r\nS5=\r\nS6=\r\nS7=\r\nS8=\r\nS9=\r\n");
    home.write("HistoryList.txt", "20240102_b00.vx,20240102 b in /x/*.c\r\n"
                                  "20240305_a00.vx,20240305 a in /x/*.c\r\n");
    const auto window = startWindow();
    QVERIFY(window->isMaximized());
    QVERIFY(window->multiLine());
    QCOMPARE(window->searchRequest().flags.CaseSenstive, uint8_t(1));
    // The stored DisplayInfoLevel of 7 is not kept as written: the request holds 2.
    QCOMPARE(window->searchRequest().option.DisplayInfoLevel, 2);
    // The search text of the request starts empty even though the search list has entries.
    QCOMPARE(window->searchRequest().option.SearchText, std::string());
    const Settings &s = window->settings();
    QCOMPARE(s.Search.at(0), std::string("a"));
    QCOMPARE(s.Search.at(1), std::string("b"));
    QCOMPARE(s.Search.at(2), std::string("c"));
    QCOMPARE(s.Search.at(3), std::string());
    // The history list is loaded, newest first, with no entry current.
    QCOMPARE(window->historyBox()->count(), 2);
    // The second line of HistoryList.txt becomes item 0, and the item shows only the part after
    // the comma.
    QCOMPARE(window->historyBox()->itemText(0), QStringLiteral("20240305 a in /x/*.c"));
    QCOMPARE(window->historyBox()->currentIndex(), -1);
    QCOMPARE(window->statusPanelText(0), QStringLiteral("目前已有 2 個歷史檔"));
}

void MainFormStartupTest::commandLineModes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("runState");
    QTest::addColumn<bool>("historyLoaded");
    QTest::addColumn<QString>("topPath");
    QTest::addColumn<QString>("topWords");
    QTest::addColumn<QString>("topMasks");
    QTest::addColumn<QString>("notice");

    // The temporary directory does not exist while rows are built, so %DIR% is a placeholder that
    // the test replaces in the arguments and in topPath.
    const QString dir = QStringLiteral("%DIR%");
    // The answerer cancels the search dialog of a directory start, which returns the window
    // to standby; a "Q" start searches at once, putting its request on the recent lists.
    QTest::newRow("directory, words, masks")
        << QStringList{dir, "abc", "*.txt"} << int(RunState::vxStandby) << true << dir << "abc"
        << "*.txt" << QString();
    // Blank words and empty masks are not put on the lists, so the defaults DATUM and *.* stay on
    // top.
    QTest::newRow("directory, blank words")
        << QStringList{dir, "  ", ""} << int(RunState::vxStandby) << true << dir << "DATUM"
        << "*.*" << QString();
    QTest::newRow("Q with directory, words, masks")
        << QStringList{"Q", dir, "abc", "*.txt"} << int(RunState::vxStartQuit) << false << dir
        << "abc"
        << "*.txt" << QString();
    // Only an upper-case Q selects the start-and-quit mode. A lower-case q is rejected like a
    // missing directory, with the same three-line notice.
    QTest::newRow("lower-case q") << QStringList{"q"} << int(RunState::vxBadCommandLine) << false
                                  << QString() << "DATUM"
                                  << "*.*"
                                  << "XX\nXX\nXX";
    QTest::newRow("missing directory")
        << QStringList{"/no/such/dir/at/all"} << int(RunState::vxBadCommandLine) << false
        << QString() << "DATUM"
        << "*.*"
        << "XX\nXX\nXX";
}

void MainFormStartupTest::commandLineModes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, runState);
    QFETCH(bool, historyLoaded);
    QFETCH(QString, topPath);
    QFETCH(QString, topWords);
    QFETCH(QString, topMasks);
    QFETCH(QString, notice);

    TestHome home;
    QTemporaryDir searched;
    // A loop over one pointer, so only topPath gets the placeholder replaced.
    for (QString *text : {&topPath})
        text->replace("%DIR%", searched.path());
    for (QString &argument : arguments)
        argument.replace("%DIR%", searched.path());
    // Both files are kept here so the end of the test can compare them byte for byte.
    const QByteArray historyList = "20240305_a00.vx,20240305 a in /x/*.c\r\n";
    const QByteArray openHistory = "VX_Empty\r\n";
    home.write("HistoryList.txt", historyList);
    home.write("OpenHistory.txt", openHistory);

    // Created before the window, so it also answers boxes shown while the window starts.
    BoxAnswerer answerer;
    auto window = startWindow(arguments);
    // The notice of an unusable command line is the only box any of these starts shows.
    QVERIFY(runUntil([&] { return notice.isEmpty() || !answerer.texts().isEmpty(); }));
    // value(0) is an empty string when no box was shown, so this also checks that the rows without
    // a notice showed none.
    QCOMPARE(answerer.texts().value(0), notice);
    // An exact state is required only for rows whose expected state isCommandLineState accepts.
    // The standby rows pass either way, since the cancelled search dialog may still be moving the
    // window on.
    QCOMPARE(int(window->runState()) == runState || !isCommandLineState(RunState(runState)), true);
    if (runState == int(RunState::vxBadCommandLine)) {
        QCOMPARE(int(window->runState()), runState);
        // After an unusable command line the window closes itself without further input.
        QVERIFY(runUntil([&] { return !window->isVisible(); }));
    }
    // The stored entry is listed only when the history was loaded; a "Q" start's own search
    // may have added its entry by now.
    const bool storedListed
        = window->historyBox()->findText(QStringLiteral("a in /x/*.c"), Qt::MatchContains) >= 0;
    QCOMPARE(storedListed, historyLoaded);
    // The bad rows leave topPath empty, so their recent directory is not checked.
    if (!topPath.isEmpty())
        QCOMPARE(QString::fromStdString(window->settings().RecentDirs.at(0)), topPath);
    QCOMPARE(QString::fromStdString(window->settings().Search.at(0)), topWords);
    QCOMPARE(QString::fromStdString(window->settings().Ext.at(0)), topMasks);
    if (runState == int(RunState::vxStartQuit)) {
        const TSearchOption option = window->searchRequest().option;
        QCOMPARE(QString::fromStdString(option.SearchPath), searched.path());
        QCOMPARE(option.SearchText, std::string("abc"));
        QCOMPARE(option.SearchExt, std::string("*.txt"));
    }
    window->close();
    window.reset();
    // None of these runs rewrites the history list files.
    QCOMPARE(home.read("HistoryList.txt"), historyList);
    QCOMPARE(home.read("OpenHistory.txt"), openHistory);
}

// Keys in the language file replace the built-in texts of the buttons and tooltips they name.
// Controls whose keys are missing keep the texts checked here.
void MainFormStartupTest::languageFileTexts()
{
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nbtn2=Go\r\nbtn1=Old searches\r\n"
                                       "btn14=Leave\r\n");
    const auto window = startWindow();
    QCOMPARE(window->findChild<QToolButton *>("FlatButton2")->text(), QStringLiteral("Go"));
    QCOMPARE(window->historyBox()->toolTip(), QStringLiteral("Old searches"));
    QCOMPARE(window->findChild<QToolButton *>("FlatButton14")->toolTip(), QStringLiteral("Leave"));
    QCOMPARE(window->findChild<QToolButton *>("FlatButton4")->toolTip(), QStringLiteral("Author"));
    QCOMPARE(window->Text("lngMsg06"), QStringLiteral("XX"));
}

// With ToolTip=0 most controls lose their tooltips. The quit and refresh buttons keep theirs, and
// ApplyToolTips(true) puts the others back.
void MainFormStartupTest::toolTipSwitch()
{
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nToolTip=0\r\n");
    const auto window = startWindow();
    const auto tip = [&](const char *name) {
        return window->findChild<QWidget *>(name)->toolTip();
    };
    QCOMPARE(tip("FlatButton2"), QString());
    QCOMPARE(tip("FlatButton4"), QString());
    QCOMPARE(tip("FlatButton13"), QString());
    QCOMPARE(tip("cbxHistory"), QString());
    QCOMPARE(tip("FlatButton14"), QStringLiteral("Quit"));
    QCOMPARE(tip("FlatButton15"), QStringLiteral("Refresh History List"));
    window->ApplyToolTips(true);
    QCOMPARE(tip("FlatButton2"), QStringLiteral("多重檔案搜尋(Ctrl+S, F3)"));
    QCOMPARE(tip("FlatButton13"), QStringLiteral("Close All Files"));
}

// A plain close asks nothing and writes the ini with FirstExecute=0. It leaves HistoryList.txt as
// it was and writes no OpenHistory.txt without that option. On this first run it writes a desktop
// entry.
void MainFormStartupTest::closeWritesSettingsListsAndDesktopEntry()
{
    TestHome home;
    home.write("HistoryList.txt", "20240305_a00.vx,20240305 a in /x/*.c\r\n");
    auto window = startWindow();
    // The new entry goes to the front of the search list and pushes DATUM to index 1, which the
    // reloaded settings below must show.
    window->settings().AddRecentEntry("words", "S");
    BoxAnswerer answerer;
    QVERIFY(window->close());
    window.reset();
    QVERIFY(answerer.texts().isEmpty());

    // The saved ini is read back through Settings::load rather than by text, so the check covers
    // what a later start would see.
    const Settings saved = Settings::load(home.path("Vexseek.ini").toStdString(),
                                          ProgramDir(home.path().toStdString()));
    QCOMPARE(saved.Search.at(0), std::string("words"));
    QCOMPARE(saved.Search.at(1), std::string("DATUM"));
    QVERIFY(!saved.FirstExecute);
    QVERIFY(home.read("Vexseek.ini").contains("FirstExecute=0\r\n"));
    QCOMPARE(home.read("HistoryList.txt"), QByteArray("20240305_a00.vx,20240305 a in /x/*.c\r\n"));
    QVERIFY(!home.exists("OpenHistory.txt"));

    const QByteArray entry = home.read("xdg/applications/vexlorin.desktop");
    QVERIFY(entry.contains("MimeType=inode/directory;\n"));
    // The entry opens directories and runs this executable, quoted, with the folder passed as %f.
    QVERIFY(
        entry.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" %f\n"));
}

// With FirstExecute=0 already stored, closing writes no desktop entry.
void MainFormStartupTest::secondStartKeepsDesktopEntryAlone()
{
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nFirstExecute=0\r\n");
    auto window = startWindow();
    QVERIFY(window->close());
    window.reset();
    QVERIFY(!home.exists("xdg/applications/vexlorin.desktop"));
}

void MainFormStartupTest::clearHistoryQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes deletes the history") << true;
    QTest::newRow("no keeps and saves it") << false;
}

// ClearHistory=1 makes close ask one question. Yes deletes the .vx result files and both list
// files, and no keeps them.
void MainFormStartupTest::clearHistoryQuestion()
{
    QFETCH(bool, yes);
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nClearHistory=1\r\nOpenHistory=1\r\n");
    home.write("history/20240305_a00.vx", "a in /x/*.c\r\n");
    // A file without the .vx ending must survive the clearing, as must the ini.
    home.write("history/keep.txt", "not a result file");
    home.write("HistoryList.txt", "20240305_a00.vx,20240305 a in /x/*.c\r\n");
    home.write("OpenHistory.txt", "VX_Empty\r\n");
    auto window = startWindow();
    BoxAnswerer answerer({yes});
    QVERIFY(window->close());
    // Exactly one box is shown, whichever answer is given.
    QCOMPARE(answerer.texts(), QStringList{"XX\nXX"});
    window.reset();
    QCOMPARE(home.exists("history/20240305_a00.vx"), !yes);
    QCOMPARE(home.exists("HistoryList.txt"), !yes);
    QCOMPARE(home.exists("OpenHistory.txt"), !yes);
    QVERIFY(home.exists("history/keep.txt"));
    QVERIFY(home.exists("Vexseek.ini"));
}

// The first line of a .vx file is its title and the rest its result lines.
void MainFormStartupTest::openPagesListedAndReopened()
{
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nOpenHistory=1\r\n");
    home.write("history/20240305_abc00.vx", "abc in /x/*.c\r\n/x/a.c\r\n(3) abc\r\n");
    auto window = startWindow();
    window->OpenHistoryFile("20240305_abc00.vx", "abc");
    QCOMPARE(window->pageCount(), 2);
    // A result file is shown in one page only.
    window->OpenHistoryFile("20240305_abc00.vx", "abc");
    QCOMPARE(window->pageCount(), 2);
    QVERIFY(window->close());
    window.reset();
    // The open pages are listed in page order, the welcome page VX_Empty first.
    QCOMPARE(home.read("OpenHistory.txt"), QByteArray("VX_Empty\r\n20240305_abc00.vx\r\n"));

    window = startWindow();
    QCOMPARE(window->pageCount(), 2);
    auto *tabs = window->findChild<QTabWidget *>("PageControl1");
    QCOMPARE(tabs->tabText(1), QStringLiteral("1.abc"));
    QCOMPARE(window->currentPage()->historyName(), QStringLiteral("20240305_abc00.vx"));
    // All three lines of the file, the title line included, are in the model.
    QCOMPARE(window->currentPage()->resultModel()->lineCount(), 3);
    QCOMPARE(window->currentPage()->resultModel()->line(2), std::string_view("(3) abc"));
    QCOMPARE(window->statusPanelText(0), QStringLiteral(" 歷史檔讀取完畢 !!"));
}

void MainFormStartupTest::busyQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps the window") << false;
    QTest::newRow("yes closes it") << true;
}

// While a history write is running, close asks. It returns the answer, and the window stays
// visible only on no.
void MainFormStartupTest::busyQuestion()
{
    QFETCH(bool, yes);
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nlngMsg13=Still writing.\r\n"
                                       "lngMsg23=Close anyway?\r\n");
    auto window = startWindow();
    // Marks a history write as running, which is what makes close ask.
    window->historyWriteStarted();
    BoxAnswerer answerer({yes});
    QCOMPARE(window->close(), yes);
    // The two language texts are joined with a newline into one question.
    QCOMPARE(answerer.texts(), QStringList{"Still writing.\nClose anyway?"});
    QCOMPARE(window->isVisible(), !yes);
    // The write is ended before the window is destroyed. The ini is written in both rows.
    window->historyWriteEnded();
    window.reset();
    QCOMPARE(home.exists("Vexseek.ini"), true);
}

// A command-line start in the auto-start state closes without a question, even with a write
// running and ClearHistory set. It writes no ini, no history list and no desktop entry.
void MainFormStartupTest::commandLineStatesCloseWithoutSaving()
{
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nClearHistory=1\r\n");
    // Read back after writing so the comparison is with the exact bytes on disk.
    const QByteArray before = home.read("Vexseek.ini");
    QTemporaryDir searched;
    BoxAnswerer answerer;
    auto window = startWindow({searched.path()});
    window->setRunState(RunState::vxAutoStart);
    window->historyWriteStarted();
    QVERIFY(window->close());
    window.reset();
    QVERIFY(answerer.texts().isEmpty());
    QCOMPARE(home.read("Vexseek.ini"), before);
    QVERIFY(!home.exists("HistoryList.txt"));
    QVERIFY(!home.exists("xdg/applications/vexlorin.desktop"));
}

void MainFormStartupTest::openPagesWriteErrorIsReported()
{
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nOpenHistory=1\r\n");
    // A directory at the path of OpenHistory.txt makes writing that file fail.
    QDir().mkpath(home.path("OpenHistory.txt/blocked"));
    auto window = startWindow();
    BoxAnswerer answerer;
    QVERIFY(window->close());
    // The failure gives one box starting with "Write ErrorCode: ".
    QCOMPARE(answerer.texts().size(), 1);
    QVERIFY(answerer.texts().at(0).startsWith("Write ErrorCode: "));
    window.reset();
    // The history list is still written after the open-pages file has failed.
    QVERIFY(home.exists("HistoryList.txt"));
}

void MainFormStartupTest::activationClosesOnlyAfterAnUnusableCommandLine_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("closes");
    // The "Q" mode ends with its search, not when the window is first activated.
    QTest::newRow("start and quit") << int(RunState::vxStartQuit) << false;
    QTest::newRow("unusable command line") << int(RunState::vxBadCommandLine) << true;
    QTest::newRow("standby") << int(RunState::vxStandby) << false;
}

// The window is made active and sent an ActivationChange event directly. Only the
// unusable-command-line state makes it close.
void MainFormStartupTest::activationClosesOnlyAfterAnUnusableCommandLine()
{
    QFETCH(int, state);
    QFETCH(bool, closes);
    TestHome home;
    const auto window = startWindow();
    window->setRunState(RunState(state));
    QEvent activation(QEvent::ActivationChange);
    QApplication::setActiveWindow(window.get());
    QApplication::sendEvent(window.get(), &activation);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(!window->isVisible(), closes);
}

// After an unusable command line the stored WinStatus of 7 stays as it was, while FirstExecute=0
// is still written.
void MainFormStartupTest::unusableCommandLineKeepsTheStoredWindowState()
{
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nWinStatus=7\r\n");
    BoxAnswerer answerer;
    auto window = startWindow({"not-a-folder"});
    QVERIFY(runUntil([&] { return !window->isVisible(); }));
    window.reset();
    QVERIFY(home.read("Vexseek.ini").contains("WinStatus=7\r\n"));
    QVERIFY(home.read("Vexseek.ini").contains("FirstExecute=0\r\n"));
}

// Picking an entry opens its result file in a new page and sets the read-history state. An entry
// text shorter than 10 characters opens nothing.
void MainFormStartupTest::historyBoxOpensEntries()
{
    TestHome home;
    home.write("history/20240305_open_file00.vx", "open file in /src/*.c\r\n/src/a.c\r\n");
    home.write("history/20240101_abc00.vx", "abc in /src/*.c\r\n");
    home.write("HistoryList.txt", "20240305_open_file00.vx,20240305 open file in /src/*.c\r\n"
                                  "20240101_abc00.vx,20240101_abc\r\n"
                                  "short.vx,2024\r\n");
    const auto window = startWindow();
    QComboBox *box = window->historyBox();
    QCOMPARE(box->count(), 3);

    // Emitting activated stands in for a pick with the mouse.
    emit box->activated(0); // a pick with the mouse
    QCOMPARE(window->pageCount(), 2);
    // The tab shows the page number and the first word of the file's title line.
    QCOMPARE(window->findChild<QTabWidget *>("PageControl1")->tabText(1), QStringLiteral("1.open"));
    QCOMPARE(window->currentPage()->historyName(), QStringLiteral("20240305_open_file00.vx"));
    QCOMPARE(window->runState(), RunState::vxReadHistory);

    emit box->activated(2); // shorter than 10 characters: nothing
    QCOMPARE(window->pageCount(), 2);

    // With the keyboard, moving through the entries opens nothing; Enter does.
    box->setFocus();
    // Moving down with the keyboard changes the current entry but opens nothing.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(window->pageCount(), 2);
    box->setCurrentIndex(1);
    // Return opens the current entry, index 1, whose page title is the first word of its title
    // line.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(window->pageCount(), 3);
    QCOMPARE(window->currentPage()->title(), QStringLiteral("abc"));
}

// Refresh rebuilds the list from the .vx files in the history folder, newest first, with no entry
// current. It drops the stale entry for the missing file and skips the file whose lines end in LF
// only.
void MainFormStartupTest::refreshRebuildsTheHistoryList()
{
    TestHome home;
    home.write("history/20240305_abc00.vx", "abc in /src/*.c\r\n");
    home.write("history/20240101_xyz00.vx", "xyz in /src/*.c\r\n");
    home.write("history/20240202_lf00.vx", "lf only\n");
    home.write("HistoryList.txt", "gone.vx,20200101 stale entry\r\n");
    const auto window = startWindow();
    // Before the refresh the stored list is shown as it is, stale entry included.
    QCOMPARE(window->historyBox()->count(), 1);
    QTest::mouseClick(window->findChild<QWidget *>("FlatButton15"), Qt::LeftButton);
    QVERIFY(runUntil([&] { return !window->historyReading(); }));
    QComboBox *box = window->historyBox();
    QCOMPARE(box->count(), 2);
    // Each item is the file name without its two-digit suffix and .vx ending, followed by the
    // title line from " in" on.
    QCOMPARE(box->itemText(0), QStringLiteral("20240305_abc in /src/*.c"));
    QCOMPARE(box->itemText(1), QStringLiteral("20240101_xyz in /src/*.c"));
    QCOMPARE(box->currentIndex(), -1);

    // While the reader runs, the commands wait; its end is handed to this thread.
    window->RefreshHistoryList();
    QVERIFY(window->historyReading());
    QVERIFY(!window->findChild<QWidget *>("FlatButton2")->isEnabled());
    QVERIFY(!box->isEnabled());
    QVERIFY(runUntil([&] { return !window->historyReading(); }));
    QCOMPARE(box->count(), 2);
    QVERIFY(window->findChild<QWidget *>("FlatButton2")->isEnabled());
    QVERIFY(box->isEnabled());
}

// RefreshHistoryOnBegin=1 rebuilds the list at start. Close then stores the option as 0, so the
// rebuild happens once, and writes the rebuilt list.
void MainFormStartupTest::refreshOnBeginWorksOnce()
{
    TestHome home;
    home.write("Vexseek.ini", "[Setup]\r\nRefreshHistoryOnBegin=1\r\n");
    home.write("history/20240305_abc00.vx", "abc in /src/*.c\r\n");
    home.write("HistoryList.txt", "gone.vx,20200101 stale entry\r\n");
    auto window = startWindow();
    QVERIFY(runUntil([&] { return !window->historyReading(); }));
    QCOMPARE(window->historyBox()->count(), 1);
    QCOMPARE(window->historyBox()->itemText(0), QStringLiteral("20240305_abc in /src/*.c"));
    QVERIFY(window->close());
    window.reset();
    QVERIFY(home.read("Vexseek.ini").contains("RefreshHistoryOnBegin=0\r\n"));
    QCOMPARE(home.read("HistoryList.txt"),
             QByteArray("20240305_abc00.vx,20240305_abc in /src/*.c\r\n"));
}

// Settings that cannot be written at exit are reported, the old file stays as it was, and the
// exit status says so.
void MainFormStartupTest::unwritableSettingsAreReportedAtExit()
{
    TestHome home;
    const QByteArray old = "[Setup]\r\nBeepAfterEnd=0\r\n";
    home.write(QStringLiteral("Vexseek.ini"), old);
    BoxAnswerer answers;
    const auto window = startWindow();
    int status = 0;
    {
        // Limits file writes to the size of the old ini while finish runs. The block ends the
        // limit before the checks read the file.
        const FileSizeLimit limit(old.size());
        status = window->finish();
    }
    // finish returns 1 after a failed settings write, shows one box, and leaves the old ini
    // unchanged.
    QCOMPARE(status, 1);
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY2(answers.texts()[0].startsWith(QLatin1String("Write ErrorCode: ")),
             qPrintable(answers.texts()[0]));
    QCOMPARE(home.read(QStringLiteral("Vexseek.ini")), old);
}

// QTEST_MAIN supplies main and runs every test slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainFormStartupTest)
#include "mainform_startup_test.moc"
