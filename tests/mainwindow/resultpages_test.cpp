// The result pages on a bare widget, without the window: which page is current, and which
// events of the pages reach the owner.
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/resultpages.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

class ResultPagesTest final : public QObject
{
    Q_OBJECT

private slots:
    void currentPageFollowsTheTabs();
    void onlyTheCurrentPageReportsClicks();
};

void ResultPagesTest::currentPageFollowsTheTabs()
{
    QWidget owner;
    ResultPages pages;
    QVERIFY(!pages.current()); // no widgets yet
    pages.setup(&owner);
    QVERIFY(pages.current());
    QVERIFY(pages.isPlaceholder(pages.current()));
    QVERIFY(!pages.hasShownPage());
    QSignalSpy changed(&pages, &ResultPages::currentChanged);

    TResultPage *a = pages.add("a", "windows-1252");
    TResultPage *b = pages.add("b", "windows-1252");
    TResultPage *c = pages.add("c", "windows-1252");
    QCOMPARE(pages.current(), c);
    QCOMPARE(pages.count(), 3);
    QCOMPARE(changed.count(), 0); // the owner makes pages itself: no report

    pages.upperControl()->setCurrentIndex(0); // as a click on the tab does
    QCOMPARE(pages.current(), a);
    QCOMPARE(pages.lowerControl()->currentWidget(), a->tab2());
    QCOMPARE(changed.count(), 1);

    pages.showPage(b->number());
    QCOMPARE(pages.current(), b);
    QCOMPARE(pages.upperControl()->currentWidget(), b->tab1());
    QCOMPARE(changed.count(), 1);

    pages.removeCurrent(); // the left neighbour follows
    QCOMPARE(pages.current(), a);
    QCOMPARE(pages.page(1), nullptr);
    pages.removeCurrent(); // the first page's right neighbour follows
    QCOMPARE(pages.current(), c);
    QCOMPARE(pages.add("d", "windows-1252")->number(), 3); // numbers are never used twice
    pages.removeAll();
    QCOMPARE(pages.current(), nullptr);
    QCOMPARE(pages.count(), 0);
    QVERIFY(!pages.hasShownPage());
}

void ResultPagesTest::onlyTheCurrentPageReportsClicks()
{
    QWidget owner;
    ResultPages pages;
    pages.setup(&owner);
    TResultPage *first = pages.add("first", "windows-1252");
    first->appendResultLines({"description", "file", "(1): hit"});
    TResultPage *second = pages.add("second", "windows-1252");
    second->appendResultLines({"description", "file", "(1): hit"});
    QSignalSpy clicked(&pages, &ResultPages::lineClicked);
    QSignalSpy doubleClicked(&pages, &ResultPages::lineDoubleClicked);

    emit first->resultList()->clicked(first->resultModel()->index(2));
    emit first->resultList()->doubleClicked(first->resultModel()->index(2));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(doubleClicked.count(), 0);
    emit second->resultList()->clicked(second->resultModel()->index(2));
    emit second->resultList()->doubleClicked(second->resultModel()->index(2));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(doubleClicked.count(), 1);
}

QTEST_MAIN(ResultPagesTest)
#include "resultpages_test.moc"
