#pragma once

#include <QLatin1String>
#include <QObject>
#include <QWidget>

// The child of a widget found by its objectName; a missing child ends the test at once, so a
// renamed widget is reported by its name instead of as a null pointer somewhere later.
template<typename T = QWidget>
T *child(QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

template<typename T = QWidget>
T *child(QObject *parent, const char *name)
{
    return child<T>(*parent, name);
}
