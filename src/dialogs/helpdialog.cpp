/*
 * Builds the help dialog and shows it. The page is forty lines read from a table of language
 * texts, which comes either from the built-in defaults or from a loaded language file. The lines
 * appear in a fixed-pitch, non-wrapping browser above a single closing button. showHelpPage
 * creates the dialog on the stack, so it lives only for the length of its exec() call. pageText
 * returns the text exactly as it is shown.
 */
#include "dialogs/helpdialog.h"

#include "common/languagekeys.h"
#include "common/languagetexts.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

THelpDlg::THelpDlg(const std::string &languageFile, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpDlg"));
    // An empty path takes the built-in texts for helpPageKeys(); otherwise the same keys are
    // looked up in the given language file.
    const LanguageTexts texts = languageFile.empty()
                                    ? LanguageTexts(vx::helpPageKeys())
                                    : LanguageTexts::load(languageFile, vx::helpPageKeys());
    setWindowTitle(QString::fromStdString(texts["hcap00"]));
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        // The index is padded to two digits: i = 3 gives "hlp03" and i = 12 gives "hlp12".
        const std::string key = (i < 10 ? "hlp0" : "hlp") + std::to_string(i);
        QString line = QString::fromStdString(texts[key]);
        // A key and its command, two blanks apart, stand indented under their heading.
        if (line.contains(QLatin1String("  ")))
            line.prepend(QLatin1String("  "));
        lines << line;
    }
    // Only trailing empty lines are dropped, so the page does not end in blank space; empty lines
    // between sections stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("HelpText"));
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
    // No wrapping plus a fixed-pitch font keeps the indented key and command columns aligned.
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_button = new QPushButton(QString::fromStdString(texts["btn0"]), this);
    m_button->setObjectName(QStringLiteral("HelpButton1"));
    // As the default button, it lets Enter close the page with accept().
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(620, 480);
    // Focus goes to the text so the arrow and page keys scroll it at once.
    m_text->setFocus();
}

QString THelpDlg::pageText() const
{
    return m_text->toPlainText();
}

void showHelpPage(const std::string &languageFile, QWidget *parent)
{
    THelpDlg dialog(languageFile, parent);
    dialog.exec();
}
