/*
 * Paints a TResultListModel's lines itself, one fixed-height row per line. The vertical scroll
 * bar's value is the top row. The horizontal range comes from the widest painted line's byte count
 * times the width of 'M'. paintEvent cuts each visible line to kPaintedBytes, replaces count
 * lines, marks the HitMarker's ranges and draws run by run. Selection is a single row.
 * keyPressEvent moves it for the scroll keys and emits scrollKeyPressed. rowsInserted keeps the
 * widest line and the scroll ranges current as lines arrive.
 */
#include "mainwindow/resultlistview.h"

#include "engine/hitmarker.h"
#include "mainwindow/enginetexts.h"
#include "mainwindow/painttext.h"
#include "mainwindow/resultlistmodel.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The most of a line that is decoded and painted: far wider than any screen. A line of many
// megabytes (a minified file's only line) would otherwise be shaped whole on every repaint.
constexpr size_t kPaintedBytes = 8192;

// The search text in a hit line: dark text on yellow, readable on a selected row as well.
const QColor kHitBackground(255, 221, 51);
const QColor kHitText(0, 0, 0);

// The start of a line up to kPaintedBytes, cut before a UTF-8 continuation byte.
std::string_view paintedPart(std::string_view line)
{
    // A line that fits is returned whole.
    if (line.size() <= kPaintedBytes)
        return line;
    size_t cut = kPaintedBytes;
    // The cut backs up over continuation bytes (10xxxxxx). If a 3-byte character starts at 8190,
    // the cut moves to 8190 and the character is left out.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return line.substr(0, cut);
}

} // namespace

TResultListView::TResultListView(QWidget *parent)
    : QAbstractItemView(parent)
{
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    // The vertical scroll bar counts rows, not pixels.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setAutoScroll(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TResultListView::topLineChanged);
}

void TResultListView::setResultModel(TResultListModel *model)
{
    m_model = model;
    setModel(model);
    // The widest line is found again by a pass over every line of the new model.
    m_widestLine = 0;
    noteWidestLine(0, lineCount() - 1);
    updateGeometries();
}

void TResultListView::setHitMarker(std::shared_ptr<const HitMarker> marker)
{
    m_marker = std::move(marker);
    viewport()->update();
}

void TResultListView::setItemHeight(int height)
{
    // This is kept at 1 or more because row positions are divided by it.
    m_rowHeight = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int TResultListView::lineCount() const
{
    return m_model ? m_model->lineCount() : 0;
}

int TResultListView::visibleLineCount() const
{
    // Only whole rows count: a 95-pixel viewport with 20-pixel rows gives 4.
    return std::max(0, viewport()->height() / m_rowHeight);
}

int TResultListView::topIndex() const
{
    return verticalScrollBar()->value();
}

void TResultListView::setTopIndex(int row)
{
    verticalScrollBar()->setValue(row);
}

int TResultListView::selectedIndex() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TResultListView::setSelectedIndex(int row)
{
    if (!selectionModel())
        return;
    if (row < 0 || row >= lineCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    // ClearAndSelect makes the row both current and the only selected one.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QRect TResultListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= lineCount())
        return {};
    // Rows above the top row get a negative y.
    const int y = (index.row() - topIndex()) * m_rowHeight;
    // The rect spans the whole scrollable width, so a selection highlight reaches the far end.
    const int width
        = std::max(viewport()->width(), horizontalScrollBar()->maximum() + viewport()->width());
    return QRect(-horizontalOffset(), y, width, m_rowHeight);
}

void TResultListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int top = topIndex();
    // At least 1, so that bottom and centre placement still move on a viewport shorter than one
    // row.
    const int fit = std::max(1, visibleLineCount());
    switch (hint) {
    case PositionAtTop:
        setTopIndex(row);
        break;
    case PositionAtBottom:
        // Example: row 50 with 10 fitting rows gives top 41, so row 50 is the last one shown. The
        // scroll bar clamps the value to its range.
        setTopIndex(row - fit + 1);
        break;
    case PositionAtCenter:
        // Row 50 with 10 fitting rows gives top 45.
        setTopIndex(row - fit / 2);
        break;
    case EnsureVisible:
        // The view moves only when the row is outside the visible rows.
        if (row < top)
            setTopIndex(row);
        else if (row >= top + fit)
            setTopIndex(row - fit + 1);
        break;
    }
}

QModelIndex TResultListView::indexAt(const QPoint &point) const
{
    if (!m_model || point.y() < 0)
        return {};
    // Example: y 45, rows 20 pixels high, top row 100 gives row 102.
    const int row = topIndex() + point.y() / m_rowHeight;
    return row < lineCount() ? m_model->index(row, 0) : QModelIndex();
}

QModelIndex TResultListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (!m_model || lineCount() == 0)
        return {};
    // Without a current index, moves start from row 0.
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= visibleLineCount();
        break;
    case MovePageDown:
        row += visibleLineCount();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = lineCount() - 1;
        break;
    default:
        break;
    }
    return m_model->index(std::clamp(row, 0, lineCount() - 1), 0);
}

int TResultListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TResultListView::verticalOffset() const
{
    return topIndex() * m_rowHeight;
}

void TResultListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex first = indexAt(rect.normalized().topLeft());
    if (!first.isValid())
        return;
    // When the rect's bottom is past the last line, only the first row is selected.
    QModelIndex last = indexAt(rect.normalized().bottomLeft());
    if (!last.isValid())
        last = first;
    selectionModel()->select(QItemSelection(first, last), command);
}

QRegion TResultListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        const int first = std::max(range.top(), topIndex());
        // The +1 includes the partly shown row below the whole ones.
        const int last = std::min(range.bottom(), topIndex() + visibleLineCount() + 1);
        for (int row = first; row <= last; ++row)
            region += visualRect(m_model->index(row, 0));
    }
    return region;
}

void TResultListView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette pal = palette();
    painter.fillRect(event->rect(), pal.base());
    if (!m_model)
        return;
    const int top = topIndex();
    // The +1 includes the partly shown row below the whole ones; the result is clamped to the last
    // line.
    const int last = std::min(lineCount() - 1, top + visibleLineCount() + 1);
    const int selected = selectedIndex();
    const QFontMetrics metrics(font());
    // The text is centred vertically in the row: a row of 20, font height 16 and ascent 12 give a
    // baseline of 14.
    const int baseline = (m_rowHeight - metrics.height()) / 2 + metrics.ascent();
    const int right = viewport()->width();
    const QColor dim = pal.color(QPalette::Disabled, QPalette::Text);
    for (int row = top; row <= last; ++row) {
        const QRect rect = visualRect(m_model->index(row, 0));
        const bool isSelected = row == selected;
        if (isSelected)
            painter.fillRect(rect, pal.brush(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                             QPalette::Highlight));
        const QColor text = pal.color(isSelected ? QPalette::HighlightedText : QPalette::Text);
        std::string_view whole = m_model->line(row);
        std::optional<std::string> counted; // a block's count line, in the language's words
        // counted lives for the whole loop body, because whole points into it.
        if (row > 0 && (counted = vx::enginetexts::shownCountLine(whole)))
            whole = *counted;
        const std::string_view bytes = paintedPart(whole);
        // Hits are looked up in the painted part only, so every range lies within the bytes
        // paintedLine gets.
        const PaintedLine line = paintedLine(bytes, m_marker ? m_marker->hitLineMarks(bytes)
                                                             : std::vector<HitMarker::Range>());
        // Run by run, up to the right edge: only what shows is shaped.
        int x = rect.left() + 2;
        // Drawing stops once x passes the right edge of the viewport.
        for (size_t i = 0; i < line.runs.size() && x < right; ++i) {
            const PaintRun &run = line.runs[i];
            const QString piece = line.text.mid(run.begin, run.length);
            const bool lastRun = i + 1 == line.runs.size();
            // A last run that is not a hit is drawn without being measured, since nothing follows
            // it. A hit still needs its width for the background.
            const int width
                = lastRun && run.kind != PaintRun::Hit ? 0 : metrics.horizontalAdvance(piece);
            switch (run.kind) {
            case PaintRun::Hit:
                painter.fillRect(QRect(x, rect.top() + 1, width, m_rowHeight - 2), kHitBackground);
                painter.setPen(kHitText);
                break;
            case PaintRun::Placeholder:
                painter.setPen(isSelected ? text : dim);
                break;
            case PaintRun::Plain:
                painter.setPen(text);
                break;
            }
            // Runs wholly left of the viewport are not drawn; the last run is always drawn.
            if (lastRun || x + width >= 0)
                painter.drawText(x, rect.top() + baseline, piece);
            x += width;
        }
    }
}

void TResultListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int lines = lineCount();
    const int fit = std::max(1, visibleLineCount());
    const int selected = selectedIndex();
    int row = selected;
    switch (key) {
    case Qt::Key_Up:
        // With no selection, up and down start from the top row.
        row = selected < 0 ? topIndex() : selected - 1;
        break;
    case Qt::Key_Down:
        row = selected < 0 ? topIndex() : selected + 1;
        break;
    case Qt::Key_PageUp:
        // A page moves fit − 1 rows, keeping one row of overlap: 10 fitting rows and selection 30
        // give 21.
        row = (selected < 0 ? topIndex() : selected) - (fit - 1);
        break;
    case Qt::Key_PageDown:
        row = (selected < 0 ? topIndex() : selected) + (fit - 1);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = lines - 1;
        break;
    default:
        // Keys not handled here are ignored, so they reach the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    // The key is accepted even when there are no lines, so it goes no further.
    if (lines == 0)
        return;
    row = std::clamp(row, 0, lines - 1);
    setSelectedIndex(row);
    scrollTo(model()->index(row, 0));
    emit scrollKeyPressed(key);
}

void TResultListView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

// Nothing is scrolled by pixels: paintEvent works out every position from the scroll values, so
// the whole viewport is repainted.
void TResultListView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TResultListView::updateGeometries()
{
    const int fit = visibleLineCount();
    // 100 lines with 20 fitting gives the range 0 to 80, so the last page is full.
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - fit));
    verticalScrollBar()->setPageStep(std::max(1, fit));
    verticalScrollBar()->setSingleStep(1);
    const int contentWidth
        = m_widestLine * QFontMetrics(font()).horizontalAdvance(QLatin1Char('M')) + 4;
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(8);
}

void TResultListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    noteWidestLine(start, end);
    updateGeometries();
    // Repaints only when the new rows start at or above the bottom of the visible area.
    if (start <= topIndex() + visibleLineCount())
        viewport()->update();
}

void TResultListView::noteWidestLine(int first, int last)
{
    // Width is counted in bytes of the painted part, so it never exceeds kPaintedBytes.
    for (int row = first; row <= last; ++row)
        m_widestLine = std::max(m_widestLine, int(paintedPart(m_model->line(row)).size()));
}
