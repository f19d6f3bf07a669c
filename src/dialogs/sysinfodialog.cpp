/*
 * Builds the system information dialog, with the picture and the program memo on top, the system
 * and disk memos below, and an OK button centred under them. The constructor lays out the widgets,
 * then FormCreate gathers the report once and keeps its program, system and disk lines in their
 * fixed words. showLines writes all three memos from those lines through m_labels. LoadTexts and
 * AddProgramLines change the labels or the lines and show everything again.
 */
#include "dialogs/sysinfodialog.h"

#include "common/languagetexts.h"
#include "common/programdir.h"
#include "common/systeminfo.h"
#include "dialogs/infomemo.h"
#include "dialogs/mymsgbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSysInfoDlg::TSysInfoDlg(const ProgramDir &dir, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SysInfoDlg"));
    setWindowTitle(QStringLiteral("Vexseek Info"));

    m_Image1 = new QLabel(this);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setPixmap(TMyMsgDlg::folderPicture());
    m_Image1->setFixedSize(64, 64);
    m_FlatMemo1 = makeInfoMemo("FlatMemo1", 44, 5, this);
    // Fixing the top memo at its minimum height leaves the stretch of row 1 to the lower memos.
    m_FlatMemo1->setFixedHeight(m_FlatMemo1->minimumHeight());
    m_FlatMemo2 = makeInfoMemo("FlatMemo2", 74, 13, this);
    m_FlatMemo3 = makeInfoMemo("FlatMemo3", 57, 13, this);
    m_FlatButton1 = new QPushButton(QStringLiteral("OK"), this);
    m_FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    m_FlatButton1->setDefault(true);
    m_FlatButton1->setMinimumWidth(90);
    connect(m_FlatButton1, &QPushButton::clicked, this, &TSysInfoDlg::FlatButton1Click);

    auto *grid = new QGridLayout;
    grid->addWidget(m_Image1, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(m_FlatMemo1, 0, 1);
    // The system memo spans columns 0 and 1, under the picture and the program memo. The disk memo
    // takes column 2, and columns 1 and 2 share the extra width equally.
    grid->addWidget(m_FlatMemo2, 1, 0, 1, 2);
    grid->addWidget(m_FlatMemo3, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_FlatButton1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    FormCreate(dir);
}

void TSysInfoDlg::FormCreate(const ProgramDir &dir)
{
    // gather receives the current locale's digit-group separator as a UTF-8 std::string.
    const QString separator = QLocale().groupSeparator();
    vx::sysinfo::Report report = vx::sysinfo::gather(dir, separator.toStdString());
    // The lines are moved into members and kept unlabelled, so LoadTexts can relabel them without
    // gathering again.
    m_program = std::move(report.program);
    m_system = std::move(report.system);
    m_disks = std::move(report.disks);
    showLines();
}

void TSysInfoDlg::LoadTexts(const std::string &languageFile)
{
    // The labels are rebuilt from the key set and the language file's texts for those keys. The
    // memos are then rewritten at once.
    m_labels
        = ShownForms(vx::systemInfoKeys(), LanguageTexts::load(languageFile, vx::systemInfoKeys()));
    showLines();
}

void TSysInfoDlg::showLines()
{
    // Each stored line is replaced by its shown form from m_labels in a copy. The stored vectors
    // stay in the fixed words.
    const auto shown = [this](const std::vector<std::string> &lines) {
        std::vector<std::string> out;
        out.reserve(lines.size());
        for (const std::string &line : lines)
            out.push_back(m_labels.shownOr(line));
        return out;
    };
    setInfoLines(m_FlatMemo1, shown(m_program));
    setInfoLines(m_FlatMemo2, shown(m_system));
    setInfoLines(m_FlatMemo3, shown(m_disks));
}

void TSysInfoDlg::SetButtonCaption(const QString &ok)
{
    m_FlatButton1->setText(ok);
}

void TSysInfoDlg::AddProgramLines(const std::vector<std::string> &lines)
{
    // New lines go after the existing program lines. All three memos are then rewritten.
    m_program.insert(m_program.end(), lines.begin(), lines.end());
    showLines();
}

void TSysInfoDlg::FlatButton1Click()
{
    // accept() makes exec() return QDialog::Accepted, which is 1.
    accept();
}
