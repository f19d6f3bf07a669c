/*
 * Runs the search dialog: it builds its widgets, connects their handlers, and lists the projects
 * found under the project directory. The caller then fills the recent lists and hands over a
 * SearchRequest, which serves as both input and output. Search (FlatButton1) checks the words, the
 * directory and a regex, writes every value back into m_request and ends with 2. Apply
 * (FlatButton5) writes the values except the project and sets the result code to 1 without
 * closing, so a later Cancel or Esc also ends with 1, because reject() ends with the code set so
 * far. Every user edit enables Apply again.
 */
#include "dialogs/searchdialog.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/languagekeys.h"
#include "common/languagetexts.h"
#include "common/regexsyntax.h"
#include "common/requestcheck.h"
#include "dialogs/filefilterdialog.h"
#include "dialogs/folderpicker.h"
#include "dialogs/helpdialog.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/recentdirs.h"
#include "dialogs/taborder.h"
#include "history/requestidentity.h"
#include "index/projectfiles.h"
#include "platform/qstrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The combo text is taken as UTF-8 bytes, and what trimControl leaves is copied into the value
// stored.
std::string trimmed(const QString &text)
{
    return std::string(vx::trimControl(text.toStdString()));
}

void fillRecent(QComboBox *box, std::span<const std::string> list)
{
    // Signals are blocked so that filling the list does not count as a user edit that would enable
    // Apply.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const std::string &entry : list)
        box->addItem(qs(entry));
    // The first recent entry becomes both the selection and the edit text; an empty list leaves no
    // selection and no text.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    box->setEditText(box->count() > 0 ? box->itemText(0) : QString());
}

QComboBox *recentBox(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Pressing Enter never adds the typed text to the list, so the list holds only the entries the
    // caller gives it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    // The text searched is exactly the text typed: a completer would turn "SIZE_T" into a
    // recent "size_t", or a directory into a recent sub-directory of it. The recent entries
    // stay one click away in the drop-down list.
    box->setCompleter(nullptr);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box is sized for about 40 characters, whatever the length of its entries.
    box->setMinimumContentsLength(40);
    return box;
}

} // namespace

TSearchDlg::TSearchDlg(const std::string &projectDir, QWidget *parent)
    : ResultDialog(parent)
{
    setObjectName(QStringLiteral("SearchDlg"));
    // The widgets must exist before connectHandlers wires them and before LoadTexts names them.
    setupControls();
    connectHandlers();
    FormCreate(projectDir);
    LoadTexts(std::string()); // built-in texts until the caller loads its language file
}

void TSearchDlg::setupControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(setupRows());
    layout->addWidget(setupOptions());
    layout->addWidget(setupButtons());
    // The dialog always takes its contents' size, so it grows when the project row is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Alt with a label's letter reaches the field beside it.
    m_Label1->setBuddy(m_cbxSearch);
    m_Label2->setBuddy(m_cbxDir);
    m_Label3->setBuddy(m_cbxEXT);
    m_Label4->setBuddy(m_cbxDisplayLevel);
    m_Label5->setBuddy(m_cbxProjectBox);
    // The tab order follows the visual order of the option grid: 3, 4 and 7 on the first row, then
    // 5 and 6, then 8.
    setTabChain({m_cbxSearch, m_cbxDir, m_FlatButton3, m_cbxEXT, m_cbxDisplayLevel, m_cbxProjectBox,
                 m_FlatCheckBox1, m_FlatCheckBox2, m_FlatCheckBox3, m_FlatCheckBox4,
                 m_FlatCheckBox7, m_FlatCheckBox5, m_FlatCheckBox6, m_FlatCheckBox8, m_FlatButton1,
                 m_FlatButton2, m_FlatButton4, m_FlatButton5, m_FlatButton6});
}

QWidget *TSearchDlg::setupRows()
{
    auto *rows = new QWidget(this);
    auto *grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    // Four labels are made here; the fifth, Label5, is made inside the project row below.
    auto label = [rows](const char *name) {
        auto *l = new QLabel(rows);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_Label1 = label("Label1");
    m_Label2 = label("Label2");
    m_Label3 = label("Label3");
    m_Label4 = label("Label4");
    m_cbxSearch = recentBox("cbxSearch", rows);
    m_cbxDir = recentBox("cbxDir", rows);
    m_cbxEXT = recentBox("cbxEXT", rows);
    m_cbxDisplayLevel = new QComboBox(rows);
    m_cbxDisplayLevel->setObjectName(QStringLiteral("cbxDisplayLevel"));
    // There are three levels, named by LoadTexts from Slevel00 to Slevel02; showOption accepts
    // only indexes 0 to 2.
    m_cbxDisplayLevel->addItems({QString(), QString(), QString()}); // texts by LoadTexts
    m_FlatButton3 = new QPushButton(rows);
    m_FlatButton3->setObjectName(QStringLiteral("FlatButton3"));

    grid->addWidget(m_Label1, 0, 0);
    // The search, extension and level boxes span both columns; the directory box shares its row
    // with the browse button.
    grid->addWidget(m_cbxSearch, 0, 1, 1, 2);
    grid->addWidget(m_Label2, 1, 0);
    grid->addWidget(m_cbxDir, 1, 1);
    grid->addWidget(m_FlatButton3, 1, 2);
    grid->addWidget(m_Label3, 2, 0);
    grid->addWidget(m_cbxEXT, 2, 1, 1, 2);
    grid->addWidget(m_Label4, 3, 0);
    grid->addWidget(m_cbxDisplayLevel, 3, 1, 1, 2);

    // The project row shows only when there is a project to choose.
    m_ToolBar17 = new QWidget(rows);
    m_ToolBar17->setObjectName(QStringLiteral("ToolBar17"));
    auto *projectRow = new QHBoxLayout(m_ToolBar17);
    projectRow->setContentsMargins(0, 0, 0, 0);
    m_Label5 = new QLabel(m_ToolBar17);
    m_Label5->setObjectName(QStringLiteral("Label5"));
    m_cbxProjectBox = new QComboBox(m_ToolBar17);
    m_cbxProjectBox->setObjectName(QStringLiteral("cbxProjectBox"));
    projectRow->addWidget(m_Label5);
    projectRow->addWidget(m_cbxProjectBox, 1);
    grid->addWidget(m_ToolBar17, 4, 0, 1, 3);
    // The row stays disabled and hidden until FormActivate finds at least one project.
    m_ToolBar17->setEnabled(false);
    m_ToolBar17->hide();
    return rows;
}

QWidget *TSearchDlg::setupOptions()
{
    auto *options = new QWidget(this);
    auto *row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    auto check = [](const char *name, QWidget *parent) {
        auto *box = new QCheckBox(parent);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    // The first group holds the two kind boxes, which the click handlers keep mutually exclusive.
    m_FlatGroupBox1 = new QGroupBox(options);
    m_FlatGroupBox1->setObjectName(QStringLiteral("FlatGroupBox1"));
    m_FlatCheckBox1 = check("FlatCheckBox1", m_FlatGroupBox1);
    m_FlatCheckBox2 = check("FlatCheckBox2", m_FlatGroupBox1);
    auto *kinds = new QVBoxLayout(m_FlatGroupBox1);
    kinds->addWidget(m_FlatCheckBox1);
    kinds->addWidget(m_FlatCheckBox2);
    kinds->addStretch(1);

    m_FlatGroupBox2 = new QGroupBox(options);
    m_FlatGroupBox2->setObjectName(QStringLiteral("FlatGroupBox2"));
    m_FlatCheckBox3 = check("FlatCheckBox3", m_FlatGroupBox2);
    m_FlatCheckBox4 = check("FlatCheckBox4", m_FlatGroupBox2);
    m_FlatCheckBox5 = check("FlatCheckBox5", m_FlatGroupBox2);
    m_FlatCheckBox6 = check("FlatCheckBox6", m_FlatGroupBox2);
    m_FlatCheckBox7 = check("FlatCheckBox7", m_FlatGroupBox2);
    auto *flags = new QGridLayout(m_FlatGroupBox2);
    flags->addWidget(m_FlatCheckBox3, 0, 0);
    flags->addWidget(m_FlatCheckBox4, 0, 1);
    flags->addWidget(m_FlatCheckBox7, 0, 2);
    flags->addWidget(m_FlatCheckBox5, 1, 0);
    flags->addWidget(m_FlatCheckBox6, 1, 1);
    // The filter summary sits beside the use-filter box (FlatCheckBox6).
    m_FilterHint = new QLabel(m_FlatGroupBox2);
    m_FilterHint->setObjectName(QStringLiteral("FilterHint"));
    flags->addWidget(m_FilterHint, 1, 2);
    m_FlatCheckBox8 = check("FlatCheckBox8", m_FlatGroupBox2);
    flags->addWidget(m_FlatCheckBox8, 2, 0, 1, 3);

    // The flag group gets twice the stretch of the kind group.
    row->addWidget(m_FlatGroupBox1, 1);
    row->addWidget(m_FlatGroupBox2, 2);
    return options;
}

QWidget *TSearchDlg::setupButtons()
{
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [buttons, row](const char *name) {
        auto *b = new QPushButton(buttons);
        b->setObjectName(QLatin1String(name));
        // With auto-default off on every button, Enter is never taken by whichever button has
        // focus; it goes to the default Search button instead.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_FlatButton1 = button("FlatButton1");
    m_FlatButton1->setDefault(true);
    m_FlatButton2 = button("FlatButton2");
    row->addStretch(1);
    m_FlatButton4 = button("FlatButton4");
    m_FlatButton5 = button("FlatButton5");
    m_FlatButton6 = button("FlatButton6");
    // Apply stays disabled until a change is made.
    m_FlatButton5->setEnabled(false);
    return buttons;
}

void TSearchDlg::connectHandlers()
{
    for (QComboBox *box : {m_cbxSearch, m_cbxDir, m_cbxEXT}) {
        // Both signals are connected, so typing and picking a recent entry both count as edits.
        connect(box, &QComboBox::editTextChanged, this, &TSearchDlg::cbxSearchChange);
        connect(box, &QComboBox::currentIndexChanged, this, &TSearchDlg::cbxSearchChange);
        box->installEventFilter(this);
        // The filter goes on the line edit too, because key presses reach it rather than the
        // combo, so Enter there runs Search.
        box->lineEdit()->installEventFilter(this);
    }
    connect(m_cbxDisplayLevel, &QComboBox::currentIndexChanged, this, &TSearchDlg::cbxSearchChange);
    connect(m_FlatCheckBox1, &QCheckBox::clicked, this, &TSearchDlg::FlatCheckBox1MouseUp);
    connect(m_FlatCheckBox2, &QCheckBox::clicked, this, &TSearchDlg::FlatCheckBox2MouseUp);
    for (QCheckBox *box :
         {m_FlatCheckBox3, m_FlatCheckBox4, m_FlatCheckBox5, m_FlatCheckBox7, m_FlatCheckBox8})
        connect(box, &QCheckBox::clicked, this, &TSearchDlg::FlatCheckBox3MouseUp);
    connect(m_FlatCheckBox6, &QCheckBox::clicked, this, &TSearchDlg::FlatCheckBox6MouseUp);
    connect(m_FlatButton1, &QPushButton::clicked, this, &TSearchDlg::FlatButton1Click);
    // Cancel goes through reject(), so it ends with 1 after an Apply and with 0 otherwise.
    connect(m_FlatButton2, &QPushButton::clicked, this, &TSearchDlg::reject);
    connect(m_FlatButton3, &QPushButton::clicked, this, &TSearchDlg::FlatButton3Click);
    connect(m_FlatButton4, &QPushButton::clicked, this, &TSearchDlg::FlatButton4Click);
    // toggled also fires on programmatic changes, such as in setRequest, so the hint always
    // follows the box. clicked enables the filter button only on a user's click.
    connect(m_FlatCheckBox6, &QCheckBox::toggled, this, &TSearchDlg::showFilterHint);
    connect(m_FlatButton5, &QPushButton::clicked, this, &TSearchDlg::FlatButton5Click);
    connect(m_FlatButton6, &QPushButton::clicked, this,
            [this] { showHelpPage(m_languageFile, this); });
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    // F1, the platform's help key, does the same as the help button.
    connect(help, &QShortcut::activated, m_FlatButton6, &QPushButton::click);
}

void TSearchDlg::FormCreate(const std::string &projectDir)
{
    m_cbxProjectBox->clear();
    // Index 0 always stands for no project, which is why FormActivate asks for at least two
    // entries.
    m_cbxProjectBox->addItem(QString()); // no project
    for (const std::string &name : vx::listProjects(projectDir))
        m_cbxProjectBox->addItem(qs(name));
}

void TSearchDlg::FormActivate()
{
    // The row is shown on each show once any project exists, and is never hidden again.
    if (m_cbxProjectBox->count() >= 2) {
        m_ToolBar17->setEnabled(true);
        m_ToolBar17->show();
    }
}

void TSearchDlg::showEvent(QShowEvent *event)
{
    // Showing the row before the base class handles the event lets the fixed-size layout take it
    // into account when the window first appears.
    FormActivate();
    QDialog::showEvent(event);
}

void TSearchDlg::LoadTexts(const std::string &fileName)
{
    const LanguageTexts texts = fileName.empty()
                                    ? LanguageTexts(vx::searchDialogKeys())
                                    : LanguageTexts::load(fileName, vx::searchDialogKeys());
    auto text = [&texts](const char *key) {
        return qs(texts[key]);
    };
    auto row = [&](QLabel *label, const char *key) {
        // Each label gets one space before its text and two after.
        label->setText(QLatin1Char(' ') + text(key) + QLatin1String("  "));
    };
    row(m_Label1, "Slabel00");
    row(m_Label2, "Slabel01");
    row(m_Label3, "Slabel02");
    row(m_Label4, "Slabel03");
    row(m_Label5, "Slabel04");
    m_FlatGroupBox1->setTitle(text("Sbtn04"));
    m_FlatGroupBox2->setTitle(text("Sbtn05"));
    m_FlatCheckBox1->setText(text("Schk00"));
    m_FlatCheckBox2->setText(text("Schk01"));
    m_FlatCheckBox3->setText(text("Schk02"));
    m_FlatCheckBox4->setText(text("Schk03"));
    m_FlatCheckBox5->setText(text("Schk04"));
    m_FlatCheckBox6->setText(text("Schk05"));
    m_FlatCheckBox7->setText(text("Schk06"));
    m_FlatCheckBox8->setText(text("Schk07"));
    m_FlatButton1->setText(text("Sbtn00"));
    m_FlatButton2->setText(text("btn0-1"));
    m_FlatButton3->setText(text("Abtn00"));
    m_FlatButton4->setText(text("Sbtn01"));
    m_FlatButton5->setText(text("Sbtn02"));
    m_FlatButton6->setText(text("Sbtn03"));
    setWindowTitle(text("Scap01"));
    m_msg07 = text("lngMsg07");
    m_msg26 = text("lngMsg26");
    m_msg50 = text("lngMsg50");
    m_msg27 = text("lngMsg27");
    m_msg28 = text("lngMsg28");
    for (int level = 0; level < m_cbxDisplayLevel->count(); ++level)
        m_cbxDisplayLevel->setItemText(level, text(("Slevel0" + std::to_string(level)).c_str()));
    // The help page and the filter dialog both use this file name later.
    m_languageFile = fileName;
}

void TSearchDlg::SetSearchList(std::span<const std::string> list)
{
    fillRecent(m_cbxSearch, list);
}

void TSearchDlg::SetPathList(std::span<const std::string> list)
{
    fillRecent(m_cbxDir, list);
}

void TSearchDlg::SetExtList(std::span<const std::string> list)
{
    fillRecent(m_cbxEXT, list);
}

void TSearchDlg::setRequest(const SearchRequest &request)
{
    // The whole request is kept, so takeValues changes only the fields it knows, and the filter
    // travels along unchanged until FlatButton4 edits it.
    m_request = request;
    // setChecked emits no clicked signal and the level box is blocked inside showOption, so
    // loading a request leaves Apply as it was.
    showOption(request.option);
    const bool names = request.kind == SearchKind::FileNames;
    m_FlatCheckBox1->setChecked(!names);
    m_FlatCheckBox2->setChecked(names);
    updateTypeRow();
    const SearchFlags &flags = request.flags;
    m_FlatCheckBox3->setChecked(flags.CaseSenstive != 0);
    m_FlatCheckBox4->setChecked(flags.Word != 0);
    m_FlatCheckBox5->setChecked(flags.SubDir != 0);
    m_FlatCheckBox6->setChecked(flags.UseFilter != 0);
    m_FlatCheckBox7->setChecked(flags.Regex != 0);
    // The filter button is enabled only when the filter is in use, as FlatCheckBox6MouseUp does on
    // a click.
    m_FlatButton4->setEnabled(m_FlatCheckBox6->isChecked());
    showFilterHint();
    m_FlatCheckBox8->setChecked(request.readers.any());
}

void TSearchDlg::showOption(const TSearchOption &option)
{
    const QSignalBlocker levelBlocker(m_cbxDisplayLevel);
    const int level = option.DisplayInfoLevel;
    // A level outside 0 to 2 leaves the box with no selection, and takeValues would then store -1.
    m_cbxDisplayLevel->setCurrentIndex(level >= 0 && level <= 2 ? level : -1);
    int project = -1;
    for (int i = 0; i < m_cbxProjectBox->count(); ++i) {
        // Projects match regardless of case, so a stored "Foo" selects the item "foo". No match
        // leaves no selection, which makes the project name taken on Search empty.
        if (m_cbxProjectBox->itemText(i).compare(qs(option.ProjectName), Qt::CaseInsensitive)
            == 0) {
            project = i;
            break;
        }
    }
    m_cbxProjectBox->setCurrentIndex(project);
}

void TSearchDlg::showFilterHint()
{
    // The summary depends on both the filter and whether it is in use; the tooltip shows it in
    // full when the label cuts it short.
    const std::string summary = vx::filterSummary(m_request.filter, m_FlatCheckBox6->isChecked());
    m_FilterHint->setText(qs(summary));
    m_FilterHint->setToolTip(qs(summary));
}

void TSearchDlg::updateTypeRow()
{
    // The extension row applies only to searches of contents, so it is greyed out for file-name
    // searches.
    const bool contents = m_FlatCheckBox1->isChecked();
    m_Label3->setEnabled(contents);
    m_cbxEXT->setEnabled(contents);
}

void TSearchDlg::cbxSearchChange()
{
    m_FlatButton5->setEnabled(true);
}

void TSearchDlg::FlatCheckBox1MouseUp()
{
    m_FlatButton5->setEnabled(true);
    // Unchecking one kind checks the other, so exactly one kind is always set. setChecked emits no
    // clicked signal, so the two handlers do not call each other.
    m_FlatCheckBox2->setChecked(!m_FlatCheckBox1->isChecked());
    updateTypeRow();
}

void TSearchDlg::FlatCheckBox2MouseUp()
{
    m_FlatButton5->setEnabled(true);
    m_FlatCheckBox1->setChecked(!m_FlatCheckBox2->isChecked());
    updateTypeRow();
}

void TSearchDlg::FlatCheckBox3MouseUp()
{
    m_FlatButton5->setEnabled(true);
}

void TSearchDlg::FlatCheckBox6MouseUp()
{
    m_FlatButton5->setEnabled(true);
    m_FlatButton4->setEnabled(m_FlatCheckBox6->isChecked());
}

void TSearchDlg::refuse(const QString &text, QComboBox *focus)
{
    MyMsgBox(text, true);
    // Focus goes back to the field that has to be corrected.
    focus->setFocus();
}

void TSearchDlg::FlatButton1Click()
{
    // The checks look at the texts as typed; only the values taken over are trimmed.
    // Only the words and the directory are checked here; the search start checks the rest.
    SearchRequest typed;
    typed.option.SearchText = m_cbxSearch->currentText().toStdString();
    typed.option.SearchPath = m_cbxDir->currentText().toStdString();
    typed.option.SearchExt = m_cbxEXT->currentText().toStdString();
    // TextEmpty names the chosen kind in its message; if neither kind box is checked, it falls
    // through to the directory check. The directory cases check the typed directory again and go
    // on if it does exist.
    switch (checkSearchRequest(typed, {})) {
    case RequestProblem::TextEmpty:
        if (m_FlatCheckBox1->isChecked())
            return refuse(m_msg26 + kCrLf + m_msg27, m_cbxSearch);
        if (m_FlatCheckBox2->isChecked())
            return refuse(m_msg26 + kCrLf + m_msg28, m_cbxSearch);
        [[fallthrough]];
    case RequestProblem::DirectoryEmpty:
    case RequestProblem::DirectoryMissing:
        if (const QString dir = m_cbxDir->currentText(); !vx::directoryExists(dir.toStdString()))
            return refuse(m_msg07 + kCrLf + dir, m_cbxDir);
        break;
    default:
        break;
    }
    // A pattern the engine refuses is named here, with its fault, and corrected in place.
    if (m_FlatCheckBox7->isChecked()) {
        // The pattern is checked in its trimmed form, which is the text the search will use.
        if (const auto fault = regexFault(vx::trimControl(typed.option.SearchText)))
            return refuse(m_msg50 + kCrLf + qs(fault->text()), m_cbxSearch);
    }
    // Every value, the project included, is written before the dialog ends with 2.
    takeValues(true);
    finish(2);
}

void TSearchDlg::FlatButton5Click()
{
    takeValues(false);
    // The result code is set without closing, so Cancel or Esc now end with 1. The button stays
    // disabled until the next edit.
    m_resultCode = 1;
    m_FlatButton5->setEnabled(false);
}

void TSearchDlg::takeValues(bool withProject)
{
    TSearchOption &option = m_request.option;
    option.SearchText = trimmed(m_cbxSearch->currentText());
    option.SearchPath = trimmed(m_cbxDir->currentText());
    option.SearchExt = trimmed(m_cbxEXT->currentText());
    // The index of the level box is stored as the level, -1 when nothing is selected.
    option.DisplayInfoLevel = m_cbxDisplayLevel->currentIndex();
    if (withProject)
        option.ProjectName = m_cbxProjectBox->currentText().toStdString();
    m_request.kind = m_FlatCheckBox1->isChecked() ? SearchKind::Contents : SearchKind::FileNames;
    SearchFlags &flags = m_request.flags;
    flags.CaseSenstive = m_FlatCheckBox3->isChecked();
    flags.Word = m_FlatCheckBox4->isChecked();
    flags.SubDir = m_FlatCheckBox5->isChecked();
    flags.UseFilter = m_FlatCheckBox6->isChecked();
    flags.Regex = m_FlatCheckBox7->isChecked();
    // One box turns on both the document and the archive readers.
    m_request.readers.documents = m_request.readers.archives = m_FlatCheckBox8->isChecked();
}

void TSearchDlg::FlatButton3Click()
{
    const auto chosen = PickFolder(this, m_cbxDir->currentText().toStdString());
    // Nothing changes when the picker is cancelled.
    if (!chosen)
        return;
    QStringList entries;
    for (int i = 0; i < m_cbxDir->count(); ++i)
        entries << m_cbxDir->itemText(i);
    entries = AddRecentDir(entries, qs(*chosen));
    {
        const QSignalBlocker blocker(m_cbxDir);
        m_cbxDir->clear();
        m_cbxDir->addItems(entries);
        // Setting the index to -1 while signals are blocked makes the following setCurrentIndex(0)
        // a real change. It then emits currentIndexChanged, which enables Apply.
        m_cbxDir->setCurrentIndex(-1);
    }
    m_cbxDir->setCurrentIndex(0);
    // The first entry from AddRecentDir becomes the edit text.
    m_cbxDir->setEditText(entries.constFirst());
    m_cbxDir->setFocus();
}

void TSearchDlg::FlatButton4Click()
{
    TFileFilterDlg filter(this);
    filter.LoadTexts(m_languageFile);
    filter.SetFilterOption(m_request.filter);
    // Only a result of 1 takes the filter over; any other end leaves m_request.filter and the hint
    // as they were.
    if (filter.exec() == 1) {
        m_request.filter = filter.FilterOption();
        m_FlatButton5->setEnabled(true);
        showFilterHint();
    }
}

bool TSearchDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only the three recent boxes and their line edits have this filter installed; in them, Enter
    // runs Search and Esc rejects, and any other event goes on to the base class.
    if (enterOrEscape(event, [this] { FlatButton1Click(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
