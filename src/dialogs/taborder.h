#pragma once

#include <QWidget>

#include <initializer_list>

// Chains the Tab order of a dialog's controls as listed: the order they are seen in, row by
// row, rather than the order they were made in.
inline void setTabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
