/*
 * Draws each history entry by hand: paint clears the row to the base colour, then frames and fills
 * a selected or focused entry in fixed colours, and writes the text in black; sizeHint gives the
 * text's width plus 8 pixels and a fixed height of 20.
 */
#include "mainwindow/historyitemdelegate.h"

#include <QPainter>

void THistoryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // cbxHistoryDrawItem
    const QRect rect = option.rect.adjusted(0, 0, -1, -1);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Base));
    painter->setBrush(option.palette.base());
    painter->drawRect(rect);
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        painter->setPen(QColor(160, 150, 131));
        painter->setBrush(QColor(247, 222, 156));
        painter->drawRect(rect);
    }
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    // The text starts 4 pixels in, with its baseline one pixel plus the ascent below the top.
    painter->drawText(option.rect.left() + 4, option.rect.top() + 1 + metrics.ascent(),
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize THistoryItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    return QSize(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 8, 20);
}
