#pragma once

#include "common/ioresult.h"

#include <QString>

// The desktop entry that lets file managers offer "Open with Vexlorin" on a folder, written
// to $XDG_DATA_HOME/applications/vexlorin.desktop (~/.local/share when unset). It names
// folders as a type the program opens, without making itself their default handler.
QString desktopEntryPath();
// The entry's text for the program at programPath.
QString desktopEntryText(const QString &programPath);
IoResult writeDesktopEntry(const QString &programPath);
