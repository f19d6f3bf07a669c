/*
 * Builds the setup dialog's widgets in two columns above an OK/Cancel row, shows settings and
 * language texts in them, and hands the edited values back through TakeSettings, Editor and
 * Language. The constructor creates every widget before LoadTexts, which only relabels them. OK,
 * and Enter or Return in a watched field, end the dialog with code 1; Cancel and Escape reject it.
 * The picker button opens a file dialog in the folder that pickerFolder derives from the current
 * command. editorCommand turns the chosen program into a command whose first word, read back by
 * firstWord, is that same program.
 */
#include "dialogs/setupdialog.h"

#include "common/bytes.h"
#include "common/knowneditors.h"
#include "common/languagekeys.h"
#include "common/languagetexts.h"
#include "common/settings.h"
#include "common/textencoding.h"
#include "dialogs/folderpicker.h"
#include "dialogs/taborder.h"
#include "platform/qstrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace {

bool folderExists(const std::string &folder)
{
    // The error_code overload reports failure through ec instead of throwing, so an unreadable or
    // missing path just counts as no folder.
    std::error_code ec;
    // The empty check comes first, so an empty folder is never passed to the filesystem.
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

// The first word of a command as a shell would read it: quotes removed, backslash escapes
// undone.
std::string firstWord(const std::string &command)
{
    // The result is the first blank-separated word after leading blanks, so a quoted path may hold
    // spaces. For example, "/opt/my tools/ed" -n gives /opt/my tools/ed.
    std::string word;
    char quote = 0;
    // On an empty or all-blank command this is npos, which is never below size(), so the loop is
    // skipped and the word is empty.
    size_t i = command.find_first_not_of(" \t");
    for (; i < command.size(); ++i) {
        const char c = command[i];
        // Inside single quotes every character counts literally. Inside double quotes a backslash
        // takes the next character as is. An unclosed quote runs to the end of the command.
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < command.size())
                word += command[++i];
            else
                word += c;
        } else if (c == ' ' || c == '\t') {
            // A blank ends the word only outside quotes. Quotes may start or stop mid-word: a"b
            // c"d reads as ab cd.
            break;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '\\' && i + 1 < command.size()) {
            // A backslash escapes the next character outside quotes. A trailing backslash has no
            // next character, so it falls through and is kept.
            word += command[++i];
        } else {
            word += c;
        }
    }
    return word;
}

// A program as one word of a command.
std::string commandWord(const std::string &program)
{
    // A name made only of these characters needs no quoting. An empty program fails the test and
    // becomes ''.
    const bool plain = !program.empty()
                       && program.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                    "abcdefghijklmnopqrstuvwxyz0123456789"
                                                    "_-./+,:@=")
                              == std::string::npos;
    if (plain)
        return program;
    // Each single quote inside becomes '\'' (close, escaped quote, reopen). For example, it's
    // becomes 'it'\''s', which firstWord reads back as it's.
    std::string quoted = "'";
    for (char c : program) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

TSetupDlg::TSetupDlg(QWidget *parent)
    : ResultDialog(parent)
{
    setObjectName(QStringLiteral("SetupDlg"));
    setupControls();
    // An empty file name means the built-in texts.
    LoadTexts(std::string()); // built-in texts until the caller loads its language file
}

void TSetupDlg::setupControls()
{
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(setupGeneral());
    left->addWidget(setupHistory());
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(setupEditor());
    right->addWidget(setupLanguage());
    right->addWidget(setupEncoding());
    right->addWidget(setupProjects());
    right->addStretch(1);
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Enter belongs to the fields (as OK), not to whichever button has the focus.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch(1);
    m_SFlatBtn1 = button("SFlatBtn1");
    m_SFlatBtn2 = button("SFlatBtn2");
    // LoadTexts never sets these two captions, so they stay "OK" and "Cancel" until the caller
    // calls SetButtonCaptions.
    SetButtonCaptions(QStringLiteral("OK"), QStringLiteral("Cancel"));
    connect(m_SFlatBtn1, &QPushButton::clicked, this, &TSetupDlg::SFlatBtn1Click);
    connect(m_SFlatBtn2, &QPushButton::clicked, this, &TSetupDlg::SFlatBtn2Click);
    // m_SFlatBtn3 already exists here because setupEditor ran above.
    connect(m_SFlatBtn3, &QPushButton::clicked, this, &TSetupDlg::SFlatBtn3Click);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint, so the user cannot resize it and it grows
    // with longer texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The Tab order follows the screen: the left column's check boxes top to bottom, then the
    // right column's fields, then OK and Cancel.
    setTabChain({m_SCheckBox7, m_SCheckBox1, m_SCheckBox2, m_SCheckBox6, m_SCheckBox3, m_SCheckBox5,
                 m_SCheckBox4, m_SFlatEdit1, m_SFlatBtn3, m_SLanguageBox1, m_SEncodingBox1,
                 m_SEncodingBox2, m_SProjectLimit1, m_SFlatBtn1, m_SFlatBtn2});

    // An editable combo box passes typed keys to its line edit, so the filter sits on the line
    // edit as well as on the combo. Without that, Enter typed into the command would never reach
    // SCheckBox1KeyDown.
    const std::initializer_list<QWidget *> fields
        = {m_SCheckBox1,    m_SCheckBox2,    m_SCheckBox3,
           m_SCheckBox4,    m_SCheckBox5,    m_SCheckBox6,
           m_SCheckBox7,    m_SFlatEdit1,    m_SFlatEdit1->lineEdit(),
           m_SLanguageBox1, m_SProjectLimit1};
    for (QWidget *field : fields)
        field->installEventFilter(this);
    // Both encoding boxes are editable and are made elsewhere, so they get the same pair of
    // filters.
    for (QComboBox *box : {m_SEncodingBox1, m_SEncodingBox2}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
}

QGroupBox *TSetupDlg::setupGeneral()
{
    m_SGroupBox1 = new QGroupBox(this);
    m_SGroupBox1->setObjectName(QStringLiteral("SGroupBox1"));
    auto check = [this](const char *name) {
        auto *box = new QCheckBox(m_SGroupBox1);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_SCheckBox7 = check("SCheckBox7");
    m_SCheckBox1 = check("SCheckBox1");
    m_SCheckBox2 = check("SCheckBox2");
    m_SCheckBox6 = check("SCheckBox6");
    auto *layout = new QVBoxLayout(m_SGroupBox1);
    // The layout order matches the Tab order set in setupControls.
    for (QCheckBox *box : {m_SCheckBox7, m_SCheckBox1, m_SCheckBox2, m_SCheckBox6})
        layout->addWidget(box);
    return m_SGroupBox1;
}

QGroupBox *TSetupDlg::setupHistory()
{
    m_SGroupBox2 = new QGroupBox(this);
    m_SGroupBox2->setObjectName(QStringLiteral("SGroupBox2"));
    auto check = [this](const char *name) {
        auto *box = new QCheckBox(m_SGroupBox2);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_SCheckBox3 = check("SCheckBox3");
    m_SCheckBox5 = check("SCheckBox5");
    m_SCheckBox4 = check("SCheckBox4");
    auto *layout = new QVBoxLayout(m_SGroupBox2);
    for (QCheckBox *box : {m_SCheckBox3, m_SCheckBox5, m_SCheckBox4})
        layout->addWidget(box);
    return m_SGroupBox2;
}

QGroupBox *TSetupDlg::setupEditor()
{
    m_SGroupBox3 = new QGroupBox(this);
    m_SGroupBox3->setObjectName(QStringLiteral("SGroupBox3"));
    m_SFlatEdit1 = new QComboBox(m_SGroupBox3);
    m_SFlatEdit1->setObjectName(QStringLiteral("SFlatEdit1"));
    m_SFlatEdit1->setEditable(true);
    // With NoInsert, pressing Enter does not add the typed command to the list of choices.
    m_SFlatEdit1->setInsertPolicy(QComboBox::NoInsert);
    // The command is taken as typed: no completion may replace what was typed.
    m_SFlatEdit1->setCompleter(nullptr);
    // The box is at least 32 characters wide, so a long command stays readable however short the
    // choices are.
    m_SFlatEdit1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_SFlatEdit1->setMinimumContentsLength(32);
    m_SFlatBtn3 = new QPushButton(m_SGroupBox3);
    m_SFlatBtn3->setObjectName(QStringLiteral("SFlatBtn3"));
    m_SFlatBtn3->setAutoDefault(false);
    auto *layout = new QHBoxLayout(m_SGroupBox3);
    layout->addWidget(m_SFlatEdit1, 1);
    layout->addWidget(m_SFlatBtn3);
    return m_SGroupBox3;
}

QGroupBox *TSetupDlg::setupLanguage()
{
    m_SGroupBox4 = new QGroupBox(this);
    m_SGroupBox4->setObjectName(QStringLiteral("SGroupBox4"));
    m_SLanguageBox1 = new QComboBox(m_SGroupBox4);
    m_SLanguageBox1->setObjectName(QStringLiteral("SLanguageBox1"));
    auto *layout = new QHBoxLayout(m_SGroupBox4);
    layout->addWidget(m_SLanguageBox1, 1);
    return m_SGroupBox4;
}

// How file contents are searched and shown, and the legacy encoding preferred when a file's
// encoding is unsure; both accept any encoding name the converter knows.
QGroupBox *TSetupDlg::setupEncoding()
{
    m_SGroupBox5 = new QGroupBox(this);
    m_SGroupBox5->setObjectName(QStringLiteral("SGroupBox5"));
    auto combo = [this](const char *name, const QStringList &items) {
        auto *box = new QComboBox(m_SGroupBox5);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // This has the same reason as for the editor command: a typed encoding name must not be
        // completed into another one.
        box->setCompleter(nullptr);
        box->addItems(items);
        return box;
    };
    const QStringList legacy = {QStringLiteral("Big5"),        QStringLiteral("GBK"),
                                QStringLiteral("GB18030"),     QStringLiteral("Shift_JIS"),
                                QStringLiteral("EUC-KR"),      QStringLiteral("windows-1252"),
                                QStringLiteral("ISO-8859-15"), QStringLiteral("windows-1251")};
    // The first box also offers modes beyond named encodings. The second box starts with an empty
    // entry, which TakeSettings stores as an empty LegacyEncoding.
    m_SEncodingBox1
        = combo("SEncodingBox1", QStringList{QStringLiteral("auto"), QStringLiteral("bytes"),
                                             QStringLiteral("UTF-8"), QStringLiteral("UTF-16LE")}
                                     + legacy);
    m_SEncodingBox2 = combo("SEncodingBox2", QStringList{QString()} + legacy);
    auto *layout = new QHBoxLayout(m_SGroupBox5);
    layout->addWidget(m_SEncodingBox1, 1);
    layout->addWidget(m_SEncodingBox2, 1);
    return m_SGroupBox5;
}

QGroupBox *TSetupDlg::setupProjects()
{
    m_SGroupBox6 = new QGroupBox(this);
    m_SGroupBox6->setObjectName(QStringLiteral("SGroupBox6"));
    m_SProjectLimit1 = new QSpinBox(m_SGroupBox6);
    m_SProjectLimit1->setObjectName(QStringLiteral("SProjectLimit1"));
    // The range is set before the value. A QSpinBox's default maximum is 99, so setting the value
    // first would clamp the default down to 99.
    m_SProjectLimit1->setRange(1, int(vx::kMaxProjectFileLimit));
    // Each arrow step moves 10000 files. Typed values may be any number in the range.
    m_SProjectLimit1->setSingleStep(10000);
    m_SProjectLimit1->setGroupSeparatorShown(true);
    m_SProjectLimit1->setValue(int(vx::kDefaultProjectFileLimit));
    auto *layout = new QHBoxLayout(m_SGroupBox6);
    layout->addWidget(m_SProjectLimit1, 1);
    return m_SGroupBox6;
}

void TSetupDlg::SetButtonCaptions(const QString &ok, const QString &cancel)
{
    m_SFlatBtn1->setText(ok);
    m_SFlatBtn2->setText(cancel);
}

void TSetupDlg::SetSettings(const Settings &settings)
{
    m_SCheckBox1->setChecked(settings.MultiLine);
    m_SCheckBox2->setChecked(settings.OpenHistory);
    m_SCheckBox3->setChecked(settings.SaveHistory);
    m_SCheckBox4->setChecked(settings.SearchHistory);
    m_SCheckBox5->setChecked(settings.ClearHistory);
    m_SCheckBox6->setChecked(settings.BeepAfterEnd);
    m_SCheckBox7->setChecked(settings.ToolTip);
    // setEditText shows a stored name even when the list does not hold it.
    m_SEncodingBox1->setEditText(qs(settings.Encoding));
    m_SEncodingBox2->setEditText(qs(settings.LegacyEncoding));
    // Out-of-range stored limits are clamped by the spin box to 1..kMaxProjectFileLimit.
    m_SProjectLimit1->setValue(int(settings.ProjectFileLimit));
}

void TSetupDlg::LoadTexts(const std::string &fileName)
{
    // Both branches build texts for the same key set, so every lookup below is one of the setup
    // dialog's keys.
    const LanguageTexts texts = fileName.empty()
                                    ? LanguageTexts(vx::setupDialogKeys())
                                    : LanguageTexts::load(fileName, vx::setupDialogKeys());
    auto text = [&texts](const char *key) {
        return qs(texts[key]);
    };
    m_SGroupBox1->setTitle(text("SGbox00"));
    m_SGroupBox2->setTitle(text("SGbox01"));
    m_SGroupBox3->setTitle(text("SGbox02"));
    m_SGroupBox4->setTitle(text("SGbox03"));
    m_SGroupBox5->setTitle(text("SGbox04"));
    m_SEncodingBox1->setToolTip(text("Stip00"));
    m_SEncodingBox2->setToolTip(text("Stip01"));
    m_SGroupBox6->setTitle(text("SGbox05"));
    m_SProjectLimit1->setToolTip(text("Stip02"));
    m_SFlatBtn3->setText(text("Sbtn06"));
    setWindowTitle(text("Scap00"));
    m_SCheckBox1->setText(text("Scbx00"));
    m_SCheckBox2->setText(text("Scbx01"));
    m_SCheckBox3->setText(text("Scbx02"));
    m_SCheckBox4->setText(text("Scbx03"));
    m_SCheckBox5->setText(text("Scbx04"));
    m_SCheckBox6->setText(text("Scbx05"));
    m_SCheckBox7->setText(text("Scbx06"));
}

void TSetupDlg::FillLanguageList(const std::vector<std::string> &names, const std::string &current)
{
    m_SLanguageBox1->clear();
    int selected = -1;
    for (const std::string &name : names) {
        // Only the first name that matches is selected. Its index is the count before addItem,
        // which is the index of the item about to be added. For example, names {A.lng, B.lng} with
        // current b.lng select 1.
        if (selected < 0 && vx::toAsciiUpper(name) == vx::toAsciiUpper(current))
            selected = m_SLanguageBox1->count();
        m_SLanguageBox1->addItem(qs(name));
    }
    // An index of -1 leaves nothing selected, so Language() returns an empty string.
    m_SLanguageBox1->setCurrentIndex(selected);
}

void TSetupDlg::SetEditor(const std::string &editor, const std::vector<std::string> &choices)
{
    m_SFlatEdit1->clear();
    for (const std::string &choice : choices)
        m_SFlatEdit1->addItem(qs(choice));
    // Nothing is selected, and the edit text is set last so that choosing no item cannot overwrite
    // it. The command then shows even when it is not among the choices.
    m_SFlatEdit1->setCurrentIndex(-1);
    m_SFlatEdit1->setEditText(qs(editor));
}

std::string TSetupDlg::Editor() const
{
    // For an editable box this is the typed text, untrimmed.
    return m_SFlatEdit1->currentText().toStdString();
}

std::string TSetupDlg::Language() const
{
    return m_SLanguageBox1->currentText().toStdString();
}

void TSetupDlg::TakeSettings(Settings &settings) const
{
    // Editor and Language are taken as they stand. Only the two encodings are checked before they
    // are stored.
    settings.Editor = Editor();
    settings.MultiLine = m_SCheckBox1->isChecked();
    settings.OpenHistory = m_SCheckBox2->isChecked();
    settings.SaveHistory = m_SCheckBox3->isChecked();
    settings.SearchHistory = m_SCheckBox4->isChecked();
    settings.ClearHistory = m_SCheckBox5->isChecked();
    settings.BeepAfterEnd = m_SCheckBox6->isChecked();
    settings.ToolTip = m_SCheckBox7->isChecked();
    settings.Language = Language();
    // The name is trimmed first. A name that usableEncodingSetting rejects leaves
    // settings.Encoding unchanged.
    if (const std::string encoding = m_SEncodingBox1->currentText().trimmed().toStdString();
        vx::usableEncodingSetting(encoding))
        settings.Encoding = encoding;
    // An empty legacy encoding is accepted; any other name must be a known encoding.
    if (const std::string legacy = m_SEncodingBox2->currentText().trimmed().toStdString();
        legacy.empty() || vx::knownEncoding(legacy))
        settings.LegacyEncoding = legacy;
    // The spin box keeps the value within 1..kMaxProjectFileLimit.
    settings.ProjectFileLimit = m_SProjectLimit1->value();
}

void TSetupDlg::SFlatBtn1Click()
{
    // With code 1, exec() tells the caller to take the values over through TakeSettings.
    finish(1);
}

void TSetupDlg::SFlatBtn2Click()
{
    reject();
}

std::string TSetupDlg::pickerFolder(const std::string &editor, const std::string &defaultFolder)
{
    std::string program = firstWord(editor);
    // A name without a slash is looked up on PATH. If the lookup finds nothing, the program
    // becomes empty and the default folder is used.
    if (!program.empty() && program.find('/') == std::string::npos)
        program = QStandardPaths::findExecutable(qs(program)).toStdString();
    const std::string folder = folderPart(program);
    return folderExists(folder) ? folder : defaultFolder;
}

std::string TSetupDlg::editorCommand(const std::string &program)
{
    std::string command = commandWord(program);
    const std::string name = fileNamePart(program);
    for (const vx::KnownEditor &editor : vx::knownEditors()) {
        // The first known editor with the same file name wins. Its template must begin with that
        // name and a blank, and the rest after the name, starting with the blank, is appended. For
        // example, a known editor ed with template "ed ARGS" and the program /opt/my tools/ed give
        // '/opt/my tools/ed' ARGS.
        if (editor.program == name && editor.commandTemplate.starts_with(name + ' '))
            return command + editor.commandTemplate.substr(name.size());
    }
    return command;
}

void TSetupDlg::SFlatBtn3Click()
{
    // The folder is checked with its trailing slash as given. If it is missing, the picker falls
    // back to the home folder.
    const std::string fallback = folderExists("/usr/bin/") ? "/usr/bin/" : Settings::homeDir();
    QFileDialog picker(this, QString(), qs(pickerFolder(Editor(), fallback)));
    picker.setObjectName(QStringLiteral("OpenDialog1"));
    // The dialog is Qt's own, so the QDir filter below is applied as set.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    // Programs only: files the user may run, and the folders to reach them.
    picker.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    picker.setNameFilter(QStringLiteral("Programs (*)"));
    // Cancelling, or accepting with no file, leaves the command as it was.
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return;
    // Only the shown text changes. Nothing reaches the settings until TakeSettings.
    m_SFlatEdit1->setEditText(qs(editorCommand(picker.selectedFiles().first().toStdString())));
}

bool TSetupDlg::SCheckBox1KeyDown(int key)
{
    // Returning true consumes the key. Every other key goes on to the watched field.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SFlatBtn1Click();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool TSetupDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled, and the type check makes the cast valid.
    if (event->type() == QEvent::KeyPress
        && SCheckBox1KeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}
