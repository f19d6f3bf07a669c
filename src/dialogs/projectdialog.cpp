/*
 * The project viewer. FormCreate lists the projects of the project directory in the first box.
 * Choosing a project reads its list file into m_lines and into the second box. Choosing one of
 * those lines loads the matching block of the project's names file into the memo. New and Modify
 * run the generator dialog; Delete removes the list file, the names file and any index file after
 * asking. The memo hides its own vertical scroll bar, and an outer bar kept in step with it
 * replaces that bar. Paths are made by appending a name to m_projectDir as it stands.
 */
#include "dialogs/projectdialog.h"

#include "common/filewrite.h"
#include "dialogs/genprojectdialog.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/taborder.h"
#include "index/namesblock.h"
#include "index/projectfiles.h"
#include "index/projectindex.h"
#include "platform/qstrings.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace {

// The lines of a list file without their line ends; nothing when it cannot be read.
std::optional<std::vector<std::string>> readLines(const std::string &path)
{
    // Failure to read gives nullopt, but an empty file gives an empty vector; the caller tells the
    // two apart.
    auto bytes = vx::readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string_view rest = *bytes;
    // "a\r\nb\n" gives {"a", "b"}: after the last '\n' nothing is left, so a final line end adds
    // no empty line; "a\n\nb" keeps the empty middle line.
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// Removes a file; one that is gone already counts as removed.
bool removeFile(const std::string &path)
{
    // errno is read only when unlink fails, because of the short-circuit, so a stale errno never
    // counts.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace

TProjectDlg::TProjectDlg(std::string projectDir, QWidget *parent)
    : ResultDialog(parent)
    , m_projectDir(std::move(projectDir))
    , m_texts(vx::projectViewerKeys())
{
    setObjectName(QStringLiteral("ProjectDlg"));
    setWindowTitle(QStringLiteral("檢視專案"));
    setWindowFlag(Qt::Tool);

    m_PFlatGroupBox1 = new QLabel(this);
    m_PFlatGroupBox1->setObjectName(QStringLiteral("PFlatGroupBox1"));
    m_cbxProjectBox1 = new QComboBox(this);
    m_cbxProjectBox1->setObjectName(QStringLiteral("cbxProjectBox1"));
    m_cbxProjectBox1->setMaxVisibleItems(12);
    m_cbxProjectBox2 = new QComboBox(this);
    m_cbxProjectBox2->setObjectName(QStringLiteral("cbxProjectBox2"));
    m_cbxProjectBox2->setMaxVisibleItems(12);
    m_cbxProjectBox2->setEnabled(false);
    m_ProjectMemoX = new QPlainTextEdit(this);
    m_ProjectMemoX->setObjectName(QStringLiteral("ProjectMemoX"));
    m_ProjectMemoX->setReadOnly(true);
    m_ProjectMemoX->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_ProjectMemoX->setTabChangesFocus(true);
    // The outer bar m_PrjFlatSBar1 stands in for this bar; UpdateMemoScrollbar decides whether it
    // shows.
    m_ProjectMemoX->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Disabled until a project with at least one line is chosen.
    m_ProjectMemoX->setEnabled(false);
    m_PrjFlatSBar1 = new QScrollBar(Qt::Vertical, this);
    m_PrjFlatSBar1->setObjectName(QStringLiteral("PrjFlatSBar1"));
    m_PrjFlatSBar1->setFixedWidth(10);
    m_PFlatBtn1 = new QPushButton(QStringLiteral("離開"), this);
    m_PFlatBtn1->setObjectName(QStringLiteral("PFlatBtn1"));
    m_PFlatBtn2 = new QPushButton(QStringLiteral("新增"), this);
    m_PFlatBtn2->setObjectName(QStringLiteral("PFlatBtn2"));
    m_PFlatBtn3 = new QPushButton(QStringLiteral("修改"), this);
    m_PFlatBtn3->setObjectName(QStringLiteral("PFlatBtn3"));
    m_PFlatBtn3->setEnabled(false);
    m_PFlatBtn4 = new QPushButton(QStringLiteral("刪除"), this);
    m_PFlatBtn4->setObjectName(QStringLiteral("PFlatBtn4"));
    m_PFlatBtn4->setEnabled(false);

    auto *memoRow = new QHBoxLayout;
    memoRow->setSpacing(0);
    memoRow->addWidget(m_ProjectMemoX, 1);
    memoRow->addWidget(m_PrjFlatSBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_PFlatBtn2);
    buttons->addWidget(m_PFlatBtn3);
    buttons->addWidget(m_PFlatBtn4);
    buttons->addStretch(1);
    buttons->addWidget(m_PFlatBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_PFlatGroupBox1);
    layout->addWidget(m_cbxProjectBox1);
    layout->addWidget(m_cbxProjectBox2);
    layout->addLayout(memoRow, 1);
    layout->addLayout(buttons);
    resize(560, 440);
    m_PFlatGroupBox1->setBuddy(m_cbxProjectBox1);
    setTabChain({m_cbxProjectBox1, m_cbxProjectBox2, m_ProjectMemoX, m_PFlatBtn2, m_PFlatBtn3,
                 m_PFlatBtn4, m_PFlatBtn1});
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // activated comes only from the user's choice, not from setCurrentIndex, so the code calls
    // cbxProjectBox2Change itself after a programmatic choice.
    connect(m_cbxProjectBox1, &QComboBox::activated, this, &TProjectDlg::cbxProjectBox1Change);
    connect(m_cbxProjectBox2, &QComboBox::activated, this, &TProjectDlg::cbxProjectBox2Change);
    connect(m_PFlatBtn1, &QPushButton::clicked, this, &TProjectDlg::PFlatBtn1Click);
    connect(m_PFlatBtn2, &QPushButton::clicked, this, &TProjectDlg::FlatButton1Click);
    connect(m_PFlatBtn3, &QPushButton::clicked, this, &TProjectDlg::PFlatBtn3Click);
    connect(m_PFlatBtn4, &QPushButton::clicked, this, &TProjectDlg::PFlatBtn4Click);

    // The outer scroll bar and the memo follow each other (ProjectMemoXTopLineChange,
    // PrjFlatSBar1Scroll); the memo's scroll bar counts lines.
    QScrollBar *inner = m_ProjectMemoX->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &TProjectDlg::UpdateMemoScrollbar);
    connect(inner, &QScrollBar::valueChanged, this, [this](int top) {
        // While the user drags the outer slider, its own value drives the memo; writing it back
        // from here would fight the drag.
        if (!m_PrjFlatSBar1->isSliderDown())
            m_PrjFlatSBar1->setValue(top);
    });
    connect(m_PrjFlatSBar1, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    FormCreate();
}

TProjectDlg::~TProjectDlg() = default;

void TProjectDlg::FormCreate()
{
    m_cbxProjectBox1->clear();
    FillProjectBox();
    // Hidden until the memo has more lines than fit.
    m_PrjFlatSBar1->hide();
}

QString TProjectDlg::text(const char *key) const
{
    return qs(m_texts.text(key));
}

void TProjectDlg::LoadTexts(const std::string &languageFile)
{
    m_texts = languageFile.empty() ? LanguageTexts(vx::projectViewerKeys())
                                   : LanguageTexts::load(languageFile, vx::projectViewerKeys());
    // The heading depends on whether any project exists (Pbtn01) or none does (Pbtn00), so it
    // reflects the box filled in FormCreate.
    m_PFlatGroupBox1->setText(text(m_cbxProjectBox1->count() > 0 ? "Pbtn01" : "Pbtn00"));
    setWindowTitle(text("Pcap00"));
    m_PFlatBtn1->setText(text("Pbtn02"));
    m_PFlatBtn2->setText(text("Pbtn03"));
    m_PFlatBtn3->setText(text("Pbtn04"));
    m_PFlatBtn4->setText(text("Pbtn05"));
}

void TProjectDlg::FillProjectBox()
{
    for (const std::string &name : vx::listProjects(m_projectDir))
        m_cbxProjectBox1->addItem(qs(name));
    // No project is preselected, so currentText() is empty until the user chooses one.
    m_cbxProjectBox1->setCurrentIndex(-1);
}

void TProjectDlg::emptyBoxes()
{
    m_cbxProjectBox1->clear();
    m_cbxProjectBox2->clear();
    m_lines.clear();
    m_ProjectMemoX->clear();
    // With the memo empty, the inner maximum is 0 and the outer bar hides.
    UpdateMemoScrollbar();
}

void TProjectDlg::cbxProjectBox1Change()
{
    const std::string name = m_cbxProjectBox1->currentText().toStdString();
    // The name becomes part of a path, so it is accepted only when isPlainFileName agrees.
    if (name.empty() || !vx::isPlainFileName(name))
        return;
    // A list file that is gone leaves the lines shown before.
    if (auto lines = readLines(m_projectDir + name)) {
        m_lines = std::move(*lines);
        // Keeps the second box silent while it is emptied and refilled.
        const QSignalBlocker blocker(m_cbxProjectBox2);
        m_cbxProjectBox2->clear();
        for (const std::string &line : m_lines)
            m_cbxProjectBox2->addItem(QString::fromUtf8(line.data(), qsizetype(line.size())));
    }
    if (m_cbxProjectBox2->count() > 0) {
        // Row 0 is the header line, so the memo starts empty and the user picks a block next.
        m_cbxProjectBox2->setCurrentIndex(0);
        cbxProjectBox2Change();
        // A list file with no lines leaves these controls disabled.
        for (QWidget *w : std::initializer_list<QWidget *>{m_cbxProjectBox2, m_ProjectMemoX,
                                                           m_PFlatBtn3, m_PFlatBtn4})
            w->setEnabled(true);
    }
}

void TProjectDlg::cbxProjectBox2Change()
{
    // Everything is disabled while a block loads; EnableControls(true) later enables every
    // control, including Modify, Delete and the outer bar.
    EnableControls(false);
    m_ProjectMemoX->clear();
    const int row = m_cbxProjectBox2->currentIndex();
    const std::string name = m_cbxProjectBox1->currentText().toStdString();
    // The header line (row 0) names no block.
    if (row > 0 && size_t(row) < m_lines.size() && vx::isPlainFileName(name))
        LoadNamesBlock(vx::namesFileOf(m_projectDir + name), m_lines[size_t(row)]);
    UpdateMemoScrollbar();
    EnableControls(true);
    m_cbxProjectBox2->setFocus();
}

void TProjectDlg::LoadNamesBlock(const std::string &namesFile, const std::string &line)
{
    // A failed load reports its cause in block.problem; each cause maps to one message key below.
    const NamesBlock block = NamesBlock::load(namesFile, line);
    QString shown = QString::fromUtf8(block.names.data(), qsizetype(block.names.size()));
    shown.replace(kCrLf, QStringLiteral("\n"));
    QString notice;
    using Problem = NamesBlock::Problem;
    switch (block.problem) {
    case Problem::None:
        break;
    case Problem::NoBlock:
        notice = text("Pmsg00");
        break;
    case Problem::Unreadable:
        // An unreadable file is the only case whose message also names the file.
        notice = text("Pmsg01") + QLatin1Char(' ') + qs(namesFile);
        break;
    case Problem::PastEnd:
        notice = text("Pmsg02");
        break;
    case Problem::Truncated:
        notice = text("Pmsg03");
        break;
    case Problem::TooLarge:
        notice = text("Pmsg04");
        break;
    }
    if (!notice.isEmpty())
        shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) + notice;
    m_ProjectMemoX->setPlainText(shown);
}

void TProjectDlg::UpdateMemoScrollbar()
{
    const QScrollBar *inner = m_ProjectMemoX->verticalScrollBar();
    // A maximum of 0 means every line fits, so no outer bar is needed.
    if (inner->maximum() <= 0) {
        m_PrjFlatSBar1->hide();
        return;
    }
    // Blocked so that setting range and value does not flow back through valueChanged into the
    // memo's bar.
    const QSignalBlocker blocker(m_PrjFlatSBar1);
    m_PrjFlatSBar1->setRange(0, inner->maximum());
    m_PrjFlatSBar1->setPageStep(inner->pageStep());
    m_PrjFlatSBar1->setValue(inner->value());
    m_PrjFlatSBar1->show();
}

void TProjectDlg::EnableControls(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_PFlatBtn1, m_PFlatBtn2, m_PFlatBtn3, m_PFlatBtn4, m_cbxProjectBox1, m_cbxProjectBox2,
             m_ProjectMemoX, m_PrjFlatSBar1})
        w->setEnabled(on);
}

void TProjectDlg::prepareGenerator(TGenProjectDlg &dialog) const
{
    TGenProjectDlg::Texts texts;
    texts.lngMsg07 = text("lngMsg07");
    texts.lngMsg09 = text("lngMsg09");
    texts.lngMsg32 = text("lngMsg32");
    texts.lngMsg33 = text("lngMsg33");
    texts.lngMsg34 = text("lngMsg34");
    texts.lngMsg35 = text("lngMsg35");
    texts.lngMsg36 = text("lngMsg36");
    texts.lngMsg37 = text("lngMsg37");
    texts.lngMsg38 = text("lngMsg38");
    texts.lngMsg39 = text("lngMsg39");
    dialog.SetTexts(texts);
    // The limits come from setFileLimit and setIndexTextInside, so those setters must run before
    // New or Modify.
    dialog.setFileLimit(m_fileLimit);
    dialog.setIndexTextInside(m_indexTextInside);
    // A project made again shows the same captions as a new one.
    dialog.setWindowTitle(text("Pcap01"));
    dialog.SetCaptions(text("Glabel00"), text("Glabel01"), text("Slabel02"), text("Schk04"),
                       text("Gchk01"), text("lngMsg39"), text("Pbtn02"), text("Abtn00"),
                       text("Gmsg00"));
}

void TProjectDlg::FlatButton1Click()
{
    TGenProjectDlg dialog(m_projectDir, this);
    prepareGenerator(dialog);
    dialog.exec();
    // Result code 1 means the generator saved a project, so the project list is built again from
    // the directory.
    if (dialog.ResultCode() == 1) {
        emptyBoxes();
        FillProjectBox();
    }
}

void TProjectDlg::PFlatBtn3Click()
{
    const QString name = m_cbxProjectBox1->currentText();
    // The header line, m_lines.front(), holds the project's settings for the generator; without it
    // there is nothing to modify.
    if (name.isEmpty() || m_cbxProjectBox1->currentIndex() < 0 || m_lines.empty()
        || m_lines.front().empty())
        return;
    TGenProjectDlg dialog(m_projectDir, this);
    prepareGenerator(dialog);
    dialog.SetProjectFields(name, m_lines.front());
    dialog.exec();
    if (dialog.ResultCode() == 1) {
        // Only the selection and the lines shown are cleared, because they may be out of date
        // after the change; the list of project names stays.
        m_cbxProjectBox1->setCurrentIndex(-1);
        m_cbxProjectBox2->clear();
        m_lines.clear();
        m_ProjectMemoX->clear();
        UpdateMemoScrollbar();
    }
}

void TProjectDlg::PFlatBtn4Click()
{
    const std::string name = m_cbxProjectBox1->currentText().toStdString();
    if (name.empty() || m_cbxProjectBox1->currentIndex() < 0 || !vx::isPlainFileName(name))
        return;
    const std::string listFile = m_projectDir + name;
    const std::string namesFile = vx::namesFileOf(listFile);
    // The content index goes with its project, or it would outlive it unseen.
    const std::string indexFile = vx::indexFileOf(listFile);
    // Checked first, so that the question and the report name the index file only when it exists.
    const bool indexed = vx::fileExists(indexFile);
    QString files = kCrLf + qs(listFile) + kCrLf + qs(namesFile);
    if (indexed)
        files += kCrLf + qs(indexFile);
    // A No answer removes nothing and only reports that the deletion was cancelled.
    if (!MyMsgBox(text("Pmsg05") + files, false)) {
        MyMsgBox(text("lngMsg31"), true);
    } else {
        const bool listGone = removeFile(listFile);
        const bool namesGone = removeFile(namesFile);
        // A missing index counts as removed; lngMsg29 needs all three files gone.
        const bool indexGone = !indexed || removeFile(indexFile);
        MyMsgBox(text(listGone && namesGone && indexGone ? "lngMsg29" : "lngMsg30")
                     + QLatin1Char(' ') + files,
                 true);
    }
    // The boxes are rebuilt after either answer, so the selection is always cleared.
    emptyBoxes();
    FillProjectBox();
}

void TProjectDlg::PFlatBtn1Click()
{
    // Leave ends the viewer with result code 1.
    finish(1);
}
