#pragma once

#include <QPlainTextEdit>

#include <utility>
#include <vector>

// The file view of a result page: a read-only text with a gutter of line numbers on its left,
// that marks a hit: the hit's line, every occurrence of the search text on it, and scrolls so
// the chosen occurrence shows, however far right it lies.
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMargins();
    void updateLineNumberArea(const QRect &rect, int dy);
    void paintLineNumbers(const QRect &rect);

    QWidget *m_lineNumberArea;
    int m_markedLine = 0;
};
