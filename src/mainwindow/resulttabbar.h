#pragma once

#include <QTabBar>

// The tab row of the upper page control. While owner drawing is on (from the first result
// page), every tab is framed and filled in the program's colours, the active one in bold red.
class TResultTabBar final : public QTabBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TResultTabBar)

public:
    explicit TResultTabBar(QWidget *parent = nullptr);

    bool ownerDraw() const { return m_ownerDraw; }
    void setOwnerDraw(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize tabSizeHint(int index) const override;

private:
    // PageControl1DrawTab: paints one tab.
    void drawTab(QPainter &painter, int index, const QRect &rect, bool active) const;

    bool m_ownerDraw = false;
};
