// The file view of the real window on files too large to read at once: what it reads to show a
// hit, a line too long to lay out as one, and the copy of a selection over the pieces of a line.
#include "windowtest.h"

#include "mainwindow/filetextsource.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <fstream>

namespace {

// Sets the view's window and piece sizes for one test.
class LimitsScope
{
public:
    explicit LimitsScope(const WindowLimits &limits)
        : m_saved(FileTextView::windowLimits())
    {
        FileTextView::setWindowLimits(limits);
    }
    ~LimitsScope() { FileTextView::setWindowLimits(m_saved); }
    LimitsScope(const LimitsScope &) = delete;
    LimitsScope &operator=(const LimitsScope &) = delete;

private:
    WindowLimits m_saved;
};

std::string numberedLine(int n)
{
    return "line " + std::to_string(n) + " of the large file, some padding";
}

// A page over one file whose hit line is given, clicked.
TResultPage *clickHit(TVXMainForm &window, const std::string &path, const std::string &hitLine)
{
    TResultPage *p = window.BuildNewResultPage("needle");
    p->setSearchWords("needle", false, false);
    p->appendResultLines({"needle in /*.txt", path, hitLine, "   1 lines found"});
    TResultListView *list = p->resultList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(p->resultModel()->index(2, 0)).center());
    return p;
}

} // namespace

class FileViewTest final : public QObject
{
    Q_OBJECT

private slots:
    void largeFileShowsTheHitWithBoundedReads();
    void longLineIsShownInPieces_data();
    void longLineIsShownInPieces();
    void piecesOfALineCopyAsOneLine();
};

void FileViewTest::largeFileShowsTheHitWithBoundedReads()
{
    const LimitsScope limits({64 << 10, 4 << 10, 16 << 10, 8});
    TestHome home;
    constexpr int Lines = 400000;
    constexpr int HitLine = Lines - 200; // near the end, with a view's height below it
    const std::string path = home.path("large.txt").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        for (int n = 1; n <= Lines; ++n)
            out << numberedLine(n) << (n == HitLine ? " needle" : "") << (n % 3 ? "\n" : "\r\n");
    }
    const uint64_t fileSize = std::filesystem::file_size(path);
    const auto window = startWindow();
    window->resize(900, 700);
    TResultPage *p
        = clickHit(*window, path,
                   "   (" + std::to_string(HitLine) + "): " + numberedLine(HitLine) + " needle");
    FileTextView *view = p->fileTextView();
    QVERIFY(runUntil([&] { return view->markedLine() == HitLine; }));

    QCOMPARE(view->topLine(), uint64_t(HitLine));
    QCOMPARE(view->lineText(HitLine).value_or(QString()),
             QString::fromStdString(numberedLine(HitLine) + " needle"));
    QCOMPARE(view->extraSelections().size(), 2); // the line and its hit
    // What the view read to get there: a sample for the encoding, a window or two, one step of
    // the index, never the file.
    QVERIFY(view->source()->bytesRead() < 3u << 20);
    QVERIFY2(fileSize > 16u << 20, "the file is larger than what the view may read");
    QVERIFY(view->document()->characterCount() < (64 << 10) * 2);

    // The file's own line count reaches the page's scroll bar once the index is done.
    QVERIFY(runUntil([&] { return view->source()->indexComplete(); }));
    QVERIFY(runUntil([&] { return view->lineCount() == uint64_t(Lines); }));
    QVERIFY(runUntil([&] { return p->fileViewScrollbar()->maximum() > Lines - 100; }));

    // Scrolling up past the window's top reads the lines before, numbered as in the file.
    const uint64_t before = view->source()->bytesRead();
    for (int i = 0; i < 20; ++i)
        view->verticalScrollBar()->setValue(0);
    QVERIFY(view->topLine() < uint64_t(HitLine) - 2000);
    QCOMPARE(view->lineText(view->topLine()).value_or(QString()),
             QString::fromStdString(numberedLine(int(view->topLine()))));
    QVERIFY(view->source()->bytesRead() - before < 2u << 20);
    QCOMPARE(p->fileViewScrollbar()->value(), int(view->topLine()) - 1);

    // The page's scroll bar jumps anywhere in the file.
    p->fileViewScrollbar()->setSliderPosition(1000);
    p->fileViewScrollbar()->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(view->topLine(), uint64_t(1001));
    QCOMPARE(view->lineText(1001).value_or(QString()), QString::fromStdString(numberedLine(1001)));
}

void FileViewTest::longLineIsShownInPieces_data()
{
    QTest::addColumn<qint64>("lineBytes");
    QTest::addColumn<int>("windowBytes");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("minRows");

    // The line that crashed the text layout, at the view's own sizes.
    const WindowLimits own;
    QTest::newRow("100 MB") << qint64(100) << int(own.windowBytes) << int(own.pieceBytes)
                            << int(own.minRows);
    QTest::newRow("4 MB in small windows") << qint64(4) << (64 << 10) << (4 << 10) << 8;
}

void FileViewTest::longLineIsShownInPieces()
{
    QFETCH(qint64, lineBytes);
    QFETCH(int, windowBytes);
    QFETCH(int, pieceBytes);
    QFETCH(int, minRows);
    const LimitsScope limits({size_t(windowBytes), size_t(pieceBytes), 16 << 10, size_t(minRows)});
    TestHome home;
    const std::string path = home.path("oneline.txt").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        const std::string chunk = std::string(1 << 20, 'a');
        out << "needle ";
        for (qint64 i = 0; i < lineBytes; ++i)
            out << chunk;
    }
    const auto window = startWindow();
    window->resize(900, 700);
    TResultPage *p = clickHit(*window, path, "   (1): needle aaaa");
    FileTextView *view = p->fileTextView();
    QVERIFY(runUntil([&] { return view->markedLine() == 1; }));

    // Pieces of the line, each short enough to lay out; only a window of them.
    QVERIFY(view->blockCount() > 1);
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.length() - 1 <= pieceBytes);
    QVERIFY(view->document()->characterCount() <= windowBytes + view->blockCount());
    QVERIFY(view->lineText(1).value_or(QString()).startsWith("needle aaa"));
    // The line's rows around the view are marked, and the hit; not thousands of rows.
    const QList<QTextEdit::ExtraSelection> marks = view->extraSelections();
    QVERIFY(marks.size() >= 2);
    QVERIFY(marks.size()
            <= 3 * (view->viewport()->height() / view->fontMetrics().lineSpacing()) + 4);
    QCOMPARE(marks.last().cursor.selectedText(), QStringLiteral("needle"));
    QVERIFY(view->source()->bytesRead() < uint64_t(windowBytes) * 4 + (2u << 20));

    // Painted, and scrolled through its pieces.
    QVERIFY(!view->viewport()->grab().isNull());
    const auto topRowMarked = [&] {
        const int top = view->verticalScrollBar()->value();
        for (const QTextEdit::ExtraSelection &mark : view->extraSelections())
            if (mark.cursor.block().blockNumber() == top)
                return true;
        return false;
    };
    for (int i = 0; i < 6; ++i) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QVERIFY(!view->viewport()->grab().isNull());
        QVERIFY(topRowMarked()); // the marks follow the rows of the hit's line into view
    }
    view->setFocus();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(view, Qt::Key_PageUp);
        QVERIFY2(runUntil(topRowMarked), "keys scroll the marks along too");
    }
    QCOMPARE(view->topLine(), uint64_t(1));
    QVERIFY(view->lineCount() == 1);
}

void FileViewTest::piecesOfALineCopyAsOneLine()
{
    const LimitsScope limits({64 << 10, 4 << 10, 8 << 10, 8});
    TestHome home;
    const std::string longLine(10000, 'b');
    home.write("pieces.txt", QByteArray::fromStdString("first\n" + longLine + "\nlast"));
    const auto window = startWindow();
    window->ShowFileText(home.path("pieces.txt").toStdString());
    FileTextView *view = window->currentPage()->fileTextView();
    QCOMPARE(view->blockCount(), 5); // first, three pieces, last
    view->selectAll();
    QCOMPARE(view->selectedFileText(), QString::fromStdString("first\n" + longLine + "\nlast"));
}

QTEST_MAIN(FileViewTest)
#include "fileview_test.moc"
