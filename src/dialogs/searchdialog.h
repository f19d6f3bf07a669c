#pragma once

#include "common/searchparam.h"
#include "dialogs/resultdialog.h"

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
    // Shows the request; what the dialog does not edit (the encoding) passes through it.
    // "Search inside documents and archives" is one box for both readers: on when either is.
    void setRequest(const SearchRequest &request);
    // The request handed back; meaningful with a result code above 0.
    const SearchRequest &request() const { return m_request; }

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
    void showOption(const TSearchOption &option);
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

    SearchRequest m_request;
    QString m_msg07, m_msg26, m_msg27, m_msg28, m_msg50;
    std::string m_languageFile; // the filter dialog reads its texts from it too
};
