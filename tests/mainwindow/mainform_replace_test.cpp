// Replace in files from the window: the dialog's preview over a real search's page, a file
// unchecked, the replace as a page of its own in history, its undo, and its undo data going with
// its history entry.
#include "windowtest.h"

#include "dialogs/replacedialog.h"
#include "dialogs/replacepreviewmodel.h"
#include "dialogs/replaceprogress.h"
#include "history/historylist.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"
#include "replace/undostore.h"
#include "temptree.h"
#include "testrequest.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// Scans only top-level rows, comparing column 0's text byte for byte with `path`; it returns an
// invalid index when no row matches.
QModelIndex fileRow(const QAbstractItemModel *model, const std::string &path)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString().toStdString() == path)
            return index;
    }
    return {};
}

} // namespace

class MainFormReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    void previewListsEveryHitCheckedAndMarksTheChange();
    void replaceFromAPageThenUndoFromItsHistoryEntry();
    void replaceRunsBesideTheWindowAndStopsBetweenFiles();
};

void MainFormReplaceTest::previewListsEveryHitCheckedAndMarksTheChange()
{
    // The length-taking constructor keeps the NUL byte that makes b.bin binary; built from a plain
    // `char *`, the string would stop before it.
    TempTree tree({{"a.txt", "x = old_a + old_b;\n"}, {"b.bin", std::string("old_c\0", 6)}});
    // The pattern has one capture group, which the `$1` typed below puts back.
    TReplaceDlg::Search search{"old_(\\w)", true, false, true, {"auto", "windows-1252"}};
    // The `{1, 1}` for a.txt lines up with the two hit rows under its file row checked below.
    TReplaceDlg dlg(search, {{tree.path("a.txt"), {1, 1}, 0}, {tree.path("b.bin"), {1}, 0}});
    auto *view = dlg.findChild<QTreeView *>(QStringLiteral("tvPreview"));
    QVERIFY(view);
    // Checks the preview model's consistency through every change in this test and fails the test
    // on any breach.
    QAbstractItemModelTester tester(view->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto *edit = dlg.findChild<QLineEdit *>(QStringLiteral("edtReplace"));
    QTest::keyClicks(edit, "new_$1");
    // The preview is rebuilt after typing, not at once, so the test waits for it.
    QVERIFY(runUntil([&] {
        const QModelIndex file = fileRow(view->model(), tree.path("a.txt"));
        // Each hit row shows only its own replacement: row 1, the second hit, turns `old_b` into
        // `new_b` and leaves `old_a` as it was.
        return view->model()->index(1, 2, file).data().toString() == "x = old_a + new_b;";
    }));
    QAbstractItemModel *model = view->model();
    const QModelIndex a = fileRow(model, tree.path("a.txt"));
    QCOMPARE(model->rowCount(a), 2);
    QCOMPARE(a.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    const QModelIndex hit = model->index(0, 0, a);
    QCOMPARE(hit.data().toString(), QStringLiteral("1"));
    QCOMPARE(model->index(0, 1, a).data().toString(), QStringLiteral("x = old_a + old_b;"));
    // The mark is a start and end offset: `x = ` is 4 characters, so `old_a` spans 4 to 9. The
    // after column gives the same span because `new_a` has the same length.
    QCOMPARE(model->index(0, 1, a).data(ReplacePreviewModel::MarkRole).toPoint(), QPoint(4, 9));
    QCOMPARE(model->index(0, 2, a).data(ReplacePreviewModel::MarkRole).toPoint(), QPoint(4, 9));
    // A binary file shows why it is left alone and cannot be checked.
    const QModelIndex bin = fileRow(model, tree.path("b.bin"));
    QCOMPARE(model->index(bin.row(), 1).data().toString(), QStringLiteral("a binary file"));
    QVERIFY(!(model->flags(bin) & Qt::ItemIsUserCheckable));

    // One hit unchecked leaves its file partly checked; the count follows.
    QVERIFY(model->setData(hit, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(a.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    auto *count = dlg.findChild<QLabel *>(QStringLiteral("lblCount"));
    // Only the one hit still checked is counted.
    QCOMPARE(count->text(), QStringLiteral("1 hits in 1 file will be replaced"));
    // Typing more keeps what was unchecked.
    QTest::keyClicks(edit, "x");
    QVERIFY(runUntil([&] {
        return model->index(1, 2, fileRow(model, tree.path("a.txt"))).data().toString()
               == "x = old_a + new_bx;";
    }));
    // The rebuild kept the first hit unchecked.
    QCOMPARE(dlg.plans()[0].hits[0].checked, false);
    // The whole file unchecked: nothing to replace.
    QVERIFY(model->setData(fileRow(model, tree.path("a.txt")), Qt::Unchecked, Qt::CheckStateRole));
    // With a.txt unchecked and b.bin uncheckable, no hit is left.
    QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("btnReplace"))->isEnabled());
}

void MainFormReplaceTest::replaceFromAPageThenUndoFromItsHistoryEntry()
{
    TestHome home;
    writeEnglishSettings(home);
    TempTree tree({{"a.txt", "needle one\nneedle two\n"}, {"b.txt", "a needle\n"}});
    const auto window = startWindow();
    QVERIFY(searchAndSave(*window, testRequest(tree.root(), "needle")));
    QVERIFY(window->canReplacePage());
    auto *item = window->findChild<QAction *>(QStringLiteral("N11"));
    QCOMPARE(item->text(), QStringLiteral("Replace..."));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));

    bool answered = false;
    // Queued before the key press; it runs inside the replace dialog's event loop once the dialog
    // shows.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TReplaceDlg *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("edtReplace")), "pin");
        auto *view = dlg->findChild<QTreeView *>(QStringLiteral("tvPreview"));
        view->model()->setData(fileRow(view->model(), tree.path("b.txt")), Qt::Unchecked,
                               Qt::CheckStateRole);
        // Set before the click, so it stays false if any check above fails.
        answered = true;
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnReplace")),
                          Qt::LeftButton);
    });
    // The Ctrl+H shortcut reaches the window only while it is the active window.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(answered);
    QCOMPARE(readFileBytes(tree.path("a.txt")), std::string("pin one\npin two\n"));
    // b.txt was unchecked in the preview, so it is left as it was.
    QCOMPARE(readFileBytes(tree.path("b.txt")), std::string("a needle\n"));

    // The replace is a page of its own, kept in history with its undo data.
    TResultPage *page = window->currentPage();
    const std::vector<std::string> lines = page->resultModel()->lines();
    QVERIFY(lines.front().ends_with("  [replaced with: pin]"));
    QCOMPARE(lines[1], tree.path("a.txt"));
    QCOMPARE(lines[2], std::string("   (1): pin one"));
    // Only a.txt's two hits were replaced, giving 2 times in 1 file.
    QCOMPARE(lines.back(), std::string("Replaced 2 times in 1 file."));
    const std::string resultFile = home.path("history/" + page->historyName()).toStdString();
    // The undo data is tied to the page's result file in the history folder.
    QVERIFY(vx::hasUndoData(resultFile));
    // A replace page cannot itself be replaced from again.
    QVERIFY(!window->canReplacePage());

    {
        // Two yeses: a question, then a report whose text is checked below.
        BoxAnswerer answerer({true, true});
        window->N12Click();
        QCOMPARE(answerer.texts().size(), 2);
        QVERIFY(answerer.texts()[1].startsWith(QStringLiteral("Files put back: 1")));
    }
    QCOMPARE(readFileBytes(tree.path("a.txt")), std::string("needle one\nneedle two\n"));
    // Putting the files back also removes the undo data.
    QVERIFY(!vx::hasUndoData(resultFile));

    // A second replace, whose undo data goes when its history entry is deleted.
    QVERIFY(searchAndSave(*window, testRequest(tree.root(), "needle")));
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TReplaceDlg *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("edtReplace")), "pin");
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnReplace")),
                          Qt::LeftButton);
    });
    // Opens the same dialog directly, without the shortcut.
    window->N11Click();
    const std::string second
        = home.path("history/" + window->currentPage()->historyName()).toStdString();
    QVERIFY(vx::hasUndoData(second));
    const HistoryList &history = window->historyList();
    // Stays -1 unless some history entry's full path matches the second result file; the last
    // match wins.
    int index = -1;
    for (int i = 0; i < history.size(); ++i)
        if (home.path("history/").toStdString() + history.fileName(i) == second)
            index = i;
    QVERIFY(index >= 0);
    {
        BoxAnswerer answerer({true});
        window->DeleteHistoryItem(index);
    }
    QVERIFY(!QFile::exists(QString::fromStdString(second)));
    // Deleting the entry removes the result file and its undo folder together.
    QVERIFY(!QFile::exists(QString::fromStdString(vx::undoFolderOf(second))));
}

void MainFormReplaceTest::replaceRunsBesideTheWindowAndStopsBetweenFiles()
{
    TestHome home;
    writeEnglishSettings(home);
    TempTree::Entries files;
    // Names f1000 to f2499 all have the same length, and each file has two hits, for 3000 in all.
    for (int i = 0; i < 1500; ++i)
        files.emplace_back("f" + std::to_string(1000 + i) + ".txt", "a needle\nneedle\n");
    TempTree tree(files);
    const auto window = startWindow();
    QVERIFY(searchAndSave(*window, testRequest(tree.root(), "needle")));

    // The progress shows at once; its Stop is pressed once the window has had the time to look
    // at its history folder, where the replace's result file is claimed before the writing.
    setReplaceProgressDelay(0);
    bool sawProgress = false;
    QTimer watch;
    // Fires every 1 ms. The qWait below runs the event loop, which fires this handler again; the
    // `sawProgress` check makes those nested calls return at once.
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = window->findChild<QProgressDialog *>(QStringLiteral("ReplaceProgress"));
        if (!box || sawProgress)
            return;
        sawProgress = true;
        QVERIFY(box->labelText().startsWith(QStringLiteral("Replacing in files: ")));
        // The replace may end meanwhile and take its box with it.
        const QPointer<QProgressDialog> kept(box);
        QTest::qWait(700);
        if (kept)
            QTest::mouseClick(kept->findChild<QPushButton *>(), Qt::LeftButton);
    });
    watch.start(1);
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TReplaceDlg *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("lblCount"))->text(),
                 QStringLiteral("3000 hits in 1500 files will be replaced"));
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("edtReplace")), "pin");
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnReplace")),
                          Qt::LeftButton);
    });
    window->N11Click();
    watch.stop();
    // Put back, so no later replace in this process shows its progress at once.
    setReplaceProgressDelay(400);
    QVERIFY2(sawProgress, "the window's own events ran while the files were written");

    // Every file is whole: replaced and on the page, or untouched and named as stopped.
    const std::vector<std::string> lines = window->currentPage()->resultModel()->lines();
    size_t replaced = 0, stopped = 0;
    // Each file is checked on both the file and the page: fully replaced and listed by path, or
    // unchanged and named as stopped.
    for (const auto &[name, before] : files) {
        const std::string path = tree.path(name);
        const std::string now = readFileBytes(path);
        const bool listed = std::find(lines.begin(), lines.end(), path) != lines.end();
        const bool named = std::find(lines.begin(), lines.end(),
                                     "Skipped " + path + ": not written: the replace was stopped")
                           != lines.end();
        if (now == "a pin\npin\n") {
            QVERIFY2(listed && !named, path.c_str());
            ++replaced;
        } else {
            QCOMPARE(now, before);
            QVERIFY2(named && !listed, path.c_str());
            ++stopped;
        }
    }
    QCOMPARE(replaced + stopped, files.size());
    // For example, 600 files replaced gives "Replaced 1200 times in 600 files"; the singular is
    // used only when exactly one file was replaced.
    const std::string summary = "Replaced " + std::to_string(2 * replaced) + " times in "
                                + std::to_string(replaced) + (replaced == 1 ? " file" : " files");
    // starts_with, because the summary line may go on after this text.
    QVERIFY2(lines.back().starts_with(summary), lines.back().c_str());
    // One history entry for the replace, though the window looked at its folder meanwhile.
    const HistoryList &history = window->historyList();
    int entries = 0;
    for (int i = 0; i < history.size(); ++i)
        entries
            += QString::fromStdString(history.fileName(i)) == window->currentPage()->historyName();
    QCOMPARE(entries, 1);
    // The history combo box has one item per history entry.
    QCOMPARE(window->findChild<QComboBox *>(QStringLiteral("cbxHistory"))->count(), history.size());
}

QTEST_MAIN(MainFormReplaceTest)
#include "mainform_replace_test.moc"
