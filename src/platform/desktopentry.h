#pragma once

#include "common/ioresult.h"

#include <QString>

// The desktop entry that lets file managers offer "Open with Vexlorin" on a folder, written
// to $XDG_DATA_HOME/applications/vexlorin.desktop (~/.local/share when unset). It names
// folders as a type the program opens, without making itself their default handler.
QString desktopEntryPath();
// The entry's text for the program at programPath.
QString desktopEntryText(const QString &programPath);
// The entry an installation of the program at programPath ships beside it
// (<prefix>/share/applications/vexlorin.desktop for <prefix>/bin/vexlorin).
QString installedDesktopEntryPath(const QString &programPath);
// Writes the entry for a program run from outside an installation (a build folder, a portable
// copy); an installed program already has its entry, which one of the same name in the user's
// folder would hide from the menu, so nothing is written for it.
IoResult writeDesktopEntry(const QString &programPath);
