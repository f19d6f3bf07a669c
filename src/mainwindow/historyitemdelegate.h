#pragma once

#include <QStyledItemDelegate>

// Paints the entries of the history box's list: 20 pixels high, the window colour, the
// highlighted entry framed and filled in the program's colours, black text.
class THistoryItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THistoryItemDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
