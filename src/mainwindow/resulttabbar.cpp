/*
 * Paints the upper page control's tabs itself while owner drawing is on, and otherwise leaves them
 * to the default tab bar. Sizes are always measured in bold, so a tab keeps its width when it
 * becomes the active one.
 */
#include "mainwindow/resulttabbar.h"

#include <QPaintEvent>
#include <QPainter>

TResultTabBar::TResultTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(false);
}

void TResultTabBar::setOwnerDraw(bool on)
{
    if (m_ownerDraw == on)
        return;
    m_ownerDraw = on;
    update();
}

void TResultTabBar::paintEvent(QPaintEvent *event)
{
    if (!m_ownerDraw) {
        QTabBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const QRect rect = tabRect(i);
        // Only tabs that the update region touches are drawn again.
        if (rect.intersects(event->rect()))
            drawTab(painter, i, rect, i == currentIndex());
    }
}

QSize TResultTabBar::tabSizeHint(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The bold text's width plus 10 and height plus 8 leave room for the frame and for drawTab's
    // text offset of 5 across and 4 down.
    return QSize(metrics.horizontalAdvance(tabText(index)) + 10, metrics.height() + 8);
}

void TResultTabBar::drawTab(QPainter &painter, int index, const QRect &rect, bool active) const
{
    painter.setPen(QColor(160, 150, 131));
    painter.setBrush(QColor(235, 234, 225));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    QFont textFont = font();
    textFont.setBold(active);
    painter.setFont(textFont);
    painter.setPen(active ? QColor(148, 39, 48) : QColor(Qt::black));
    const QFontMetrics metrics(textFont);
    painter.drawText(rect.left() + 2 + 3, rect.top() + 2 + 2 + metrics.ascent(), tabText(index));
}
