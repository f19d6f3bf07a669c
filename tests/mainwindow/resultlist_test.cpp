// The result list: its bytes are kept exactly, and the model obeys the model rules.
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

class ResultListTest final : public QObject
{
    Q_OBJECT

private slots:
    void keepsBytesExactly();
    void decodesLinesForShowing_data();
    void decodesLinesForShowing();
    void obeysModelRules();
    void viewFollowsAppends();
    void hugeLinePaintsOnlyItsStart();
};

void ResultListTest::keepsBytesExactly()
{
    TResultListModel model;
    const std::string big(3 << 20, 'x'); // larger than a storage chunk
    const std::vector<std::string> lines = {
        "plain",
        std::string("nul\0inside", 10),
        "\xa4\xa4\xa4\xe5 Big5 bytes",
        "",
        big,
        "after the big one",
    };
    model.appendLines(lines);
    model.appendLine("single");
    std::vector<std::string> expected = lines;
    expected.push_back("single");
    QCOMPARE(model.lines(), expected);
    QCOMPARE(model.lineBytes(2), QByteArray("\xa4\xa4\xa4\xe5 Big5 bytes"));
    QCOMPARE(model.line(99), std::string_view());
    // Decoded only for showing; bytes that are no UTF-8 do not break it.
    QVERIFY(!model.data(model.index(2, 0)).toString().isEmpty());
    model.clear();
    QCOMPARE(model.lineCount(), 0);
}

void ResultListTest::decodesLinesForShowing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("legacy");
    QTest::addColumn<QString>("shown");

    QTest::newRow("UTF-8 as it is")
        << QByteArray("   (1): 中文 ok") << "Big5" << QStringLiteral("   (1): 中文 ok");
    QTest::newRow("Big5 line") << QByteArray("   (2): \xa4\xa4\xa4\xe5 Big5") << "Big5"
                               << QStringLiteral("   (2): 中文 Big5");
    QTest::newRow("Latin-1 line") << QByteArray("caf\xe9") << "windows-1252"
                                  << QStringLiteral("café");
}

// A page of a search that kept the bytes shows each line that is not UTF-8 in the preferred
// legacy encoding, and keeps the bytes themselves.
void ResultListTest::decodesLinesForShowing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, legacy);
    QFETCH(QString, shown);
    TResultListModel model;
    model.setLegacyEncoding(legacy.toStdString());
    model.appendLine(bytes.toStdString());
    QCOMPARE(model.data(model.index(0, 0)).toString(), shown);
    QCOMPARE(model.lineBytes(0), bytes);
}

void ResultListTest::obeysModelRules()
{
    TResultListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.appendLines({"a", "b", "c"});
    model.appendLines({});
    model.appendLine("d");
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 3);
    QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("d"));
    model.clear();
    model.appendLines({"again"});
    QCOMPARE(model.rowCount(), 1);
}

void ResultListTest::viewFollowsAppends()
{
    TResultListModel model;
    TResultListView view;
    view.setResultModel(&model);
    view.resize(300, 20 * 10 + 2 * view.frameWidth());
    view.show();
    QCOMPARE(view.visibleLineCount(), 10);
    QSignalSpy topChanges(&view, &TResultListView::topLineChanged);
    std::vector<std::string> lines;
    for (int i = 0; i < 25; ++i)
        lines.push_back(std::to_string(i));
    model.appendLines(lines);
    QCOMPARE(view.topIndex(), 0);
    view.setTopIndex(100); // held to the last screen full
    QCOMPARE(view.topIndex(), 15);
    QCOMPARE(topChanges.size(), 1);
    QCOMPARE(view.indexAt(QPoint(1, 1)).row(), 15);
    QCOMPARE(view.indexAt(QPoint(1, 20 * 9 + 1)).row(), 24);
    // The keys move the selection a line or a screen full and scroll to keep it in view.
    view.setSelectedIndex(20);
    QTest::keyClick(&view, Qt::Key_PageUp);
    QCOMPARE(view.selectedIndex(), 11);
    QCOMPARE(view.topIndex(), 11);
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(view.selectedIndex(), 10);
    QCOMPARE(view.topIndex(), 10);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.selectedIndex(), 24);
    QCOMPARE(view.topIndex(), 15);
    QTest::keyClick(&view, Qt::Key_Down); // held at the last line
    QCOMPARE(view.selectedIndex(), 24);
    view.setSelectedIndex(-1);
    QCOMPARE(view.selectedIndex(), -1);
}

// A line of a hundred megabytes (a minified file's only line) is painted only as far as any
// screen could show: the scroll range ends there, and a repaint does not shape the whole line.
void ResultListTest::hugeLinePaintsOnlyItsStart()
{
    TResultListModel model;
    TResultListView view;
    view.setResultModel(&model);
    view.resize(400, 200);
    view.show();
    std::string huge(size_t(100) << 20, 'x');
    huge.replace(8190, 3, "\xE4\xB8\xAD"); // a character across the painted end
    model.appendLines({"short", huge});
    huge = {};
    const int advance = QFontMetrics(view.font()).horizontalAdvance(QLatin1Char('M'));
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    QVERIFY2(view.horizontalScrollBar()->maximum() <= 8192 * advance,
             QByteArray::number(view.horizontalScrollBar()->maximum()));
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    QVERIFY(!view.grab().isNull());
    QCOMPARE(model.line(1).size(), size_t(100) << 20);
}

QTEST_MAIN(ResultListTest)
#include "resultlist_test.moc"
