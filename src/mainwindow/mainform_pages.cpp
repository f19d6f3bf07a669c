#include "mainwindow/mainform.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/resultlines.h"
#include "common/textencoding.h"
#include "dialogs/mymsgbox.h"
#include "engine/hitmarker.h"
#include "mainwindow/filetextsource.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/painttext.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/resulttabbar.h"
#include "mainwindow/textsniff.h"
#include "platform/pathtext.h"
#include "readers/partreader.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Where the search text occurs on a line of the file view, in columns of its text.
std::vector<FileTextView::Columns> occurrencesOn(const HitMarker &marker, const QString &text)
{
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

} // namespace

TResultPage *TVXMainForm::page(int number) const
{
    for (const auto &p : m_pages)
        if (p->number() == number)
            return p.get();
    return nullptr;
}

int TVXMainForm::pageCount() const
{
    return int(m_pages.size());
}

TResultPage *TVXMainForm::BuildNewResultPage(const QString &title)
{
    const int n = m_pageCounter;
    m_pages.push_back(std::make_unique<TResultPage>(n, title));
    m_pages.back()->resultModel()->setLegacyEncoding(m_settings.encodingMode().preferred);
    TResultPage *p = m_pages.back().get();
    {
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
    p->resultList()->setSelectedIndex(-1);
    m_pageCounter = n + 1;
    m_tabBar1->setOwnerDraw(true);
    return p;
}

void TVXMainForm::connectPage(TResultPage *p)
{
    TResultListView *list = p->resultList();
    connect(list, &TResultListView::clicked, this, [this, p] {
        if (p == m_current)
            SelFlatListBox1Click();
    });
    connect(list, &TResultListView::doubleClicked, this, [this, p] {
        if (p == m_current)
            SelFlatListBox1DblClick();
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
            SelFlatListBox1Click();
        showPopupMenu(list->viewport(), pos);
    });
    connect(p->fileView(), &QWidget::customContextMenuRequested, this,
            [this, p](const QPoint &pos) { showPopupMenu(p->fileView()->viewport(), pos); });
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
            UpdateFileViewScrollbar();
    });
    QScrollBar *bar2 = p->fileViewScrollbar();
    connect(bar2, &QScrollBar::actionTriggered, this, [this, p, bar2] {
        if (p == m_current)
            SelFlatScrollbar2Scroll(bar2->sliderPosition());
    });
}

void TVXMainForm::DeleteCurrentPage()
{
    if (m_pages.empty())
        return;
    if (isSearching())
        StopScanner();
    m_tabBar1->setOwnerDraw(false);
    const int index = m_pageControl1->currentIndex();
    TResultPage *doomed = page(m_pageControl1->currentWidget()->property("tag").toInt());
    releaseCurrentPage();
    {
        const QSignalBlocker block1(m_pageControl1);
        const QSignalBlocker block2(m_pageControl2);
        removePage(doomed);
        // The neighbour to the left of the deleted page, or to its right when it was the first.
        if (m_pageControl1->count() > 0)
            m_pageControl1->setCurrentIndex(std::max(0, index - 1));
    }
    if (QWidget *active = m_pageControl1->currentWidget())
        ChangeActivePage2_AndSelectFocus(QString::number(active->property("tag").toInt()));
    showCurrentPageTitle();
    m_tabBar1->setOwnerDraw(true);
}

// Empties the current page before it goes, so its lines are freed before another page shows.
void TVXMainForm::releaseCurrentPage()
{
    if (m_current) {
        m_current->fileView()->clear();
        m_current->resultModel()->clear();
    }
    m_current = nullptr;
}

void TVXMainForm::DeleteAllPage()
{
    if (m_pages.empty())
        return;
    if (isSearching())
        StopScanner();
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
    showCurrentPageTitle();
}

void TVXMainForm::removePage(TResultPage *doomed)
{
    const auto it = std::find_if(m_pages.begin(), m_pages.end(),
                                 [doomed](const auto &p) { return p.get() == doomed; });
    if (it != m_pages.end())
        m_pages.erase(it);
}

void TVXMainForm::ChangeActivePage2_AndSelectFocus(const QString &numberText)
{
    bool ok = false;
    TResultPage *p = page(numberText.toInt(&ok));
    if (!ok || !p)
        return;
    m_current = p;
    const QSignalBlocker block1(m_pageControl1);
    const QSignalBlocker block2(m_pageControl2);
    if (m_pageControl1->currentWidget() != p->tab1())
        m_pageControl1->setCurrentWidget(p->tab1());
    if (m_pageControl2->currentWidget() != p->tab2())
        m_pageControl2->setCurrentWidget(p->tab2());
    focusCurrentList();
}

void TVXMainForm::PageControl1Change(int index)
{
    QWidget *sheet = m_pageControl1->widget(index);
    if (!sheet)
        return;
    TResultPage *p = page(sheet->property("tag").toInt());
    if (!p)
        return;
    {
        const QSignalBlocker block(m_pageControl2);
        m_pageControl2->setCurrentWidget(p->tab2());
    }
    m_current = p;
    UpdateListScrollbar();
    UpdateFileViewScrollbar();
    showCurrentPageTitle();
    focusCurrentList();
}

void TVXMainForm::showCurrentPageTitle()
{
    const bool anyPage = m_current && m_current != m_placeholder.get() && !m_pages.empty();
    const QString title = anyPage ? QStringLiteral("VX: ") + m_current->title() : programCaption();
    setWindowTitle(title);
    setApplicationTitle(title);
}

// Tabs cannot wrap into rows: a button beside them lists every page, so a page stays one click
// away however many there are, with or without MultiLine.
void TVXMainForm::setupPageListButton()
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

void TVXMainForm::focusCurrentList()
{
    if (m_current && m_current->resultList()->isVisible() && m_current->resultList()->isEnabled())
        m_current->resultList()->setFocus();
}

std::optional<vx::HitPlace> TVXMainForm::selectedHit() const
{
    if (!m_current)
        return std::nullopt;
    const TResultListModel *model = m_current->resultModel();
    // A member of an archive is found by its archive's file.
    return vx::locateHit(
        [model](int row) { return model->line(row); }, m_current->resultList()->selectedIndex(),
        [](const std::string &path) { return vx::fileExists(vx::readers::containerOf(path)); });
}

std::string TVXMainForm::GetSelectedFile(bool withLine) const
{
    const auto hit = selectedHit();
    if (!hit)
        return {};
    return withLine ? hit->path + " /" + std::to_string(hit->line) : hit->path;
}

void TVXMainForm::SelFlatListBox1Click()
{
    if (!m_current || m_current->fileView()->height() == 0)
        return;
    TResultListView *list = m_current->resultList();
    const int selected = list->selectedIndex();
    if (selected <= 0 || selected > m_current->resultModel()->lineCount())
        return;
    const auto hit = selectedHit();
    if (!hit)
        return;
    const std::string &file = hit->path;
    const int line = hit->line;
    m_current->setFileLabelHint(file + " /" + std::to_string(line));
    if (m_current->fileLabelText() != file) {
        m_current->setFileLabel(file);
        ShowFileText(file);
    }
    if (!m_current)
        return;
    const TResultListModel *model = m_current->resultModel();
    markHitInFileView(line,
                      vx::hitOrdinal([model](int row) { return model->line(row); }, selected));
    m_current->fileViewScrollbar()->setValue(line);
    m_current->fileViewScrollbar()->update();
    m_lastFileViewPosition = line;
    focusCurrentList();
}

// Shows the hit's line at the top of the file view and marks it and the search text on it,
// scrolled to occurrence `ordinal` of the line. In a large file this may happen a moment later,
// once the file's line index has reached the line.
void TVXMainForm::markHitInFileView(int line, int ordinal)
{
    FileTextView *view = m_current->fileTextView();
    FileTextView::OccurrenceFinder finder;
    if (m_current->hitMarker()) {
        TResultPage *p = m_current; // the view goes with its page, and its finder with it
        finder = [p](const QString &text) {
            const HitMarker *marker = p->hitMarker();
            return marker ? occurrencesOn(*marker, text) : std::vector<FileTextView::Columns>{};
        };
    }
    view->goToLine(uint64_t(std::max(line, 0)), ordinal, std::move(finder));
}

void TVXMainForm::SelFlatListBox1DblClick()
{
    FlatButton9Click();
}

void TVXMainForm::ShowFileText(const std::string &fileName)
{
    m_runState = RunState::vxReadSelFile;
    if (!m_current)
        return;
    const QString shownName = shownPath(fileName);
    if (vx::fileExists(vx::readers::containerOf(fileName)) && isReadAsPart(fileName)) {
        showPartText(fileName);
        return;
    }
    if (!vx::fileExists(fileName)) {
        MyMsgBox(Text("lngMsg06") + QStringLiteral("\r\n") + shownName, true);
        return;
    }
    const vx::FileBytes head = vx::readFile(fileName, 60);
    if (!head.ok()) {
        MyMsgBox(QString::fromStdString(head.error) + QStringLiteral("\r\n") + shownName, true);
        return;
    }
    if (head.bytes.empty())
        return;
    FileTextView *view = m_current->fileTextView();
    if (!looksLikeText(head.bytes)) {
        view->setPlainText(Text("lngMsg02"));
        return;
    }
    // Read in pieces as the view needs them: a file of any size shows at once.
    std::string error;
    std::shared_ptr<FileTextSource> source = FileTextSource::open(fileName, error);
    if (!source) {
        MyMsgBox(QString::fromStdString(error) + QStringLiteral("\r\n") + shownName, true);
        return;
    }
    TResultPage *shown = m_current;
    setPageAreaEnabled(false, false);
    view->showFile(std::move(source), m_settings.encodingMode());
    UpdateFileViewScrollbar();
    shown->fileViewScrollbar()->setMinimum(0);
    shown->fileViewScrollbar()->setValue(0);
    setPageAreaEnabled(true, false);
}

void TVXMainForm::UpdateListScrollbar()
{
    if (!m_current)
        return;
    const int lines = m_current->resultModel()->lineCount();
    if (lines == 0)
        return;
    TResultListView *list = m_current->resultList();
    QScrollBar *bar = m_current->listScrollbar();
    const int fit = (list->height() - 4) / (list->itemHeight() + 2);
    if (fit > lines) {
        bar->hide();
    } else {
        bar->show();
        bar->setMaximum(lines - fit);
        bar->setPageStep(std::max(fit, 32));
    }
    bar->setValue(list->topIndex());
}

void TVXMainForm::UpdateFileViewScrollbar()
{
    if (!m_current)
        return;
    const FileTextView *view = m_current->fileTextView();
    const int lines = int(std::min<uint64_t>(view->lineCount(), INT_MAX));
    if (lines == 0)
        return;
    QScrollBar *bar = m_current->fileViewScrollbar();
    // Halves round to even, as the nearest-integer rounding of the platform does.
    const int fit = int(std::nearbyint(view->height() / (2.0 * view->font().pointSizeF())));
    if (fit > lines) {
        bar->hide();
    } else {
        bar->show();
        bar->setMaximum(lines - fit);
        bar->setPageStep(std::max(fit, 32));
    }
    bar->setValue(lines);
}

void TVXMainForm::SelFlatListBox1TopLineChange(int topLine)
{
    if (!m_current->listScrollbar()->isSliderDown())
        m_current->listScrollbar()->setValue(topLine);
}

void TVXMainForm::SelFlatListBox1KeyDown(int)
{
    m_current->listScrollbar()->setValue(m_current->resultList()->topIndex());
    // A line picked with the keys shows its file as a click does.
    SelFlatListBox1Click();
}

void TVXMainForm::SelFlatScrollbar1Scroll(int position)
{
    if (position == m_lastListPosition)
        return;
    m_current->resultList()->setTopIndex(position);
    m_lastListPosition = position;
}

void TVXMainForm::SelFlatMemoXTopLineChange(int topLine)
{
    if (!m_current->fileViewScrollbar()->isSliderDown())
        m_current->fileViewScrollbar()->setValue(topLine);
}

void TVXMainForm::SelFlatScrollbar2Scroll(int position)
{
    if (position == m_lastFileViewPosition)
        return;
    m_current->fileTextView()->scrollToLine(uint64_t(std::max(position, 0)) + 1);
    m_lastFileViewPosition = position;
}

void TVXMainForm::FormResize()
{
    applyFileViewShare();
    UpdateListScrollbar();
    UpdateFileViewScrollbar();
}

void TVXMainForm::Splitter1Moved()
{
    const QList<int> sizes = m_splitter1->sizes();
    if (const int total = sizes.value(0) + sizes.value(1); total > 0)
        m_fileViewShare = std::clamp(sizes.value(1) * 1000 / total, 50, 950);
    UpdateListScrollbar();
    UpdateFileViewScrollbar();
}
