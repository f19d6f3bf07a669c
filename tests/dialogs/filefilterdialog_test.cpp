/*
 * Checks the file filter dialog through its own widgets: which value fields each mode enables,
 * what OK hands back, and how Enter, Esc, Cancel and exec() end it. Each test builds a fresh
 * TFileFilterDlg and loads a TOption3 with SetFilterOption. It then acts with real key and mouse
 * events and reads ResultCode(), the window title, visibility and FilterOption(). A refused OK
 * leaves the dialog open with code 0 and the error in its caption, while an accepted one hides it
 * with code 1. filter() gives every starting option the same texts, so rows differ only in their
 * modes.
 */
#include "dialogs/filefilterdialog.h"
#include "findchild.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Registers TOption3 with the meta-type system so it can be a column of test data and be read back
// by QFETCH.
Q_DECLARE_METATYPE(TOption3)

namespace {

// The texts are fixed and only the three modes vary. The size 1.5 shows as 1.50 in the size field
// (see sizeFieldSteps).
TOption3 filter(int outFiles, int date, int size)
{
    TOption3 o;
    o.OutFiles = outFiles;
    o.FDate = date;
    o.FSize = size;
    o.OutFilesStr = "*.bak";
    o.FDateStr1 = "2024/01/02";
    o.FDateStr2 = "2024/12/31";
    o.FSizeStr1 = 1.5f;
    o.FSizeStr2 = 20.25f;
    return o;
}

// Clears the field with Ctrl+A and Delete, then types one key at a time, so the field's input
// rules see each key as they would from a user.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

} // namespace

class FileFilterDialogTest final : public QObject
{
    Q_OBJECT

private slots:
    void enablingFollowsModes_data();
    void enablingFollowsModes();
    void okTakesValues_data();
    void okTakesValues();
    void enterInEveryFieldConfirms_data();
    void enterInEveryFieldConfirms();
    void escapeAndCancelGiveZero();
    void execReturnsResultCode();
    void sizeFieldSteps();
};

void FileFilterDialogTest::enablingFollowsModes_data()
{
    QTest::addColumn<TOption3>("option");
    QTest::addColumn<QString>("enabled"); // names of the enabled value fields
    // Name mode 1 enables the pattern field and 2 enables nothing. Date mode 2 enables only the
    // first date and 4 both, and size mode 3 enables the first size and 4 both.
    QTest::newRow("all off") << filter(0, 0, 0) << "";
    QTest::newRow("name exclusion") << filter(1, 0, 0) << "FilterEdit1";
    QTest::newRow("date equal: first date only") << filter(0, 2, 0) << "FilterFileDate1";
    QTest::newRow("date between") << filter(0, 4, 0) << "FilterFileDate1 FilterFileDate2";
    QTest::newRow("size less") << filter(0, 0, 3) << "FilterEdit2";
    QTest::newRow("size between: both") << filter(0, 0, 4) << "FilterEdit2 FilterEdit3";
    QTest::newRow("name mode beyond the list") << filter(2, 0, 0) << "";
    QTest::newRow("everything") << filter(1, 4, 4)
                                << "FilterEdit1 FilterFileDate1 FilterFileDate2 FilterEdit2 "
                                   "FilterEdit3";
}

void FileFilterDialogTest::enablingFollowsModes()
{
    QFETCH(TOption3, option);
    QFETCH(QString, enabled);
    TFileFilterDlg dlg;
    dlg.SetFilterOption(option);
    QStringList got;
    // The names are checked in this fixed order, so each row's list must follow it.
    for (const char *name :
         {"FilterEdit1", "FilterFileDate1", "FilterFileDate2", "FilterEdit2", "FilterEdit3"}) {
        if (child(dlg, name)->isEnabled())
            got << QLatin1String(name);
    }
    QCOMPARE(got.join(' '), enabled);
}

using Action = std::function<void(QWidget &)>;
// Lets a row carry the steps to perform on the dialog before OK is clicked.
Q_DECLARE_METATYPE(Action)

void FileFilterDialogTest::okTakesValues_data()
{
    QTest::addColumn<TOption3>("start");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("code");
    QTest::addColumn<TOption3>("expected");
    QTest::addColumn<QString>("caption");

    const QString title = QStringLiteral("File Filter");
    // Returns an action that picks an entry of a combo box by index, as the mode lists use.
    auto select = [](const char *list, int index) {
        return [=](QWidget &d) {
            child<QComboBox>(d, list)->setCurrentIndex(index);
        };
    };

    TOption3 blankAccepted = filter(0, 0, 0);
    blankAccepted.OutFilesStr = "   ";
    // The pattern field is enabled only in name mode, so the action switches the mode on to type
    // spaces and off again. With the mode off the blank check does not apply and the spaces are
    // kept.
    QTest::newRow("blank pattern, name mode off: accepted as typed")
        << filter(0, 0, 0) << Action([=](QWidget &d) {
               select("FilterCBx1", 1)(d);
               typeInto(child(d, "FilterEdit1"), "   ");
               select("FilterCBx1", 0)(d);
           })
        << 1 << blankAccepted << title;

    // With name exclusion on, a blank pattern is refused: code 0, the dialog stays open and the
    // Chinese error text replaces the title. The expected option is never read.
    QTest::newRow("blank pattern, name exclusion on: refused in the caption")
        << filter(1, 0, 0) << Action([](QWidget &d) { typeInto(child(d, "FilterEdit1"), "  "); })
        << 0 << TOption3() << QStringLiteral("檔案名稱欄是空白的");

    TOption3 cut = filter(0, 0, 4);
    cut.FSizeStr1 = 12.34f;
    cut.FSizeStr2 = 7.1f;
    // 12.3456 becomes 12.34 where rounding would give 12.35; 7.1 has fewer decimals and stays.
    QTest::newRow("sizes cut, not rounded, to two decimals")
        << filter(0, 0, 4) << Action([](QWidget &d) {
               typeInto(child(d, "FilterEdit2"), "12.3456");
               typeInto(child(d, "FilterEdit3"), "7.1");
           })
        << 1 << cut << title;

    TOption3 uncut = filter(0, 0, 0);
    uncut.FSizeStr1 = 12.3456f;
    // With the size mode back at 0 the typed text is kept whole, 12.3456 with no cut.
    QTest::newRow("size mode off: the text is taken whole")
        << filter(0, 0, 0) << Action([=](QWidget &d) {
               select("FilterCBx3", 1)(d);
               typeInto(child(d, "FilterEdit2"), "12.3456");
               select("FilterCBx3", 0)(d);
           })
        << 1 << uncut << title;

    TOption3 noValue = filter(0, 0, 4);
    noValue.FSizeStr1 = 0;
    noValue.FSizeStr2 = 0;
    QTest::newRow("empty size and a lone sign count as 0")
        << filter(0, 0, 4) << Action([](QWidget &d) {
               typeInto(child(d, "FilterEdit2"), "");
               typeInto(child(d, "FilterEdit3"), "-");
           })
        << 1 << noValue << title;

    TOption3 letters = filter(0, 0, 1);
    letters.FSizeStr1 = 25;
    // The field refuses x and k as they are typed, leaving 25.
    QTest::newRow("letters cannot be typed into a size")
        << filter(0, 0, 1) << Action([](QWidget &d) { typeInto(child(d, "FilterEdit2"), "2x5k"); })
        << 1 << letters << title;

    TOption3 narrowed = filter(0, 1, 0);
    // Only the mode changes; the second date of the start option is still returned.
    QTest::newRow("date mode 4 to 1 keeps the second date")
        << filter(0, 4, 0) << Action(select("FilterCBx2", 1)) << 1 << narrowed << title;

    TOption3 typedDate = filter(0, 3, 0);
    typedDate.FDateStr1 = "2023/07/09";
    // Digits alone are typed and the field supplies the separators, giving the slashed form the
    // row expects.
    QTest::newRow("a typed date") << filter(0, 3, 0) << Action([](QWidget &d) {
        typeInto(child(d, "FilterFileDate1"), "20230709");
    }) << 1 << typedDate << title;

    TOption3 allModes = filter(1, 4, 4);
    // The modes are changed in code. The texts SetFilterOption put into the still-disabled fields
    // come back unchanged, matching filter(1, 4, 4).
    QTest::newRow("disabled fields are taken too") << filter(0, 0, 0) << Action([=](QWidget &d) {
        select("FilterCBx1", 1)(d);
        select("FilterCBx2", 4)(d);
        select("FilterCBx3", 4)(d);
    }) << 1 << allModes << title;
}

void FileFilterDialogTest::okTakesValues()
{
    QFETCH(TOption3, start);
    QFETCH(Action, action);
    QFETCH(int, code);
    QFETCH(TOption3, expected);
    QFETCH(QString, caption);

    TFileFilterDlg dlg;
    dlg.SetFilterOption(start);
    dlg.show();
    action(dlg);
    QTest::mouseClick(child(dlg, "FilterButton1"), Qt::LeftButton);
    QCOMPARE(dlg.ResultCode(), code);
    QCOMPARE(dlg.windowTitle(), caption);
    // The dialog closes only when OK is accepted.
    QCOMPARE(dlg.isVisible(), code == 0);
    if (code == 1) {
        const TOption3 got = dlg.FilterOption();
        // Compared field by field, so a failure names the field; QCOMPARE compares the float sizes
        // fuzzily.
        QCOMPARE(got.OutFiles, expected.OutFiles);
        QCOMPARE(got.FDate, expected.FDate);
        QCOMPARE(got.FSize, expected.FSize);
        QCOMPARE(got.OutFilesStr, expected.OutFilesStr);
        QCOMPARE(got.FDateStr1, expected.FDateStr1);
        QCOMPARE(got.FDateStr2, expected.FDateStr2);
        QCOMPARE(got.FSizeStr1, expected.FSizeStr1);
        QCOMPARE(got.FSizeStr2, expected.FSizeStr2);
    }
}

void FileFilterDialogTest::enterInEveryFieldConfirms_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("outFiles");
    QTest::addColumn<int>("code");
    for (const char *name : {"FilterCBx1", "FilterCBx2", "FilterCBx3", "FilterEdit1",
                             "FilterFileDate1", "FilterFileDate2", "FilterEdit2", "FilterEdit3"})
        QTest::newRow(name) << QString::fromLatin1(name) << 0 << 1;
    // Enter in a size field with name mode on and a blank pattern is refused, so Enter runs the
    // same checks as OK.
    QTest::newRow("checks run: blank pattern refused") << "FilterEdit2" << 1 << 0;
}

void FileFilterDialogTest::enterInEveryFieldConfirms()
{
    QFETCH(QString, field);
    QFETCH(int, outFiles);
    QFETCH(int, code);
    TFileFilterDlg dlg;
    TOption3 o = filter(outFiles, 4, 4);
    // A blank pattern, so only the row with name mode on can be refused. Both other modes at 4
    // enable every date and size field.
    o.OutFilesStr = "  ";
    dlg.SetFilterOption(o);
    dlg.show();
    QTest::keyClick(child(dlg, field.toLatin1().constData()), Qt::Key_Return);
    QCOMPARE(dlg.ResultCode(), code);
    QCOMPARE(dlg.isVisible(), code == 0);
}

void FileFilterDialogTest::escapeAndCancelGiveZero()
{
    for (const char *how : {"FilterButton2", "Esc"}) {
        TFileFilterDlg dlg;
        dlg.SetFilterOption(filter(0, 0, 0));
        dlg.show();
        // The mode and size are changed before leaving, and the code is still 0.
        child<QComboBox>(dlg, "FilterCBx3")->setCurrentIndex(2);
        typeInto(child(dlg, "FilterEdit2"), "99");
        if (QLatin1String(how) == QLatin1String("Esc"))
            QTest::keyClick(child(dlg, "FilterEdit2"), Qt::Key_Escape);
        else
            QTest::mouseClick(child(dlg, how), Qt::LeftButton);
        QVERIFY2(!dlg.isVisible(), how);
        QCOMPARE(dlg.ResultCode(), 0);
        // QDialog's own result is rejected as well.
        QCOMPARE(dlg.result(), 0);
    }
}

void FileFilterDialogTest::execReturnsResultCode()
{
    TFileFilterDlg dlg;
    dlg.SetFilterOption(filter(0, 0, 0));
    // The timer fires once exec()'s loop is running, and Enter on the first mode list confirms.
    QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(child(dlg, "FilterCBx1"), Qt::Key_Enter); });
    QCOMPARE(dlg.exec(), 1);
}

void FileFilterDialogTest::sizeFieldSteps()
{
    TFileFilterDlg dlg;
    dlg.SetFilterOption(filter(0, 0, 1));
    dlg.show();
    auto *size = child<QAbstractSpinBox>(dlg, "FilterEdit2");
    QCOMPARE(size->text(), QStringLiteral("1.50"));
    size->stepUp();
    QCOMPARE(size->text(), QStringLiteral("2.50"));
    // Stepping 5 down from 2.50 stops at the minimum 0.00 instead of going below.
    size->stepBy(-5);
    QCOMPARE(size->text(), QStringLiteral("0.00"));
    typeInto(size, "99999998.5");
    // Three steps up from 99999998.5 stop at the maximum 99999999.00.
    size->stepBy(3);
    QCOMPARE(size->text(), QStringLiteral("99999999.00"));
}

QTEST_MAIN(FileFilterDialogTest)
#include "filefilterdialog_test.moc"
