/*
 * Moves or inserts a folder at the front of a recent-folder list capped at ten entries.
 */
#include "dialogs/recentdirs.h"

QStringList AddRecentDir(QStringList list, const QString &dir)
{
    const qsizetype equal = list.indexOf(dir);
    if (equal >= 0)
        list.removeAt(equal);
    else if (list.size() >= 10)
        list.removeAt(9);
    list.insert(0, dir);
    return list;
}
