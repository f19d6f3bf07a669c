#pragma once

#include <QTabWidget>

class QTabBar;

// A page control whose tab row the window supplies (the upper one draws its own tabs).
class TPageControl final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageControl)

public:
    explicit TPageControl(QTabBar *tabBar, QWidget *parent = nullptr);
};
