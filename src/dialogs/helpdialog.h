#pragma once

#include <QDialog>

#include <string>

class QPushButton;
class QTextBrowser;

// The short help page: the keys and commands of the window, in the language file's words
// (keys "hcap00" and "hlp00" to "hlp39"; an empty line stays as a blank line).
class THelpDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THelpDlg)

public:
    // languageFile: the language file to read; empty for the built-in texts.
    explicit THelpDlg(const std::string &languageFile, QWidget *parent = nullptr);
    QString pageText() const;

private:
    QTextBrowser *m_text;
    QPushButton *m_button;
};

// Shows the help page modally.
void showHelpPage(const std::string &languageFile, QWidget *parent);
