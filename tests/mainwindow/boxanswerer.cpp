/*
 * BoxAnswerer answers the dialogs a test brings up, checking the top-level widgets on a 1 ms
 * timer. If a path was given, it fills in and confirms AskDirDlg. It rejects every other dialog
 * that is not a MyMsgDlg. For each message box it records the label text and clicks MsgFBtn1 or
 * MsgFBtn2 by the next queued answer.
 */
#include "boxanswerer.h"

#include "dialogs/mymsgbox.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

BoxAnswerer::BoxAnswerer(QList<bool> answers, QString askDirPath)
    : m_answers(std::move(answers))
    , m_askDirPath(std::move(askDirPath))
    , m_timer(std::make_unique<QTimer>())
{
    TMyMsgDlg::setTickInterval(60000); // no box closes by itself while a test looks at it
    m_timer->setInterval(1);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
    m_timer->start();
}

BoxAnswerer::~BoxAnswerer() = default;

void BoxAnswerer::poll()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        // With an empty path, AskDirDlg is not answered here and gets rejected below.
        if (dialog->objectName() == QLatin1String("AskDirDlg") && !m_askDirPath.isEmpty()) {
            dialog->findChild<QLineEdit *>(QStringLiteral("AFlatEdit1"))->setText(m_askDirPath);
            dialog->findChild<QPushButton *>(QStringLiteral("FlatButton1"))->click();
            continue;
        }
        if (dialog->objectName() != QLatin1String("MyMsgDlg")) {
            dialog->reject();
            continue;
        }
        m_texts << dialog->findChild<QLabel *>(QStringLiteral("DispStrLabel"))->text();
        // Answers are used in order, one per box; once they run out, every further box gets the
        // second button.
        const bool yes = m_answers.isEmpty() ? false : m_answers.takeFirst();
        dialog
            ->findChild<QPushButton *>(yes ? QStringLiteral("MsgFBtn1")
                                           : QStringLiteral("MsgFBtn2"))
            ->click();
    }
}
