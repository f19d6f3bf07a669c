// Every dialog in each shipped language: Alt letters on every button and labelled field with
// no letter used twice, Tab in the order the controls are seen, and no text of the other
// language.
#include "common/languagekeys.h"
#include "common/languagetexts.h"
#include "common/programdir.h"
#include "dialogs/askdirdialog.h"
#include "dialogs/authordialog.h"
#include "dialogs/filefilterdialog.h"
#include "dialogs/genprojectdialog.h"
#include "dialogs/helpdialog.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/projectdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/setupdialog.h"
#include "dialogs/sysinfodialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

namespace {

// Language file names are appended to this with no separator between, so the directory it names
// has to end with one.
const std::string kLanguageDir = VX_LANGUAGE_SOURCE_DIR;

// Texts from the language files arrive as std::string, and fromStdString reads them as UTF-8.
QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// One dialog as the program shows it, with the texts of one language file.
struct DialogCase
{
    // Printed in each data row's name next to the language file, as in "search, English.lng".
    const char *name;
    // Builds and fills the dialog from the full path of a language file and the project folder,
    // which show() passes with a trailing slash. The caller owns the result.
    std::function<std::unique_ptr<QDialog>(const std::string &file, const std::string &project)>
        make;
    // Its first entry gets the focus before Tab is pressed. Tab passes over disabled and hidden
    // controls, so a control that the set-up leaves disabled must not be listed.
    QStringList tabOrder; // the enabled controls, in the order they are seen
};

// Built afresh on every call. Data rows keep only a position in this list, and show() and the Tab
// test look the case up again by it, so the position is what ties a row to its dialog.
std::vector<DialogCase> dialogCases()
{
    // Loads the main window's set of keys from a language file. Several dialogs take their button
    // captions and titles from it instead of from their own LoadTexts.
    const auto main = [](const std::string &file) {
        return LanguageTexts::load(file, vx::mainFormKeys());
    };
    return {
        {"search",
         [](const std::string &file, const std::string &project) {
             auto dlg = std::make_unique<TSearchDlg>(project);
             dlg->LoadTexts(file);
             // Tab passes over disabled controls, so the expected order holds only with the filter
             // flag set in the request.
             SearchRequest request;
             request.flags.UseFilter = 1; // the filter button is enabled
             dlg->setRequest(request);
             return dlg;
         },
         {"cbxSearch", "cbxDir", "FlatButton3", "cbxEXT", "cbxDisplayLevel", "cbxProjectBox",
          "FlatCheckBox1", "FlatCheckBox2", "FlatCheckBox3", "FlatCheckBox4", "FlatCheckBox7",
          "FlatCheckBox5", "FlatCheckBox6", "FlatCheckBox8", "FlatButton1", "FlatButton2",
          "FlatButton4", "FlatButton6"}},
        {"file filter",
         [](const std::string &file, const std::string &) {
             auto dlg = std::make_unique<TFileFilterDlg>();
             dlg->LoadTexts(file);
             // Name exclusion on and both the date and size modes at 4 enable all five value
             // fields (the "everything" row of the file filter test), so all of them take part in
             // the Tab order.
             TOption3 every;
             every.OutFiles = 1;
             every.FDate = 4;
             every.FSize = 4;
             dlg->SetFilterOption(every);
             return dlg;
         },
         {"FilterCBx1", "FilterEdit1", "FilterCBx2", "FilterFileDate1", "FilterFileDate2",
          "FilterCBx3", "FilterEdit2", "FilterEdit3", "FilterButton1", "FilterButton2"}},
        {"setup",
         [main](const std::string &file, const std::string &) {
             auto dlg = std::make_unique<TSetupDlg>();
             // The button captions come from the main window's keys and are set before the dialog
             // loads its own texts.
             const LanguageTexts texts = main(file);
             dlg->SetButtonCaptions(qs(texts["btn0"]), qs(texts["btn0-1"]));
             dlg->LoadTexts(file);
             // Both shipped language files are offered, with English chosen. The entries are file
             // names, which is why shownTexts leaves SLanguageBox1 out.
             dlg->FillLanguageList({"English.lng", "TraditionalChinese.lng"}, "English.lng");
             return dlg;
         },
         {"SCheckBox7", "SCheckBox1", "SCheckBox2", "SCheckBox6", "SCheckBox3", "SCheckBox5",
          "SCheckBox4", "SFlatEdit1", "SFlatBtn3", "SLanguageBox1", "SEncodingBox1",
          "SEncodingBox2", "SProjectLimit1", "SFlatBtn1", "SFlatBtn2"}},
        {"copy destination",
         [main](const std::string &file, const std::string &) {
             auto dlg = std::make_unique<TAskDirDlg>();
             const LanguageTexts texts = main(file);
             // This dialog loads no language file itself: its captions and title all come from the
             // main keys here.
             dlg->SetButtonCaptions(qs(texts["btn0"]), qs(texts["btn0-1"]), qs(texts["Abtn00"]));
             dlg->setWindowTitle(qs(texts["Acap00"]));
             const std::vector<std::string> recent = {"/tmp/"};
             // One recent folder and one file name give the list and the edit field something to
             // show. Both are user data, not program text.
             dlg->SetCopyDestinations(recent, "a.txt");
             return dlg;
         },
         {"aCopyListBox1", "AFlatEdit1", "FlatButton3", "FlatButton1", "FlatButton2"}},
        {"question",
         [main](const std::string &file, const std::string &) {
             const LanguageTexts texts = main(file);
             // The captions are given to the class before the box is made. false builds a
             // question, which shows both buttons, so both are in the Tab order.
             TMyMsgDlg::setTexts(qs(texts["Mcap01"]), qs(texts["btn0"]), qs(texts["btn0-2"]),
                                 qs(texts["btn0-3"]));
             return std::make_unique<TMyMsgDlg>(qs(texts["lngMsg24"]), false);
         },
         {"MsgFBtn1", "MsgFBtn2"}},
        {"notice",
         [main](const std::string &file, const std::string &) {
             const LanguageTexts texts = main(file);
             TMyMsgDlg::setTexts(qs(texts["Mcap01"]), qs(texts["btn0"]), qs(texts["btn0-2"]),
                                 qs(texts["btn0-3"]));
             // The notice also gets its countdown caption. With true only the first button is
             // shown, so Tab has a single stop and wraps onto itself.
             TMyMsgDlg::setCountdownForm(qs(texts["Mcap00"]));
             return std::make_unique<TMyMsgDlg>(qs(texts["lngMsg18"]), true);
         },
         {"MsgFBtn1"}},
        {"projects",
         [](const std::string &file, const std::string &project) {
             auto dlg = std::make_unique<TProjectDlg>(project);
             dlg->LoadTexts(file);
             return dlg;
         },
         {"cbxProjectBox1", "PFlatBtn2", "PFlatBtn1"}},
        {"project generator",
         [](const std::string &file, const std::string &project) {
             auto dlg = std::make_unique<TGenProjectDlg>(project);
             // This dialog's captions are taken from the project viewer's keys, not from the main
             // window's.
             const LanguageTexts texts = LanguageTexts::load(file, vx::projectViewerKeys());
             const auto t = [&texts](const char *key) {
                 return qs(texts[key]);
             };
             dlg->setWindowTitle(t("Pcap01"));
             dlg->SetCaptions(t("Glabel00"), t("Glabel01"), t("Slabel02"), t("Schk04"), t("Gchk01"),
                              t("lngMsg39"), t("Pbtn02"), t("Abtn00"), t("Gmsg00"));
             return dlg;
         },
         {"GFlatEdit1", "GFlatEdit2", "GFlatBtn3", "GFlatEdit3", "GCheckBox1", "GCheckBox2",
          "GFlatMemo1", "GFlatBtn1", "GFlatBtn2"}},
        {"about",
         [main](const std::string &file, const std::string &) {
             auto dlg = std::make_unique<TAuthorDlg>();
             dlg->LoadTexts(file);
             // The about dialog loads its own texts, then takes its OK caption from the main keys;
             // main(file) reads the file a second time for that one text.
             dlg->SetButtonCaption(qs(main(file)["btn0"]));
             return dlg;
         },
         {"FlatMemo1", "FlatMemo2", "FlatButton1"}},
        {"help",
         [](const std::string &file, const std::string &) {
             // The help dialog is given the language file path and reads it itself.
             return std::make_unique<THelpDlg>(file);
         },
         {"HelpText", "HelpButton1"}},
    };
}

// Shared by the three data-driven tests. It adds one row per language and dialog, 2 × 10 = 20 rows
// with English first, and each row carries the dialog's position in dialogCases() and the language
// file name.
void addRows()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("language");
    const std::vector<DialogCase> cases = dialogCases();
    for (const char *language : {"English.lng", "TraditionalChinese.lng"})
        for (size_t i = 0; i < cases.size(); ++i)
            QTest::addRow("%s, %s", cases[i].name, language) << int(i) << QString(language);
}

// The texts a person reads on the dialog: captions, labels, titles, hints, fixed list entries
// and read-only pages. What the user typed or chose (edit fields, editable lists, project and
// file names) is no text of the program.
QStringList shownTexts(const QDialog &dlg)
{
    // The window title is checked like any caption.
    QStringList texts{dlg.windowTitle()};
    for (const QWidget *w : dlg.findChildren<QWidget *>()) {
        // Hidden controls, such as a notice's second button, are not seen by the user and are not
        // checked.
        if (!w->isVisibleTo(&dlg))
            continue;
        texts << w->toolTip();
        // Buttons come first in the chain, so check boxes are read by their caption. A combo box
        // adds its entries only when it is a fixed list, and project boxes and SLanguageBox1 are
        // left out because they list project and file names.
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            texts << group->title();
        else if (const auto *page = qobject_cast<const QPlainTextEdit *>(w))
            texts << page->toPlainText();
        else if (const auto *browser = qobject_cast<const QTextBrowser *>(w))
            texts << browser->toPlainText();
        else if (const auto *box = qobject_cast<const QComboBox *>(w);
                 box && !box->isEditable() && !box->objectName().startsWith("cbxProjectBox")
                 && box->objectName() != "SLanguageBox1")
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    }
    texts.removeAll(QString());
    return texts;
}

// The words of three or more Latin letters in every text of a language file.
std::set<QString> latinWordsOf(const std::string &file)
{
    QFile in(qs(file));
    in.open(QIODevice::ReadOnly);
    std::set<QString> words;
    // Three or more ASCII letters: short words such as OK escape the check, and letters of other
    // scripts are never taken.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (const QByteArray &line : in.readAll().split('\n')) {
        // Only the text after the first '=' counts, so keys such as btn0 are not words of the
        // file, and a line without '=' adds nothing. For example, "x=Find Files (Ctrl+F)" gives
        // Find, Files and Ctrl.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        auto it = word.globalMatch(QString::fromUtf8(line.mid(eq + 1)));
        while (it.hasNext())
            words.insert(it.next().captured());
    }
    return words;
}

} // namespace

// QtTest runs each slot in turn. A slot with a _data twin runs once for each row that twin adds.
class DialogKeysTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyControlHasItsOwnAltLetter_data() { addRows(); }
    void everyControlHasItsOwnAltLetter();
    void tabFollowsTheVisualOrder_data() { addRows(); }
    void tabFollowsTheVisualOrder();
    void noTextOfTheOtherLanguage_data() { addRows(); }
    void noTextOfTheOtherLanguage();
    void altLetterReachesItsField();
    void systemInformationLabels();

private:
    std::unique_ptr<QDialog> show(int dialog, const QString &language);
    // One temporary folder for the whole test object, removed when the object is destroyed. Its
    // path with a trailing slash is the project folder of every dialog.
    QTemporaryDir m_projects;
};

// Runs before each test. Opening for writing creates the empty file, which is closed when project
// goes out of scope.
void DialogKeysTest::init()
{
    // One project, so the search dialog shows its project row.
    QFile project(m_projects.filePath("src.vxi"));
    QVERIFY(project.open(QIODevice::WriteOnly));
}

std::unique_ptr<QDialog> DialogKeysTest::show(int dialog, const QString &language)
{
    const std::string file = kLanguageDir + language.toStdString();
    auto dlg = dialogCases()[size_t(dialog)].make(file, m_projects.path().toStdString() + "/");
    dlg->show();
    // Key events and focus go only to the active window, so the dialog is made active before any
    // Tab or Alt key is sent.
    QApplication::setActiveWindow(dlg.get());
    // Lets the show and activation events be handled before the caller looks at focus and
    // visibility.
    QApplication::processEvents();
    return dlg;
}

void DialogKeysTest::everyControlHasItsOwnAltLetter()
{
    QFETCH(int, dialog);
    QFETCH(QString, language);
    const auto dlg = show(dialog, language);
    // Maps each Alt key to the first control that claimed it, so a clash names both controls.
    std::map<QKeySequence, QString> taken;
    const auto claim = [&](const QWidget *w, const QString &text, bool required) {
        // mnemonic turns the letter after a single & into Alt plus that letter in upper case. So
        // "&Find" and "&filter" both give Alt+F and clash, and a text without such a letter gives
        // an empty sequence.
        const QKeySequence key = QKeySequence::mnemonic(text);
        // Buttons, and labels that name a field, must have a letter; a group box may go without
        // one.
        if (key.isEmpty()) {
            QVERIFY2(!required, qPrintable(w->objectName() + ": no Alt letter in " + text));
            return;
        }
        const auto [it, fresh] = taken.emplace(key, w->objectName());
        QVERIFY2(fresh,
                 qPrintable(key.toString() + " on " + it->second + " and " + w->objectName()));
    };
    // Labels without a buddy name no field and are skipped. Every visible button, check boxes
    // included, must carry a letter.
    for (const QWidget *w : dlg->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(dlg.get()))
            continue;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            claim(w, button->text(), true);
        else if (const auto *label = qobject_cast<const QLabel *>(w); label && label->buddy())
            claim(w, label->text(), true);
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            claim(w, group->title(), false);
    }
}

void DialogKeysTest::tabFollowsTheVisualOrder()
{
    QFETCH(int, dialog);
    QFETCH(QString, language);
    const auto dlg = show(dialog, language);
    const QStringList expected = dialogCases()[size_t(dialog)].tabOrder;
    // Focus starts on the first listed control, whatever the dialog chose itself.
    dlg->findChild<QWidget *>(expected.first())->setFocus();
    // The control that has the focus, or the one whose part (a list's edit field) has it.
    const auto focused = [&dlg, &expected] {
        // Walks up from the focused widget to the dialog, so the line edit inside an editable
        // combo box counts as the combo box. If no listed control is found, the focused widget's
        // own name (or "(none)") is recorded, so a failure shows where the focus went.
        for (QWidget *w = QApplication::focusWidget(); w && w != dlg.get(); w = w->parentWidget())
            if (expected.contains(w->objectName()))
                return w->objectName();
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("(none)");
    };
    QStringList seen{focused()};
    // Presses Tab once per expected control. For the question box that is two presses, giving
    // MsgFBtn1, MsgFBtn2, MsgFBtn1.
    for (qsizetype i = 1; i < expected.size() + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << focused();
    }
    // Round and back to the first.
    QCOMPARE(seen, expected + QStringList{expected.first()});
}

void DialogKeysTest::noTextOfTheOtherLanguage()
{
    QFETCH(int, dialog);
    QFETCH(QString, language);
    const auto dlg = show(dialog, language);
    // Only the file whose name begins with Traditional is checked word by word; any other language
    // is checked for CJK characters.
    const bool chinese = language.startsWith("Traditional");
    const std::set<QString> ownWords = latinWordsOf(kLanguageDir + language.toStdString());
    // The CJK radicals through unified ideographs ranges, plus the half- and full-width forms
    // block.
    static const QRegularExpression cjk(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (const QString &text : shownTexts(*dlg)) {
        if (!chinese) {
            QVERIFY2(!cjk.match(text).hasMatch(), qPrintable(text));
            continue;
        }
        // Names (Vexlorin, Ctrl, UTF-8...) are words the Chinese file itself uses.
        auto it = word.globalMatch(text);
        while (it.hasNext()) {
            const QString w = it.next().captured();
            // Compared case-sensitively: a word the file writes only as "Enter" does not cover
            // "ENTER".
            QVERIFY2(ownWords.count(w), qPrintable(w + " in " + text));
        }
    }
}

// Alt with a label's letter puts the focus in its field, in both languages.
void DialogKeysTest::altLetterReachesItsField()
{
    for (const char *language : {"English.lng", "TraditionalChinese.lng"}) {
        const auto dlg = show(0, QString(language)); // the search dialog
        // Focus starts elsewhere, so reaching cbxDir can only come from the Alt key.
        dlg->findChild<QWidget *>("FlatCheckBox1")->setFocus();
        // Label2's own text gives the key, so the check holds whatever letter each language picks.
        const QString label = dlg->findChild<QLabel *>("Label2")->text();
        const QKeySequence key = QKeySequence::mnemonic(label);
        QVERIFY2(!key.isEmpty(), qPrintable(label));
        QTest::keySequence(dlg.get(), key);
        QWidget *focus = QApplication::focusWidget();
        // The focus may sit on a child of cbxDir, such as its line edit, so the walk goes up
        // through the parents. It ends at null when cbxDir is not among them.
        while (focus && focus->objectName() != "cbxDir")
            focus = focus->parentWidget();
        QVERIFY2(focus, language);
    }
}

// The system information lines name their figures in the language of the file; the figures
// (system names, folders, devices) are the machine's own.
void DialogKeysTest::systemInformationLabels()
{
    for (const char *language : {"English.lng", "TraditionalChinese.lng"}) {
        const std::string file = kLanguageDir + language;
        const ProgramDir dir(m_projects.path().toStdString() + "/");
        TSysInfoDlg dlg(dir);
        // Program lines go in before LoadTexts, so the check covers the labels of lines that were
        // already there when the texts arrived.
        dlg.AddProgramLines({"Status : vxStandby", "Path : " + dir.root()});
        dlg.LoadTexts(file);
        const std::set<QString> ownWords = latinWordsOf(file);
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        int labels = 0;
        for (const char *memo : {"FlatMemo1", "FlatMemo2", "FlatMemo3"}) {
            const QString text = dlg.findChild<QPlainTextEdit *>(memo)->toPlainText();
            for (const QString &line : text.split(QLatin1Char('\n'))) {
                // Only the text before " : " is a label, so in "Status : vxStandby" the word
                // Status is checked and the value vxStandby is not. A line with neither " : " nor
                // a trailing " :" has no label and is skipped.
                const qsizetype colon = line.indexOf(QStringLiteral(" : "));
                // "Disk /mount :" names its mount point between the words.
                const QString label = colon >= 0 ? line.left(colon)
                                      : line.endsWith(QStringLiteral(" :"))
                                          ? line.section(QLatin1Char(' '), 0, 0)
                                          : QString();
                if (label.isEmpty())
                    continue;
                ++labels;
                for (auto it = word.globalMatch(label); it.hasNext();) {
                    const QString w = it.next().captured();
                    QVERIFY2(ownWords.count(w), qPrintable(QString(language) + ": " + line));
                }
            }
        }
        // At least 13 labelled lines must be seen across the three memos, so the test cannot pass
        // by finding none.
        QVERIFY(labels >= 13);
    }
}

QTEST_MAIN(DialogKeysTest)
#include "dialogkeys_test.moc"
