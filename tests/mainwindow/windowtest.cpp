#include "windowtest.h"

#include "dialogs/mymsgbox.h"
#include "mainwindow/mainform.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

TestHome::TestHome()
{
    qputenv("VEXLORIN_HOME", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/xdg")).toUtf8());
}

QString TestHome::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() + QLatin1Char('/') : m_dir.filePath(relative);
}

void TestHome::write(const QString &relative, const QByteArray &bytes) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

QByteArray TestHome::read(const QString &relative) const
{
    QFile in(path(relative));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool TestHome::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

BoxAnswerer::BoxAnswerer(QList<bool> answers)
    : m_answers(std::move(answers))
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
        if (dialog->objectName() != QLatin1String("MyMsgDlg")) {
            dialog->reject();
            continue;
        }
        m_texts << dialog->findChild<QLabel *>(QStringLiteral("DispStrLabel"))->text();
        const bool yes = m_answers.isEmpty() ? false : m_answers.takeFirst();
        dialog
            ->findChild<QPushButton *>(yes ? QStringLiteral("MsgFBtn1")
                                           : QStringLiteral("MsgFBtn2"))
            ->click();
    }
}

bool runUntil(const std::function<bool()> &done)
{
    // Returns as soon as done() holds; the bound only stops a test that would hang.
    return QTest::qWaitFor(done, 20000);
}

std::unique_ptr<TVXMainForm> startWindow(const QStringList &arguments)
{
    auto window = std::make_unique<TVXMainForm>(arguments);
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}
