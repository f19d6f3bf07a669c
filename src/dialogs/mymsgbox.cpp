/*
 * The program's modal message box. A notice has one button and closes itself after a countdown
 * shown in the caption; a question has two buttons. The caption, button texts, countdown form and
 * tick interval live in file-level statics changed by static setters, so a change reaches only
 * boxes built afterwards. exec() returns 1 for the first button or Enter. It returns 0 for the
 * second button, Escape or the end of the countdown. MyMsgBox picks an owner window and turns that
 * result into a bool.
 */
#include "dialogs/mymsgbox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Read once, when a box is built; changing it later does not touch a box that is already counting.
int s_tickInterval = 1000;
QString s_countdownForm = QStringLiteral("%1 秒後, 自動關閉此對話框.");
QString s_caption = QStringLiteral("Popup Information.");
QString s_ok = QStringLiteral("OK");
QString s_yes = QStringLiteral("Yes ?");
QString s_no = QStringLiteral("No ?");
// Six ticks: the caption shows 5, 4, 3, 2, 1 after ticks one to five, and the sixth tick closes
// the box, about six seconds at 1000 ms.
constexpr int CountdownTicks = 6;

QString withNewLines(QString text)
{
    // CR LF must become LF before lone CRs are replaced, or each CR LF would turn into two line
    // breaks; "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TMyMsgDlg::TMyMsgDlg(const QString &text, bool notice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MyMsgDlg"));
    setWindowTitle(s_caption);
    setModal(true);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setPixmap(folderPicture());
    // Fixed to the 64 x 64 picture from folderPicture().
    m_image->setFixedSize(64, 64);

    m_dispStrLabel = new QLabel(withNewLines(text), this);
    m_dispStrLabel->setObjectName(QStringLiteral("DispStrLabel"));
    m_dispStrLabel->setTextFormat(Qt::PlainText);
    m_dispStrLabel->setAlignment(Qt::AlignCenter);
    m_dispStrLabel->setWordWrap(true);
    m_dispStrLabel->setMinimumWidth(260);

    m_msgFBtn1 = new QPushButton(notice ? s_ok : s_yes, this);
    m_msgFBtn1->setObjectName(QStringLiteral("MsgFBtn1"));
    m_toolBar2 = new QWidget(this);
    m_toolBar2->setObjectName(QStringLiteral("ToolBar2"));
    // The No button sits inside m_toolBar2, so hiding that container removes the button for
    // notices.
    m_msgFBtn2 = new QPushButton(s_no, m_toolBar2);
    m_msgFBtn2->setObjectName(QStringLiteral("MsgFBtn2"));
    auto *toolBar2Layout = new QHBoxLayout(m_toolBar2);
    toolBar2Layout->setContentsMargins(0, 0, 0, 0);
    toolBar2Layout->addWidget(m_msgFBtn2);
    m_toolBar2->setVisible(!notice);
    // Enter and Esc belong to the whole box, not to whichever button has the focus.
    for (QPushButton *button : {m_msgFBtn1, m_msgFBtn2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumWidth(90);
    }
    connect(m_msgFBtn1, &QPushButton::clicked, this, &TMyMsgDlg::MsgFBtn1Click);
    connect(m_msgFBtn2, &QPushButton::clicked, this, &TMyMsgDlg::MsgFBtn2Click);

    auto *left = new QVBoxLayout;
    left->addWidget(m_image);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_dispStrLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_msgFBtn1);
    buttons->addWidget(m_toolBar2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    setMinimumSize(380, 150);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(s_tickInterval);
    connect(m_timer1, &QTimer::timeout, this, &TMyMsgDlg::Timer1Timer);
    // Only notices count down; a question waits for an answer.
    if (notice)
        m_timer1->start();
}

void TMyMsgDlg::setTickInterval(int milliseconds)
{
    s_tickInterval = milliseconds;
}

void TMyMsgDlg::setCountdownForm(const QString &form)
{
    s_countdownForm = form;
}

void TMyMsgDlg::setTexts(const QString &caption, const QString &ok, const QString &yes,
                         const QString &no)
{
    s_caption = caption;
    s_ok = ok;
    s_yes = yes;
    s_no = no;
}

int TMyMsgDlg::tickInterval()
{
    return s_tickInterval;
}

void TMyMsgDlg::MsgFBtn1Click()
{
    // 1 is the value exec() returns, and the value MyMsgBox reads as true.
    done(1);
}

void TMyMsgDlg::MsgFBtn2Click()
{
    done(0);
}

void TMyMsgDlg::Timer1Timer()
{
    ++m_count;
    // The timer stops before done() so that no later tick touches a closed box.
    if (m_count >= CountdownTicks) {
        m_timer1->stop();
        done(0);
        return;
    }
    // After the first tick m_count is 1, so "%1" becomes 5.
    setWindowTitle(s_countdownForm.arg(CountdownTicks - m_count));
}

// Enter answers with the first button and Escape with the second, whatever button has the focus; a
// notice ended by Escape therefore returns 0.
void TMyMsgDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MsgFBtn1Click();
        break;
    case Qt::Key_Escape:
        MsgFBtn2Click();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

QPixmap TMyMsgDlg::folderPicture()
{
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is drawn rotated -12 degrees about the point (32, 34). Shifting back by (-28,
    // -20), half of the 56 x 40 folder, centres the folder on that point.
    p.translate(32, 34);
    p.rotate(-12);
    p.translate(-28, -20);
    const QColor edge(40, 100, 170);
    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(0, 6);
    back.lineTo(18, 6);
    back.lineTo(22, 0);
    back.lineTo(38, 0);
    back.lineTo(38, 6);
    back.lineTo(56, 6);
    back.lineTo(56, 40);
    back.lineTo(0, 40);
    back.closeSubpath();
    p.setPen(QPen(edge, 1.5));
    p.setBrush(QColor(130, 190, 240));
    p.drawPath(back);
    // A sheet of paper peeking out.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawRect(QRectF(6, 9, 44, 20));
    // Front flap, slanted like an opened folder.
    QLinearGradient front(0, 14, 0, 40);
    front.setColorAt(0, QColor(190, 225, 255));
    front.setColorAt(1, QColor(110, 175, 235));
    QPainterPath flap;
    flap.moveTo(4, 14);
    flap.lineTo(60, 14);
    flap.lineTo(56, 40);
    flap.lineTo(0, 40);
    flap.closeSubpath();
    p.setPen(QPen(edge, 1.5));
    p.setBrush(front);
    p.drawPath(flap);
    return picture;
}

bool MyMsgBox(const QString &text, bool notice)
{
    // Without an active window (the focus went elsewhere), a box of its own could open behind
    // the main window and block it unseen: it stays with the main window instead.
    QWidget *owner = QApplication::activeWindow();
    // The first visible main window becomes the owner only when there is no active window; an
    // active window is never replaced.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!owner && top->isVisible() && qobject_cast<QMainWindow *>(top))
            owner = top;
    TMyMsgDlg box(text, notice, owner);
    // A question ended by the No button, by Escape or by a close gives false.
    return box.exec() == 1;
}
