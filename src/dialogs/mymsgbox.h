#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// The program's one message box: a notice (one button, closes itself after a countdown shown
// in the caption) or a yes/no question. Shown modally; one box per message.
class TMyMsgDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMyMsgDlg)

public:
    TMyMsgDlg(const QString &text, bool notice, QWidget *parent = nullptr);

    // Milliseconds per countdown tick, for every box made afterwards (tests shorten it).
    static void setTickInterval(int milliseconds);
    static int tickInterval();
    // The caption of a notice while it counts down, "%1" the seconds left; for every box made
    // afterwards.
    static void setCountdownForm(const QString &form);
    // The caption and the button texts of every box from now on (the window's language).
    static void setTexts(const QString &caption, const QString &ok, const QString &yes,
                         const QString &no);
    // The 64 x 64 folder picture of the box, shared with the information dialogs.
    static QPixmap folderPicture();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void MsgFBtn1Click();
    void MsgFBtn2Click();
    void Timer1Timer();

    QLabel *m_image = nullptr;
    QLabel *m_dispStrLabel = nullptr;
    QPushButton *m_msgFBtn1 = nullptr;
    QPushButton *m_msgFBtn2 = nullptr;
    QWidget *m_toolBar2 = nullptr;
    QTimer *m_timer1 = nullptr;
    int m_count = 0;
};

// Shows a notice (notice true) or a question; true exactly when the first button ("OK",
// "Yes ?") or Enter ended the box. CR LF, LF and CR in text start new lines.
bool MyMsgBox(const QString &text, bool notice);
