/*
 * A tab widget whose tab bar the caller supplies at construction.
 */
#include "mainwindow/pagecontrol.h"

#include <QTabBar>

TPageControl::TPageControl(QTabBar *tabBar, QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(tabBar);
}
