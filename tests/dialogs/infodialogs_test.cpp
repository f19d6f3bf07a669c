/*
 * Checks the fixed content of the system information and about dialogs, that their text pages are
 * read-only, and that clicking their OK button ends exec() with 1. The system page is compared
 * with what vx::sysinfo::gather reports for the same program folder and the current locale's digit
 * group separator.
 */
#include "common/programdir.h"
#include "common/systeminfo.h"
#include "dialogs/authordialog.h"
#include "dialogs/sysinfodialog.h"
#include "findchild.h"
#include "temptree.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QStringList linesOf(QWidget &dlg, const char *memo)
{
    const QString text = child<QPlainTextEdit>(dlg, memo)->toPlainText();
    // Splitting empty text would give one empty line, so an empty memo gives an empty list
    // instead.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList toStrings(const std::vector<std::string> &lines)
{
    QStringList list;
    for (const std::string &line : lines)
        list << QString::fromStdString(line);
    return list;
}

// Clicks OK from inside exec(); returns exec()'s result.
int execAndClickOk(QDialog &dlg)
{
    // The zero-delay timer fires only once exec() runs its event loop, so the click reaches the
    // shown dialog.
    QTimer::singleShot(0, [&dlg] { QTest::mouseClick(child(dlg, "FlatButton1"), Qt::LeftButton); });
    return dlg.exec();
}

} // namespace

class InfoDialogsTest final : public QObject
{
    Q_OBJECT

private slots:
    void systemInformation();
    void about();
};

void InfoDialogsTest::systemInformation()
{
    TempTree home;
    const ProgramDir dir(home.root());
    TSysInfoDlg dlg(dir);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Vexseek Info"));
    dlg.SetButtonCaption(QStringLiteral("Fine"));
    dlg.AddProgramLines(vx::sysinfo::statusLines("vxSearchComplete", dir.root()));
    QCOMPARE(linesOf(dlg, "FlatMemo1"),
             QStringList({"Vexlorin", "Version : 0.72", "Status : vxSearchComplete",
                          "Path : " + QString::fromStdString(home.root())}));

    // Only the report's line counts and the first seven system lines are compared with the dialog.
    const vx::sysinfo::Report report
        = vx::sysinfo::gather(dir, QLocale().groupSeparator().toStdString());
    const QStringList system = linesOf(dlg, "FlatMemo2");
    QCOMPARE(system.size(), int(report.system.size()));
    // The figures of the moment may differ; the system version and the folders may not.
    QCOMPARE(system.mid(0, 7), toStrings(report.system).mid(0, 7));
    QCOMPARE(linesOf(dlg, "FlatMemo3").size(), int(report.disks.size()));

    for (const char *name : {"FlatMemo1", "FlatMemo2", "FlatMemo3"}) {
        auto *memo = child<QPlainTextEdit>(dlg, name);
        QVERIFY2(memo->isReadOnly(), name);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    }
    QVERIFY(!child<QLabel>(dlg, "Image1")->pixmap().isNull());
    QCOMPARE(child<QPushButton>(dlg, "FlatButton1")->text(), QStringLiteral("Fine"));
    QCOMPARE(execAndClickOk(dlg), 1);
}

void InfoDialogsTest::about()
{
    TAuthorDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Vexseek About"));
    QCOMPARE(child<QLabel>(dlg, "aLabel1")->text(), QStringLiteral("Vexlorin 0.72"));
    QCOMPARE(linesOf(dlg, "FlatMemo1"), TAuthorDlg::creditLines());
    QCOMPARE(linesOf(dlg, "FlatMemo2"), TAuthorDlg::termLines());
    // The memo comparisons above would also pass on two empty lists; these counts rule that out.
    QCOMPARE(TAuthorDlg::creditLines().size(), 7);
    QCOMPARE(TAuthorDlg::termLines().size(), 6);
    QVERIFY(child<QPlainTextEdit>(dlg, "FlatMemo2")->isReadOnly());
    dlg.SetButtonCaption(QStringLiteral("Fine"));
    QCOMPARE(child<QPushButton>(dlg, "FlatButton1")->text(), QStringLiteral("Fine"));
    QCOMPARE(execAndClickOk(dlg), 1);
}

QTEST_MAIN(InfoDialogsTest)
#include "infodialogs_test.moc"
