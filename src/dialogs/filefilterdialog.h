#pragma once

#include "common/searchparam.h"
#include "dialogs/resultdialog.h"

#include <string>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class SizeSpinEdit;

// The file filter dialog: edits a TOption3 (a name exclusion, a date and a size condition).
// exec() returns the result code: 1 after a successful OK, 0 otherwise.
class TFileFilterDlg final : public ResultDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFileFilterDlg)

public:
    explicit TFileFilterDlg(QWidget *parent = nullptr);

    // The captions from a language file; built-in texts for an empty name.
    void LoadTexts(const std::string &languageFile);
    void SetFilterOption(const TOption3 &option);
    // The values of the controls, disabled ones included; meaningful after result code 1.
    TOption3 FilterOption() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupControls();
    void applyEnabling();
    void FilterButton1Click();

    QComboBox *m_FilterCBx1;
    QComboBox *m_FilterCBx2;
    QComboBox *m_FilterCBx3;
    QLineEdit *m_FilterEdit1;
    QLineEdit *m_FilterFileDate1;
    QLineEdit *m_FilterFileDate2;
    SizeSpinEdit *m_FilterEdit2;
    SizeSpinEdit *m_FilterEdit3;
    QPushButton *m_FilterButton1;
    QPushButton *m_FilterButton2;
    QGroupBox *m_FlatGroupBox1;
    QGroupBox *m_FlatGroupBox2;
    QGroupBox *m_FlatGroupBox3;
    QString m_emptyNameText;
};
