#pragma once

#include "common/shownforms.h"

#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class ProgramDir;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The system information dialog: the program, the operating system with the program's folders
// and memory, and one block per local file system, read once when the dialog is made.
// exec() returns 1 after OK.
class TSysInfoDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSysInfoDlg)

public:
    explicit TSysInfoDlg(const ProgramDir &dir, QWidget *parent = nullptr);

    void SetButtonCaption(const QString &ok);
    // The lines' labels in the words of the language file (the figures stay as they are).
    void LoadTexts(const std::string &languageFile);
    // The caller's lines after the program's name and version ("Status : ", "Path : ").
    void AddProgramLines(const std::vector<std::string> &lines);

private:
    void FormCreate(const ProgramDir &dir);
    void FlatButton1Click();
    void showLines();

    std::vector<std::string> m_program, m_system, m_disks; // in the fixed words
    ShownForms m_labels;

    QLabel *m_Image1;
    QPlainTextEdit *m_FlatMemo1, *m_FlatMemo2, *m_FlatMemo3;
    QPushButton *m_FlatButton1;
};
