/*
 * Manages the result pages across two tab controls stacked in a vertical splitter: the upper one
 * shows each page's result list under a tab, and the lower one, whose tab bar is hidden, shows the
 * matching file view sheet and is switched to follow the upper one. m_current is the page whose
 * signals are acted on, and each per-page connection checks it, so a page in the background
 * changes nothing here. The outer scroll bars of each page are kept in step with its list and file
 * view by hand, with m_lastListPosition and m_lastFileViewPosition skipping repeated moves to the
 * same position. A placeholder page numbered -1 stands as current after setup. The file view's
 * share of the splitter height is stored in thousandths, so it survives resizing.
 */
#include "mainwindow/resultpages.h"

#include "common/filewrite.h"
#include "engine/hitmarker.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/pagecontrol.h"
#include "mainwindow/painttext.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/resulttabbar.h"
#include "mainwindow/windowfonts.h"
#include "readers/partreader.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The minimum height of the upper tab control; the lower control gets half of it.
constexpr int LowerPageHeight = 130;
// The default of 450 splits the height 550 to 450 between the list and the file view.
constexpr int DefaultFileViewShare = 450; // thousandths of the pages' height

// Where the search text occurs on a line of the file view, in columns of its text.
std::vector<FileTextView::Columns> occurrencesOn(const HitMarker &marker, const QString &text)
{
    // Marks come back as byte ranges of the UTF-8 text. columnAt decodes only the bytes since the
    // previous offset and adds their decoded length, so the marks must come in ascending order.
    // For example, text "ab cd" with a mark on bytes 3 to 5 gives the columns 3 to 5.
    const QByteArray bytes = text.toUtf8();
    std::vector<FileTextView::Columns> occurrences;
    // Byte offsets to text columns, counted on from the previous occurrence.
    size_t byte = 0;
    int column = 0;
    const auto columnAt = [&](size_t offset) {
        column += int(
            decodeLineForPaint(std::string_view(bytes.constData() + byte, offset - byte)).size());
        byte = offset;
        return column;
    };
    for (const HitMarker::Range &r : marker.marks({bytes.constData(), size_t(bytes.size())})) {
        const int begin = columnAt(r.begin);
        occurrences.emplace_back(begin, columnAt(r.end));
    }
    return occurrences;
}

// A scroll bar over `lines` lines of which `fit` show: hidden when all show.
void fitScrollbar(QScrollBar *bar, int lines, int fit)
{
    // Hidden only when more lines fit than exist, for example 10 lines with room for 12. With an
    // equal count the bar shows with a maximum of 0.
    if (fit > lines) {
        bar->hide();
        return;
    }
    bar->show();
    // The top value can reach the first line of the last full screen: 100 lines with 30 fitting
    // give a range of 0 to 70.
    bar->setMaximum(lines - fit);
    // A page click moves at least 32 lines, even when fewer fit.
    bar->setPageStep(std::max(fit, 32));
}

} // namespace

ResultPages::ResultPages()
    : m_fileViewShare(DefaultFileViewShare)
{}

void ResultPages::setup(QWidget *parent)
{
    m_splitter1 = new QSplitter(Qt::Vertical, parent);
    m_splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged down to nothing.
    m_splitter1->setChildrenCollapsible(false);
    m_splitter1->setHandleWidth(5);

    m_tabBar1 = new TResultTabBar;
    m_tabBar1->setObjectName(QStringLiteral("PageControl1TabBar"));
    m_tabBar1->setFont(courierFontPixels(13));
    m_pageControl1 = new TPageControl(m_tabBar1, m_splitter1);
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl1->setDocumentMode(true);
    m_pageControl1->setMinimumHeight(LowerPageHeight);
    m_pageControl1->setContextMenuPolicy(Qt::CustomContextMenu);

    m_pageControl2 = new QTabWidget(m_splitter1);
    m_pageControl2->setObjectName(QStringLiteral("PageControl2"));
    // The lower control is switched from code only, to follow the upper one, so it needs no tabs
    // of its own.
    m_pageControl2->tabBar()->hide();
    m_pageControl2->setDocumentMode(true);
    m_pageControl2->setMinimumHeight(LowerPageHeight / 2);
    m_pageControl2->setContextMenuPolicy(Qt::CustomContextMenu);

    m_splitter1->addWidget(m_pageControl1);
    m_splitter1->addWidget(m_pageControl2);
    m_splitter1->setStretchFactor(0, 1);
    m_splitter1->setStretchFactor(1, 1);
    m_splitter1->setSizes({1000 - DefaultFileViewShare, DefaultFileViewShare});

    setupPageListButton();
    connect(m_pageControl1, &QTabWidget::currentChanged, this, &ResultPages::PageControl1Change);
    connect(m_splitter1, &QSplitter::splitterMoved, this, &ResultPages::Splitter1Moved);
    // Each control reports its own context menu requests, with itself as the owner widget.
    for (QWidget *owner :
         {static_cast<QWidget *>(m_pageControl1), static_cast<QWidget *>(m_pageControl2)})
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint &pos) { emit menuRequested(owner, pos); });

    // The placeholder keeps m_current non-null before any page exists; hasShownPage does not count
    // it.
    m_placeholder = std::make_unique<TResultPage>(-1, QString());
    m_current = m_placeholder.get();
}

ResultPages::~ResultPages()
{
    // The pages go with the members: each deleted tab makes the tab control pick and report
    // another, which must not reach these pages while their list is being destroyed.
    if (m_pageControl1)
        m_pageControl1->disconnect(this);
}

bool ResultPages::hasShownPage() const
{
    return m_current && m_current != m_placeholder.get() && !m_pages.empty();
}

TResultPage *ResultPages::page(int number) const
{
    // A linear search by page number; null when no page has that number.
    for (const auto &p : m_pages)
        if (p->number() == number)
            return p.get();
    return nullptr;
}

TResultPage *ResultPages::shownInUpperControl() const
{
    // The current sheet's "tag" gives the page number; null when the control has no tabs.
    QWidget *sheet = m_pageControl1->currentWidget();
    return sheet ? page(sheet->property("tag").toInt()) : nullptr;
}

TResultPage *ResultPages::add(const QString &title, const std::string &legacyEncoding)
{
    // In this file only add raises the counter, so a removed page's number is not handed out
    // again.
    const int n = m_pageCounter;
    m_pages.push_back(std::make_unique<TResultPage>(n, title));
    m_pages.back()->resultModel()->setLegacyEncoding(legacyEncoding);
    TResultPage *p = m_pages.back().get();
    {
        // Blocked so that adding and selecting the sheets does not run PageControl1Change before
        // the page is connected; m_current is set by hand below instead.
        const QSignalBlocker block1(m_pageControl1);
        const QSignalBlocker block2(m_pageControl2);
        m_pageControl1->addTab(p->tab1(), p->caption());
        m_pageControl1->setCurrentWidget(p->tab1());
        m_pageControl2->addTab(p->tab2(), QString());
        m_pageControl2->setCurrentWidget(p->tab2());
    }
    connectPage(p);
    p->fileView()->clear();
    m_current = p;
    // A new page starts with no line selected.
    p->resultList()->setSelectedIndex(-1);
    m_pageCounter = n + 1;
    m_tabBar1->setOwnerDraw(true);
    return p;
}

void ResultPages::connectPage(TResultPage *p)
{
    TResultListView *list = p->resultList();
    // Each connection captures its page and acts only while that page is current.
    connect(list, &TResultListView::clicked, this, [this, p] {
        if (p == m_current)
            emit lineClicked();
    });
    connect(list, &TResultListView::doubleClicked, this, [this, p] {
        if (p == m_current)
            emit lineDoubleClicked();
    });
    connect(list, &TResultListView::scrollKeyPressed, this, [this, p](int key) {
        if (p == m_current)
            SelFlatListBox1KeyDown(key);
    });
    connect(list, &TResultListView::topLineChanged, this, [this, p](int top) {
        if (p == m_current)
            SelFlatListBox1TopLineChange(top);
    });
    connect(list, &QWidget::customContextMenuRequested, this, [this, p, list](const QPoint &pos) {
        // The right button selects the line under it: the menu acts on that line's file, as
        // after a click, not on the file shown before.
        if (p == m_current && list->indexAt(pos).isValid())
            emit lineClicked();
        emit menuRequested(list->viewport(), pos);
    });
    connect(p->fileView(), &QWidget::customContextMenuRequested, this,
            [this, p](const QPoint &pos) { emit menuRequested(p->fileView()->viewport(), pos); });
    QScrollBar *bar1 = p->listScrollbar();
    connect(bar1, &QScrollBar::actionTriggered, this, [this, p, bar1] {
        if (p == m_current)
            SelFlatScrollbar1Scroll(bar1->sliderPosition());
    });
    connect(p->fileTextView(), &FileTextView::topLineChanged, this, [this, p](int top) {
        if (p == m_current)
            SelFlatMemoXTopLineChange(top);
    });
    connect(p->fileTextView(), &FileTextView::lineCountChanged, this, [this, p] {
        if (p == m_current)
            updateFileViewScrollbar();
    });
    QScrollBar *bar2 = p->fileViewScrollbar();
    connect(bar2, &QScrollBar::actionTriggered, this, [this, p, bar2] {
        if (p == m_current)
            SelFlatScrollbar2Scroll(bar2->sliderPosition());
    });
}

void ResultPages::removeCurrent()
{
    if (m_pages.empty())
        return;
    // Owner drawing stays off while the tabs change, and is turned back on at the end.
    m_tabBar1->setOwnerDraw(false);
    // The index is taken before removal so that a neighbour can be chosen: removing tab 2 shows
    // tab 1, and removing tab 0 shows the tab that was second.
    const int index = m_pageControl1->currentIndex();
    TResultPage *doomed = shownInUpperControl();
    // The current page is emptied and m_current is cleared before the page is deleted.
    releaseCurrentPage();
    {
        const QSignalBlocker block1(m_pageControl1);
        const QSignalBlocker block2(m_pageControl2);
        removePage(doomed);
        // The neighbour to the left of the deleted page, or to its right when it was the first.
        if (m_pageControl1->count() > 0)
            m_pageControl1->setCurrentIndex(std::max(0, index - 1));
    }
    // Signals were blocked, so PageControl1Change did not run; showPage makes the new tab's page
    // current.
    if (const TResultPage *next = shownInUpperControl())
        showPage(next->number());
    m_tabBar1->setOwnerDraw(true);
}

// Empties the current page before it goes, so its lines are freed before another page shows.
void ResultPages::releaseCurrentPage()
{
    if (m_current) {
        m_current->fileView()->clear();
        m_current->resultModel()->clear();
    }
    // m_current stays null, and not the placeholder, until another page is shown.
    m_current = nullptr;
}

void ResultPages::removeAll()
{
    if (m_pages.empty())
        return;
    // Both controls stay hidden while the pages, and the sheets with them, are deleted from the
    // back one by one, with signals blocked.
    m_pageControl1->hide();
    m_pageControl2->hide();
    m_tabBar1->setOwnerDraw(false);
    releaseCurrentPage();
    {
        const QSignalBlocker block1(m_pageControl1);
        const QSignalBlocker block2(m_pageControl2);
        while (!m_pages.empty())
            m_pages.pop_back();
    }
    m_pageControl1->show();
    m_pageControl2->show();
}

void ResultPages::removePage(TResultPage *doomed)
{
    // Erasing the owning pointer deletes the page and its sheets. An unknown pointer leaves the
    // list as it is.
    const auto it = std::find_if(m_pages.begin(), m_pages.end(),
                                 [doomed](const auto &p) { return p.get() == doomed; });
    if (it != m_pages.end())
        m_pages.erase(it);
}

void ResultPages::showPage(int number)
{
    TResultPage *p = page(number);
    if (!p)
        return;
    // The controls switch with their signals blocked, so PageControl1Change does not run. The
    // scroll bars are not refitted here and currentChanged is not emitted.
    m_current = p;
    const QSignalBlocker block1(m_pageControl1);
    const QSignalBlocker block2(m_pageControl2);
    if (m_pageControl1->currentWidget() != p->tab1())
        m_pageControl1->setCurrentWidget(p->tab1());
    if (m_pageControl2->currentWidget() != p->tab2())
        m_pageControl2->setCurrentWidget(p->tab2());
    focusCurrentList();
}

void ResultPages::PageControl1Change(int index)
{
    // When the last tab goes the index is -1 and there is no sheet, so nothing changes.
    QWidget *sheet = m_pageControl1->widget(index);
    if (!sheet)
        return;
    TResultPage *p = page(sheet->property("tag").toInt());
    if (!p)
        return;
    {
        // The lower control follows the upper one silently; only the upper control's change drives
        // this method.
        const QSignalBlocker block(m_pageControl2);
        m_pageControl2->setCurrentWidget(p->tab2());
    }
    // The page becomes current before the bars are refitted, because both refits read m_current.
    m_current = p;
    updateListScrollbar();
    updateFileViewScrollbar();
    emit currentChanged();
    focusCurrentList();
}

// Tabs cannot wrap into rows: a button beside them lists every page, so a page stays one click
// away however many there are, with or without MultiLine.
void ResultPages::setupPageListButton()
{
    auto *button = new QToolButton(m_pageControl1);
    button->setObjectName(QStringLiteral("PageListButton"));
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("PageListMenu"));
    button->setMenu(menu);
    m_pageControl1->setCornerWidget(button, Qt::TopRightCorner);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The menu is rebuilt each time it opens, so it lists the tabs as they are then, with the
        // current one checked. Each item keeps its index from that moment.
        menu->clear();
        for (int i = 0; i < m_pageControl1->count(); ++i) {
            QAction *item = menu->addAction(m_pageControl1->tabText(i));
            item->setCheckable(true);
            item->setChecked(i == m_pageControl1->currentIndex());
            connect(item, &QAction::triggered, this,
                    [this, i] { m_pageControl1->setCurrentIndex(i); });
        }
    });
}

void ResultPages::focusCurrentList()
{
    // Focus goes to the list only while it is visible and enabled.
    if (m_current && m_current->resultList()->isVisible() && m_current->resultList()->isEnabled())
        m_current->resultList()->setFocus();
}

std::optional<vx::HitPlace> ResultPages::selectedHit() const
{
    // With no current page there is no hit. The selected index is -1 when no line is selected.
    if (!m_current)
        return std::nullopt;
    const TResultListModel *model = m_current->resultModel();
    // A member of an archive is found by its archive's file.
    return vx::locateHit(
        [model](int row) { return model->line(row); }, m_current->resultList()->selectedIndex(),
        [](const std::string &path) { return vx::fileExists(vx::readers::containerOf(path)); });
}

// In a large file the mark may come a moment later, once the file's line index has reached the
// line.
void ResultPages::markHitInFileView(int line, int ordinal)
{
    // Needs a current page. The finder captures the page and not its marker, so it reads whichever
    // marker the page has when it runs, and finds nothing if that marker is gone.
    FileTextView *view = m_current->fileTextView();
    FileTextView::OccurrenceFinder finder;
    if (m_current->hitMarker()) {
        TResultPage *p = m_current; // the view goes with its page, and its finder with it
        finder = [p](const QString &text) {
            const HitMarker *marker = p->hitMarker();
            return marker ? occurrencesOn(*marker, text) : std::vector<FileTextView::Columns>{};
        };
    }
    // A negative line is clamped to 0.
    view->goToLine(uint64_t(std::max(line, 0)), ordinal, std::move(finder));
}

void ResultPages::followHitLine(int line)
{
    // Recording the position makes SelFlatScrollbar2Scroll skip a later scroll action at that same
    // position.
    m_current->fileViewScrollbar()->setValue(line);
    m_current->fileViewScrollbar()->update();
    m_lastFileViewPosition = line;
}

void ResultPages::updateListScrollbar()
{
    if (!m_current)
        return;
    // An empty list leaves the bar as it was.
    const int lines = m_current->resultModel()->lineCount();
    if (lines == 0)
        return;
    TResultListView *list = m_current->resultList();
    QScrollBar *bar = m_current->listScrollbar();
    // Each line takes its item height plus 2 pixels, and 4 pixels of frame come off: a height of
    // 404 with items of 20 fits 400/22 = 18 lines.
    const int fit = (list->height() - 4) / (list->itemHeight() + 2);
    fitScrollbar(bar, lines, fit);
    bar->setValue(list->topIndex());
}

void ResultPages::updateFileViewScrollbar()
{
    if (!m_current)
        return;
    const FileTextView *view = m_current->fileTextView();
    // The file view counts lines in 64 bits; the bar takes at most INT_MAX.
    const int lines = int(std::min<uint64_t>(view->lineCount(), INT_MAX));
    if (lines == 0)
        return;
    QScrollBar *bar = m_current->fileViewScrollbar();
    // Halves round to even, as the nearest-integer rounding of the platform does.
    const int fit = int(std::nearbyint(view->height() / (2.0 * view->font().pointSizeF())));
    fitScrollbar(bar, lines, fit);
    // setValue clamps to the maximum, so the bar ends at its bottom.
    bar->setValue(lines);
}

void ResultPages::setEnabled(bool enabled)
{
    if (m_current)
        m_current->setWidgetsEnabled(enabled);
    // Handle 1 is the one between the two controls, so the split is locked along with them.
    m_splitter1->handle(1)->setEnabled(enabled);
    m_pageControl1->setEnabled(enabled);
    m_pageControl2->setEnabled(enabled);
}

void ResultPages::SelFlatListBox1TopLineChange(int topLine)
{
    // While the user drags the slider, the bar is left alone so the list does not fight the drag.
    if (!m_current->listScrollbar()->isSliderDown())
        m_current->listScrollbar()->setValue(topLine);
}

void ResultPages::SelFlatListBox1KeyDown(int)
{
    // After a key scroll the bar follows the list's new top line.
    m_current->listScrollbar()->setValue(m_current->resultList()->topIndex());
    // A line picked with the keys shows its file as a click does.
    emit lineClicked();
}

void ResultPages::SelFlatScrollbar1Scroll(int position)
{
    // Repeated actions at the same position do nothing.
    if (position == m_lastListPosition)
        return;
    m_current->resultList()->setTopIndex(position);
    m_lastListPosition = position;
}

void ResultPages::SelFlatMemoXTopLineChange(int topLine)
{
    if (!m_current->fileViewScrollbar()->isSliderDown())
        m_current->fileViewScrollbar()->setValue(topLine);
}

void ResultPages::SelFlatScrollbar2Scroll(int position)
{
    if (position == m_lastFileViewPosition)
        return;
    m_current->fileTextView()->scrollToLine(uint64_t(std::max(position, 0)) + 1);
    m_lastFileViewPosition = position;
}

void ResultPages::fitToSize()
{
    // The stored share is applied again, then both bars are refitted to the new heights.
    applyFileViewShare();
    updateListScrollbar();
    updateFileViewScrollbar();
}

void ResultPages::Splitter1Moved()
{
    const QList<int> sizes = m_splitter1->sizes();
    // The share is the lower part in thousandths, kept between 50 and 950: 300 pixels of 800 give
    // 375.
    if (const int total = sizes.value(0) + sizes.value(1); total > 0)
        m_fileViewShare = std::clamp(sizes.value(1) * 1000 / total, 50, 950);
    updateListScrollbar();
    updateFileViewScrollbar();
}

// The hit list and the file view keep their shares of the height whatever the window's size.
void ResultPages::applyFileViewShare()
{
    const QList<int> sizes = m_splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0)
        return;
    // For example, a total of 800 with a share of 375 gives 300 below and 500 above. setSizes is
    // skipped when the lower size already matches, and nothing happens while the total is 0.
    const int lower = total * m_fileViewShare / 1000;
    if (sizes.value(1) != lower)
        m_splitter1->setSizes({total - lower, lower});
}
