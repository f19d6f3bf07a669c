#pragma once

#include "dialogs/resultdialog.h"

#include <span>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QWidget;

// Asks for one path: a list of candidates to pick from above an edit line that holds the
// answer. Two modes, fixed before showing: copy destination (recent folders, the edit line is
// folder + file name, a Select Dir button adds folders) and history match (result file names,
// no Select Dir). exec() returns the result code: 1 after OK or a double click, 0 otherwise.
class TAskDirDlg final : public ResultDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAskDirDlg)

public:
    explicit TAskDirDlg(QWidget *parent = nullptr);

    void SetButtonCaptions(const QString &ok, const QString &cancel, const QString &selectDir);
    // Copy destination mode: the non-empty recent folders, most recent first; the edit line
    // becomes the first of them followed by fileName.
    void SetCopyDestinations(std::span<const std::string> recent, const std::string &fileName);
    // History match mode: the candidate names in the caller's order; the first is preset.
    void SetHistoryCandidates(const std::vector<std::string> &names);

    std::string Path() const;
    // The list's entries (at most 10 in copy mode), first entry first.
    std::vector<std::string> ListEntries() const;
    bool isCopyMode() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupControls();
    void aCopyListBox1Click();
    void aCopyListBox1DblClick();
    void FlatButton1Click();
    void FlatButton3Click();
    void followListScroll();

    QLineEdit *m_AFlatEdit1;
    QListWidget *m_aCopyListBox1;
    QScrollBar *m_aFScrollbar1;
    QWidget *m_ToolBar_isAskDir;
    QPushButton *m_FlatButton1;
    QPushButton *m_FlatButton2;
    QPushButton *m_FlatButton3;
};
