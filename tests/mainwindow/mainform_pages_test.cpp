// Result pages of the real window: numbering, deleting, the selected file, the file view and
// the scroll bars.
#include "windowtest.h"

#include "mainwindow/filetextview.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <fstream>

namespace {

std::string numberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Puts a shipped language file in the home and chooses it, with more settings lines.
void useShippedLanguage(const TestHome &home, const QString &file, const QByteArray &more = {})
{
    // Nothing is inserted between the directory and `file`, so the macro's value must end in a
    // separator for this to name the shipped file.
    QFile shipped(QStringLiteral(VX_LANGUAGE_SOURCE_DIR) + file);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    home.write("language/" + file, shipped.readAll());
    // The extra lines sit in [Setup] ahead of Language=. For example, more = "ToolTip=1\r\n" and
    // file = "English.lng" give "[Setup]\r\nToolTip=1\r\nLanguage=English.lng\r\n".
    home.write("Vexseek.ini", "[Setup]\r\n" + more + "Language=" + file.toUtf8() + "\r\n");
}

// The line painted at the top of the file view.
int firstVisibleLine(const QPlainTextEdit *view)
{
    return view->cursorForPosition(QPoint(2, 2)).blockNumber();
}

} // namespace

// Each slot that has a matching _data slot is run by QTest once per data row. The _data slot
// declares the columns and adds the rows, and QFETCH reads one row's values in the test slot.
class MainFormPagesTest final : public QObject
{
    Q_OBJECT

private slots:
    void deletingPages_data();
    void deletingPages();
    void closeCommands_data();
    void closeCommands();
    void selectedFile_data();
    void selectedFile();
    void showFileText_data();
    void showFileText();
    void clickingLinesShowsTheHit();
    void hitIsMarkedInTheListAndTheView();
    void fileNameThatIsNoUtf8IsShown();
    void popupMenuFollowsTheSelection();
    void popupMenuFromTheKeyboard();
    void popupMenuSpeaksTheLanguage_data();
    void popupMenuSpeaksTheLanguage();
    void hiddenMenuShortcuts_data();
    void hiddenMenuShortcuts();
    void shortcutKeysReachTheCommands();
    void closeAllKeyAsksFirst_data();
    void closeAllKeyAsksFirst();
    void menuBarShowsEveryCommandWithItsKey();
    void menuItemsHaveTheirOwnAltLetters_data();
    void menuItemsHaveTheirOwnAltLetters();
    void menuBarIsReachedByKeyboard();
    void popupMenuShowsShortcuts();
    void helpKeyOpensTheHelpPage_data();
    void helpKeyOpensTheHelpPage();
    void listScrollbar_data();
    void listScrollbar();
    void fileViewScrollbar();
    void millionLinePage();
    void longTextsDoNotWidenTheWindow();
    void windowWithPagesGoesCleanly_data();
    void windowWithPagesGoesCleanly();

private:
    // A page over a.txt (40 lines), gone.txt (never created) and b.txt.
    TResultPage *buildBlockPage(TVXMainForm &window, const QTemporaryDir &tree);
};

// Tab 0 is the welcome page, numbered 0, and the extra pages are numbered from 1. pickTab -1
// leaves the newest page current. currentAfter -1 means no page is current afterwards. nextCaption
// is the caption of a page built after the deletion. For example, in the first row pages 0 to 3
// exist and 3 is deleted, so 2 becomes current and the next page gets number 4, "4.next".
void MainFormPagesTest::deletingPages_data()
{
    QTest::addColumn<int>("extraPages");
    QTest::addColumn<int>("pickTab");
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QString>("nextCaption");

    QTest::newRow("rightmost goes, its left neighbour becomes current")
        << 3 << -1 << "current" << 2 << "4.next";
    QTest::newRow("middle goes, its left neighbour becomes current")
        << 3 << 2 << "current" << 1 << "4.next";
    QTest::newRow("first goes, its right neighbour becomes current")
        << 3 << 0 << "current" << 1 << "4.next";
    // With no extra pages the welcome page itself is deleted, and the next page still gets 1, not
    // 0.
    QTest::newRow("the only page goes, none is current") << 0 << -1 << "current" << -1 << "1.next";
    // Pages 0, 1 and 2 all go, and numbering goes on at 3.
    QTest::newRow("all go, none is current") << 2 << -1 << "all" << -1 << "3.next";
}

void MainFormPagesTest::deletingPages()
{
    QFETCH(int, extraPages);
    QFETCH(int, pickTab);
    QFETCH(QString, deletion);
    QFETCH(int, currentAfter);
    QFETCH(QString, nextCaption);

    TestHome home;
    const auto window = startWindow();
    auto *tabs = window->findChild<QTabWidget *>("PageControl1");
    auto *lower = window->findChild<QTabWidget *>("PageControl2");
    // A caption is "<number>.<name>", and each new page becomes current. QString::arg replaces
    // both %1 markers, so the second page must read "2.p2".
    for (int i = 1; i <= extraPages; ++i) {
        TResultPage *p = window->BuildNewResultPage(QStringLiteral("p%1").arg(i));
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("%1.p%1").arg(i));
        QCOMPARE(window->currentPage(), p);
    }
    if (pickTab >= 0) {
        // setCurrentIndex emits currentChanged, as a click on the tab does. Here the tab index
        // equals the page number because no page has been deleted yet.
        tabs->setCurrentIndex(pickTab); // as a click on the tab does
        QCOMPARE(window->currentPage()->number(), pickTab);
        if (pickTab > 0) // tab 0 is the welcome page
            QCOMPARE(window->applicationTitle(), QStringLiteral("VX: p%1").arg(pickTab));
    }
    // The number is read before the deletion, because afterwards currentPage names another page or
    // none.
    const int doomed = window->currentPage()->number();
    if (deletion == "all")
        window->DeleteAllPage();
    else
        window->DeleteCurrentPage();

    // Each page's widgets carry its number in their object names: FlatListBoxX<n> for the list,
    // Tab1X<n> for the upper tab and Tab2X<n> for the lower tab. findChild would still find hidden
    // widgets, so these checks show the widgets are no longer children of the window.
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("FlatListBoxX%1").arg(doomed)));
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("Tab2X%1").arg(doomed)));
    // Without any page, the selected file is an empty string. Both scrollbar updates must then
    // return without reaching a page.
    if (currentAfter < 0) {
        QCOMPARE(window->currentPage(), nullptr);
        QCOMPARE(window->GetSelectedFile(true), std::string());
        window->UpdateListScrollbar();
        window->UpdateFileViewScrollbar();
    } else {
        QCOMPARE(window->currentPage()->number(), currentAfter);
        // The upper and lower tab controls must switch together to the same page number.
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("Tab1X%1").arg(currentAfter));
        QCOMPARE(lower->currentWidget()->objectName(), QStringLiteral("Tab2X%1").arg(currentAfter));
    }
    // Numbers are never used twice.
    window->BuildNewResultPage("next");
    QCOMPARE(tabs->tabText(tabs->count() - 1), nextCaption);
}

// `command` completes the button name FlatButton<command>; the row names show 12 as Close File and
// 13 as Close All. `answer` is the reply given to the question and `questions` how many boxes
// appeared. `closed` means the window is hidden afterwards.
void MainFormPagesTest::closeCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("pagesAfter");
    QTest::addColumn<bool>("closed");

    QTest::newRow("close file with pages deletes one") << "12" << 3 << false << 0 << 2 << false;
    QTest::newRow("close file without pages asks, no") << "12" << 0 << false << 1 << 0 << false;
    QTest::newRow("close file without pages asks, yes") << "12" << 0 << true << 1 << 0 << true;
    // Close All deletes the three pages first and only then asks whether to quit.
    QTest::newRow("close all asks after deleting, no") << "13" << 3 << false << 1 << 0 << false;
    QTest::newRow("close all asks after deleting, yes") << "13" << 3 << true << 1 << 0 << true;
    QTest::newRow("close all without pages closes at once") << "13" << 0 << false << 0 << 0 << true;
}

void MainFormPagesTest::closeCommands()
{
    QFETCH(QString, command);
    QFETCH(int, pages);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(int, pagesAfter);
    QFETCH(bool, closed);

    TestHome home;
    // Short language texts let the question be compared exactly. The window joins lngMsg19 and
    // lngMsg24 as "Nothing left.\n  Quit?", with a newline and two blanks between them.
    home.write("language/English.lng",
               "[MainForm]\r\nlngMsg19=Nothing left.\r\nlngMsg24=Quit?\r\n");
    const auto window = startWindow();
    // The welcome page is removed first, so `pages` counts every page the window holds.
    window->DeleteAllPage();
    for (int i = 0; i < pages; ++i)
        window->BuildNewResultPage("p");
    // The answerer supplies `answer` as the reply to a question, and its texts() are compared
    // below.
    BoxAnswerer answerer({answer});
    QTest::mouseClick(window->findChild<QWidget *>("FlatButton" + command), Qt::LeftButton);
    QCOMPARE(answerer.texts().size(), questions);
    if (questions > 0)
        QCOMPARE(answerer.texts().at(0), QStringLiteral("Nothing left.\n  Quit?"));
    QCOMPARE(window->pageCount(), pagesAfter);
    // Closing shows up as the window no longer being visible.
    QCOMPARE(!window->isVisible(), closed);
}

// Writes a.txt with 40 lines and b.txt with one line, then lists 13 result lines that cover each
// line kind the selection has to tell apart. QDir::setCurrent changes the process's working
// directory, and the change lasts beyond this call. That is what makes the decoy reachable by the
// bare name that row 9 holds.
TResultPage *MainFormPagesTest::buildBlockPage(TVXMainForm &window, const QTemporaryDir &tree)
{
    const std::string a = tree.filePath("a.txt").toStdString();
    const std::string b = tree.filePath("b.txt").toStdString();
    QFile fileA(QString::fromStdString(a));
    fileA.open(QIODevice::WriteOnly);
    fileA.write(numberedLines(40).c_str());
    fileA.close();
    QFile fileB(QString::fromStdString(b));
    fileB.open(QIODevice::WriteOnly);
    fileB.write("b text\r\n");
    fileB.close();
    // A hit line that happens to name a file of the working directory is still no path line.
    QFile decoy(tree.filePath("(4) hit in a vanished file"));
    decoy.open(QIODevice::WriteOnly);
    decoy.close();
    QDir::setCurrent(tree.path());
    TResultPage *p = window.BuildNewResultPage("abc");
    p->appendResultLines({
        "abc in " + tree.path().toStdString() + "/*.txt", // 0 description
        a,                                                // 1 path line
        "(17) line 17",                                   // 2 hit
        "(2x) a letter in the number",                    // 3
        "(5 no closing bracket",                          // 4
        "   2 lines found",                               // 5 count line
        std::string(40, '-'),                             // 6 separator
        "",                                               // 7 empty
        tree.filePath("gone.txt").toStdString(),          // 8 a file that is not there
        "(4) hit in a vanished file",                     // 9
        "   ",                                            // 10 blanks only
        "  " + b + "  ",                                  // 11 path line with blanks
        "(3) b hit",                                      // 12
    });
    return p;
}

void MainFormPagesTest::selectedFile_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("withLine");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no selection") << -1 << true << QString();
    QTest::newRow("description line") << 0 << true << QString();
    QTest::newRow("path line") << 1 << true << "a.txt /0";
    QTest::newRow("hit line") << 2 << true << "a.txt /17";
    QTest::newRow("hit line without number") << 2 << false << "a.txt";
    QTest::newRow("letter in the number") << 3 << true << "a.txt /0";
    QTest::newRow("no closing bracket") << 4 << true << "a.txt /0";
    QTest::newRow("count line") << 5 << true << "a.txt /0";
    QTest::newRow("separator line") << 6 << true << QString();
    QTest::newRow("empty line") << 7 << true << QString();
    QTest::newRow("vanished file") << 9 << true << QString();
    QTest::newRow("blank line") << 10 << true << QString();
    QTest::newRow("path line with blanks") << 12 << true << "b.txt /3";
}

void MainFormPagesTest::selectedFile()
{
    QFETCH(int, row);
    QFETCH(bool, withLine);
    QFETCH(QString, expected);
    TestHome home;
    QTemporaryDir tree;
    const auto window = startWindow();
    TResultPage *p = buildBlockPage(*window, tree);
    p->resultList()->setSelectedIndex(row);
    // filePath turns "a.txt /17" into "<tree>/a.txt /17", the "<path> /<line>" form
    // GetSelectedFile returns when asked for the line.
    QCOMPARE(QString::fromStdString(window->GetSelectedFile(withLine)),
             expected.isEmpty() ? QString() : tree.filePath(expected));
}

// CR LF, a lone CR and a lone LF each end a line, and the trailing LF adds no empty last line. A
// NUL among the first 30 bytes puts the lngMsg02 text into the view. An empty file leaves the view
// as it was.
void MainFormPagesTest::showFileText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");

    QTest::newRow("text with every line end")
        << QByteArray("one\r\ntwo\rthree\nfour\n") << "one\ntwo\nthree\nfour";
    QTest::newRow("five bytes") << QByteArray("hello") << "hello";
    QTest::newRow("UTF-8 Chinese") << QByteArray("中文內容\r\n第二行") << "中文內容\n第二行";
    QTest::newRow("NUL in the first 30 bytes") << QByteArray("abc\0def", 7) << "Not text.";
    QTest::newRow("empty file keeps the view") << QByteArray() << "previous";
}

void MainFormPagesTest::showFileText()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nlngMsg02=Not text.\r\n");
    home.write("shown.txt", content);
    const auto window = startWindow();
    QPlainTextEdit *view = window->currentPage()->fileView();
    // This known text lets the empty-file row show that the view was not touched.
    view->setPlainText("previous");
    BoxAnswerer answerer;
    window->ShowFileText(home.path("shown.txt").toStdString());
    QCOMPARE(view->toPlainText(), shown);
    // The window reports vxReadSelFile after ShowFileText in every row, including the "Not text."
    // and empty-file rows.
    QCOMPARE(window->runState(), RunState::vxReadSelFile);
    // No row raises a message box; even a file that is not text is reported inside the view.
    QVERIFY(answerer.texts().isEmpty());
}

void MainFormPagesTest::clickingLinesShowsTheHit()
{
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nlngMsg06=Missing:\r\n");
    QTemporaryDir tree;
    const auto window = startWindow();
    TResultPage *p = buildBlockPage(*window, tree);
    TResultListView *list = p->resultList();
    QPlainTextEdit *view = p->fileView();
    // Clicks the centre of a row's rectangle in the list viewport, as a person's click would.
    const auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(p->resultModel()->index(row, 0)).center());
    };
    const QString a = tree.filePath("a.txt");

    click(2); // the hit of line 17 puts line 17 at the top
    QCOMPARE(p->fileLabel()->text(), a);
    QCOMPARE(p->fileLabelHint(), (a + " /17").toStdString());
    QCOMPARE(firstVisibleLine(view), 16);
    QCOMPARE(view->document()->findBlockByNumber(16).text(), QStringLiteral("line 17"));
    QCOMPARE(p->fileViewScrollbar()->value(), 17);

    // The appended marker would vanish if a.txt were loaded again. Its survival after clicking row
    // 5 shows that the same file is only scrolled back to its start.
    view->appendPlainText("not reloaded");
    click(5); // the count line of the same file: its beginning, without loading it again
    QCOMPARE(firstVisibleLine(view), 0);
    QVERIFY(view->toPlainText().endsWith("not reloaded"));

    // The hint still ends in " /0" from the count line, so neither the separator nor the
    // description line changed the shown file.
    click(6); // a separator line changes nothing
    QCOMPARE(p->fileLabelHint(), (a + " /0").toStdString());
    click(0); // nor does the description line
    QCOMPARE(p->fileLabelHint(), (a + " /0").toStdString());

    // A file that vanished after it was listed: the walk finds no file, nothing happens.
    QFile::remove(tree.filePath("b.txt"));
    BoxAnswerer answerer;
    click(12);
    QCOMPARE(p->fileLabel()->text(), a);
    QVERIFY(answerer.texts().isEmpty());
    // Between selection and loading it is reported.
    window->ShowFileText(tree.filePath("b.txt").toStdString());
    QCOMPARE(answerer.texts(), QStringList{"Missing:\n" + tree.filePath("b.txt")});
    QVERIFY(view->toPlainText().endsWith("not reloaded"));
}

// Whether any pixel of the rectangle has exactly that colour.
bool holdsColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    // The rectangle is clamped to the image, so rows partly outside the viewport are not read out
    // of range. QRect's right() and bottom() are inclusive, hence <=. An empty rectangle yields
    // false, and the first exact match returns at once.
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The search text is marked in the hit lines of the list; a chosen hit is marked in the file
// view and scrolled into sight, also far along a long line.
void MainFormPagesTest::hitIsMarkedInTheListAndTheView()
{
    TestHome home;
    QTemporaryDir tree;
    // A 100000-character line with "Needle" at column 50000 puts the hit far to the right of any
    // view. Its capital N differs from the lower-case search word.
    std::string longLine(100000, 'x');
    longLine.replace(50000, 6, "Needle");
    {
        // The inner scope closes the stream, flushing the file before the window reads it. Binary
        // mode writes the \n line ends unchanged.
        std::ofstream out(tree.filePath("long.txt").toStdString(), std::ios::binary);
        out << "first\n" << longLine << "\nneedle and NEEDLE\n";
    }
    const auto window = startWindow();
    // A fixed size fixes which rows the viewport paints, so the rows checked below are on screen.
    window->resize(900, 700);
    TResultPage *p = window->BuildNewResultPage("needle");
    p->setSearchWords("needle", false, false);
    const std::string path = tree.filePath("long.txt").toStdString();
    p->appendResultLines({"needle in " + tree.path().toStdString() + "/*.txt", path,
                          "   (2): " + longLine.substr(49900, 106), "   (3): needle and NEEDLE",
                          "   (3): needle and NEEDLE", "Found \"needle \"  3  times."});
    TResultListView *list = p->resultList();
    const auto rowRect = [&](int row) {
        return list->visualRect(p->resultModel()->index(row, 0));
    };

    // The exact colour the list paints behind marked text. grab renders the viewport into an image
    // to search it pixel by pixel.
    const QColor marked(255, 221, 51);
    const QImage painted = list->viewport()->grab().toImage();
    // Rows 0 and 5 both contain the search word, yet only hit row 3 is painted with the mark.
    QVERIFY(!holdsColour(painted, rowRect(0), marked)); // the description line holds the words
    QVERIFY(holdsColour(painted, rowRect(3), marked));
    QVERIFY(!holdsColour(painted, rowRect(5), marked));

    auto *view = qobject_cast<FileTextView *>(p->fileView());
    QVERIFY(view);
    const auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(row).center());
    };
    // `line` is one-based, so block line-1 is used, and `column` counts characters from the start
    // of that block. The check passes only when the cursor's whole rectangle lies inside the
    // viewport.
    const auto inSight = [&](int line, int column) {
        QTextCursor cursor(view->document()->findBlockByNumber(line - 1));
        cursor.setPosition(cursor.position() + column);
        const QRect r = view->cursorRect(cursor);
        return r.left() >= 0 && r.right() <= view->viewport()->width() && r.top() >= 0
               && r.bottom() <= view->viewport()->height();
    };

    click(2);
    QCOMPARE(view->markedLine(), 2);
    QCOMPARE(view->extraSelections().size(), 2); // the line and its one hit
    QCOMPARE(view->extraSelections().at(1).cursor.selectionStart()
                 - view->document()->findBlockByNumber(1).position(),
             50000);
    QVERIFY(inSight(2, 50000));
    QVERIFY(inSight(2, 50006));

    click(4); // the second hit of line 3: back to the line's start, both hits marked
    QCOMPARE(view->markedLine(), 3);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
    const QList<QTextEdit::ExtraSelection> marks = view->extraSelections();
    QCOMPARE(marks.size(), 3);
    QCOMPARE(marks.at(2).cursor.selectedText(), QStringLiteral("NEEDLE"));
    QVERIFY(marks.at(2).format.background() != marks.at(1).format.background());

    // The gutter is as wide as the longest line number needs.
    const int narrow = view->lineNumberAreaWidth();
    QVERIFY(view->lineNumberArea()->isVisible());
    QCOMPARE(view->lineNumberArea()->width(), narrow);
    view->setPlainText(QString::fromStdString(numberedLines(100000)));
    QVERIFY(view->lineNumberAreaWidth() > narrow);
    QCOMPARE(view->markedLine(), 0);
    QVERIFY(view->extraSelections().isEmpty());
}

void MainFormPagesTest::fileNameThatIsNoUtf8IsShown()
{
    TestHome home;
    QTemporaryDir tree;
    // Byte 0xE9 on its own is not valid UTF-8. The name's bytes must come back unchanged from the
    // selection, the label and the file loading.
    const std::string name = tree.path().toStdString() + "/caf\xe9.txt"; // Latin-1 bytes
    {
        std::ofstream out(name, std::ios::binary);
        out << "first\nsecond\n";
    }
    const auto window = startWindow();
    TResultPage *p = window->BuildNewResultPage("second");
    p->appendResultLines(
        {"second in " + tree.path().toStdString() + "/*.txt", name, "(2): second"});
    p->resultList()->setSelectedIndex(2);
    // The selected file is the name's exact bytes plus " /2", the number from the hit "(2):
    // second".
    QCOMPARE(window->GetSelectedFile(true), name + " /2");
    QTest::mouseClick(p->resultList()->viewport(), Qt::LeftButton, {},
                      p->resultList()->visualRect(p->resultModel()->index(2, 0)).center());
    QCOMPARE(p->fileLabelText(), name);
    QCOMPARE(p->fileView()->toPlainText(), QStringLiteral("first\nsecond"));
}

void MainFormPagesTest::popupMenuFollowsTheSelection()
{
    TestHome home;
    QTemporaryDir tree;
    const auto window = startWindow();
    TResultPage *p = buildBlockPage(*window, tree);
    TResultListView *list = p->resultList();
    auto *menu = window->findChild<QMenu *>("PopupMenu1");
    // Clicks the row with the given button, then sends the context menu event the list would
    // receive at the same point. It collects the object names of the enabled, non-separator items
    // and hides the menu before returning them.
    const auto enabledItems = [&](int row, Qt::MouseButton button = Qt::LeftButton) {
        const QRect rect = list->visualRect(p->resultModel()->index(row, 0));
        QTest::mouseClick(list->viewport(), button, {}, rect.center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                                list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &event);
        QStringList names;
        for (const QAction *action : menu->actions())
            if (action->isEnabled() && !action->isSeparator())
                names << action->objectName();
        menu->hide();
        return names;
    };
    // A right click alone selects the line and shows its file, so the menu acts on it.
    // Replace... acts on the whole content page, whichever line is chosen.
    QCOMPARE(enabledItems(2, Qt::RightButton),
             (QStringList{"N2", "N9", "N4", "N1", "N6", "N7", "N10", "N11"}));
    QCOMPARE(p->fileLabelText(), std::string(p->resultModel()->line(1)));
    QCOMPARE(enabledItems(0), (QStringList{"N6", "N7", "N10", "N11"}));
    QCOMPARE(enabledItems(2), (QStringList{"N2", "N9", "N4", "N1", "N6", "N7", "N10", "N11"}));
    // No language file is written in this home, and the first item's caption is expected to be the
    // Chinese text.
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("開啟此檔案"));
}

// The Menu key and Shift+F10 open the popup menu at the chosen line, or at the file view's
// cursor.
void MainFormPagesTest::popupMenuFromTheKeyboard()
{
    TestHome home;
    QTemporaryDir tree;
    const auto window = startWindow();
    // Showing and activating the window lets key presses reach the focused widget and gives the
    // menu real screen coordinates.
    window->show();
    QApplication::setActiveWindow(window.get());
    TResultPage *p = buildBlockPage(*window, tree);
    TResultListView *list = p->resultList();
    auto *menu = window->findChild<QMenu *>("PopupMenu1");
    const QRect line = list->visualRect(p->resultModel()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        list->setFocus();
        QTest::keySequence(list, key);
        QVERIFY2(menu->isVisible(), qPrintable(key.toString()));
        // The menu opens at the chosen line: its geometry must contain the global point one pixel
        // right of and below row 2's bottom-left corner.
        QVERIFY(menu->geometry().contains(list->viewport()->mapToGlobal(line.bottomLeft())
                                          + QPoint(1, 1)));
        QVERIFY(menu->actions().at(0)->isEnabled()); // it acts on the chosen line's file
        menu->hide();
    }
    QPlainTextEdit *view = p->fileView();
    view->setFocus();
    // From the file view, Shift+F10 also opens the popup, placed at the view's cursor.
    QTest::keySequence(view, QKeySequence(Qt::SHIFT | Qt::Key_F10));
    QVERIFY(menu->isVisible());
    menu->hide();
}

// The popup menu and the button hints come from the language file, in both shipped languages.
void MainFormPagesTest::popupMenuSpeaksTheLanguage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("searchHint");
    QTest::newRow("English") << "English.lng"
                             << QStringList{"Open This File",
                                            "Open This Folder",
                                            "",
                                            "Copy to Clipboard",
                                            "Copy File to Folder",
                                            "",
                                            "Close File",
                                            "Close All Files",
                                            "",
                                            "Save page as...",
                                            "",
                                            "Replace...",
                                            "Undo replace"}
                             << "Search in Many Files (Ctrl+S, F3)";
    QTest::newRow("Chinese") << "TraditionalChinese.lng" << QStringList{"開啟此檔案",
                                                                        "開啟此目錄",
                                                                        "",
                                                                        "複製到剪貼簿",
                                                                        "複製檔案到目錄",
                                                                        "",
                                                                        "關閉檔案",
                                                                        "關閉全部檔案",
                                                                        "",
                                                                        "另存此頁為...",
                                                                        "",
                                                                        "取代...",
                                                                        "復原取代"}
                             << "多重檔案搜尋(Ctrl+S, F3)";
}

void MainFormPagesTest::popupMenuSpeaksTheLanguage()
{
    QFETCH(QString, file);
    QFETCH(QStringList, captions);
    QFETCH(QString, searchHint);
    TestHome home;
    // ToolTip=1 goes into [Setup] ahead of Language=, and with it the button is expected to carry
    // the hint text.
    useShippedLanguage(home, file, "ToolTip=1\r\n");
    const auto window = startWindow();
    QStringList shown;
    for (const QAction *action : window->findChild<QMenu *>("PopupMenu1")->actions())
        shown << action->text();
    QCOMPARE(shown, captions);
    QCOMPARE(window->findChild<QWidget *>("FlatButton2")->toolTip(), searchHint);
}

void MainFormPagesTest::hiddenMenuShortcuts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("key");
    // Each row is named after the action's object name and holds its caption and its single key
    // sequence.
    const auto row = [](const char *item, const char *caption, QKeySequence key) {
        QTest::newRow(item) << QString(item) << QString(caption) << key;
    };
    // Three actions reach Start/Stop (Ctrl+S, F3, Ctrl+F), and two reach Refresh (F5, Ctrl+R).
    row("ShortCutX01", "Start/Stop", QKeySequence(Qt::CTRL | Qt::Key_S));
    row("ShortCutX01x1", "Start/Stop2", QKeySequence(Qt::Key_F3));
    row("ShortCutX01x2", "Start/Stop3", QKeySequence(Qt::CTRL | Qt::Key_F));
    row("ShortCutX02", "Pause", QKeySequence(Qt::Key_F4));
    row("ShortCutX03", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    row("ShortCutX04", "Hisroty", QKeySequence(Qt::Key_Escape));
    row("ShortCutX06", "Setup", QKeySequence(Qt::ALT | Qt::Key_S));
    row("ShortCutX07", "Project", QKeySequence(Qt::CTRL | Qt::Key_P));
    row("ShortCutX08", "Open Dir", QKeySequence(Qt::ALT | Qt::Key_O));
    row("ShortCutX09", "Open File", QKeySequence(Qt::CTRL | Qt::Key_O));
    row("ShortCutX10", "Copy File", QKeySequence(Qt::ALT | Qt::Key_C));
    row("ShortCutX11", "Copy ClippBrd", QKeySequence(Qt::CTRL | Qt::Key_C));
    row("ShortCutX12", "Close File", QKeySequence(Qt::ALT | Qt::Key_X));
    row("ShortCutX13", "Close All", QKeySequence(Qt::CTRL | Qt::Key_X));
    row("ShortCutX14", "Refresh", QKeySequence(Qt::Key_F5));
    row("ShortCutX15", "Refresh", QKeySequence(Qt::CTRL | Qt::Key_R));
}

// A QAction's shortcut fires only while the action belongs to a visible widget. Being in the
// window's own actions keeps each key alive even though MainMenu1 is not visible.
void MainFormPagesTest::hiddenMenuShortcuts()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, key);
    TestHome home;
    const auto window = startWindow();
    auto *action = window->findChild<QAction *>(item);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), key);
    QVERIFY(window->actions().contains(action));
    QVERIFY(!window->findChild<QWidget *>("MainMenu1")->isVisible());
}

// The window starts with the welcome page, so there are three pages. Alt+X closes the current one
// and leaves two. Ctrl+X asks twice: yes to closing all, then no to quitting, which leaves none.
void MainFormPagesTest::shortcutKeysReachTheCommands()
{
    TestHome home;
    const auto window = startWindow();
    window->BuildNewResultPage("a");
    window->BuildNewResultPage("b");
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
    QCOMPARE(window->pageCount(), 2);
    BoxAnswerer answerer({true, false});
    QTest::keyClick(window.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(window->pageCount(), 0);
    QCOMPARE(answerer.texts().size(), 2);
    // The question box took the active window, and the next key must reach the main window again.
    QApplication::setActiveWindow(window.get()); // back from the question
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window->isVisible());
}

// A one-page window is closed at once, and only the quit question follows. With three pages,
// lngMsg70 is asked first, its %1 filled with 3. A "no" there stops everything, and the quit
// question is never asked.
void MainFormPagesTest::closeAllKeyAsksFirst_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("pagesAfter");
    const QString closeAll = QStringLiteral("Close all 3 pages?");
    const QString quit = QStringLiteral("Nothing left.\n  Quit?");
    QTest::newRow("one page: no question before closing")
        << 1 << QList<bool>{false} << QStringList{quit} << 0;
    QTest::newRow("three pages, no: all stay")
        << 3 << QList<bool>{false} << QStringList{closeAll} << 3;
    QTest::newRow("three pages, yes: all go")
        << 3 << QList<bool>{true, false} << QStringList{closeAll, quit} << 0;
}

// Ctrl+X is "cut" elsewhere: with more than one page it asks before closing them.
void MainFormPagesTest::closeAllKeyAsksFirst()
{
    QFETCH(int, pages);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, questions);
    QFETCH(int, pagesAfter);
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nlngMsg19=Nothing left.\r\nlngMsg24=Quit?\r\n"
                                       "lngMsg70=Close all %1 pages?\r\n");
    const auto window = startWindow();
    // The welcome page goes first so that exactly `pages` pages exist before Ctrl+X.
    window->DeleteAllPage();
    for (int i = 0; i < pages; ++i)
        window->BuildNewResultPage("p");
    QApplication::setActiveWindow(window.get());
    BoxAnswerer answerer(answers);
    QTest::keyClick(window.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(answerer.texts(), questions);
    QCOMPARE(window->pageCount(), pagesAfter);
    // Every row ends with the window still visible, since quitting is answered no or never asked.
    QVERIFY(window->isVisible());
}

void MainFormPagesTest::menuBarShowsEveryCommandWithItsKey()
{
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nmbar15=Open &File\r\nmbar21=Close &All\r\n");
    const auto window = startWindow();
    // MenuBar2 must be the window's own menu bar, not a separate widget.
    auto *bar = window->findChild<QMenuBar *>("MenuBar2");
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(window->menuBar(), bar);
    const QList<std::pair<const char *, QString>> keyed
        = {{"MenuStart", "Ctrl+S"},    {"MenuPause", "F4"},        {"MenuHistory", "Esc"},
           {"MenuRefresh", "F5"},      {"MenuQuit", "Ctrl+Q"},     {"MenuOpenFile", "Ctrl+O"},
           {"MenuOpenDir", "Alt+O"},   {"MenuCopy", "Ctrl+C"},     {"MenuCopyFile", "Alt+C"},
           {"MenuClose", "Alt+X"},     {"MenuCloseAll", "Ctrl+X"}, {"MenuSetup", "Alt+S"},
           {"MenuProjects", "Ctrl+P"}, {"MenuHelpPage", "F1"}};
    // Each text ends in a tab and the key's name, so the menu shows the key. The action itself
    // carries no shortcut, which leaves the key to the hidden window action that already holds it.
    for (const auto &[name, key] : keyed) {
        auto *action = window->findChild<QAction *>(name);
        QVERIFY2(action, name);
        QVERIFY2(action->text().endsWith(QLatin1Char('\t') + key), qPrintable(action->text()));
        // Shown only: the key stays with the window's own action, or it would do nothing.
        QVERIFY(action->shortcut().isEmpty());
    }
    // The caption comes from mbar15 in the language file, and the window appends the tab and the
    // key.
    QCOMPARE(window->findChild<QAction *>("MenuOpenFile")->text(),
             QStringLiteral("Open &File\tCtrl+O"));
    // Every command of the tool column is on a menu.
    for (const char *name : {"MenuSavePage", "MenuSysInfo", "MenuAbout"})
        QVERIFY2(!window->findChild<QAction *>(name)->text().isEmpty(), name);
    // A command from the menu does what its key does: Close All asks first with two pages.
    window->DeleteAllPage();
    window->BuildNewResultPage("a");
    window->BuildNewResultPage("b");
    BoxAnswerer answerer({false});
    window->findChild<QAction *>("MenuCloseAll")->trigger();
    QCOMPARE(answerer.texts().size(), 1);
    QCOMPARE(window->pageCount(), 2);
}

void MainFormPagesTest::menuItemsHaveTheirOwnAltLetters_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English.lng";
    QTest::newRow("Chinese") << "TraditionalChinese.lng";
}

// Each title of the menu bar, and each item inside one menu, has an Alt letter no other
// there has.
void MainFormPagesTest::menuItemsHaveTheirOwnAltLetters()
{
    QFETCH(QString, language);
    TestHome home;
    useShippedLanguage(home, language);
    const auto window = startWindow();
    // Takes the caption before the tab and asks QKeySequence::mnemonic for its Alt letter; a
    // caption without one fails. The map keyed by that sequence catches a letter used twice and
    // reports both captions. A failed QVERIFY returns only from this lambda.
    const auto ownLetters = [](const QList<QAction *> &actions) {
        std::map<QKeySequence, QString> taken;
        for (const QAction *action : actions) {
            if (action->isSeparator())
                continue;
            const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
            const QKeySequence key = QKeySequence::mnemonic(text);
            QVERIFY2(!key.isEmpty(), qPrintable(text));
            const auto [it, fresh] = taken.emplace(key, text);
            QVERIFY2(fresh, qPrintable(it->second + " and " + text));
        }
    };
    auto *bar = window->findChild<QMenuBar *>("MenuBar2");
    // The bar's titles are checked against each other, then each title's menu on its own. Letters
    // may repeat between different menus.
    ownLetters(bar->actions());
    for (const QAction *title : bar->actions())
        ownLetters(title->menu()->actions());
}

void MainFormPagesTest::menuBarIsReachedByKeyboard()
{
    TestHome home;
    home.write("language/English.lng", "[MainForm]\r\nmbar01=&Page\r\n");
    const auto window = startWindow();
    QApplication::setActiveWindow(window.get());
    auto *menu = window->findChild<QMenu *>("MenuPage");
    // "&Page" from mbar01 gives the Page menu Alt+P. runUntil waits because the menu opens through
    // the event loop, and Escape closes it again.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier);
    QVERIFY(runUntil([menu] { return menu->isVisible(); }));
    QTest::keyClick(menu, Qt::Key_Escape);
}

void MainFormPagesTest::popupMenuShowsShortcuts()
{
    TestHome home;
    const auto window = startWindow();
    // The popup items hold the same keys as the window's hidden actions. WidgetShortcut makes each
    // one active only while the menu itself has focus. Two window-wide actions holding the same
    // key would be ambiguous, and neither would fire.
    const QList<std::pair<const char *, QKeySequence>> keys
        = {{"N2", QKeySequence(Qt::CTRL | Qt::Key_O)}, {"N9", QKeySequence(Qt::ALT | Qt::Key_O)},
           {"N4", QKeySequence(Qt::CTRL | Qt::Key_C)}, {"N1", QKeySequence(Qt::ALT | Qt::Key_C)},
           {"N6", QKeySequence(Qt::ALT | Qt::Key_X)},  {"N7", QKeySequence(Qt::CTRL | Qt::Key_X)}};
    for (const auto &[name, key] : keys) {
        auto *item = window->findChild<QMenu *>("PopupMenu1")->findChild<QAction *>(name);
        QVERIFY2(item, name);
        QCOMPARE(item->shortcut(), key);
        QVERIFY(item->isShortcutVisibleInContextMenu());
        QCOMPARE(item->shortcutContext(), Qt::WidgetShortcut);
    }
    // The window's keys still work with the popup's items holding the same ones.
    window->BuildNewResultPage("a");
    window->BuildNewResultPage("b");
    const int pages = window->pageCount();
    QApplication::setActiveWindow(window.get());
    // Alt+X still reaches the window's Close File command while the popup item holds the same key.
    QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
    QCOMPARE(window->pageCount(), pages - 1);
}

void MainFormPagesTest::helpKeyOpensTheHelpPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("English") << "English.lng"
                             << "Vexlorin searches the contents";
    QTest::newRow("Chinese") << "TraditionalChinese.lng"
                             << "Vexlorin 一次搜尋";
}

void MainFormPagesTest::helpKeyOpensTheHelpPage()
{
    QFETCH(QString, language);
    QFETCH(QString, firstLine);
    TestHome home;
    useShippedLanguage(home, language);
    const auto window = startWindow();
    QApplication::setActiveWindow(window.get());
    QString shown;
    // The zero-time timer is queued before F1. Inside the help dialog's modal loop it reads
    // HelpText and accepts the dialog, and keyClick returns only after that. If no modal dialog is
    // open when it fires, `shown` stays empty and the check below fails.
    QTimer::singleShot(0, [&shown] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        shown = dlg->findChild<QTextBrowser *>("HelpText")->toPlainText();
        dlg->accept();
    });
    QTest::keyClick(window.get(), Qt::Key_F1);
    QVERIFY2(shown.startsWith(firstLine), qPrintable(shown));
    // The help text must list the Ctrl+X key among its contents.
    QVERIFY2(shown.contains("Ctrl+X"), qPrintable(shown));
}

void MainFormPagesTest::listScrollbar_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("3 lines") << 3;
    QTest::newRow("500 lines") << 500;
}

void MainFormPagesTest::listScrollbar()
{
    QFETCH(int, lines);
    TestHome home;
    const auto window = startWindow();
    TResultPage *p = window->BuildNewResultPage("many");
    std::vector<std::string> batch;
    for (int i = 0; i < lines; ++i)
        batch.push_back("line " + std::to_string(i));
    p->appendResultLines(batch);
    window->UpdateListScrollbar();

    TResultListView *list = p->resultList();
    QScrollBar *bar = p->listScrollbar();
    // `fit` is how many lines the list shows: the height less 4, divided by the item height plus
    // 2. For example, a 440-pixel list with 20-pixel items gives 436 / 22 = 19. The bar appears
    // only once the lines reach `fit`, so the 3-line row hides it.
    const int fit = (list->height() - 4) / (list->itemHeight() + 2);
    QVERIFY(fit > 3 && fit < 500);
    QCOMPARE(bar->isVisible(), fit <= lines);
    if (!bar->isVisible())
        return;
    // With 500 lines and a fit of 19, the maximum is 481 and the page step is 32. A page step is
    // never below 32, even when fewer lines fit.
    QCOMPARE(bar->maximum(), lines - fit);
    QCOMPARE(bar->pageStep(), std::max(fit, 32));

    // The bar moves the list and leaves the selection; the list's keys move the selection,
    // scroll it into view and the bar follows.
    list->setSelectedIndex(1);
    // triggerAction with SliderMove applies the slider position as a drag does. The list's top
    // follows, and the selection stays on row 1.
    bar->setSliderPosition(100);
    bar->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(list->topIndex(), 100);
    QCOMPARE(list->selectedIndex(), 1);
    // Row 2 lies above the top at 100, so selecting it scrolls the list up to top 2, and the bar
    // follows.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->selectedIndex(), 2);
    QCOMPARE(list->topIndex(), 2);
    QCOMPARE(bar->value(), 2);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->selectedIndex(), lines - 1);
    // At the end the top is lines minus the visible count. The bar's value is clamped to its
    // maximum, because the visible count can differ from `fit`.
    QCOMPARE(list->topIndex(), lines - list->visibleLineCount());
    QCOMPARE(bar->value(), std::min(list->topIndex(), bar->maximum()));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(list->selectedIndex(), 0);
}

void MainFormPagesTest::fileViewScrollbar()
{
    TestHome home;
    home.write("long.txt", QByteArray::fromStdString(numberedLines(300)));
    home.write("short.txt", "one\ntwo\n");
    const auto window = startWindow();
    TResultPage *p = window->currentPage();
    QScrollBar *bar = p->fileViewScrollbar();
    QPlainTextEdit *view = p->fileView();

    window->ShowFileText(home.path("short.txt").toStdString());
    QVERIFY(!bar->isVisible());

    window->ShowFileText(home.path("long.txt").toStdString());
    // `fit` estimates how many lines the view holds: its height over twice the font's point size,
    // rounded. For example, 400 pixels at 10 points gives 20, so 300 lines give a maximum of 280.
    const int fit = int(std::nearbyint(view->height() / (2.0 * view->font().pointSizeF())));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 300 - fit);
    QCOMPARE(bar->value(), 0);
    bar->setSliderPosition(120);
    bar->triggerAction(QAbstractSlider::SliderMove);
    // Dragging the page's bar to 120 puts block 120 at the top of the view.
    QCOMPARE(firstVisibleLine(view), 120);
    // Scrolling the view by its own bar moves the page's bar to the same value.
    view->verticalScrollBar()->setValue(50);
    QCOMPARE(bar->value(), 50);
}

void MainFormPagesTest::millionLinePage()
{
    TestHome home;
    const auto window = startWindow();
    TResultPage *p = window->BuildNewResultPage("million");
    constexpr int Batches = 1000;
    constexpr int PerBatch = 1000;
    // A million lines arrive in 1000 batches of 1000, as "(1) hit text" up to "(1000000) hit
    // text". Events are processed between batches, so the window handles each append while lines
    // still arrive.
    for (int b = 0; b < Batches; ++b) {
        std::vector<std::string> batch;
        batch.reserve(PerBatch);
        for (int i = 0; i < PerBatch; ++i)
            batch.push_back("(" + std::to_string(b * PerBatch + i + 1) + ") hit text");
        p->appendResultLines(batch);
        QCoreApplication::processEvents();
    }
    QCOMPARE(p->resultModel()->lineCount(), Batches * PerBatch);
    QCOMPARE(p->resultModel()->line(Batches * PerBatch - 1),
             std::string_view("(1000000) hit text"));

    window->UpdateListScrollbar();
    TResultListView *list = p->resultList();
    // The same `fit` formula as in listScrollbar: the maximum is the line count less the lines
    // that fit.
    QCOMPARE(p->listScrollbar()->maximum(),
             Batches * PerBatch - (list->height() - 4) / (list->itemHeight() + 2));
    // Setting the top index paints row 654321 first and moves the bar to the same value, so values
    // far past a few thousand are kept exactly.
    list->setTopIndex(654321);
    QCOMPARE(list->indexAt(QPoint(5, 5)).row(), 654321);
    QCOMPARE(p->listScrollbar()->value(), 654321);
    // End must scroll so that the last of the million lines is the last visible row.
    QTest::keyClick(list, Qt::Key_End);
    const QModelIndex last = list->indexAt(QPoint(5, (list->visibleLineCount() - 1) * 20 + 5));
    QCOMPARE(last.row(), Batches * PerBatch - 1);
}

void MainFormPagesTest::longTextsDoNotWidenTheWindow()
{
    TestHome home;
    const auto window = startWindow();
    const int width = window->width();
    // A 400-character text goes to the status panel, the file label and the history list. None of
    // them may raise the window's minimum width or change its width.
    const QString longText(400, QLatin1Char('x'));
    window->setStatusPanelText(0, longText);
    window->currentPage()->setFileLabel(longText.toStdString());
    window->AddHistoryItem("20240101 " + longText.toStdString(), "20240101_x00.vx");
    QCoreApplication::processEvents();
    QVERIFY(window->minimumSizeHint().width() <= width);
    QCOMPARE(window->width(), width);
}

void MainFormPagesTest::windowWithPagesGoesCleanly_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("closeAllFirst");
    // `current` is the tab index made current before quitting. `closeAllFirst` closes every page
    // by Ctrl+X before quitting.
    QTest::newRow("one") << 1 << 0 << false;
    QTest::newRow("three, the last current") << 3 << 2 << false;
    QTest::newRow("five, the first current") << 5 << 0 << false;
    QTest::newRow("ten, one in the middle current") << 10 << 4 << false;
    QTest::newRow("five, close all, then quit") << 5 << 2 << true;
}

// Each page's tab goes with the window; the tab control then reports other current pages,
// which once read the window's half-destroyed page list. The pages hold lines and a shown
// file, and the window goes by its keys as a person quits: the sanitizer builds check at exit
// that nothing of them is left.
void MainFormPagesTest::windowWithPagesGoesCleanly()
{
    QFETCH(int, pages);
    QFETCH(int, current);
    QFETCH(bool, closeAllFirst);
    TestHome home;
    QTemporaryDir tree;
    auto window = startWindow();
    for (int i = 0; i < pages; ++i)
        buildBlockPage(*window, tree);
    window->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(current);
    window->currentPage()->resultList()->setSelectedIndex(2);
    window->ShowFileText(tree.filePath("a.txt").toStdString());
    QApplication::setActiveWindow(window.get());
    if (closeAllFirst) {
        // The answers are yes to closing all pages and no to quitting, so the window stays open
        // for Ctrl+Q.
        BoxAnswerer answerer({true, false}); // close them all; do not quit yet
        QTest::keyClick(window.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(window->pageCount(), 0);
        QApplication::setActiveWindow(window.get());
    }
    // Ctrl+Q quits as a person would. finish is then expected to report 0 before the window object
    // is destroyed.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->finish(), 0);
    // reset destroys the window here, while the test slot still runs, rather than at the end of
    // the scope.
    window.reset();
}

// QTEST_MAIN creates the application and runs each private slot in turn. The class is declared in
// this .cpp with Q_OBJECT, so the moc output must be included here.
QTEST_MAIN(MainFormPagesTest)
#include "mainform_pages_test.moc"
