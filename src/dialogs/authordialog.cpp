/*
 * Builds the about dialog: an icon and a bold name-and-version label beside a credits memo, a
 * terms memo below them, and a centred OK button that accepts the dialog. The built-in credit and
 * term lines fill both memos at construction. LoadTexts later replaces them with language-file
 * texts, and uses the built-in lists only to know how many keyed lines to fetch. Each fill
 * converts the lines with toLines, hands them to setInfoLines and then calls fitInfoMemo on that
 * memo.
 */
#include "dialogs/authordialog.h"

#include "common/languagekeys.h"
#include "common/languagetexts.h"

#include "common/version.h"
#include "dialogs/infomemo.h"
#include "dialogs/mymsgbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Converts each QString to a UTF-8 std::string for setInfoLines and keeps the order; an empty list
// gives an empty vector.
std::vector<std::string> toLines(const QStringList &texts)
{
    std::vector<std::string> lines;
    for (const QString &text : texts)
        lines.push_back(text.toStdString());
    return lines;
}

} // namespace

TAuthorDlg::TAuthorDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AuthorDlg"));
    setWindowTitle(QStringLiteral("Vexseek About"));

    m_Image1 = new QLabel(this);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setPixmap(TMyMsgDlg::folderPicture());
    m_Image1->setFixedSize(64, 64);
    m_aLabel1 = new QLabel(QString::fromLatin1(vx::ProgramName) + QLatin1Char(' ')
                               + QString::fromLatin1(vx::ProgramVersion),
                           this);
    m_aLabel1->setObjectName(QStringLiteral("aLabel1"));
    m_aLabel1->setAlignment(Qt::AlignCenter);
    QFont bold = m_aLabel1->font();
    bold.setBold(true);
    m_aLabel1->setFont(bold);
    m_FlatMemo1 = makeInfoMemo("FlatMemo1", 64, 7, this);
    m_FlatMemo2 = makeInfoMemo("FlatMemo2", 78, 6, this);
    setInfoLines(m_FlatMemo1, toLines(creditLines()));
    setInfoLines(m_FlatMemo2, toLines(termLines()));
    // Fitting runs after the lines are set, here and again in LoadTexts after each refill.
    fitInfoMemo(m_FlatMemo1);
    fitInfoMemo(m_FlatMemo2);
    m_FlatButton1 = new QPushButton(QStringLiteral("OK"), this);
    m_FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    m_FlatButton1->setDefault(true);
    m_FlatButton1->setMinimumWidth(90);
    connect(m_FlatButton1, &QPushButton::clicked, this, &TAuthorDlg::FlatButton1Click);

    auto *picture = new QVBoxLayout;
    picture->addWidget(m_Image1, 0, Qt::AlignHCenter);
    picture->addWidget(m_aLabel1);
    picture->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(picture);
    top->addWidget(m_FlatMemo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_FlatButton1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_FlatMemo2);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it and it
    // follows the hint when the memos' contents change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAuthorDlg::LoadTexts(const std::string &languageFile)
{
    const LanguageTexts texts = LanguageTexts::load(languageFile, vx::aboutDialogKeys());
    // Builds each key as the prefix plus an index padded to two digits: prefix "Acr" with count 3
    // gives Acr00, Acr01 and Acr02; from 10 on no zero is added, so index 12 gives Acr12.
    const auto lines = [&texts](const char *prefix, qsizetype count) {
        QStringList out;
        for (qsizetype i = 0; i < count; ++i)
            out << QString::fromStdString(
                texts[std::string(prefix) + (i < 10 ? "0" : "") + std::to_string(i)]);
        return out;
    };
    setWindowTitle(QString::fromStdString(texts["Acap01"]));
    // One Acr key is read for each of the seven built-in credit lines, so the number of credit
    // lines never changes with the language file.
    QStringList credits = lines("Acr", creditLines().size());
    // A translated line may carry "%1", which gets the running Qt version as the built-in third
    // line does; only lines with the marker go through arg, since QString::arg warns when no
    // placeholder is found.
    for (QString &line : credits)
        if (line.contains(QLatin1String("%1")))
            line = line.arg(QString::fromLatin1(qVersion()));
    setInfoLines(m_FlatMemo1, toLines(credits));
    setInfoLines(m_FlatMemo2, toLines(lines("Atm", termLines().size())));
    fitInfoMemo(m_FlatMemo1);
    fitInfoMemo(m_FlatMemo2);
}

void TAuthorDlg::SetButtonCaption(const QString &ok)
{
    // Changes only the caption; a click still ends in accept().
    m_FlatButton1->setText(ok);
}

// The third line gets the version reported by qVersion(), which is the Qt library the program runs
// with rather than the one it was built against.
QStringList TAuthorDlg::creditLines()
{
    return {
        QStringLiteral("Written by the Vexlorin developers."),
        QStringLiteral("Web site: the project's repository; reports are welcome there."),
        QStringLiteral("Windows and dialogs: Qt %1 Widgets, by The Qt Company")
            .arg(QString::fromLatin1(qVersion())),
        QStringLiteral("  and the Qt Project contributors."),
        QStringLiteral("Tests: GoogleTest and Qt Test. Build: CMake, Ninja and GCC."),
        QStringLiteral("Speed measured against ripgrep, ugrep and GNU grep."),
        QStringLiteral("Thanks to everyone who reports a problem or sends a fix."),
    };
}

// Its six lines also fix how many Atm keys LoadTexts reads.
QStringList TAuthorDlg::termLines()
{
    return {
        QStringLiteral("This program is provided as it is, without warranty of any kind."),
        QStringLiteral("It changes a file only by Replace, after a preview and with undo; else it "
                       "writes only"),
        QStringLiteral("its settings, result and project files in its own folder, and copies a"),
        QStringLiteral("file only when asked. Use it at your own risk: the authors are not liable"),
        QStringLiteral("for any loss or damage arising from its use."),
        QStringLiteral("Qt is used under the GNU Lesser General Public License, version 3."),
    };
}

void TAuthorDlg::FlatButton1Click()
{
    // There is no cancel button; Escape still rejects, as in any QDialog.
    accept();
}
