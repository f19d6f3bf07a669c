// The file commands of the real window: the editor, the clipboard, copying the file, and the
// keyboard route to a hit.
#include "windowtest.h"

#include "common/filecopy.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "platform/pathtext.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

std::string numberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Replaces the file's contents with the given bytes; a failed open makes QVERIFY record the
// failure and return from this helper only, so the calling test keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Looks the action up by its object name and triggers it synchronously, as a menu pick or shortcut
// would; if no action has that name, QVERIFY fails and only this helper returns.
void trigger(TVXMainForm &window, const char *action)
{
    QAction *item = window.findChild<QAction *>(QLatin1String(action));
    QVERIFY(item);
    item->trigger();
}

// A page over one file with hits on lines 17 and 30; the hit of line 17 is picked with the
// keyboard as a user would: Down from the path line.
TResultPage *pageWithPickedHit(TVXMainForm &window, const std::string &file)
{
    TResultPage *p = window.BuildNewResultPage("abc");
    p->appendResultLines({"abc in /somewhere/*.txt", file, "(17) line 17", "(30) line 30",
                          "   2 lines found", std::string(40, '-')});
    // The window is made active before focusing the list so the focus and the key press below take
    // effect on a real window.
    QApplication::setActiveWindow(&window);
    p->resultList()->setFocus();
    p->resultList()->setSelectedIndex(1);
    QTest::keyClick(p->resultList(), Qt::Key_Down);
    return p;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data declares columns and rows, and
// QtTest runs the paired slot once per row with QFETCH reading that row's values.
class MainFormFileCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void keysPickHitsAndTheFileViewFollows();
    void openFileStartsTheEditor_data();
    void openFileStartsTheEditor();
    void editorThatCannotStartIsReported_data();
    void editorThatCannotStartIsReported();
    void copyToClipboard_data();
    void copyToClipboard();
    void copyFile_data();
    void copyFile();
    void nameBytesReachTheEditorAndTheCopy();
    void windowTitleFollowsThePage();
    void historyEntries();
    void tabHintIsTheHistoryName();
    void pageListButtonListsEveryPage();
};

// The list holds the six lines from pageWithPickedHit, so PageUp and PageDown reach the first and
// last lines, and the file view loads all 40 lines of a.txt.
void MainFormFileCommandsTest::keysPickHitsAndTheFileViewFollows()
{
    TestHome home;
    writeFile(home.path("a.txt"), QByteArray::fromStdString(numberedLines(40)));
    const auto window = startWindow();
    TResultPage *p = pageWithPickedHit(*window, home.path("a.txt").toStdString());
    TResultListView *list = p->resultList();
    QCOMPARE(list->selectedIndex(), 2);
    // The hint joins the file path and the hit's line number with " /", for example ".../a.txt
    // /17".
    QCOMPARE(p->fileLabelHint(), home.path("a.txt").toStdString() + " /17");
    QCOMPARE(p->fileView()->document()->blockCount(), 40);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(p->fileLabelHint(), home.path("a.txt").toStdString() + " /30");
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->selectedIndex(), 0);
    QTest::keyClick(list, Qt::Key_Up); // stays on the first line
    QCOMPARE(list->selectedIndex(), 0);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->selectedIndex(), p->resultModel()->lineCount() - 1);
    QTest::keyClick(list, Qt::Key_PageUp);
    QCOMPARE(list->selectedIndex(), 0);
    QTest::keyClick(list, Qt::Key_PageDown);
    QCOMPARE(list->selectedIndex(), p->resultModel()->lineCount() - 1);
}

// Each row gives an editor command template and a file name, plus the arguments the editor must
// receive one by one; %l and %f in the template stand for the hit's line and the file.
void MainFormFileCommandsTest::openFileStartsTheEditor_data()
{
    QTest::addColumn<QString>("editor"); // %s is the logging script
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("arguments"); // %p is the file's path

    // The names with a space, a single quote and double quotes check that the path reaches the
    // editor as a single argument, whatever it holds.
    QTest::newRow("line and file") << "%s -l %l %f"
                                   << "a.txt" << QStringList{"-l", "17", "%p"};
    QTest::newRow("neither: the path alone") << "%s"
                                             << "a b.txt" << QStringList{"%p"};
    QTest::newRow("joined, quote in the name") << "%s -g %f:%l"
                                               << "it's \"x\".txt" << QStringList{"-g", "%p:17"};
}

// A shell script stands in as the editor and logs each argument it gets, so the test can compare
// the exact argument list the window built.
void MainFormFileCommandsTest::openFileStartsTheEditor()
{
    QFETCH(QString, editor);
    QFETCH(QString, fileName);
    QFETCH(QStringList, arguments);
    TestHome home;
    const QString log = home.path("editor.log");
    const QString script = home.path("my editor.sh");
    // The script writes its arguments to a temporary file and only then renames it to the log, so
    // the log never exists half written while runUntil polls for it.
    writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                      "mv \"$0.tmp\" '"
                          + log.toUtf8() + "'\n");
    ::chmod(script.toLocal8Bit().constData(), 0755);
    const QString file = home.path(fileName);
    writeFile(file, QByteArray::fromStdString(numberedLines(20)));
    const auto window = startWindow();
    // The script path contains a space ("my editor.sh"), so it is wrapped in single quotes to stay
    // one word when the template is split.
    window->settings().Editor
        = editor.replace(QLatin1String("%s"), QLatin1Char('\'') + script + QLatin1Char('\''))
              .toStdString();
    pageWithPickedHit(*window, file.toStdString());

    BoxAnswerer answerer;
    trigger(*window, "ShortCutX09");
    // The editor runs as a separate process, so the test polls until its log appears instead of
    // reading right after the trigger.
    QVERIFY(runUntil([&] { return QFile::exists(log); }));
    QFile logged(log);
    QVERIFY(logged.open(QIODevice::ReadOnly));
    // Splitting with SkipEmptyParts drops the empty piece after the final newline that printf
    // leaves.
    const QStringList got = QString::fromUtf8(logged.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList expected;
    for (QString a : arguments)
        expected << a.replace(QLatin1String("%p"), file);
    QCOMPARE(got, expected);
    // A successful start must show no message box at all.
    QVERIFY(answerer.texts().isEmpty());
}

// Each row pairs an editor template with the text the error notice must end with; %h is replaced
// by the home folder before use.
void MainFormFileCommandsTest::editorThatCannotStartIsReported_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such program") << "no-such-editor-vx %f"
                                     << "No such file or directory";
    QTest::newRow("not executable") << "%ha.txt"
                                    << "Permission denied";
    // With an unbalanced quote the command cannot be split, and the notice ends with the template
    // itself.
    QTest::newRow("open quote") << "\"ed %f"
                                << "\"ed %f";
}

void MainFormFileCommandsTest::editorThatCannotStartIsReported()
{
    QFETCH(QString, editor);
    QFETCH(QString, message);
    TestHome home;
    writeFile(home.path("a.txt"), QByteArray::fromStdString(numberedLines(20)));
    const auto window = startWindow();
    window->settings().Editor = editor.replace("%h", home.path()).toStdString();
    pageWithPickedHit(*window, home.path("a.txt").toStdString());
    BoxAnswerer answerer;
    trigger(*window, "ShortCutX09");
    // The failure is reported through a message box that may come after trigger returns, so the
    // test waits until one has been captured.
    QVERIFY(runUntil([&] { return !answerer.texts().isEmpty(); }));
    const QString text = answerer.texts().front();
    QVERIFY2(text.startsWith(QLatin1String("The program could not be started:\n")),
             qPrintable(text));
    QVERIFY2(text.endsWith(message), qPrintable(text));
}

// The copy command copies the selected text of the file view when that view has the focus and a
// selection, and the picked result line in every other case; each case is run by button and by
// shortcut.
void MainFormFileCommandsTest::copyToClipboard_data()
{
    QTest::addColumn<QString>("route"); // button or shortcut
    QTest::addColumn<bool>("viewFocused");
    QTest::addColumn<bool>("viewSelection");
    QTest::addColumn<QString>("expected");

    QTest::newRow("button, list focused") << "button" << false << true << "(17) line 17";
    QTest::newRow("button, view focused with a selection") << "button" << true << true << "line 3";
    QTest::newRow("button, view focused without a selection")
        << "button" << true << false << "(17) line 17";
    QTest::newRow("shortcut, list focused") << "shortcut" << false << true << "(17) line 17";
    QTest::newRow("shortcut, view focused with a selection")
        << "shortcut" << true << true << "line 3";
    QTest::newRow("shortcut, view focused without a selection")
        << "shortcut" << true << false << "(17) line 17";
}

void MainFormFileCommandsTest::copyToClipboard()
{
    QFETCH(QString, route);
    QFETCH(bool, viewFocused);
    QFETCH(bool, viewSelection);
    QFETCH(QString, expected);
    TestHome home;
    writeFile(home.path("a.txt"), QByteArray::fromStdString(numberedLines(20)));
    const auto window = startWindow();
    TResultPage *p = pageWithPickedHit(*window, home.path("a.txt").toStdString());
    QPlainTextEdit *view = p->fileView();
    if (viewSelection) {
        QTextCursor cursor(view->document()->findBlockByNumber(2));
        cursor.select(QTextCursor::LineUnderCursor);
        view->setTextCursor(cursor);
    }
    if (viewFocused)
        view->setFocus();
    else
        p->resultList()->setFocus();
    // The clipboard is preset to other text, so a copy that does nothing fails the comparison
    // instead of passing on stale contents.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    if (route == QLatin1String("button"))
        QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("FlatButton11")),
                          Qt::LeftButton);
    else
        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

// Each row gives a destination under the home folder, the answers to the questions asked, the
// notices expected in order, and the destination's contents afterwards; empty contents skip that
// check.
void MainFormFileCommandsTest::copyFile_data()
{
    QTest::addColumn<QString>("destination"); // relative to the home; "" a missing folder
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("notices"); // %d the destination; boxes show CR LF as LF
    QTest::addColumn<QByteArray>("contentAfter");

    const QByteArray source = QByteArray::fromStdString(numberedLines(20));
    // A copy to a new name asks nothing and leaves a byte-for-byte copy of the 20-line source.
    QTest::newRow("new file") << "to/copy.txt" << QList<bool>{} << QStringList{"Copied \n%d"}
                              << source;
    QTest::newRow("replace, yes") << "to/old.txt" << QList<bool>{true}
                                  << QStringList{"%d\nexists already. Replace it?", "Copied \n%d"}
                                  << source;
    QTest::newRow("replace, no") << "to/old.txt" << QList<bool>{false}
                                 << QStringList{"%d\nexists already. Replace it?", "Cancelled"}
                                 << QByteArray("old");
    QTest::newRow("no file name") << "to/" << QList<bool>{} << QStringList{"NoName"}
                                  << QByteArray();
    QTest::newRow("missing folder")
        << "gone/x.txt" << QList<bool>{} << QStringList{"NoDir"} << QByteArray();
    QTest::newRow("destination is a folder")
        << "to/sub" << QList<bool>{} << QStringList{"Failed \n%d\nIs a directory"} << QByteArray();
    // The file itself under another name is refused before the question to replace it.
    QTest::newRow("the file itself, typed differently")
        << "./a.txt" << QList<bool>{} << QStringList{"SameFile\n%d"} << source;
    // to/link.txt is made as a hard link of a.txt in copyFile, so the copy must see that both
    // names are one file and refuse it, leaving the source unchanged.
    QTest::newRow("a hard link of the file")
        << "to/link.txt" << QList<bool>{} << QStringList{"SameFile\n%d"} << source;
}

// A small language file maps the notice keys to single words, so the expected notices can be
// compared exactly instead of against the full English texts.
void MainFormFileCommandsTest::copyFile()
{
    QFETCH(QString, destination);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, notices);
    QFETCH(QByteArray, contentAfter);
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nlngMsg01=NoName\r\nlngMsg07=NoDir\r\n"
                                       "lngMsg16=Copied\r\nlngMsg17=Failed\r\n"
                                       "lngMsg18=Cancelled\r\nlngMsg56=SameFile\r\n");
    home.write("to/old.txt", "old");
    QDir(home.path()).mkpath(QStringLiteral("to/sub"));
    writeFile(home.path("a.txt"), QByteArray::fromStdString(numberedLines(20)));
    // Creating the hard link has to succeed, since the "a hard link of the file" row and the
    // sameFile check below rely on it.
    QVERIFY(::link(QFile::encodeName(home.path("a.txt")).constData(),
                   QFile::encodeName(home.path("to/link.txt")).constData())
            == 0);
    const auto window = startWindow();
    pageWithPickedHit(*window, home.path("a.txt").toStdString());
    // The target is the full path the answerer offers for the destination; the notices are
    // compared with %d replaced by it.
    const QString target = home.path(destination);
    {
        BoxAnswerer answerer(answers, target);
        // The answerer lives only inside this block, so every box the copy shows has been answered
        // and recorded before the contents are checked.
        trigger(*window, "ShortCutX10");
        QStringList expected;
        for (QString n : notices)
            expected << n.replace(QLatin1String("%d"), target);
        QCOMPARE(answerer.texts(), expected);
    }
    // For "replace, no" the old file must still hold "old", and for the successful rows it must
    // equal the source.
    if (!contentAfter.isEmpty()) {
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), contentAfter);
    }
    // The hard link stays one file with the source.
    QVERIFY(vx::sameFile(home.path("a.txt").toStdString(), home.path("to/link.txt").toStdString()));
    // Nothing half-written is left beside the destination.
    const QStringList left = QDir(home.path("to")).entryList(QDir::Files | QDir::Hidden);
    // Any file name starting with a dot in the destination folder would be a leftover temporary
    // file, and the test fails on it.
    for (const QString &name : left)
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
}

// A name that is not UTF-8 reaches the editor and the copy as its own bytes, and the notices
// write out the bytes they cannot show.
void MainFormFileCommandsTest::nameBytesReachTheEditorAndTheCopy()
{
    // Only the Copied notice is renamed here, so the final notice can be compared exactly.
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nlngMsg16=Copied\r\n");
    // The file name holds bytes that are not valid UTF-8, so any conversion through text on the
    // way to the editor or the copy would change them.
    const std::string name = "bad-\xff\xfe.txt";
    const std::string file = home.path().toStdString() + "/" + name;
    {
        // std::ofstream takes the std::string path as given, so the file is created under those
        // exact bytes.
        std::ofstream out(file, std::ios::binary);
        out << numberedLines(20);
    }
    const QString log = home.path("editor.log");
    const QString script = home.path("editor.sh");
    writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                      "mv \"$0.tmp\" '"
                          + log.toUtf8() + "'\n");
    ::chmod(script.toLocal8Bit().constData(), 0755);
    const auto window = startWindow();
    // With "%f %l" the editor must get the raw path and then the line number, which gives a log of
    // the path, "\n17\n".
    window->settings().Editor = "'" + script.toStdString() + "' %f %l";
    TResultPage *p = pageWithPickedHit(*window, file);
    // fileLabelText keeps the raw bytes, while the shown label writes the bytes it cannot show as
    // escapes, as the literal in the next check spells them.
    QCOMPARE(p->fileLabelText(), file);
    QVERIFY(p->fileLabel()->text().endsWith(QStringLiteral("bad-\\xFF\\xFE.txt")));

    {
        BoxAnswerer answerer;
        trigger(*window, "ShortCutX09");
        QVERIFY(runUntil([&] { return QFile::exists(log); }));
        QFile logged(log);
        QVERIFY(logged.open(QIODevice::ReadOnly));
        // The log is compared as raw bytes, so the editor must have received the name's bytes
        // unchanged.
        QCOMPARE(logged.readAll(), QByteArray::fromStdString(file + "\n17\n"));
        QVERIFY(answerer.texts().isEmpty());
    }

    // The path line on the clipboard: a file URL of the bytes, and the text the notices show.
    p->resultList()->setSelectedIndex(1);
    // Index 1 is the path line, and the list has the focus, so the copy takes that line instead of
    // a hit.
    p->resultList()->setFocus();
    trigger(*window, "ShortCutX11");
    const QMimeData *onClipboard = QGuiApplication::clipboard()->mimeData();
    QVERIFY(onClipboard);
    // The URL percent-encodes every byte except "/", so the undecodable bytes appear as %FF and
    // %FE, and the entry ends with CR LF as text/uri-list lines do.
    QCOMPARE(onClipboard->data(QStringLiteral("text/uri-list")),
             "file://" + QByteArray::fromStdString(home.path().toStdString()).toPercentEncoding("/")
                 + "/bad-%FF%FE.txt\r\n");
    QCOMPARE(onClipboard->text(), shownPath(file));

    // The copy dialog shows the name; taken as shown, the copy gets the same bytes.
    QDir(home.path()).mkpath(QStringLiteral("to"));
    const std::string folder = home.path().toStdString() + "/to/";
    // Setting the first remembered copy folder gives the copy dialog its starting folder.
    window->settings().CopyPath.set(0, folder);
    const std::string copy = folder + name;
    {
        // The answerer gives the destination as the shown text of the path, which must map back to
        // the same bytes.
        BoxAnswerer copyAnswerer({}, pathText(copy));
        trigger(*window, "ShortCutX10");
        QCOMPARE(copyAnswerer.texts(), QStringList{"Copied \n" + shownPath(copy)});
    }
    std::ifstream copied(copy, std::ios::binary);
    QVERIFY(copied.good());
    // The whole copied file is read through a stream iterator and must equal the 20 source lines.
    QCOMPARE(std::string(std::istreambuf_iterator<char>(copied), {}), numberedLines(20));
    // After the copy, the folder used stays first among the remembered copy places.
    QCOMPARE(window->settings().CopyPath.places().front(), folder);
}

// All pages are removed first, so the two built pages are the only ones and the title depends only
// on them.
void MainFormFileCommandsTest::windowTitleFollowsThePage()
{
    TestHome home;
    const auto window = startWindow();
    window->DeleteAllPage();
    window->BuildNewResultPage("first");
    window->BuildNewResultPage("second");
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    tabs->setCurrentIndex(0);
    // While a page is current, the title is "VX: " followed by that page's title.
    QCOMPARE(window->windowTitle(), QStringLiteral("VX: first"));
    tabs->setCurrentIndex(1);
    QCOMPARE(window->windowTitle(), QStringLiteral("VX: second"));
    window->DeleteCurrentPage();
    QCOMPARE(window->windowTitle(), QStringLiteral("VX: first"));
    QCOMPARE(window->applicationTitle(), QStringLiteral("VX: first"));
    window->DeleteCurrentPage();
    // With no page left, the title falls back to the application's name.
    QCOMPARE(window->windowTitle(), QStringLiteral("Vexlorin 0.72"));
}

// The history list names four result files: two exist, one is a link that exists but cannot be
// read, and one has no file, so the box has four entries to pick from in that order.
void MainFormFileCommandsTest::historyEntries()
{
    TestHome home;
    home.write("history/20240305_abc00.vx", "abc in /src/*.c\r\n");
    home.write("history/20240304_xyz00.vx", "xyz in /src/*.c\r\n");
    home.write("HistoryList.txt", "20240305_abc00.vx,20240305 abc in /src/*.c\r\n"
                                  "20240304_xyz00.vx,20240304 xyz in /src/*.c\r\n"
                                  "20240303_dir00.vx,20240303 dir in /src/*.c\r\n"
                                  "20240302_gone00.vx,20240302 gone in /src/*.c\r\n");
    // A result file that exists but fails to read, for root as for anyone: the first page of
    // the process's own memory is never mapped.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), home.path("history/20240303_dir00.vx")));
    const auto window = startWindow();
    QComboBox *box = window->historyBox();
    QCOMPARE(box->count(), 4);
    QApplication::setActiveWindow(window.get());

    {
        // A gone result file: the question, then the box shows no entry.
        BoxAnswerer answerer({false});
        box->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the
        // signal is emitted by hand to run the open path.
        emit box->activated(3);
        QCOMPARE(answerer.texts().size(), 1);
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QString());
    }
    {
        // A result file that cannot be read: the system's message.
        BoxAnswerer answerer;
        // Index 2 is the link to /proc/self/mem, so reading fails and the notice starts with the
        // system's error text.
        emit box->activated(2);
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY2(answerer.texts().front().startsWith(QLatin1String("Input/output error\n")),
                 qPrintable(answerer.texts().front()));
    }
    {
        // Delete in the open list, answered no: nothing changes; yes: entry and file go.
        box->showPopup();
        QVERIFY(box->view()->isVisible());
        // Index 1 is the xyz entry; the first Delete is answered no and the second yes, from the
        // same answerer.
        box->view()->setCurrentIndex(box->model()->index(1, 0));
        BoxAnswerer answerer({false, true});
        QTest::keyClick(box->view(), Qt::Key_Delete);
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY(answerer.texts().front().endsWith(QLatin1String("20240304 xyz in /src/*.c")));
        QCOMPARE(box->count(), 4);
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(1, 0));
        QTest::keyClick(box->view(), Qt::Key_Delete);
        // The yes answer removes both the entry and its result file, while the other result file
        // stays.
        QCOMPARE(box->count(), 3);
        QVERIFY(!home.exists("history/20240304_xyz00.vx"));
        QVERIFY(home.exists("history/20240305_abc00.vx"));
        QCOMPARE(window->historyList().entries(),
                 (std::vector<std::string>{"20240305 abc in /src/*.c", "20240303 dir in /src/*.c",
                                           "20240302 gone in /src/*.c"}));
    }
    // Esc opens the list and closes it again, and stays closed.
    trigger(*window, "ShortCutX04");
    // ShortCutX04 must open the box's list while the box is closed.
    QVERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Escape);
    // Pending events are processed, so a list that reopened after Escape would still be seen as
    // visible.
    QApplication::processEvents();
    QVERIFY(!box->view()->isVisible());
}

// The tab's tooltip is produced by sending a ToolTip help event at the centre of the page's tab,
// as hovering would, and must equal the page's history name.
void MainFormFileCommandsTest::tabHintIsTheHistoryName()
{
    TestHome home;
    const auto window = startWindow();
    TResultPage *p = window->BuildNewResultPage("named");
    p->setHistoryName(QStringLiteral("20240305_named00.vx"));
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QTabBar *bar = tabs->tabBar();
    const QPoint inTab = bar->tabRect(tabs->indexOf(p->tab1())).center();
    QHelpEvent help(QEvent::ToolTip, inTab, bar->mapToGlobal(inTab));
    QApplication::sendEvent(bar, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("20240305_named00.vx"));
}

// Emitting aboutToShow makes the menu fill itself as it would when opened; each action's caption
// is the page number, a dot and the title, and the current page is checked.
void MainFormFileCommandsTest::pageListButtonListsEveryPage()
{
    TestHome home;
    const auto window = startWindow();
    window->DeleteAllPage();
    for (const char *title : {"one", "two", "three"})
        window->BuildNewResultPage(title);
    auto *menu = window->findChild<QMenu *>(QStringLiteral("PageListMenu"));
    QVERIFY(menu);
    emit menu->aboutToShow();
    QStringList captions;
    for (QAction *item : menu->actions())
        captions << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
    // The page built last is current, so only "three" is checked.
    QCOMPARE(captions, (QStringList{"1.one", "2.two", "3.three*"}));
    // Triggering the first item switches to page "one", and the window title follows the switch.
    menu->actions().at(0)->trigger();
    QCOMPARE(window->currentPage()->title(), QStringLiteral("one"));
    QCOMPARE(window->windowTitle(), QStringLiteral("VX: one"));
}

// QTEST_MAIN supplies main with an application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainFormFileCommandsTest)
#include "mainform_filecommands_test.moc"
