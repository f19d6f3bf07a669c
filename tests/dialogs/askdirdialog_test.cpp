/*
 * Drives TAskDirDlg through Qt Test in its two modes. In copy mode, SetCopyDestinations fills the
 * list with recent folders and the edit line with a folder plus the file name. Clicking a row
 * swaps the folder, and FlatButton3 opens a folder picker whose choice goes to the top of the
 * list. In history mode, SetHistoryCandidates lists names and hides the picker button, and a
 * double-click accepts. The helpers reach widgets by object name through child() and answer the
 * modal picker from a queued timer.
 */
#include "dialogs/askdirdialog.h"

#include "findchild.h"
#include "temptree.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

using Strings = std::vector<std::string>;

// Copies ListEntries into a QStringList so it can be compared with the expected QStringList.
QStringList entries(TAskDirDlg &dlg)
{
    QStringList list;
    for (const std::string &e : dlg.ListEntries())
        list << QString::fromStdString(e);
    return list;
}

void clickRow(TAskDirDlg &dlg, int row)
{
    auto *list = child<QListWidget>(dlg, "aCopyListBox1");
    const QRect rect = list->visualItemRect(list->item(row));
    // Clicks the middle of the row's rectangle in the viewport, where a QListWidget takes its
    // mouse events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Answers the folder picker that the next click opens: chooses `folder`, or cancels.
void answerPicker(const QString &folder)
{
    // A zero-delay timer queued before the click runs inside the picker's own modal event loop,
    // which the click starts and which blocks until the picker closes. An empty folder rejects the
    // picker, and a missing picker aborts the test.
    QTimer::singleShot(0, [folder] {
        auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!picker)
            qFatal("no folder picker");
        if (folder.isEmpty()) {
            picker->reject();
            return;
        }
        // The choice is typed into the picker's line edit named fileNameEdit before the picker is
        // accepted.
        picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(folder);
        static_cast<QDialog *>(picker)->accept();
    });
}

} // namespace

class AskDirDialogTest final : public QObject
{
    Q_OBJECT

private slots:
    void copyModeFill_data();
    void copyModeFill();
    void clickingEntriesKeepsTheFileName();
    void selectDir_data();
    void selectDir();
    void keysInTheEditLine();
    void historyMode();
    void historyScrollBarFollowsTheList();
};

void AskDirDialogTest::copyModeFill_data()
{
    QTest::addColumn<Strings>("recent");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("edit");
    // Ten empty entries give an empty list, and the edit line holds the file name alone.
    QTest::newRow("empty C list") << Strings(10) << QStringList() << "a.txt";
    // Blank entries are dropped, and the edit line takes the first folder that remains.
    QTest::newRow("blanks in the middle are skipped")
        << Strings{"/x/", "", "/y/", "", "", "", "", "", "", "/z/"}
        << QStringList{"/x/", "/y/", "/z/"} << "/x/a.txt";
    QTest::newRow("ten entries") << Strings{"/0/", "/1/", "/2/", "/3/", "/4/",
                                            "/5/", "/6/", "/7/", "/8/", "/9/"}
                                 << QStringList{"/0/", "/1/", "/2/", "/3/", "/4/",
                                                "/5/", "/6/", "/7/", "/8/", "/9/"}
                                 << "/0/a.txt";
}

void AskDirDialogTest::copyModeFill()
{
    QFETCH(Strings, recent);
    QFETCH(QStringList, list);
    QFETCH(QString, edit);
    TAskDirDlg dlg;
    dlg.SetCopyDestinations(recent, "a.txt");
    QVERIFY(dlg.isCopyMode());
    QCOMPARE(entries(dlg), list);
    QCOMPARE(QString::fromStdString(dlg.Path()), edit);
    QVERIFY(child(dlg, "aFScrollbar1")->isHidden());
}

void AskDirDialogTest::clickingEntriesKeepsTheFileName()
{
    TAskDirDlg dlg;
    dlg.SetCopyDestinations(Strings{"/x/", "/y", "/z/"}, "a.txt");
    dlg.show();
    auto *edit = child<QLineEdit>(dlg, "AFlatEdit1");

    clickRow(dlg, 1);
    QCOMPARE(edit->text(), QStringLiteral("/y/a.txt")); // "/" added to a folder without one
    // After an edit, later clicks keep the edited file name and change only the folder.
    edit->setText(QStringLiteral("/y/renamed.txt"));
    clickRow(dlg, 2);
    QCOMPARE(edit->text(), QStringLiteral("/z/renamed.txt"));
    clickRow(dlg, 0);
    QCOMPARE(edit->text(), QStringLiteral("/x/renamed.txt"));
    // Clicking rows never closes the dialog, so the result code stays 0.
    QCOMPARE(dlg.ResultCode(), 0);
}

void AskDirDialogTest::selectDir_data()
{
    QTest::addColumn<Strings>("recent");
    QTest::addColumn<QString>("pick"); // relative to the temp tree; "/" is the root folder
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("edit");

    QTest::newRow("new folder on top")
        << Strings{"T/a/"} << "b" << QStringList{"T/b/", "T/a/"} << "T/b/f.txt";
    QTest::newRow("folder already listed moves up without a copy")
        << Strings{"T/a/", "T/b/", "T/c/"} << "c" << QStringList{"T/c/", "T/a/", "T/b/"}
        << "T/c/f.txt";
    // The list holds at most ten folders: the picked one goes first and "/8/" is the last one
    // kept.
    QTest::newRow("ten entries: the tenth falls off")
        << Strings{"/0/", "/1/", "/2/", "/3/", "/4/", "/5/", "/6/", "/7/", "/8/", "/9/"} << "a"
        << QStringList{"T/a/", "/0/", "/1/", "/2/", "/3/", "/4/", "/5/", "/6/", "/7/", "/8/"}
        << "T/a/f.txt";
    // Picking the root gives "/" in the list and "/f.txt" in the edit line, with no doubled slash.
    QTest::newRow("root folder: a single slash")
        << Strings{} << "/" << QStringList{"/"} << "/f.txt";
    // An empty pick cancels the picker.
    QTest::newRow("cancelled: nothing changes")
        << Strings{"T/a/"} << "" << QStringList{"T/a/"} << "T/a/f.txt";
}

void AskDirDialogTest::selectDir()
{
    QFETCH(Strings, recent);
    QFETCH(QString, pick);
    QFETCH(QStringList, list);
    QFETCH(QString, edit);
    TempTree tree(TempTree::Entries{{"a/", ""}, {"b/", ""}, {"c/", ""}});
    const QString root = QString::fromStdString(tree.root());
    // T/ in the data is replaced by the tree's root, which already ends with a slash.
    for (std::string &r : recent)
        r = QString::fromStdString(r).replace(QLatin1String("T/"), root).toStdString();
    list.replaceInStrings(QLatin1String("T/"), root);
    edit.replace(QLatin1String("T/"), root);

    TAskDirDlg dlg;
    dlg.SetCopyDestinations(recent, "f.txt");
    dlg.show();
    // An empty pick and "/" reach the picker as they stand; any other pick is joined to the root.
    answerPicker(pick.isEmpty() || pick == QLatin1String("/") ? pick : root + pick);
    QTest::mouseClick(child(dlg, "FlatButton3"), Qt::LeftButton);
    QCOMPARE(entries(dlg), list);
    QCOMPARE(QString::fromStdString(dlg.Path()), edit);
    // Picking a folder leaves the dialog open.
    QVERIFY(dlg.isVisible());
}

void AskDirDialogTest::keysInTheEditLine()
{
    TempTree tree(TempTree::Entries{{"a/", ""}});
    {
        TAskDirDlg dlg;
        dlg.SetCopyDestinations(Strings{}, "f.txt");
        dlg.show();
        answerPicker(QString::fromStdString(tree.path("a")));
        QTest::mouseClick(child(dlg, "FlatButton3"), Qt::LeftButton);
        // Escape closes the dialog with result 0, even after a folder was picked.
        QTest::keyClick(child(dlg, "AFlatEdit1"), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.ResultCode(), 0);
    }
    {
        TAskDirDlg dlg;
        dlg.SetCopyDestinations(Strings{"/x/"}, "f.txt");
        // exec() blocks, so the keys are sent from a timer that runs inside its loop. "2" goes to
        // the end of "/x/f.txt" and Return accepts, so exec() returns 1.
        QTimer::singleShot(0, &dlg, [&] {
            QTest::keyClicks(child(dlg, "AFlatEdit1"), "2");
            QTest::keyClick(child(dlg, "AFlatEdit1"), Qt::Key_Return);
        });
        QCOMPARE(dlg.exec(), 1);
        QCOMPARE(dlg.Path(), std::string("/x/f.txt2"));
    }
}

void AskDirDialogTest::historyMode()
{
    TAskDirDlg dlg;
    dlg.SetButtonCaptions("OK", "Cancel", "Select Dir");
    // Candidates are listed in the order given, and the first fills Path().
    dlg.SetHistoryCandidates({"20240102_abc01.vx", "20240101_abc00.vx"});
    dlg.show();
    QVERIFY(!dlg.isCopyMode());
    QVERIFY(!child(dlg, "FlatButton3")->isVisible());
    QCOMPARE(dlg.Path(), std::string("20240102_abc01.vx"));

    auto *list = child<QListWidget>(dlg, "aCopyListBox1");
    clickRow(dlg, 1);
    QCOMPARE(dlg.Path(), std::string("20240101_abc00.vx"));
    clickRow(dlg, 0);
    QCOMPARE(dlg.Path(), std::string("20240102_abc01.vx"));

    const QRect second = list->visualItemRect(list->item(1));
    // A click and then a double-click on the second row accept with result 1, keep that row's name
    // and hide the dialog.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(dlg.ResultCode(), 1);
    QCOMPARE(dlg.Path(), std::string("20240101_abc00.vx"));
    QVERIFY(!dlg.isVisible());
}

void AskDirDialogTest::historyScrollBarFollowsTheList()
{
    TAskDirDlg few;
    few.SetHistoryCandidates({"a", "b"});
    few.show();
    // Waiting until the window is exposed lets the list lay out before its scroll range is read.
    QVERIFY(QTest::qWaitForWindowExposed(&few));
    QVERIFY(child(few, "aFScrollbar1")->isHidden());

    TAskDirDlg many;
    Strings names;
    for (int i = 0; i < 60; ++i)
        names.push_back("2024010" + std::to_string(i % 10) + "_x" + std::to_string(i) + ".vx");
    many.SetHistoryCandidates(names);
    many.show();
    QVERIFY(QTest::qWaitForWindowExposed(&many));
    auto *bar = child<QScrollBar>(many, "aFScrollbar1");
    auto *list = child<QListWidget>(many, "aCopyListBox1");
    QVERIFY(bar->isVisible());
    // The separate bar copies the list's own scroll range.
    QCOMPARE(bar->maximum(), list->verticalScrollBar()->maximum());
    QVERIFY(bar->maximum() > 0);

    // The two stay in step both ways: moving the bar scrolls row 7 to the top, and scrolling the
    // list moves the bar.
    bar->setValue(7);
    QCOMPARE(list->indexAt(QPoint(2, 2)).row(), 7);
    list->scrollToBottom();
    QCOMPARE(bar->value(), bar->maximum());
}

// QTEST_MAIN builds the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AskDirDialogTest)
#include "askdirdialog_test.moc"
