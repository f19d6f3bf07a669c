/*
 * Qt Test suite for the project generator dialog (TGenProjectDlg) and the project viewer
 * (TProjectDlg), run against temporary directory trees. Generator tests fill the dialog's fields
 * by object name, press its button and wait until isGenerating() turns false. They then check the
 * notices answered by Modals, the memo of listed files, ResultCode() and the files on disk; one
 * test compares the window's output byte for byte with runMakeProject. Viewer tests write list
 * (.vxi) and names (.vxj) files, pick combo rows by emitting activated, and check the blocks shown
 * in the memo. A tree one file past ProjectGenerator::kMaxFiles is built once in initTestCase and
 * shared by the stop and limit tests.
 */
#include "cli/cliproject.h"
#include "common/filewrite.h"
#include "common/programdir.h"
#include "dialogs/genprojectdialog.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/projectdialog.h"
#include "index/projectindex.h"

#include "findchild.h"
#include "temptree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <sys/resource.h>

namespace {

// Converts the std::string paths from TempTree for comparison with widget texts; fromStdString
// reads the bytes as UTF-8.
QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// Answers the modal dialogs that come up while it lives: message boxes by the list of answers
// (then "no"), recording their texts; other dialogs by the handler for their objectName, once
// each.
class Modals
{
public:
    using Handler = std::function<void(QDialog *)>;

    // Polling starts here, so a Modals must exist before the action that raises dialogs. The timer
    // fires only while an event loop runs, such as a modal exec or QTest::qWaitFor.
    explicit Modals(QList<bool> answers = {}, std::map<QString, Handler> handlers = {})
        : m_answers(std::move(answers))
        , m_handlers(std::move(handlers))
    {
        TMyMsgDlg::setTickInterval(60000);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // Message texts in the order their boxes were answered.
    const QStringList &texts() const { return m_texts; }

private:
    // Handles at most one new dialog per tick and then returns. m_handled keeps a box that is
    // still visible after its button click from being answered a second time. Dialogs that are
    // neither message boxes nor named in m_handlers are left alone.
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
                continue;
            if (dialog->objectName() == QLatin1String("MyMsgDlg")) {
                m_handled.insert(dialog);
                m_texts << child<QLabel>(*dialog, "DispStrLabel")->text();
                // Once the list of answers runs out, every further box gets "no" (MsgFBtn2).
                const bool yes = m_answers.isEmpty() ? false : m_answers.takeFirst();
                child<QPushButton>(*dialog, yes ? "MsgFBtn1" : "MsgFBtn2")->click();
                return;
            }
            const auto handler = m_handlers.find(dialog->objectName());
            if (handler != m_handlers.end()) {
                m_handled.insert(dialog);
                // Outside this timer's call, so it keeps answering while the handler waits.
                QTimer::singleShot(0, dialog, [dialog, h = handler->second] { h(dialog); });
                return;
            }
        }
    }

    QList<bool> m_answers;
    std::map<QString, Handler> m_handlers;
    QStringList m_texts;
    // Dialogs already answered, so that each one is handled at most once.
    std::set<QPointer<QDialog>> m_handled;
    // Declared last so it is destroyed first, and poll() cannot fire on members that are already
    // gone.
    QTimer m_timer;
};

TGenProjectDlg::Texts generatorTexts()
{
    TGenProjectDlg::Texts t;
    t.lngMsg07 = "dir?";
    t.lngMsg09 = "masks?";
    t.lngMsg32 = "limit";
    t.lngMsg33 = "smaller";
    t.lngMsg34 = "name?";
    t.lngMsg35 = "exists";
    t.lngMsg36 = "written";
    t.lngMsg37 = "stopped";
    t.lngMsg38 = "Stop";
    t.lngMsg39 = "Make";
    return t;
}

// Sets the name, directory, masks and sub-directory box by object name; nothing is pressed.
void fill(QWidget &dlg, const QString &name, const QString &dir, const QString &masks, bool sub)
{
    child<QLineEdit>(dlg, "GFlatEdit1")->setText(name);
    child<QLineEdit>(dlg, "GFlatEdit2")->setText(dir);
    child<QLineEdit>(dlg, "GFlatEdit3")->setText(masks);
    child<QCheckBox>(dlg, "GCheckBox1")->setChecked(sub);
}

// Presses the generate button and waits until the run is over and its notices answered.
bool generate(TGenProjectDlg &dlg)
{
    QTest::mouseClick(child<QPushButton>(dlg, "GFlatBtn1"), Qt::LeftButton);
    // Gives up after 60 s, and the callers QVERIFY the result, so a run that hangs fails the test
    // instead of blocking it.
    return QTest::qWaitFor([&] { return !dlg.isGenerating(); }, 60000);
}

QStringList memoLines(QWidget &dlg, const char *memo)
{
    // An empty memo gives a one-item list holding "", because split keeps empty parts by default.
    return child<QPlainTextEdit>(dlg, memo)->toPlainText().split(QLatin1Char('\n'));
}

QStringList items(QWidget &dlg, const char *box)
{
    QStringList list;
    auto *combo = child<QComboBox>(dlg, box);
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

void choose(QWidget &dlg, const char *box, int row)
{
    auto *combo = child<QComboBox>(dlg, box);
    combo->setCurrentIndex(row);
    // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction, so
    // it is emitted here to reach the dialog's handler for a user's pick.
    emit combo->activated(row);
}

// The list has a header line, then blocks given as "dir/(offset,length)" into the names file.
// kNames is 8+8+8+5 = 29 bytes, so (0,24) covers main.c, util.c and util.h, and (24,5) covers a.c.
const std::string kList = "/src/*.c;*.h;(s)\r\n/src/(0,24)\r\n/src/lib/(24,5)\r\n";
const std::string kNames = "main.c\r\nutil.c\r\nutil.h\r\na.c\r\n";

} // namespace

class ProjectDialogsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatorWritesWhatTheConsoleWrites();
    void generatorRefuses_data();
    void generatorRefuses();
    void generatorStopsWhenPressedAgain();
    void generatorLimitKeepsOldPair();
    void generatorLimitIsTheSetting_data();
    void generatorLimitIsTheSetting();
    void generatorFailedWriteKeepsOldPair_data();
    void generatorFailedWriteKeepsOldPair();
    void setProjectFields_data();
    void setProjectFields();
    void indexBoxWritesKeepsAndDropsTheIndex();
    void browseForTheDirectory();
    void viewerListsAndShowsBlocks();
    void viewerNewModifyDelete();
    void viewerBadFiles_data();
    void viewerBadFiles();

private:
    std::unique_ptr<TempTree> m_big; // 100001 files: past the limit
};

// kMaxFiles+1 empty files spread over the 50 folders d0 to d49; for example, i = 123 gives
// d23/f123.
void ProjectDialogsTest::initTestCase()
{
    TempTree::Entries entries;
    for (int64_t i = 0; i <= ProjectGenerator::kMaxFiles; ++i)
        entries.emplace_back("d" + std::to_string(i % 50) + "/f" + std::to_string(i), "");
    m_big = std::make_unique<TempTree>(entries);
}

// The masks drop notes.txt, the dot-named .hidden.c is not listed, and the empty folder adds
// nothing, so the memo holds five names in walk order. The typed name "MyProj" becomes the
// lower-case file myproj.vxi.
void ProjectDialogsTest::generatorWritesWhatTheConsoleWrites()
{
    TempTree tree(TempTree::Entries{{"window/project/", ""},
                                    {"console/project/", ""},
                                    {"src/Main.c", "x"},
                                    {"src/util.h", "x"},
                                    {"src/notes.txt", "x"},
                                    {"src/.hidden.c", "x"},
                                    {"src/lib/a.c", "x"},
                                    {"src/lib/deep/b.h", "x"},
                                    {"src/empty/", ""},
                                    {"src/z/c.c", "x"}});
    // One setup shared by the dialog run and the console run, so the two runs can be compared byte
    // for byte.
    const ProjectSetup setup{"MyProj", tree.path("src"), "*.c;*.h", true};

    TGenProjectDlg dlg(tree.path("window/project/"));
    dlg.SetTexts(generatorTexts());
    fill(dlg, "MyProj", qs(setup.dir), qs(setup.masks), true);
    Modals modals;
    QVERIFY(generate(dlg));
    const std::string list = tree.path("window/project/myproj.vxi");
    QCOMPARE(modals.texts(), QStringList{qs(list) + "\nwritten"});
    QCOMPARE(dlg.ResultCode(), 1);
    QCOMPARE(memoLines(dlg, "GFlatMemo1"), (QStringList{"Main.c", "util.h", "a.c", "b.h", "c.c"}));
    QCOMPARE(child<QPushButton>(dlg, "GFlatBtn1")->text(), QStringLiteral("Make"));
    QVERIFY(child<QLineEdit>(dlg, "GFlatEdit1")->isEnabled());

    // Both output streams of the console run go to /dev/null, keeping its messages out of the test
    // log.
    std::FILE *sink = std::fopen("/dev/null", "w");
    QCOMPARE(runMakeProject(setup, ProgramDir(tree.path("console/")), sink, sink), 0);
    std::fclose(sink);
    for (const char *file : {"myproj.vxi", "myproj.vxj"}) {
        const std::string made = readFileBytes(tree.path("window/project/") + file);
        QVERIFY(!made.empty());
        QCOMPARE(made, readFileBytes(tree.path("console/project/") + file));
    }

    // The dialog stays open: a second run of a new project with the same name is refused.
    QVERIFY(generate(dlg));
    // Unlike the "written" notice, the refusal names only the file, without its folder.
    QCOMPARE(modals.texts().last(), QStringLiteral("myproj.vxi\nexists"));
}

// Each row breaks one check. The focus column names the field that must hold the focus after the
// refusal. "half.VXI" shows the extension matched case-blind: its names file half.vxj already
// exists.
void ProjectDialogsTest::generatorRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty name") << ""
                                << "src"
                                << "*.c"
                                << "name?"
                                << "GFlatEdit1";
    QTest::newRow("not a plain name") << "../x"
                                      << "src"
                                      << "*.c"
                                      << "name?"
                                      << "GFlatEdit1";
    QTest::newRow("list file exists") << "Old"
                                      << "src"
                                      << "*.c"
                                      << "old.vxi\nexists"
                                      << "GFlatEdit1";
    QTest::newRow("names file exists") << "half.VXI"
                                       << "src"
                                       << "*.c"
                                       << "half.vxj\nexists"
                                       << "GFlatEdit1";
    QTest::newRow("empty directory") << "p"
                                     << ""
                                     << "*.c"
                                     << "dir?"
                                     << "GFlatEdit2";
    QTest::newRow("empty masks") << "p"
                                 << "src"
                                 << ""
                                 << "masks?"
                                 << "GFlatEdit3";
    QTest::newRow("missing directory") << "p"
                                       << "nowhere"
                                       << "*.c"
                                       << "dir?"
                                       << "GFlatEdit2";
}

void ProjectDialogsTest::generatorRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, dir);
    QFETCH(QString, masks);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    TempTree tree(
        TempTree::Entries{{"project/old.vxi", "x"}, {"project/half.vxj", "x"}, {"src/a.c", "x"}});
    TGenProjectDlg dlg(tree.path("project/"));
    dlg.SetTexts(generatorTexts());
    dlg.show();
    // An empty directory stays empty, so the "dir?" check sees "". The other rows resolve inside
    // the tree, so "nowhere" names a folder that does not exist.
    fill(dlg, name, dir.isEmpty() ? dir : qs(tree.path(dir.toStdString())), masks, true);
    Modals modals;
    QVERIFY(generate(dlg));
    // QTRY_COMPARE keeps the event loop turning until the Modals timer has answered the notice.
    QTRY_COMPARE(modals.texts(), QStringList{notice});
    QCOMPARE(dlg.focusWidget() ? dlg.focusWidget()->objectName() : QString(), focus);
    QCOMPARE(dlg.ResultCode(), 0);
    QCOMPARE(child<QLineEdit>(dlg, "GFlatEdit1")->text(), name);
    // A refused run must leave no list file behind.
    QVERIFY(!QFile::exists(qs(tree.path("project/p.vxi"))));
}

// The first click starts a run over the big tree; while it runs, the button reads "Stop" and the
// other fields are disabled. The second click stops it, and neither project file may be written.
void ProjectDialogsTest::generatorStopsWhenPressedAgain()
{
    TempTree project(TempTree::Entries{{"project/", ""}});
    TGenProjectDlg dlg(project.path("project/"));
    dlg.SetTexts(generatorTexts());
    fill(dlg, "big", qs(m_big->root()), "*", true);
    Modals modals;
    auto *button = child<QPushButton>(dlg, "GFlatBtn1");
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(dlg.isGenerating());
    QCOMPARE(button->text(), QStringLiteral("Stop"));
    QVERIFY(!child<QLineEdit>(dlg, "GFlatEdit1")->isEnabled());
    QVERIFY(!child<QPushButton>(dlg, "GFlatBtn2")->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !dlg.isGenerating(); }, 60000));
    QTRY_COMPARE(modals.texts(), QStringList{"stopped"});
    QCOMPARE(dlg.ResultCode(), 0);
    // Stopped long before the end of the tree (how far it got depends on the machine's load).
    QVERIFY(memoLines(dlg, "GFlatMemo1").size() < ProjectGenerator::kMaxFiles / 2);
    QCOMPARE(button->text(), QStringLiteral("Make"));
    QVERIFY(button->isEnabled());
    QVERIFY(!QFile::exists(qs(project.path("project/big.vxi"))));
    QVERIFY(!QFile::exists(qs(project.path("project/big.vxj"))));
}

// Remaking an existing project over a tree past kMaxFiles. The run lists kMaxFiles+1 names, warns
// with "limit\nsmaller", ends as "stopped", and leaves the old list and names files byte for byte
// as they were.
void ProjectDialogsTest::generatorLimitKeepsOldPair()
{
    TempTree project(
        TempTree::Entries{{"project/big.vxi", "old list"}, {"project/big.vxj", "old names"}});
    TGenProjectDlg dlg(project.path("project/"));
    dlg.SetTexts(generatorTexts());
    dlg.SetProjectFields("big.vxi", m_big->root() + "*;(s)");
    Modals modals;
    QVERIFY(generate(dlg));
    QTRY_COMPARE(modals.texts(), (QStringList{"limit\nsmaller", "stopped"}));
    QCOMPARE(dlg.ResultCode(), 0);
    QCOMPARE(qint64(memoLines(dlg, "GFlatMemo1").size()), qint64(ProjectGenerator::kMaxFiles + 1));
    QCOMPARE(readFileBytes(project.path("project/big.vxi")), std::string("old list"));
    QCOMPARE(readFileBytes(project.path("project/big.vxj")), std::string("old names"));
}

void ProjectDialogsTest::generatorLimitIsTheSetting_data()
{
    // Each row pairs a limit with the notices it must raise.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("notices");
    // The tree holds 4 files.
    QTest::newRow("below the count")
        << qint64(3) << QStringList{"at most 3 files\nsmaller", "stopped"};
    // A limit equal to the count lets the run write the project.
    QTest::newRow("at the count") << qint64(4) << QStringList{"LIST\nwritten"};
}

// The viewer's limit reaches the generator, and its notice shows the count that held.
void ProjectDialogsTest::generatorLimitIsTheSetting()
{
    QFETCH(qint64, limit);
    QFETCH(QStringList, notices);
    TempTree tree(TempTree::Entries{
        {"project/", ""}, {"src/a.c", "1"}, {"src/b.c", "2"}, {"src/c.c", "3"}, {"src/d.c", "4"}});
    TGenProjectDlg dlg(tree.path("project/"));
    TGenProjectDlg::Texts texts = generatorTexts();
    // The 100000 in this caption is replaced by the limit in force; with limit 3 the notice reads
    // "at most 3 files".
    texts.lngMsg32 = "at most 100000 files";
    dlg.SetTexts(texts);
    dlg.setFileLimit(limit);
    fill(dlg, "small", qs(tree.path("src/")), "*.c", false);
    Modals modals;
    QVERIFY(generate(dlg));
    // "LIST" stands for the full list path, which is only known once the tree exists.
    notices.replaceInStrings("LIST", qs(tree.path("project/small.vxi")));
    QTRY_COMPARE(modals.texts(), notices);
    // The list file exists only in the row whose run raised a single, "written", notice.
    QCOMPARE(QFile::exists(qs(tree.path("project/small.vxi"))), notices.size() == 1);
}

void ProjectDialogsTest::generatorFailedWriteKeepsOldPair_data()
{
    QTest::addColumn<bool>("underAFile");
    QTest::newRow("project folder under a file") << true;
    QTest::newRow("file size limit") << false;
}

// Two ways to make the write fail: the project folder lies under a plain file, so it cannot be
// created, or the file size limit is 16 bytes. Either way the test expects a single "Write
// ErrorCode: " notice, ResultCode() 1, an enabled name field, an untouched old pair, and no
// leftover file next to it.
void ProjectDialogsTest::generatorFailedWriteKeepsOldPair()
{
    QFETCH(bool, underAFile);
    TempTree tree(TempTree::Entries{{"plain", "x"},
                                    {"project/p.vxi", "old list"},
                                    {"project/p.vxj", "old names"},
                                    {"src/a_long_enough_name.c", "x"},
                                    {"src/another_long_name.c", "x"}});
    // In the underAFile row, project/ is never the target, yet it is still checked below.
    const std::string projectDir = tree.path(underAFile ? "plain/project/" : "project/");
    TGenProjectDlg dlg(projectDir);
    dlg.SetTexts(generatorTexts());
    dlg.SetProjectFields("p", tree.path("src/") + "*.c;(s)");
    Modals modals;
    // Root may write anywhere: a file size limit makes the write fail for every user.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, POSIX makes a write past RLIMIT_FSIZE fail with an error instead of
    // ending the process.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (!underAFile) {
        rlimit small = saved;
        // 16 bytes is less than either name: "a_long_enough_name.c" alone is 20 bytes.
        small.rlim_cur = 16;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const bool ended = generate(dlg);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(ended);
    QTRY_COMPARE(modals.texts().size(), 1);
    QVERIFY2(modals.texts()[0].startsWith("Write ErrorCode: "), qPrintable(modals.texts()[0]));
    QVERIFY(!modals.texts()[0].contains("written"));
    QCOMPARE(dlg.ResultCode(), 1);
    QVERIFY(child<QLineEdit>(dlg, "GFlatEdit1")->isEnabled());
    QCOMPARE(readFileBytes(tree.path("project/p.vxi")), std::string("old list"));
    QCOMPARE(readFileBytes(tree.path("project/p.vxj")), std::string("old names"));
    // Only the two old files may remain; any other file left by the failed write would show up
    // here.
    QCOMPARE(QDir(qs(tree.path("project/"))).entryList(QDir::Files),
             (QStringList{"p.vxi", "p.vxj"}));
}

void ProjectDialogsTest::setProjectFields_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("masks");
    QTest::addColumn<bool>("subDirs");
    QTest::newRow("no sub-directories") << "/src/*.cs;"
                                        << "/src/"
                                        << "*.cs;" << false;
    QTest::newRow("sub-directories") << "/src/*.c;(s)"
                                     << "/src/"
                                     << "*.c;" << true;
    QTest::newRow("several masks") << "/a b/*.c;*.h;(s)"
                                   << "/a b/"
                                   << "*.c;*.h;" << true;
    QTest::newRow("no folder") << "*.c;"
                               << ""
                               << "*.c;" << false;
}

void ProjectDialogsTest::setProjectFields()
{
    QFETCH(QString, header);
    QFETCH(QString, dir);
    QFETCH(QString, masks);
    QFETCH(bool, subDirs);
    TGenProjectDlg dlg("/nowhere/");
    dlg.SetProjectFields("MyProj.vxi", header.toStdString());
    // Filling from a header puts the dialog in modify mode, and the name keeps its ".vxi" as
    // given.
    QVERIFY(dlg.isModify());
    QCOMPARE(child<QLineEdit>(dlg, "GFlatEdit1")->text(), QStringLiteral("MyProj.vxi"));
    QCOMPARE(child<QLineEdit>(dlg, "GFlatEdit2")->text(), dir);
    QCOMPARE(child<QLineEdit>(dlg, "GFlatEdit3")->text(), masks);
    QCOMPARE(child<QCheckBox>(dlg, "GCheckBox1")->isChecked(), subDirs);
}

// The index box: checked, the run writes the content index; a project made again shows the
// box as its index stands, and unchecked drops the index; deleting a project deletes its index.
void ProjectDialogsTest::indexBoxWritesKeepsAndDropsTheIndex()
{
    TempTree tree(TempTree::Entries{{"project/", ""}, {"src/a.c", "key"}, {"src/b.c", "other"}});
    const std::string projectDir = tree.path("project/");
    // The index path is derived from the list path, so each run's index can be checked on disk.
    const std::string index = vx::indexFileOf(projectDir + "idx.vxi");
    // Opens a fresh generator. In modify mode it first checks that the index box mirrors whether
    // the index file exists, then sets the box and remakes the project.
    const auto make = [&](bool modify, bool withIndex) {
        TGenProjectDlg dlg(projectDir);
        dlg.SetTexts(generatorTexts());
        if (modify) {
            dlg.SetProjectFields("idx.vxi", tree.path("src/") + "*.c;(s)");
            QCOMPARE(child<QCheckBox>(dlg, "GCheckBox2")->isChecked(), vx::fileExists(index));
        } else {
            fill(dlg, "idx", qs(tree.path("src")), "*.c", true);
        }
        child<QCheckBox>(dlg, "GCheckBox2")->setChecked(withIndex);
        Modals modals;
        QVERIFY(generate(dlg));
        QCOMPARE(modals.texts(), QStringList{qs(projectDir) + "idx.vxi\nwritten"});
    };
    // Made new with an index, remade keeping it, remade without it (dropped), then remade with it
    // again.
    make(false, true);
    QVERIFY(vx::fileExists(index));
    make(true, true);
    QVERIFY(vx::fileExists(index));
    make(true, false);
    QVERIFY(!vx::fileExists(index));
    make(true, true);
    QVERIFY(vx::fileExists(index));

    TProjectDlg viewer(projectDir);
    viewer.LoadTexts("");
    // The only project in the folder is row 0.
    choose(viewer, "cbxProjectBox1", 0);
    {
        Modals modals({true});
        QTest::mouseClick(child<QPushButton>(viewer, "PFlatBtn4"), Qt::LeftButton);
        // One confirmation, whose text ends with the index path, and one report after the
        // deletion.
        QCOMPARE(modals.texts().size(), 2);
        QVERIFY(modals.texts()[0].endsWith(qs(index)));
    }
    QVERIFY(!vx::fileExists(index));
    QVERIFY(!vx::fileExists(projectDir + "idx.vxi"));
}

// The picker opens at the typed directory; the chosen one comes back with "/".
void ProjectDialogsTest::browseForTheDirectory()
{
    TempTree tree(TempTree::Entries{{"from/", ""}, {"to/", ""}});
    TGenProjectDlg dlg(tree.path("project/"));
    dlg.show();
    auto *dir = child<QLineEdit>(dlg, "GFlatEdit2");
    dir->setText(qs(tree.path("from/")));
    QString opened;
    // The timer fires inside the picker's modal loop. It records the folder the picker opened in,
    // types the target and accepts.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        opened = QDir::cleanPath(picker->directory().absolutePath());
        picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(qs(tree.path("to")));
        static_cast<QDialog *>(picker)->accept();
    });
    // The click returns only after the picker has been accepted.
    QTest::mouseClick(child(dlg, "GFlatBtn3"), Qt::LeftButton);
    QCOMPARE(opened, QDir::cleanPath(qs(tree.path("from"))));
    QCOMPARE(dir->text(), qs(tree.path("to/")));
    QCOMPARE(dlg.focusWidget(), dir);
}

// A folder with no .vxi shows the "new" heading and an empty project box. Next, a project with a
// 300-name block beyond kNames checks the long-block scroll bar. A lone other.vxj is not listed as
// a project.
void ProjectDialogsTest::viewerListsAndShowsBlocks()
{
    {
        TempTree none(TempTree::Entries{{"project/notes.txt", "x"}});
        TProjectDlg dlg(none.path("project/"));
        dlg.LoadTexts("");
        QCOMPARE(child<QLabel>(dlg, "PFlatGroupBox1")->text(),
                 QStringLiteral("Please New a Project"));
        QCOMPARE(items(dlg, "cbxProjectBox1"), QStringList());
    }
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "n" + std::to_string(i) + "\r\n";
    // The long block starts at 29, the end of kNames. Its length is 10×4 + 90×5 + 200×6 = 1690
    // bytes for "n0\r\n" through "n299\r\n".
    TempTree tree(TempTree::Entries{
        {"project/demo.vxi", kList + "/src/many/(29," + std::to_string(many.size()) + ")\r\n"},
        {"project/demo.vxj", kNames + many},
        {"project/Beta.VXI", "/b/*.c;\r\n"},
        {"project/other.vxj", "x"}});
    TProjectDlg dlg(tree.path("project/"));
    dlg.LoadTexts("");
    dlg.show();
    QCOMPARE(child<QLabel>(dlg, "PFlatGroupBox1")->text(), QStringLiteral("Please Select Project"));
    QCOMPARE(items(dlg, "cbxProjectBox1"), (QStringList{"Beta.VXI", "demo.vxi"}));
    QCOMPARE(child<QPushButton>(dlg, "PFlatBtn4")->text(), QStringLiteral("Delete"));
    // Until a project is chosen, the block box, memo, modify and delete controls stay disabled.
    for (const char *off : {"cbxProjectBox2", "ProjectMemoX", "PFlatBtn3", "PFlatBtn4"})
        QVERIFY2(!child(dlg, off)->isEnabled(), off);

    choose(dlg, "cbxProjectBox1", 1);
    const QString many0 = QStringLiteral("/src/many/(29,%1)").arg(many.size());
    QCOMPARE(items(dlg, "cbxProjectBox2"),
             (QStringList{"/src/*.c;*.h;(s)", "/src/(0,24)", "/src/lib/(24,5)", many0}));
    // Choosing a project selects its header row, which shows no names.
    QCOMPARE(child<QComboBox>(dlg, "cbxProjectBox2")->currentIndex(), 0);
    QCOMPARE(child<QPlainTextEdit>(dlg, "ProjectMemoX")->toPlainText(), QString());
    for (const char *on : {"cbxProjectBox2", "ProjectMemoX", "PFlatBtn3", "PFlatBtn4"})
        QVERIFY2(child(dlg, on)->isEnabled(), on);

    choose(dlg, "cbxProjectBox2", 1);
    QCOMPARE(memoLines(dlg, "ProjectMemoX"), (QStringList{"main.c", "util.c", "util.h"}));
    // A short block fits in the memo, so the outer bar stays hidden.
    QVERIFY(child<QScrollBar>(dlg, "PrjFlatSBar1")->isHidden());
    choose(dlg, "cbxProjectBox2", 2);
    QCOMPARE(memoLines(dlg, "ProjectMemoX"), QStringList{"a.c"});

    // A long block: the outer scroll bar shows and moves with the memo, both ways.
    choose(dlg, "cbxProjectBox2", 3);
    QCOMPARE(memoLines(dlg, "ProjectMemoX").size(), 300);
    auto *bar = child<QScrollBar>(dlg, "PrjFlatSBar1");
    auto *inner = child<QPlainTextEdit>(dlg, "ProjectMemoX")->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), inner->maximum());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->pageStep(), inner->pageStep());
    bar->setValue(40);
    QCOMPARE(inner->value(), 40);
    inner->setValue(7);
    QCOMPARE(bar->value(), 7);

    // The heading stays as it was when the dialog opened.
    choose(dlg, "cbxProjectBox1", 0);
    // Beta.VXI holds only a header, so it has a single row.
    QCOMPARE(items(dlg, "cbxProjectBox2"), QStringList{"/b/*.c;"});
}

// New, Modify and Delete driven from the viewer. The generator dialog is answered by a Modals
// handler that fills it, runs it and closes it with GFlatBtn2, all inside the viewer's click.
void ProjectDialogsTest::viewerNewModifyDelete()
{
    TempTree tree(TempTree::Entries{{"project/", ""}, {"src/a.c", "x"}, {"src/lib/b.c", "x"}});
    const std::string projectDir = tree.path("project/");
    TProjectDlg dlg(projectDir);
    dlg.LoadTexts("");
    QCOMPARE(child<QLabel>(dlg, "PFlatGroupBox1")->text(), QStringLiteral("Please New a Project"));

    // New: the generator comes with the viewer's captions; a written project is listed.
    QString generatorCaption;
    {
        Modals modals({}, {{"GenProjectDlg", [&](QDialog *gen) {
                                generatorCaption = child<QPushButton>(*gen, "GFlatBtn1")->text();
                                fill(*gen, "Fresh", qs(tree.path("src")), "*.c", true);
                                QVERIFY(generate(*static_cast<TGenProjectDlg *>(gen)));
                                child<QPushButton>(*gen, "GFlatBtn2")->click();
                            }}});
        QTest::mouseClick(child<QPushButton>(dlg, "PFlatBtn2"), Qt::LeftButton);
        // The single notice is the generator's "written".
        QCOMPARE(modals.texts().size(), 1);
    }
    QCOMPARE(generatorCaption, QStringLiteral("XX")); // lngMsg39 without a language file
    QCOMPARE(items(dlg, "cbxProjectBox1"), QStringList{"fresh.vxi"});
    QCOMPARE(child<QLabel>(dlg, "PFlatGroupBox1")->text(), QStringLiteral("Please New a Project"));
    // Names are listed one per line with CRLF, sub-folders included.
    QCOMPARE(readFileBytes(projectDir + "fresh.vxj"), std::string("a.c\r\nb.c\r\n"));

    // Modify: the generator is filled from the header and makes the project again.
    choose(dlg, "cbxProjectBox1", 0);
    TempTree more(TempTree::Entries{{"c.c", "x"}});
    QString shownDir;
    {
        Modals modals({}, {{"GenProjectDlg", [&](QDialog *gen) {
                                shownDir = child<QLineEdit>(*gen, "GFlatEdit2")->text();
                                // Opened from a selected project, the generator starts in modify
                                // mode.
                                QVERIFY(static_cast<TGenProjectDlg *>(gen)->isModify());
                                child<QLineEdit>(*gen, "GFlatEdit2")->setText(qs(more.root()));
                                QVERIFY(generate(*static_cast<TGenProjectDlg *>(gen)));
                                child<QPushButton>(*gen, "GFlatBtn2")->click();
                            }}});
        QTest::mouseClick(child<QPushButton>(dlg, "PFlatBtn3"), Qt::LeftButton);
    }
    QCOMPARE(shownDir, qs(tree.path("src/")));
    // The remade project lists only the new folder's file.
    QCOMPARE(readFileBytes(projectDir + "fresh.vxj"), std::string("c.c\r\n"));
    // After a modify, the project box has no selection and the block box is empty.
    QCOMPARE(child<QComboBox>(dlg, "cbxProjectBox1")->currentIndex(), -1);
    QCOMPARE(items(dlg, "cbxProjectBox2"), QStringList());

    // Delete, refused and then confirmed.
    choose(dlg, "cbxProjectBox1", 0);
    // Both file paths, as the confirmation and the report show them.
    const QString files = "\n" + qs(projectDir) + "fresh.vxi\n" + qs(projectDir) + "fresh.vxj";
    {
        Modals modals({false});
        QTest::mouseClick(child<QPushButton>(dlg, "PFlatBtn4"), Qt::LeftButton);
        // Refusing the confirmation raises one more box, shown as "XX" without a language file.
        QCOMPARE(modals.texts(), (QStringList{"Delete this project?" + files, "XX"}));
    }
    QVERIFY(QFile::exists(qs(projectDir) + "fresh.vxi"));
    QCOMPARE(items(dlg, "cbxProjectBox1"), QStringList{"fresh.vxi"});
    choose(dlg, "cbxProjectBox1", 0);
    // Deleting must still succeed when the names file is missing.
    std::remove((projectDir + "fresh.vxj").c_str()); // a missing names file is no failure
    {
        Modals modals({true});
        QTest::mouseClick(child<QPushButton>(dlg, "PFlatBtn4"), Qt::LeftButton);
        QCOMPARE(modals.texts().size(), 2);
        QCOMPARE(modals.texts()[1], "XX " + files);
    }
    QVERIFY(!QFile::exists(qs(projectDir) + "fresh.vxi"));
    QCOMPARE(items(dlg, "cbxProjectBox1"), QStringList());
}

// Blocks checked against the 29-byte kNames. (29,5) starts at the end; (24,50) runs past it after
// a.c. A negative, non-numeric or 2^32 value is not a block. (8,16) covers bytes 8 to 23, that is
// util.c and util.h. (8,0) shows nothing. A bare LF still ends the line. A missing names file
// shows a read note followed by its path.
void ProjectDialogsTest::viewerBadFiles_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("withNames");
    QTest::addColumn<QString>("memo");
    const QByteArray header = "/src/*.c;(s)\r\n";
    const QString tooFar = "(The block lies past the end of the names file.)";
    const QString noBlock = "(This line names no block of the names file.)";
    QTest::newRow("offset past the end") << header + "/src/(29,5)\r\n" << true << tooFar;
    QTest::newRow("length past the end")
        << header + "/src/(24,50)\r\n"
        << true
        << "a.c\n(The names file ends inside this block; the names up to its end are shown.)";
    QTest::newRow("negative") << header + "/src/(-8,16)\r\n" << true << noBlock;
    QTest::newRow("not numbers") << header + "/src/(x,y)\r\n" << true << noBlock;
    QTest::newRow("past 32 bits") << header + "/src/(0,4294967296)\r\n" << true << noBlock;
    QTest::newRow("overlapping") << header + "/src/(8,16)\r\n" << true << "util.c\nutil.h";
    QTest::newRow("zero length") << header + "/src/(8,0)\r\n" << true << "";
    QTest::newRow("line ends in LF only") << header + "/src/(24,5)\n" << true << "a.c";
    QTest::newRow("no names file") << header + "/src/(0,24)\r\n"
                                   << false << "(The names file cannot be read:) ";
}

void ProjectDialogsTest::viewerBadFiles()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, withNames);
    QFETCH(QString, memo);
    TempTree tree(TempTree::Entries{{"project/bad.vxi", list.toStdString()}});
    if (withNames)
        tree.write("project/bad.vxj", kNames);
    TProjectDlg dlg(tree.path("project/"));
    dlg.LoadTexts("");
    choose(dlg, "cbxProjectBox1", 0);
    // Each list has a header and one bad block, so row 1 is the block under test.
    QCOMPARE(items(dlg, "cbxProjectBox2").size(), 2);
    choose(dlg, "cbxProjectBox2", 1);
    if (!withNames)
        memo += qs(tree.path("project/bad.vxj"));
    QCOMPARE(child<QPlainTextEdit>(dlg, "ProjectMemoX")->toPlainText(), memo);
    // After a bad block, the dialog's first button stays enabled.
    QVERIFY(child<QPushButton>(dlg, "PFlatBtn1")->isEnabled());
}

QTEST_MAIN(ProjectDialogsTest)
#include "projectdialogs_test.moc"
