#include "mainwindow/filetextview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace {

const QColor kGutterBackground(240, 239, 232);
const QColor kGutterText(128, 128, 128);
const QColor kHitLineBackground(255, 247, 204);
const QColor kHitBackground(255, 221, 51);
const QColor kCurrentHitBackground(255, 150, 50);

// Occurrences marked on one line: a line of one letter repeated stays quick to show.
constexpr size_t kMostMarks = 2000;

} // namespace

FileTextView::FileTextView(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumberArea(new QWidget(this))
{
    m_lineNumberArea->setObjectName(QStringLiteral("LineNumberArea"));
    m_lineNumberArea->installEventFilter(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &FileTextView::updateMargins);
    connect(this, &QPlainTextEdit::updateRequest, this, &FileTextView::updateLineNumberArea);
    // A new text drops the marks of the old one.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        m_markedLine = 0;
        setExtraSelections({});
    });
    updateMargins();
}

int FileTextView::lineNumberAreaWidth() const
{
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void FileTextView::updateMargins()
{
    const int width = lineNumberAreaWidth();
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    m_lineNumberArea->setGeometry(area.left(), area.top(), width, area.height());
}

void FileTextView::updateLineNumberArea(const QRect &rect, int dy)
{
    if (dy != 0)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateMargins();
}

void FileTextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateMargins();
}

bool FileTextView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineNumberArea && event->type() == QEvent::Paint) {
        paintLineNumbers(static_cast<QPaintEvent *>(event)->rect());
        return true;
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

// Only the blocks in view are visited, so a file of a million lines paints as fast as a short one.
void FileTextView::paintLineNumbers(const QRect &rect)
{
    QPainter painter(m_lineNumberArea);
    painter.fillRect(rect, kGutterBackground);
    if (document()->isEmpty())
        return;
    painter.setFont(font());
    const int width = m_lineNumberArea->width() - 3;
    const int height = fontMetrics().height();
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= rect.bottom()) {
        if (block.isVisible() && bottom >= rect.top()) {
            const bool marked = block.blockNumber() + 1 == m_markedLine;
            QFont numberFont = font();
            numberFont.setBold(marked);
            painter.setFont(numberFont);
            painter.setPen(marked ? palette().color(QPalette::Text) : kGutterText);
            painter.drawText(0, top, width, height, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

void FileTextView::showHit(int line, const std::vector<Columns> &occurrences, int current)
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) {
        m_markedLine = 0;
        setExtraSelections({});
        return;
    }
    m_markedLine = line;
    verticalScrollBar()->setValue(line - 1);

    QList<QTextEdit::ExtraSelection> marks;
    QTextEdit::ExtraSelection whole;
    whole.format.setBackground(kHitLineBackground);
    whole.format.setProperty(QTextFormat::FullWidthSelection, true);
    whole.cursor = QTextCursor(block);
    marks.append(whole);
    const int length = block.length() - 1;
    const auto cursorAt = [&](int column) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + std::clamp(column, 0, length));
        return cursor;
    };
    current = std::clamp(current, 0, std::max(0, int(occurrences.size()) - 1));
    for (size_t i = 0; i < occurrences.size() && i < kMostMarks; ++i) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(int(i) == current ? kCurrentHitBackground : kHitBackground);
        mark.cursor = cursorAt(occurrences[i].first);
        mark.cursor.setPosition(block.position() + std::clamp(occurrences[i].second, 0, length),
                                QTextCursor::KeepAnchor);
        marks.append(mark);
    }
    setExtraSelections(marks);
    m_lineNumberArea->update();

    // Sideways: the chosen occurrence a third into the view when it lies outside; else the
    // line's start.
    QScrollBar *bar = horizontalScrollBar();
    if (occurrences.empty()) {
        bar->setValue(0);
        return;
    }
    const Columns hit = occurrences[size_t(current)];
    const int left = cursorRect(cursorAt(hit.first)).left() + bar->value();
    const int right = cursorRect(cursorAt(hit.second)).right() + bar->value();
    const int shown = viewport()->width();
    if (left >= bar->value() && right <= bar->value() + shown)
        return;
    if (right < shown)
        bar->setValue(0);
    else
        bar->setValue(left - shown / 3);
}
