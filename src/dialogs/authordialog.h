#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about dialog: the program's name and version, credits and terms of use.
// exec() returns 1 after OK.
class TAuthorDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAuthorDlg)

public:
    explicit TAuthorDlg(QWidget *parent = nullptr);
    // The caption and the lines in the words of a language file.
    void LoadTexts(const std::string &languageFile);

    void SetButtonCaption(const QString &ok);

    static QStringList creditLines();
    static QStringList termLines();

private:
    void FlatButton1Click();

    QLabel *m_Image1, *m_aLabel1;
    QPlainTextEdit *m_FlatMemo1, *m_FlatMemo2;
    QPushButton *m_FlatButton1;
};
