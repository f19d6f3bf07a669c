#pragma once

#include <QAbstractItemView>

#include <memory>

class HitMarker;
class TResultListModel;

// The result list of a page. All rows have one height, so painting, hit tests and the scroll
// range cost the same for ten lines as for a million: the view never lays out its rows.
// The vertical scroll position counts whole lines and is the list's top index. The keys
// Up, Down, Page Up, Page Down, Home and End move the selected line, scrolling as needed.
class TResultListView final : public QAbstractItemView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TResultListView)

public:
    explicit TResultListView(QWidget *parent = nullptr);

    void setResultModel(TResultListModel *model);
    // Marks the search text in the hit lines; none marks nothing.
    void setHitMarker(std::shared_ptr<const HitMarker> marker);
    TResultListModel *resultModel() const { return m_model; }

    int itemHeight() const { return m_rowHeight; }
    void setItemHeight(int height);
    // Whole lines that fit the viewport.
    int visibleLineCount() const;

    int topIndex() const;
    void setTopIndex(int row);
    // 0-based, -1 when no line is selected.
    int selectedIndex() const;
    void setSelectedIndex(int row);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void keyboardSearch(const QString &) override {}

signals:
    void topLineChanged(int topLine);
    // After one of the moving keys changed the selection.
    void scrollKeyPressed(int key);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    int lineCount() const;
    void noteWidestLine(int first, int last);

    TResultListModel *m_model = nullptr;
    std::shared_ptr<const HitMarker> m_marker;
    int m_rowHeight = 20;
    int m_widestLine = 0; // in bytes; sets the horizontal scroll range
};
