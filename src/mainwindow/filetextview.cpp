#include "mainwindow/filetextview.h"

#include "mainwindow/painttext.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

const QColor kGutterBackground(240, 239, 232);
const QColor kGutterText(128, 128, 128);
const QColor kHitLineBackground(255, 247, 204);
const QColor kHitBackground(255, 221, 51);
const QColor kCurrentHitBackground(255, 150, 50);

// Occurrences marked on one line: a line of one letter repeated stays quick to show.
constexpr size_t kMostMarks = 2000;

// How often a growing line index is looked at: a jump waits this much at most beyond it.
constexpr int kIndexPollMs = 10;
// A file whose encoding is not ASCII-compatible (UTF-16) is decoded whole, up to this much.
constexpr uint64_t kMostDecodedBytes = uint64_t(64) << 20;
// Bytes of a file looked at to find its encoding.
constexpr size_t kEncodingSample = size_t(256) << 10;
// The gutter's mark of a row that goes on a line cut into pieces.
const QString kPieceMark = QStringLiteral("\u21B3");

WindowLimits g_limits;

bool startsWithUtf16(const std::string &name)
{
    return name.size() >= 6
           && (name.compare(0, 6, "UTF-16") == 0 || name.compare(0, 6, "utf-16") == 0);
}

} // namespace

void FileTextView::setWindowLimits(const WindowLimits &limits)
{
    g_limits.pieceBytes = std::max<size_t>(16, limits.pieceBytes);
    g_limits.wholeLineBytes = std::max(g_limits.pieceBytes, limits.wholeLineBytes);
    g_limits.windowBytes = std::max(g_limits.wholeLineBytes + 1, limits.windowBytes);
    g_limits.minRows = std::max<size_t>(1, limits.minRows);
}

WindowLimits FileTextView::windowLimits()
{
    return g_limits;
}

FileTextView::FileTextView(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumberArea(new QWidget(this))
    , m_indexPoll(new QTimer(this))
{
    m_lineNumberArea->setObjectName(QStringLiteral("LineNumberArea"));
    m_lineNumberArea->installEventFilter(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &FileTextView::updateMargins);
    connect(this, &QPlainTextEdit::updateRequest, this, &FileTextView::updateLineNumberArea);
    // A new text drops the marks of the old one; a text not set by a window, the file too.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        m_markedLine = 0;
        setExtraSelections({});
        dropFile();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FileTextView::onScrolled);
    // Keys and the text cursor scroll the view with the scroll bar's signals blocked; its
    // scrolling shows in updateRequest. Looked at once the view is done with it.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (dy == 0 || m_scrollCheckPosted)
            return;
        m_scrollCheckPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scrollCheckPosted = false;
                onScrolled(verticalScrollBar()->value());
            },
            Qt::QueuedConnection);
    });
    // The line index grows on another thread, maybe for another view too: looked at now and
    // then until it is complete.
    m_indexPoll->setInterval(kIndexPollMs);
    connect(m_indexPoll, &QTimer::timeout, this, &FileTextView::onIndexProgress);
    updateMargins();
}

int FileTextView::lineNumberAreaWidth() const
{
    int digits = 1;
    uint64_t last = std::max(1, blockCount());
    if (m_source && !m_rows.empty())
        last = std::max(m_rows.back().line, lineCount());
    for (uint64_t n = last; n >= 10; n /= 10)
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
            const int number = block.blockNumber();
            const bool isRow = m_source && size_t(number) < m_rows.size();
            const uint64_t line = isRow ? m_rows[size_t(number)].line : uint64_t(number) + 1;
            const bool marked = m_markedLine > 0 && line == uint64_t(m_markedLine);
            QFont numberFont = font();
            numberFont.setBold(marked);
            painter.setFont(numberFont);
            painter.setPen(marked ? palette().color(QPalette::Text) : kGutterText);
            const bool piece = isRow && m_rows[size_t(number)].continued();
            painter.drawText(0, top, width, height, Qt::AlignRight,
                             piece ? kPieceMark : QString::number(line));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

void FileTextView::showHit(int line, const std::vector<Columns> &occurrences, int current)
{
    m_occurrences = occurrences;
    m_current = std::clamp(current, 0, std::max(0, int(occurrences.size()) - 1));
    const int first = line > 0 ? firstRowOf(uint64_t(line)) : -1;
    if (first < 0 || !document()->findBlockByNumber(first).isValid()) {
        m_markedLine = 0;
        setExtraSelections({});
        return;
    }
    m_markedLine = line;
    const int top
        = occurrences.empty() ? first : placeOf(occurrences[size_t(m_current)].first).first;
    m_loading = true; // the rows in view may not move the window here
    verticalScrollBar()->setValue(top);
    m_loading = false;
    updateMarks();
    m_lineNumberArea->update();

    // Sideways: the chosen occurrence a third into the view when it lies outside; else the
    // line's start.
    QScrollBar *bar = horizontalScrollBar();
    if (occurrences.empty()) {
        bar->setValue(0);
        return;
    }
    const Columns hit = occurrences[size_t(m_current)];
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

// A column of the marked line's text as (block, position in the block): the pieces of a long
// line follow one another.
std::pair<int, int> FileTextView::placeOf(int column) const
{
    int block = firstRowOf(uint64_t(std::max(m_markedLine, 0)));
    column = std::max(column, 0);
    for (QTextBlock b = document()->findBlockByNumber(block); b.isValid(); b = b.next()) {
        const int length = b.length() - 1;
        const bool more = m_source && size_t(block + 1) < m_rows.size()
                          && m_rows[size_t(block + 1)].line == uint64_t(m_markedLine);
        if (column <= length || !more)
            return {block, std::min(column, length)};
        column -= length;
        ++block;
    }
    return {std::max(block, 0), 0};
}

QTextCursor FileTextView::cursorAt(int column) const
{
    const auto [block, position] = placeOf(column);
    const QTextBlock b = document()->findBlockByNumber(block);
    QTextCursor cursor(b);
    cursor.setPosition(b.position() + position);
    return cursor;
}

// The marks of the hit on the rows in view and a screen around them: a mark makes the text
// layout lay its row out, and a line of a hundred megabytes has thousands of rows.
void FileTextView::updateMarks()
{
    const int first = m_markedLine > 0 ? firstRowOf(uint64_t(m_markedLine)) : -1;
    if (first < 0) {
        setExtraSelections({});
        return;
    }
    int last = first;
    if (m_source)
        while (size_t(last + 1) < m_rows.size()
               && m_rows[size_t(last + 1)].line == uint64_t(m_markedLine))
            ++last;
    const int top = verticalScrollBar()->value();
    const int from = std::max(first, top - rowsInView());
    const int to = std::min(last, top + 2 * rowsInView());
    m_markedRows = {first, last};

    QList<QTextEdit::ExtraSelection> marks;
    for (int n = from; n <= to; ++n) {
        QTextEdit::ExtraSelection whole;
        whole.format.setBackground(kHitLineBackground);
        whole.format.setProperty(QTextFormat::FullWidthSelection, true);
        whole.cursor = QTextCursor(document()->findBlockByNumber(n));
        marks.append(whole);
    }
    for (size_t i = 0; i < m_occurrences.size() && i < kMostMarks; ++i) {
        const auto begin = placeOf(m_occurrences[i].first);
        const auto end = placeOf(m_occurrences[i].second);
        if (end.first < from || begin.first > to)
            continue;
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(int(i) == m_current ? kCurrentHitBackground : kHitBackground);
        const QTextBlock b = document()->findBlockByNumber(begin.first);
        mark.cursor = QTextCursor(b);
        mark.cursor.setPosition(b.position() + begin.second);
        const QTextBlock e = document()->findBlockByNumber(end.first);
        mark.cursor.setPosition(e.position() + end.second, QTextCursor::KeepAnchor);
        marks.append(mark);
    }
    setExtraSelections(marks);
}

void FileTextView::dropFile()
{
    m_indexPoll->stop();
    m_source.reset();
    m_rows.clear();
    m_windowAtEnd = true;
    m_occurrences.clear();
    m_pendingLine = 0;
    m_pendingFinder = {};
}

void FileTextView::showFile(std::shared_ptr<FileTextSource> source, const vx::EncodingMode &mode)
{
    dropFile();
    m_markedLine = 0;
    setExtraSelections({});
    const std::string sample = source->read(0, kEncodingSample);
    m_encoding = vx::fileEncoding(sample, mode.setting, mode.preferred);
    m_preferred = mode.preferred;
    m_textStart = m_encoding.bomLength;
    if (startsWithUtf16(m_encoding.name)) {
        // Its line breaks are not single bytes: decoded whole, as far as that stays sensible.
        const std::string body = source->read(m_textStart, size_t(kMostDecodedBytes));
        source = std::make_shared<FileTextSource>(vx::decodeToUtf8(body, m_encoding.name));
        m_encoding = {};
        m_textStart = 0;
    }
    m_utf8 = m_encoding.name.empty() || m_encoding.name == "UTF-8";
    m_source = std::move(source);
    TextRow first;
    first.offset = first.lineStart = m_textStart;
    loadWindow(first);
    if (!m_windowAtEnd) {
        m_source->startIndex();
        m_indexPoll->start();
    }
}

QString FileTextView::rowText(std::string_view bytes) const
{
    const std::string text = m_encoding.name.empty() ? vx::displayText(bytes, m_preferred)
                                                     : vx::decodeToUtf8(bytes, m_encoding.name);
    QString shown = withPlaceholders(QString::fromUtf8(text.data(), qsizetype(text.size())));
    // Separators the text layout would break at: a row stays one block.
    shown.replace(QChar(QChar::ParagraphSeparator), kControlPlaceholder);
    shown.replace(QChar(QChar::LineSeparator), kControlPlaceholder);
    return shown;
}

void FileTextView::loadWindow(const TextRow &from)
{
    const TextWindow window = readTextWindow(*m_source, from, g_limits, m_utf8);
    const std::string_view bytes(window.bytes);
    QString text;
    if (m_encoding.name.empty() && vx::isValidUtf8(bytes)) {
        // The common case at once: rows cut at characters' first bytes are valid on their own.
        std::string joined;
        joined.reserve(bytes.size() + window.rows.size());
        for (const TextRow &row : window.rows) {
            if (&row != &window.rows.front())
                joined += '\n';
            joined.append(bytes.substr(size_t(row.offset - from.offset), row.length));
        }
        text = rowText(joined);
    } else {
        text.reserve(qsizetype(bytes.size()) + qsizetype(window.rows.size()));
        for (const TextRow &row : window.rows) {
            if (&row != &window.rows.front())
                text += QLatin1Char('\n');
            text += rowText(bytes.substr(size_t(row.offset - from.offset), row.length));
        }
    }
    m_loading = true;
    m_rows = window.rows;
    m_windowAtEnd = window.atEnd;
    const int horizontal = horizontalScrollBar()->value();
    setPlainText(text);
    horizontalScrollBar()->setValue(horizontal);
    m_loading = false;
    applyMarks();
    updateMargins();
}

// The marks of the hit shown last, again, when the window holds its line.
void FileTextView::applyMarks()
{
    if (m_markedLine > 0 && firstRowOf(uint64_t(m_markedLine)) >= 0)
        updateMarks();
    else
        setExtraSelections({});
}

int FileTextView::rowAt(uint64_t offset) const
{
    const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), offset,
                                     [](uint64_t o, const TextRow &row) { return o < row.offset; });
    return it == m_rows.begin() ? 0 : int(it - m_rows.begin()) - 1;
}

int FileTextView::firstRowOf(uint64_t line) const
{
    if (!m_source)
        return int(line) - 1;
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), line,
                                     [](const TextRow &row, uint64_t l) { return row.line < l; });
    return it != m_rows.end() && it->line == line ? int(it - m_rows.begin()) : -1;
}

int FileTextView::rowsInView() const
{
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

// Near an edge of its window the view reads the next stretch of the file, keeping the row at
// the top where it is.
void FileTextView::onScrolled(int value)
{
    if (m_source && !m_loading && !m_rows.empty()) {
        const int margin = rowsInView() * 2;
        const bool nearTop = value < margin && m_rows.front().offset > m_textStart;
        const bool nearEnd = value + margin >= int(m_rows.size()) && !m_windowAtEnd;
        if (nearTop || nearEnd) {
            const TextRow top = m_rows[size_t(std::clamp(value, 0, int(m_rows.size()) - 1))];
            const size_t back = nearTop ? g_limits.windowBytes / 2 : g_limits.windowBytes / 4;
            loadWindow(rowStartBefore(*m_source, top, back, g_limits, m_utf8));
            m_loading = true;
            verticalScrollBar()->setValue(rowAt(top.offset));
            m_loading = false;
            value = verticalScrollBar()->value();
        }
    }
    if (!m_loading && m_markedRows.second - m_markedRows.first > rowsInView())
        updateMarks(); // the marks follow the rows of a long line into view
    emit topLineChanged(int(std::min<uint64_t>(topLine(), INT_MAX)) - 1);
}

uint64_t FileTextView::topLine() const
{
    const int value = verticalScrollBar()->value();
    if (!m_source)
        return uint64_t(value) + 1;
    if (m_rows.empty())
        return 1;
    return m_rows[size_t(std::clamp(value, 0, int(m_rows.size()) - 1))].line;
}

uint64_t FileTextView::lineCount() const
{
    if (!m_source)
        return document()->isEmpty() ? 0 : uint64_t(blockCount());
    if (m_source->indexComplete())
        return m_source->lineCount();
    return m_rows.empty() ? 0 : m_rows.back().line;
}

std::optional<QString> FileTextView::lineText(uint64_t line) const
{
    const int first = firstRowOf(line);
    QTextBlock block = document()->findBlockByNumber(first);
    if (line == 0 || first < 0 || !block.isValid())
        return std::nullopt;
    QString text = block.text();
    if (m_source)
        for (size_t n = size_t(first) + 1; n < m_rows.size() && m_rows[n].line == line; ++n) {
            block = block.next();
            text += block.text();
        }
    return text;
}

void FileTextView::onIndexProgress()
{
    if (!m_source)
        return;
    if (m_pendingLine > 0
        && m_source->lineStart(m_pendingLine).lookup != FileTextSource::Lookup::NotYet) {
        const uint64_t line = m_pendingLine;
        m_pendingLine = 0;
        goToLine(line, m_pendingCurrent, std::move(m_pendingFinder));
    }
    if (m_source->indexComplete()) {
        m_indexPoll->stop();
        updateMargins();
        emit lineCountChanged();
    }
}

void FileTextView::goToLine(uint64_t line, int current, OccurrenceFinder finder)
{
    m_pendingLine = 0;
    m_pendingFinder = {};
    if (m_source && line > 0 && firstRowOf(line) < 0) {
        const FileTextSource::LineStart start = m_source->lineStart(line);
        if (start.lookup == FileTextSource::Lookup::NotYet) {
            m_pendingLine = line;
            m_pendingCurrent = current;
            m_pendingFinder = std::move(finder);
            return;
        }
        if (start.lookup == FileTextSource::Lookup::Found) {
            TextRow row;
            row.line = line;
            row.offset = row.lineStart = std::max(start.offset, m_textStart);
            loadWindow(rowStartBefore(*m_source, row, g_limits.windowBytes / 4, g_limits, m_utf8));
        }
    }
    if (line == 0 && m_source && !m_rows.empty() && m_rows.front().offset > m_textStart) {
        TextRow first;
        first.offset = first.lineStart = m_textStart;
        loadWindow(first);
    }
    std::vector<Columns> occurrences;
    if (finder)
        if (const std::optional<QString> text = lineText(line))
            occurrences = finder(*text);
    if (line == 0)
        verticalScrollBar()->setValue(0);
    showHit(int(std::min<uint64_t>(line, INT_MAX)), occurrences, current);
    // Rows before the hit come into the window when it sits at the window's top.
    onScrolled(verticalScrollBar()->value());
}

void FileTextView::scrollToLine(uint64_t line)
{
    line = std::max<uint64_t>(line, 1);
    if (m_source && firstRowOf(line) < 0) {
        const FileTextSource::LineStart start = m_source->lineStart(line);
        if (start.lookup != FileTextSource::Lookup::Found)
            return;
        TextRow row;
        row.line = line;
        row.offset = row.lineStart = std::max(start.offset, m_textStart);
        loadWindow(rowStartBefore(*m_source, row, g_limits.windowBytes / 4, g_limits, m_utf8));
    }
    const int row = firstRowOf(line);
    if (row >= 0)
        verticalScrollBar()->setValue(row);
}

QString FileTextView::selectedFileText() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {};
    // The view's own copy turns its paragraph separators into line breaks.
    const QString plain = cursor.selection().toPlainText();
    if (!m_source)
        return plain;
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    QString text;
    int n = first.blockNumber();
    for (const QString &part : plain.split(QLatin1Char('\n'))) {
        if (n > first.blockNumber()
            && !(size_t(n) < m_rows.size() && m_rows[size_t(n)].continued()))
            text += QLatin1Char('\n');
        text += part;
        ++n;
    }
    return text;
}

QMimeData *FileTextView::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(selectedFileText());
    return data;
}
