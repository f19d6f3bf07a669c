/*
 * Qt Test suite for the search dialog TSearchDlg. Fixture fills it the way the window does, with a
 * temporary tree, a language file, recent lists and a request, and then shows it. Tests type into
 * the combo boxes, click boxes and buttons, and read back ResultCode() and request(). A start
 * gives 2, Save Setting gives 1, and a refusal or cancel gives 0. noticeOf answers the message box
 * a start check raises and returns its text; the file pickers and the filter dialog are answered
 * from zero-delay timers that run inside their modal loops.
 */
#include "dialogs/searchdialog.h"

#include "findchild.h"
#include "temptree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

// Registers TSearchOption with Qt's meta-type system so that a QVariant can hold it.
Q_DECLARE_METATYPE(TSearchOption)

namespace {

using List = std::array<std::string, 10>;

// Clears by select-all and Delete, then types key by key. The box sees the change as a user's
// edit, and the old text is fully replaced; empty text leaves the box empty.
void setText(QWidget &dlg, const char *box, const QString &text)
{
    auto *combo = child<QComboBox>(dlg, box);
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(combo->lineEdit(), text);
}

QStringList items(QWidget &dlg, const char *box)
{
    QStringList list;
    auto *combo = child<QComboBox>(dlg, box);
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Clicks a check box on its box (its middle may lie beyond its text).
void clickBox(QCheckBox *box)
{
    // x = 6 lies on the box itself; the height is halved to hit its vertical middle.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Runs `trigger`; a message box it opens is answered with Enter and its text returned.
QString noticeOf(const std::function<void()> &trigger)
{
    // The text is shared with the timer lambda. If no message box is active when the timer fires,
    // the lambda returns and the result stays "", which is how a row with no notice is matched.
    auto text = std::make_shared<QString>();
    QTimer::singleShot(0, [text] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || box->objectName() != QLatin1String("MyMsgDlg"))
            return;
        *text = box->findChild<QLabel *>(QStringLiteral("DispStrLabel"))->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    trigger();
    // Lets the timer run when the trigger opened no modal loop, so it cannot fire later during
    // another test step.
    QApplication::processEvents();
    return *text;
}

// A search dialog filled the way the window fills it.
struct Fixture
{
    // Test.lng gives the notices and captions the tests compare against: NoDir, NoWords, Contents,
    // Names and Masks.
    TempTree tree{TempTree::Entries{{"src/a.c", "x"},
                                    {"lang/Test.lng", "[MainForm]\r\nlngMsg07=NoDir\r\n"
                                                      "lngMsg26=NoWords\r\nlngMsg27=Contents\r\n"
                                                      "lngMsg28=Names\r\nSlabel02=Masks\r\n"}}};
    // project/ does not exist in the tree, so the project row has no projects to show.
    TSearchDlg dlg{tree.path("project/")};

    explicit Fixture(TSearchOption option = {}, SearchKind kind = SearchKind::Contents,
                     SearchFlags flags = {})
    {
        dlg.LoadTexts(tree.path("lang/Test.lng"));
        // The empty second slot shows that blank recent entries are kept in place.
        dlg.SetSearchList(List{"abc", "", "def"});
        dlg.SetPathList(List{tree.path("src")});
        dlg.SetExtList(List{"*.c;*.h"});
        SearchRequest request;
        request.option = std::move(option);
        request.kind = kind;
        request.flags = flags;
        // The request is set before show(), as the window does.
        dlg.setRequest(request);
        dlg.show();
    }
    QPushButton *button(const char *name) { return child<QPushButton>(dlg, name); }
    QCheckBox *check(const char *name) { return child<QCheckBox>(dlg, name); }
};

} // namespace

class SearchDialogTest final : public QObject
{
    Q_OBJECT

private slots:
    void startChecks_data();
    void startChecks();
    void startTakesTheValues();
    void requestComesBackAsGiven();
    void regularExpressionBox_data();
    void regularExpressionBox();
    void documentsBox();
    void typedTextIsNeverCompleted_data();
    void typedTextIsNeverCompleted();
    void valuesOutsideTheirRange();
    void saveSettingThenCancelOrStart();
    void saveSettingEnabledByChanges_data();
    void saveSettingEnabledByChanges();
    void kindBoxesStayExclusive();
    void recentListsAndTexts();
    void selectDir_data();
    void selectDir();
    void filterButton();
    void projectRow();
    void keys_data();
    void keys();
};

// "SRC" is replaced by the tree's src folder. Words are checked before the folder, so a row with
// neither reports only the words. A folder is checked as typed, blanks included, and named that
// way in the notice. Blank words pass.
void SearchDialogTest::startChecks_data()
{
    QTest::addColumn<bool>("names");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("dir"); // "SRC" stands for an existing folder
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");

    QTest::newRow("contents without words") << false << ""
                                            << "SRC"
                                            << "NoWords\nContents"
                                            << "cbxSearch";
    QTest::newRow("names without words") << true << ""
                                         << "SRC"
                                         << "NoWords\nNames"
                                         << "cbxSearch";
    QTest::newRow("no words and no folder: the words only") << false << ""
                                                            << "/no/such/dir"
                                                            << "NoWords\nContents"
                                                            << "cbxSearch";
    QTest::newRow("missing folder, named in the notice") << false << "abc"
                                                         << "/no/such/dir"
                                                         << "NoDir\n/no/such/dir"
                                                         << "cbxDir";
    QTest::newRow("empty folder") << false << "abc"
                                  << ""
                                  << "NoDir\n"
                                  << "cbxDir";
    QTest::newRow("folder with blanks around it, as typed") << false << "abc"
                                                            << " SRC "
                                                            << "NoDir\n SRC "
                                                            << "cbxDir";
    QTest::newRow("blank words pass") << false << "   "
                                      << "SRC"
                                      << ""
                                      << "";
}

void SearchDialogTest::startChecks()
{
    QFETCH(bool, names);
    QFETCH(QString, words);
    QFETCH(QString, dir);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    Fixture f({}, names ? SearchKind::FileNames : SearchKind::Contents);
    const QString src = QString::fromStdString(f.tree.path("src"));
    // Replaced in both columns, so a notice may name the real path.
    dir.replace(QLatin1String("SRC"), src);
    notice.replace(QLatin1String("SRC"), src);
    setText(f.dlg, "cbxSearch", words);
    setText(f.dlg, "cbxDir", dir);

    const QString shown
        = noticeOf([&] { QTest::mouseClick(f.button("FlatButton1"), Qt::LeftButton); });
    QCOMPARE(shown, notice);
    if (notice.isEmpty()) {
        QCOMPARE(f.dlg.ResultCode(), 2);
        QVERIFY(!f.dlg.isVisible());
        // Blank words are trimmed to an empty search text.
        QCOMPARE(f.dlg.request().option.SearchText, std::string());
    } else {
        QCOMPARE(f.dlg.ResultCode(), 0);
        QVERIFY(f.dlg.isVisible());
        QWidget *focused = f.dlg.focusWidget();
        QVERIFY(focused);
        // Focus may sit on the combo box or on its line edit child.
        QVERIFY(focused->objectName() == focus || focused->parent()->objectName() == focus);
    }
}

// Typed words and masks come back trimmed, the folder comes from the directory box, and the
// display level from its row. The three box clicks turn flags {0,1,0,0} into {1,0,1,0}.
void SearchDialogTest::startTakesTheValues()
{
    TSearchOption handed{"old", "/old/", "*.old", "", 1};
    Fixture f(handed, SearchKind::Contents, SearchFlags{0, 1, 0, 0});
    setText(f.dlg, "cbxSearch", "  two words\t");
    setText(f.dlg, "cbxEXT", " *.txt ");
    child<QComboBox>(f.dlg, "cbxDisplayLevel")->setCurrentIndex(2);
    clickBox(f.check("FlatCheckBox3"));
    clickBox(f.check("FlatCheckBox5"));
    clickBox(f.check("FlatCheckBox4"));
    QTest::mouseClick(f.button("FlatButton1"), Qt::LeftButton);

    QCOMPARE(f.dlg.ResultCode(), 2);
    const TSearchOption &o = f.dlg.request().option;
    QCOMPARE(o.SearchText, std::string("two words"));
    QCOMPARE(o.SearchPath, f.tree.path("src"));
    QCOMPARE(o.SearchExt, std::string("*.txt"));
    QCOMPARE(o.DisplayInfoLevel, 2);
    // With no projects in the folder, the project name comes back empty.
    QCOMPARE(o.ProjectName, std::string());
    QVERIFY(f.dlg.request().kind == SearchKind::Contents);
    QVERIFY((f.dlg.request().flags == SearchFlags{1, 0, 1, 0}));
}

// Saving without a change hands back the request as it was given, the encoding the dialog
// does not show included; starting takes the project row's choice as well.
void SearchDialogTest::requestComesBackAsGiven()
{
    TempTree tree(TempTree::Entries{{"src/a.c", "x"}, {"p.vxi", ""}});
    for (const bool start : {false, true}) {
        TSearchDlg dlg(tree.root());
        dlg.SetSearchList(List{"needle"});
        dlg.SetPathList(List{tree.path("src")});
        dlg.SetExtList(List{"*.c"});
        SearchRequest given;
        given.option = {"needle", tree.path("src"), "*.c", "p.vxi", 2};
        given.kind = SearchKind::FileNames;
        given.flags = {1, 1, 0, 1, 1};
        given.filter.OutFiles = 1;
        given.filter.OutFilesStr = "*.o";
        given.filter.FSize = 3;
        given.filter.FSizeStr1 = 12;
        given.encoding = {"auto", "Big5"};
        given.readers = {true, true};
        dlg.setRequest(given);
        dlg.show();
        // Retyping the same text still counts as a change and enables Save Setting.
        setText(dlg, "cbxSearch", "needle"); // the save button waits for a change
        // Round 1 saves (FlatButton5, code 1) and round 2 starts (FlatButton1, code 2); both must
        // return every field that was handed in.
        QTest::mouseClick(child<QPushButton>(dlg, start ? "FlatButton1" : "FlatButton5"),
                          Qt::LeftButton);
        QCOMPARE(dlg.ResultCode(), start ? 2 : 1);
        const SearchRequest &back = dlg.request();
        QCOMPARE(back.option.SearchText, given.option.SearchText);
        QCOMPARE(back.option.SearchPath, given.option.SearchPath);
        QCOMPARE(back.option.SearchExt, given.option.SearchExt);
        QCOMPARE(back.option.ProjectName, given.option.ProjectName);
        QCOMPARE(back.option.DisplayInfoLevel, given.option.DisplayInfoLevel);
        QVERIFY(back.kind == given.kind);
        QVERIFY(back.flags == given.flags);
        QVERIFY(back.filter == given.filter);
        QCOMPARE(back.encoding.setting, given.encoding.setting);
        QCOMPARE(back.encoding.preferred, given.encoding.preferred);
        QVERIFY(back.readers == given.readers);
    }
}

// A bad pattern is refused with the engine's message and position. Blanks typed before it are
// trimmed and do not move the reported position. Without the box, the same text is taken
// literally.
void SearchDialogTest::regularExpressionBox_data()
{
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("notice");

    QTest::newRow("a pattern is taken with the box") << true << "ret(urn|ry)"
                                                     << "";
    QTest::newRow("a bad pattern is refused with its fault")
        << true << "ret(urn"
        << "The regular expression cannot be used:\nmissing ): ret(urn (at character 1)";
    QTest::newRow("blanks around a bad pattern do not move its fault")
        << true << "  a**"
        << "The regular expression cannot be used:\nbad repetition operator: ** (at character "
           "2)";
    QTest::newRow("the same text without the box is literal text") << false << "ret(urn"
                                                                   << "";
}

void SearchDialogTest::regularExpressionBox()
{
    QFETCH(bool, regex);
    QFETCH(QString, words);
    QFETCH(QString, notice);
    Fixture f;
    QCOMPARE(f.check("FlatCheckBox7")->text(), QStringLiteral("Regular Expression"));
    SearchRequest request;
    // The box starts in the opposite state, so that the click below leaves it at regex.
    request.flags.Regex = !regex;
    f.dlg.setRequest(request);
    clickBox(f.check("FlatCheckBox7"));
    QCOMPARE(f.check("FlatCheckBox7")->isChecked(), regex);
    setText(f.dlg, "cbxSearch", words);

    const QString shown
        = noticeOf([&] { QTest::mouseClick(f.button("FlatButton1"), Qt::LeftButton); });
    QCOMPARE(shown, notice);
    if (notice.isEmpty()) {
        QCOMPARE(f.dlg.ResultCode(), 2);
        QCOMPARE(f.dlg.request().flags.Regex, uint8_t(regex));
        // The search text is stored trimmed.
        QCOMPARE(f.dlg.request().option.SearchText, words.trimmed().toStdString());
    } else {
        QCOMPARE(f.dlg.ResultCode(), 0);
        QVERIFY(f.dlg.isVisible());
        QWidget *focused = f.dlg.focusWidget();
        QVERIFY(focused);
        QVERIFY(focused->objectName() == QLatin1String("cbxSearch")
                || focused->parent()->objectName() == QLatin1String("cbxSearch"));
    }
}

// One box for documents and archives: shown as the request has them, handed back for both.
void SearchDialogTest::documentsBox()
{
    // Readers set to {true, true} show the box checked, and one click clears both. In the second
    // fixture the box starts clear, and one click sets both.
    Fixture f;
    QCOMPARE(f.check("FlatCheckBox8")->text(),
             QStringLiteral("Search inside documents and archives"));
    SearchRequest request;
    request.readers = {true, true};
    f.dlg.setRequest(request);
    QVERIFY(f.check("FlatCheckBox8")->isChecked());
    clickBox(f.check("FlatCheckBox8"));
    setText(f.dlg, "cbxSearch", "words");
    QTest::mouseClick(f.button("FlatButton1"), Qt::LeftButton);
    QCOMPARE(f.dlg.ResultCode(), 2);
    QVERIFY((f.dlg.request().readers == ContentReaders{false, false}));

    Fixture g;
    QVERIFY(!g.check("FlatCheckBox8")->isChecked());
    clickBox(g.check("FlatCheckBox8"));
    setText(g.dlg, "cbxSearch", "words");
    QTest::mouseClick(g.button("FlatButton1"), Qt::LeftButton);
    QVERIFY((g.dlg.request().readers == ContentReaders{true, true}));
}

// Each row types a text that a recent entry could complete or re-case, through the line edit
// completion of Qt's editable combo box; the typed text must come back exactly.
void SearchDialogTest::typedTextIsNeverCompleted_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("recent"); // relative to the tree for the directory box
    QTest::addColumn<QString>("typed");

    QTest::newRow("other case of a recent text") << "cbxSearch"
                                                 << "size_t"
                                                 << "SIZE_T";
    QTest::newRow("start of a recent text") << "cbxSearch"
                                            << "size_type"
                                            << "size";
    QTest::newRow("parent of a recent directory") << "cbxDir"
                                                  << "src/deep"
                                                  << "src";
    QTest::newRow("start of a recent mask list") << "cbxEXT"
                                                 << "*.cpp;*.h"
                                                 << "*.c";
}

void SearchDialogTest::typedTextIsNeverCompleted()
{
    QFETCH(QString, box);
    QFETCH(QString, recent);
    QFETCH(QString, typed);
    Fixture f;
    const bool isDir = box == QLatin1String("cbxDir");
    // Directory entries are placed under the tree root, so they name real folders.
    const std::string prefix = isDir ? f.tree.root() : std::string();
    const List list{prefix + recent.toStdString()};
    if (box == QLatin1String("cbxSearch"))
        f.dlg.SetSearchList(list);
    else if (isDir)
        f.dlg.SetPathList(list);
    else
        f.dlg.SetExtList(list);
    // Makes the dialog the active window, so that key events reach the line edit and Enter starts
    // the search.
    QApplication::setActiveWindow(&f.dlg);
    const QByteArray name = box.toLatin1();
    setText(f.dlg, name.constData(), QString::fromStdString(prefix) + typed);
    QTest::keyClick(child<QComboBox>(f.dlg, name.constData())->lineEdit(), Qt::Key_Return);

    QCOMPARE(f.dlg.ResultCode(), 2);
    const TSearchOption &o = f.dlg.request().option;
    const std::string taken = box == QLatin1String("cbxSearch") ? o.SearchText
                              : isDir                           ? o.SearchPath
                                                                : o.SearchExt;
    QCOMPARE(QString::fromStdString(taken), QString::fromStdString(prefix) + typed);
}

// Kind 2 and display level 7 are out of range. The contents box is checked and the level box has
// no selection, so the start returns kind Contents and level -1.
void SearchDialogTest::valuesOutsideTheirRange()
{
    Fixture f({"", "", "", "", 7}, SearchKind(2));
    QVERIFY(f.check("FlatCheckBox1")->isChecked());
    QVERIFY(!f.check("FlatCheckBox2")->isChecked());
    QCOMPARE(child<QComboBox>(f.dlg, "cbxDisplayLevel")->currentIndex(), -1);
    QTest::mouseClick(f.button("FlatButton1"), Qt::LeftButton);
    QCOMPARE(f.dlg.ResultCode(), 2);
    QCOMPARE(f.dlg.request().option.DisplayInfoLevel, -1);
    QVERIFY(f.dlg.request().kind == SearchKind::Contents);
}

// Saving updates request() and disables the button while the dialog stays open. Cancel then ends
// with result 1, while Start ends with 2.
void SearchDialogTest::saveSettingThenCancelOrStart()
{
    for (const char *end : {"FlatButton2", "FlatButton1"}) {
        Fixture f({"", "", "", "kept.vxi", 0});
        setText(f.dlg, "cbxSearch", "saved");
        QVERIFY(f.button("FlatButton5")->isEnabled());
        QTest::mouseClick(f.button("FlatButton5"), Qt::LeftButton);
        QVERIFY(!f.button("FlatButton5")->isEnabled());
        QVERIFY(f.dlg.isVisible());
        QCOMPARE(f.dlg.ResultCode(), 1);
        QCOMPARE(f.dlg.request().option.SearchText, std::string("saved"));
        QCOMPARE(f.dlg.request().option.ProjectName, std::string("kept.vxi"));

        QTest::mouseClick(f.button(end), Qt::LeftButton);
        QVERIFY(!f.dlg.isVisible());
        // The dialog's own result(), not ResultCode(), tells how it closed.
        QCOMPARE(f.dlg.result(), QLatin1String(end) == QLatin1String("FlatButton1") ? 2 : 1);
    }
}

using Action = std::function<void(Fixture &)>;
// Lets a std::function be stored in a QTest data column.
Q_DECLARE_METATYPE(Action)

void SearchDialogTest::saveSettingEnabledByChanges_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nothing") << Action([](Fixture &) {}) << false;
    QTest::newRow("typing words") << Action([](Fixture &f) {
        QTest::keyClicks(child<QComboBox>(f.dlg, "cbxSearch")->lineEdit(), "x");
    }) << true;
    QTest::newRow("picking a mask list")
        << Action([](Fixture &f) { child<QComboBox>(f.dlg, "cbxEXT")->setCurrentIndex(3); })
        << true;
    QTest::newRow("display level") << Action([](Fixture &f) {
        child<QComboBox>(f.dlg, "cbxDisplayLevel")->setCurrentIndex(0);
    }) << true;
    QTest::newRow("case option") << Action([](Fixture &f) { clickBox(f.check("FlatCheckBox3")); })
                                 << true;
    QTest::newRow("sub-directories")
        << Action([](Fixture &f) { clickBox(f.check("FlatCheckBox5")); }) << true;
    QTest::newRow("filter option")
        << Action([](Fixture &f) { clickBox(f.check("FlatCheckBox6")); }) << true;
    QTest::newRow("regular expression option")
        << Action([](Fixture &f) { clickBox(f.check("FlatCheckBox7")); }) << true;
    QTest::newRow("documents and archives option")
        << Action([](Fixture &f) { clickBox(f.check("FlatCheckBox8")); }) << true;
}

void SearchDialogTest::saveSettingEnabledByChanges()
{
    QFETCH(Action, action);
    QFETCH(bool, enabled);
    Fixture f;
    QVERIFY(!f.button("FlatButton5")->isEnabled());
    action(f);
    QCOMPARE(f.button("FlatButton5")->isEnabled(), enabled);
}

// The two kind boxes act as a pair: clearing either one checks the other. A file-name search
// disables the masks box and its label. The filter box enables the filter button (FlatButton4).
void SearchDialogTest::kindBoxesStayExclusive()
{
    Fixture f;
    auto *contents = f.check("FlatCheckBox1");
    auto *names = f.check("FlatCheckBox2");
    auto *ext = child(f.dlg, "cbxEXT");
    QVERIFY(ext->isEnabled());
    clickBox(contents);
    QVERIFY(!contents->isChecked() && names->isChecked());
    QVERIFY(!ext->isEnabled() && !child(f.dlg, "Label3")->isEnabled());
    clickBox(contents);
    QVERIFY(contents->isChecked() && !names->isChecked() && ext->isEnabled());
    clickBox(names);
    QVERIFY(!contents->isChecked() && names->isChecked() && !ext->isEnabled());
    clickBox(names);
    QVERIFY(contents->isChecked() && !names->isChecked() && ext->isEnabled());

    QVERIFY(!f.button("FlatButton4")->isEnabled());
    clickBox(f.check("FlatCheckBox6"));
    QVERIFY(f.button("FlatButton4")->isEnabled());

    clickBox(names);
    QTest::mouseClick(f.button("FlatButton1"), Qt::LeftButton);
    QVERIFY(f.dlg.request().kind == SearchKind::FileNames);
}

void SearchDialogTest::recentListsAndTexts()
{
    // The option's search text is not shown; the box opens on the first recent entry.
    Fixture f({"not shown", "", "", "", 1});
    QCOMPARE(items(f.dlg, "cbxSearch"),
             (QStringList{"abc", "", "def", "", "", "", "", "", "", ""}));
    QCOMPARE(child<QComboBox>(f.dlg, "cbxSearch")->currentText(), QStringLiteral("abc"));
    // Captions keep their padding blanks around the text from Test.lng.
    QCOMPARE(child<QLabel>(f.dlg, "Label3")->text(), QStringLiteral(" Masks  "));
    QCOMPARE(child<QLabel>(f.dlg, "Label1")->text(), QStringLiteral(" Find String  "));
    QCOMPARE(f.button("FlatButton2")->text(), QStringLiteral("Cancel"));
    QCOMPARE(f.dlg.windowTitle(), QStringLiteral("Vexseek Menu"));
    QCOMPARE(child<QComboBox>(f.dlg, "cbxDisplayLevel")->itemText(2),
             QStringLiteral("2.顯示全部訊息"));
}

// "T/" is replaced by the tree root. An empty box opens the picker at home. The pick comes back
// with a trailing '/' and goes to the front. An equal entry moves up instead of being duplicated,
// but case counts. Root stays a single "/". Ten is the maximum, so the last entry falls off.
void SearchDialogTest::selectDir_data()
{
    QTest::addColumn<QStringList>("list"); // "T/" stands for the temp tree
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("start"); // where the picker opens
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QStringList>("after");

    const QString home = QDir::homePath();
    QTest::newRow("empty box starts at home")
        << QStringList{} << "" << home << "T/a" << QStringList{"T/a/"};
    QTest::newRow("listed folder moves up") << QStringList{"T/b/", "T/a/"} << "T/b/"
                                            << "T/b"
                                            << "T/a" << QStringList{"T/a/", "T/b/"};
    QTest::newRow("letter case differs: a new entry")
        << QStringList{"T/a/"} << "" << home << "T/A" << QStringList{"T/A/", "T/a/"};
    QTest::newRow("root: one slash")
        << QStringList{"T/a/"} << "" << home << "/" << QStringList{"/", "T/a/"};
    QTest::newRow("ten entries: the tenth falls off")
        << QStringList{"/0/", "/1/", "/2/", "/3/", "/4/", "/5/", "/6/", "/7/", "/8/", "/9/"} << ""
        << home << "T/a"
        << QStringList{"T/a/", "/0/", "/1/", "/2/", "/3/", "/4/", "/5/", "/6/", "/7/", "/8/"};
}

void SearchDialogTest::selectDir()
{
    QFETCH(QStringList, list);
    QFETCH(QString, typed);
    QFETCH(QString, start);
    QFETCH(QString, pick);
    QFETCH(QStringList, after);
    TempTree tree(TempTree::Entries{{"a/", ""}, {"b/", ""}, {"A/", ""}});
    const QString root = QString::fromStdString(tree.root());
    auto expand = [&](QString s) {
        return s.replace(QLatin1String("T/"), root);
    };
    List recent;
    for (int i = 0; i < list.size(); ++i)
        recent[i] = expand(list[i]).toStdString();
    after.replaceInStrings(QLatin1String("T/"), root);

    TSearchDlg dlg(tree.path("project/"));
    // Only the filled part of the array is handed over, so an empty list gives an empty box.
    dlg.SetPathList(std::span(recent.data(), size_t(list.size())));
    dlg.show();
    setText(dlg, "cbxDir", expand(typed));
    QString opened;
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        opened = QDir::cleanPath(picker->directory().absolutePath());
        picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(expand(pick));
        static_cast<QDialog *>(picker)->accept();
    });
    QTest::mouseClick(child(dlg, "FlatButton3"), Qt::LeftButton);
    QCOMPARE(opened, QDir::cleanPath(expand(start)));
    QCOMPARE(items(dlg, "cbxDir"), after);
    // The picked folder also becomes the box's current text.
    QCOMPARE(child<QComboBox>(dlg, "cbxDir")->currentText(), after.constFirst());
}

// The filter flag is set, so the filter button is enabled. The dialog's size box is set to row 1,
// then closed with Enter or Escape. Only Enter keeps FSize 1 and enables Save Setting.
void SearchDialogTest::filterButton()
{
    for (const bool confirm : {false, true}) {
        Fixture f({}, SearchKind::Contents, SearchFlags{0, 0, 0, 1});
        QTimer::singleShot(0, [confirm] {
            QWidget *filter = QApplication::activeModalWidget();
            QVERIFY(filter && filter->objectName() == QLatin1String("FileFilterDlg"));
            child<QComboBox>(*filter, "FilterCBx3")->setCurrentIndex(1);
            QTest::keyClick(child(*filter, "FilterCBx3"),
                            confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTest::mouseClick(f.button("FlatButton4"), Qt::LeftButton);
        QCOMPARE(f.dlg.request().filter.FSize, confirm ? 1 : 0);
        QCOMPARE(f.button("FlatButton5")->isEnabled(), confirm);
    }
}

// With no project folder the project row is hidden, and a start clears the stored name. Otherwise
// the row lists files ending in .vxi in any case, after an empty first row, leaving out dot-named
// files and folders. "B.VXI" selects b.vxi case-blind. Changing the project does not enable Save
// Setting.
void SearchDialogTest::projectRow()
{
    {
        Fixture f({"", "", "", "gone.vxi", 1});
        QVERIFY(child(f.dlg, "ToolBar17")->isHidden());
        QTest::mouseClick(f.button("FlatButton1"), Qt::LeftButton);
        QCOMPARE(f.dlg.request().option.ProjectName, std::string());
    }
    TempTree tree(TempTree::Entries{
        {"b.vxi", ""}, {"A.VXI", ""}, {"c.txt", ""}, {".h.vxi", ""}, {"d.vxi/", ""}});
    TSearchDlg dlg(tree.root());
    SearchRequest request;
    request.option.ProjectName = "B.VXI";
    dlg.SetPathList(List{tree.root()});
    dlg.setRequest(request);
    dlg.show();
    QVERIFY(child(dlg, "ToolBar17")->isVisible());
    QCOMPARE(items(dlg, "cbxProjectBox"), (QStringList{"", "A.VXI", "b.vxi"}));
    QCOMPARE(child<QComboBox>(dlg, "cbxProjectBox")->currentIndex(), 2);
    QVERIFY(!child<QPushButton>(dlg, "FlatButton5")->isEnabled());
    child<QComboBox>(dlg, "cbxProjectBox")->setCurrentIndex(1);
    QVERIFY(!child<QPushButton>(dlg, "FlatButton5")->isEnabled());
    setText(dlg, "cbxSearch", "words");
    QTest::mouseClick(child(dlg, "FlatButton1"), Qt::LeftButton);
    QCOMPARE(dlg.request().option.ProjectName, std::string("A.VXI"));
}

void SearchDialogTest::keys_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("code");
    for (const char *box : {"cbxSearch", "cbxDir", "cbxEXT"}) {
        // Enter in any box starts (2); Escape cancels (0).
        QTest::addRow("Enter in %s", box) << box << int(Qt::Key_Return) << false << 2;
        QTest::addRow("Esc in %s", box) << box << int(Qt::Key_Escape) << false << 0;
    }
    // After a save, Escape returns 1.
    QTest::newRow("Esc after Save Setting") << "cbxEXT" << int(Qt::Key_Escape) << true << 1;
}

void SearchDialogTest::keys()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(bool, saved);
    QFETCH(int, code);
    Fixture f;
    if (saved) {
        setText(f.dlg, "cbxEXT", "*.txt");
        QTest::mouseClick(f.button("FlatButton5"), Qt::LeftButton);
    }
    // Runs inside exec()'s loop, because exec() does not return until the key closes the dialog.
    QTimer::singleShot(0, &f.dlg, [&] {
        auto *combo = child<QComboBox>(f.dlg, box.toLatin1().constData());
        combo->setFocus();
        QTest::keyClick(combo->lineEdit(), Qt::Key(key));
    });
    QCOMPARE(f.dlg.exec(), code);
}

QTEST_MAIN(SearchDialogTest)
#include "searchdialog_test.moc"
