#pragma once

#include <QStringList>

// Puts a chosen folder at the top of a dialog's folder list: an equal entry (exact, case
// sensitive) moves up; otherwise a list of 10 or more loses its entry at index 9 first, so
// choosing folders never makes it longer than 10.
QStringList AddRecentDir(QStringList list, const QString &dir);
