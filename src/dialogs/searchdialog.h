#pragma once

#include "common/searchparam.h"
#include "dialogs/resultdialog.h"

#include <cstdint>
#include <span>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The search dialog: edits copies of the window's search request and hands them back with its
// result code (exec() returns it): 0 nothing to take over, 1 settings saved, 2 start the
// search. It never starts a search, never writes settings and never changes the window's
// recent lists; the lists it shows are copies.
class TSearchDlg final : public ResultDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSearchDlg)

public:
    // projectDir: the folder whose "*.vxi" files the project row offers.
    explicit TSearchDlg(const std::string &projectDir, QWidget *parent = nullptr);

    void LoadTexts(const std::string &fileName);
    // Each takes a recent list, most recent first, empty places included; the box shows its
    // first entry.
    void SetSearchList(std::span<const std::string> list);
    void SetPathList(std::span<const std::string> list);
    void SetExtList(std::span<const std::string> list);
    void SetSearchOption(const TSearchOption &option);
    void SetSearchKind(uint8_t kind);
    void SetSearchFlags(uint32_t flags);
    // The regular-expression box, which the four-byte flags word does not hold.
    void SetRegex(bool regex);
    void SetFilterOption(const TOption3 &option);
    // "Search inside documents and archives": one box for both kinds.
    void SetReaders(const ContentReaders &readers);
    ContentReaders readers() const { return m_readers; }

    // The values handed back; meaningful with a result code above 0.
    const TSearchOption &searchOption() const { return m_option; }
    SearchKind searchKind() const { return m_kind; }
    SearchFlags searchFlags() const { return m_flags; }
    const TOption3 &filterOption() const { return m_filter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupControls();
    QWidget *setupRows();
    QWidget *setupOptions();
    QWidget *setupButtons();
    void connectHandlers();
    void FormCreate(const std::string &projectDir);
    void FormActivate();
    void cbxSearchChange();
    void FlatCheckBox1MouseUp();
    void FlatCheckBox2MouseUp();
    void FlatCheckBox3MouseUp();
    void FlatCheckBox6MouseUp();
    void FlatButton1Click();
    void FlatButton3Click();
    void FlatButton4Click();
    void FlatButton5Click();
    void takeValues(bool withProject);
    void updateTypeRow();
    // Beside "Use Filter": what the filter leaves out while it is on.
    void showFilterHint();
    void refuse(const QString &text, QComboBox *focus);

    QLabel *m_Label1, *m_Label2, *m_Label3, *m_Label4, *m_Label5;
    QLabel *m_FilterHint;
    QComboBox *m_cbxSearch, *m_cbxDir, *m_cbxEXT, *m_cbxDisplayLevel, *m_cbxProjectBox;
    QWidget *m_ToolBar17;
    QGroupBox *m_FlatGroupBox1, *m_FlatGroupBox2;
    QCheckBox *m_FlatCheckBox1, *m_FlatCheckBox2, *m_FlatCheckBox3, *m_FlatCheckBox4,
        *m_FlatCheckBox5, *m_FlatCheckBox6, *m_FlatCheckBox7;
    QCheckBox *m_FlatCheckBox8; // documents and archives
    QPushButton *m_FlatButton1, *m_FlatButton2, *m_FlatButton3, *m_FlatButton4, *m_FlatButton5,
        *m_FlatButton6;

    TSearchOption m_option;
    SearchKind m_kind = SearchKind::Contents;
    SearchFlags m_flags;
    TOption3 m_filter;
    ContentReaders m_readers;
    QString m_msg07, m_msg26, m_msg27, m_msg28, m_msg50;
    std::string m_languageFile; // the filter dialog reads its texts from it too
};
