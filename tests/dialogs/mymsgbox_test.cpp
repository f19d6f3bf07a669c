// The message box: buttons, keys, close box and countdown of notices and questions.
#include "dialogs/mymsgbox.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Finds the visible message box among the top-level widgets. It returns null once the box is
// closed, which the tests use to check that MyMsgBox left nothing open.
TMyMsgDlg *openBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<TMyMsgDlg *>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs action on the box as soon as it is shown, from inside its modal loop.
void whenShown(const std::function<void(TMyMsgDlg *)> &action)
{
    // MyMsgBox returns only after the box closes, so the action is queued beforehand. A parentless
    // timer polls every millisecond until a box is visible, then stops and frees itself before
    // running the action once.
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (TMyMsgDlg *box = openBox()) {
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

} // namespace

class MyMsgBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    // A long tick for every test, so no countdown closes a notice while a test answers it; the
    // countdown test sets its own.
    void init() { TMyMsgDlg::setTickInterval(60000); }

    void answers_data();
    void answers();
    void noticeCountsDownAndClosesItself();
    void questionKeepsItsCaption();
    void layoutOfEachKind_data();
    void layoutOfEachKind();
};

void MyMsgBoxTest::answers_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("result");
    // Both kinds answer in the same ways, except that only a question has a second button.
    for (const bool notice : {true, false}) {
        const char *kind = notice ? "notice" : "question";
        QTest::addRow("%s: first button", kind) << notice << "button1" << true;
        QTest::addRow("%s: Enter", kind) << notice << "enter" << true;
        // Return sent to the second button still confirms. For a notice, whose second button is
        // hidden, the key goes to the first button.
        QTest::addRow("%s: Return on the second button", kind) << notice << "returnOn2" << true;
        QTest::addRow("%s: Esc", kind) << notice << "esc" << false;
        QTest::addRow("%s: close box", kind) << notice << "close" << false;
    }
    QTest::addRow("question: second button") << false << "button2" << false;
}

void MyMsgBoxTest::answers()
{
    QFETCH(bool, notice);
    QFETCH(QString, action);
    QFETCH(bool, result);
    // The action runs inside the box's modal loop, called from the polling timer.
    whenShown([action](TMyMsgDlg *box) {
        auto *button1 = box->findChild<QPushButton *>("MsgFBtn1");
        auto *button2 = box->findChild<QPushButton *>("MsgFBtn2");
        if (action == "button1")
            QTest::mouseClick(button1, Qt::LeftButton);
        else if (action == "button2")
            QTest::mouseClick(button2, Qt::LeftButton);
        else if (action == "enter")
            QTest::keyClick(box, Qt::Key_Enter);
        else if (action == "returnOn2")
            QTest::keyClick(button2->isVisible() ? button2 : button1, Qt::Key_Return);
        else if (action == "esc")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == "close")
            box->close();
    });
    // Shows the box modally and returns whether it was confirmed.
    QCOMPARE(MyMsgBox("Something happened.", notice), result);
    QVERIFY(!openBox());
}

void MyMsgBoxTest::noticeCountsDownAndClosesItself()
{
    TMyMsgDlg::setTickInterval(5);
    QStringList captions;
    // The first caption is read when the box appears, and each change after it is recorded as it
    // happens.
    whenShown([&captions](TMyMsgDlg *box) {
        captions << box->windowTitle();
        QObject::connect(box, &QWidget::windowTitleChanged,
                         [&captions](const QString &title) { captions << title; });
    });
    // Left alone, the notice closes itself and counts as not confirmed.
    QCOMPARE(MyMsgBox("Nobody answers this.", true), false);
    const QString tail = QStringLiteral(" 秒後, 自動關閉此對話框.");
    // The ordinary caption comes first, then the countdown form from 5 down to 1, with the number
    // in front of the Chinese text in tail.
    QCOMPARE(captions, (QStringList{"Popup Information.", "5" + tail, "4" + tail, "3" + tail,
                                    "2" + tail, "1" + tail}));
}

void MyMsgBoxTest::questionKeepsItsCaption()
{
    TMyMsgDlg::setTickInterval(1);
    QString caption;
    whenShown([&caption](TMyMsgDlg *box) {
        // Far more ticks than a notice lives: a question has no countdown.
        QTest::qWait(30);
        caption = box->windowTitle();
        QTest::mouseClick(box->findChild<QPushButton *>("MsgFBtn1"), Qt::LeftButton);
    });
    QCOMPARE(MyMsgBox("Go on?", false), true);
    QCOMPARE(caption, QStringLiteral("Popup Information."));
}

void MyMsgBoxTest::layoutOfEachKind_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("secondShown");
    QTest::newRow("notice") << true << "OK" << false;
    QTest::newRow("question") << false << "Yes ?" << true;
}

void MyMsgBoxTest::layoutOfEachKind()
{
    QFETCH(bool, notice);
    QFETCH(QString, first);
    QFETCH(bool, secondShown);
    // Both CR LF and a lone CR become a line break in the label.
    TMyMsgDlg box("First line\r\nsecond line\rthird", notice);
    box.show();
    QCOMPARE(box.findChild<QPushButton *>("MsgFBtn1")->text(), first);
    QCOMPARE(box.findChild<QPushButton *>("MsgFBtn2")->text(), QStringLiteral("No ?"));
    // ToolBar2 is shown only for a question, while the second button keeps its caption either way.
    QCOMPARE(box.findChild<QWidget *>("ToolBar2")->isVisible(), secondShown);
    QCOMPARE(box.findChild<QLabel *>("DispStrLabel")->text(),
             QStringLiteral("First line\nsecond line\nthird"));
    QCOMPARE(box.findChild<QLabel *>("Image1")->pixmap().size(), QSize(64, 64));
    // Timer1 runs only for a notice, the kind that counts down.
    QCOMPARE(box.findChild<QTimer *>("Timer1")->isActive(), notice);
}

QTEST_MAIN(MyMsgBoxTest)
#include "mymsgbox_test.moc"
