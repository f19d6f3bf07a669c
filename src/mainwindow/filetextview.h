#pragma once

#include "common/textencoding.h"
#include "mainwindow/filetextsource.h"

#include <QPlainTextEdit>

class QTimer;

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The file view of a result page: a read-only text with a gutter of line numbers on its left,
// that marks a hit: the hit's line, every occurrence of the search text on it, and scrolls so
// the chosen occurrence shows, however far right it lies.
//
// A file is shown through a window of its rows (showFile): a few hundred kilobytes around what is
// in view, read when the view scrolls near the window's edges or jumps to a line, so a file of any
// size shows at once. A line longer than a piece is shown as several rows; the rows after its
// first are marked in the gutter. Where a far line starts comes from the file's line index,
// built in the background; a jump to a line the index has not reached yet is made when it has.
// Text set in any other way (progress lines, notices) is shown as it is.
class FileTextView final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileTextView)

public:
    // Begin and end columns (UTF-16 positions) of text within a line.
    using Columns = std::pair<int, int>;

    explicit FileTextView(QWidget *parent = nullptr);

    int lineNumberAreaWidth() const;
    QWidget *lineNumberArea() const { return m_lineNumberArea; }

    // Puts line (1-based) at the top, marks it and the occurrences on it, and scrolls
    // sideways so occurrence `current` is in view. A line past the end marks nothing.
    void showHit(int line, const std::vector<Columns> &occurrences, int current);
    // The line marked by the last showHit, 0 for none.
    int markedLine() const { return m_markedLine; }

    // Shows `source` from its start, decoded as `mode` says.
    void showFile(std::shared_ptr<FileTextSource> source, const vx::EncodingMode &mode);
    bool showsFile() const { return m_source != nullptr; }
    const FileTextSource *source() const { return m_source.get(); }

    // The occurrences to mark on a line, given its text.
    using OccurrenceFinder = std::function<std::vector<Columns>(const QString &lineText)>;
    // Shows line (1-based) at the top and marks occurrence `current` of it as showHit does;
    // line 0 shows the beginning and marks nothing. When the line index has not reached the
    // line yet, this happens as soon as it has (a later call replaces it).
    void goToLine(uint64_t line, int current = 0, OccurrenceFinder finder = {});
    // Scrolls so that line (1-based) is at the top, keeping the marks.
    void scrollToLine(uint64_t line);
    // The file line at the top (1-based), and the number of lines as far as known.
    uint64_t topLine() const;
    uint64_t lineCount() const;
    // The text of a line as far as the view holds it; nothing for a line it does not hold.
    std::optional<QString> lineText(uint64_t line) const;
    // The selection as the file holds it: the pieces of a long line are joined again.
    QString selectedFileText() const;

    // The window and piece sizes of every view; tests make them small.
    static void setWindowLimits(const WindowLimits &limits);
    static WindowLimits windowLimits();

signals:
    // The line at the top changed (0-based, counted in the file).
    void topLineChanged(int line);
    // The line index has counted more lines.
    void lineCountChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void updateMargins();
    void updateLineNumberArea(const QRect &rect, int dy);
    void paintLineNumbers(const QRect &rect);
    void dropFile();
    void loadWindow(const TextRow &from);
    // Index of the row at or before `offset`.
    int rowAt(uint64_t offset) const;
    int firstRowOf(uint64_t line) const;
    void onScrolled(int value);
    void onIndexProgress();
    void applyMarks();
    void updateMarks();
    std::pair<int, int> placeOf(int column) const;
    QTextCursor cursorAt(int column) const;
    QString rowText(std::string_view bytes) const;
    int rowsInView() const;

    QWidget *m_lineNumberArea;
    QTimer *m_indexPoll;
    int m_markedLine = 0;

    std::shared_ptr<FileTextSource> m_source;
    vx::FileEncoding m_encoding;
    std::string m_preferred;
    bool m_utf8 = true;
    uint64_t m_textStart = 0; // after a byte-order mark
    std::vector<TextRow> m_rows;
    bool m_windowAtEnd = true;
    bool m_loading = false;
    bool m_scrollCheckPosted = false;
    // The hit shown last, marked again whenever a window holds its line.
    std::vector<Columns> m_occurrences;
    int m_current = 0;
    std::pair<int, int> m_markedRows{0, 0}; // first and last row of the marked line
    // A line to go to once the index reaches it; 0 for none.
    uint64_t m_pendingLine = 0;
    int m_pendingCurrent = 0;
    OccurrenceFinder m_pendingFinder;
};
