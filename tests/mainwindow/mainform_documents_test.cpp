// A hit inside a document or an archive's member, picked in the window: the file view shows the
// text the search read, scrolled to the hit and marked.
#include "windowtest.h"

#include "documentfixtures.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QtTest>

namespace {

// A click at the centre of the row's rectangle in the list viewport picks that result line, as a
// user would.
void clickRow(TResultPage *p, int row)
{
    TResultListView *list = p->resultList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(p->resultModel()->index(row, 0)).center());
}

} // namespace

class DocumentsWindowTest final : public QObject
{
    Q_OBJECT

private slots:
    void hitsShowTheTextTheSearchRead_data();
    void hitsShowTheTextTheSearchRead();
};

void DocumentsWindowTest::hitsShowTheTextTheSearchRead_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("part");     // the block's path line, under the home
    QTest::addColumn<QString>("hitLine");  // its hit line
    QTest::addColumn<int>("line");         // the line the view marks; 0 for none
    QTest::addColumn<QString>("lineText"); // the view's text of that line

    QTest::newRow("member of a zip") << "  [documents] [archives]"
                                     << "old.zip//dir/notes.txt"
                                     << "   (2): the needle line" << 2 << "the needle line";
    // A double slash separates an archive from the member inside it, so this path goes through the
    // tar.gz and then the zip within it.
    QTest::newRow("member of a zip in a tar.gz")
        << "  [archives]"
        << "all.tar.gz//in/old.zip//dir/notes.txt"
        << "   (2): the needle line" << 2 << "the needle line";
    QTest::newRow("page 3 of a PDF")
        << "  [documents]"
        << "p.pdf"
        << "   (5): [p. 3] Page three needle" << 5 << "Page three needle";
    QTest::newRow("Word file") << "  [documents]"
                               << "r.docx"
                               << "   (2): the needle here" << 2 << "the needle here";
}

void DocumentsWindowTest::hitsShowTheTextTheSearchRead()
{
    QFETCH(QString, marks);
    QFETCH(QString, part);
    QFETCH(QString, hitLine);
    QFETCH(int, line);
    QFETCH(QString, lineText);

    TestHome home;
    // The needle sits on the second line of notes.txt, matching the hit line "(2)" of both archive
    // rows.
    const std::string zip = fixtures::archive(
        "zip", {{"dir/notes.txt", "first line\nthe needle line\nlast\n"}, {"other.txt", "x"}});
    home.write("old.zip", QByteArray::fromStdString(zip));
    // The tar.gz holds the very same zip bytes, so both archive rows expect the same text.
    home.write("all.tar.gz",
               QByteArray::fromStdString(fixtures::archive("tar.gz", {{"in/old.zip", zip}})));
    home.write("p.pdf", QByteArray::fromStdString(
                            fixtures::pdf({{"Page one"}, {"Page two"}, {"Page three needle"}})));
    home.write("r.docx",
               QByteArray::fromStdString(fixtures::docx({"First paragraph", "the needle here"})));

    const auto window = startWindow();
    window->resize(900, 700);
    TResultPage *p = window->BuildNewResultPage("needle");
    p->setSearchWords("needle", false, false);
    const std::string root = home.path().toStdString() + "/";
    // The result lines are header, path, hit, count and separator, which makes row 2 the hit line
    // that is clicked below.
    p->appendResultLines({"needle in " + root + "*.*" + marks.toStdString(),
                          root + part.toStdString(), hitLine.toStdString(),
                          "Found \"needle \"  1  times.", std::string(40, '-')});
    // Any message box raised while the member or document is opened is recorded here; the empty
    // list below shows that none appeared.
    const BoxAnswerer boxes;
    clickRow(p, 2);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(QString::fromStdString(p->fileLabelText()), QString::fromStdString(root) + part);
    FileTextView *view = p->fileTextView();
    // The view's marked line is polled until it reaches the expected line, since it is not already
    // there when the click returns.
    QVERIFY(runUntil([&] { return view->markedLine() == line; }));
    QCOMPARE(view->lineText(uint64_t(line)).value_or(QString()), lineText);
}

QTEST_MAIN(DocumentsWindowTest)

#include "mainform_documents_test.moc"
