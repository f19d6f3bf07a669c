/*
 * Maps a run-state byte to its display name by indexing a table laid out in value order, 0 to 18;
 * the empty entries at 3 and 7 and any value past 18 give an empty string.
 */
#include "mainwindow/runstate.h"

QString runStateName(uint8_t state)
{
    static const char *const names[] = {
        "vxStandby",     "vxUnknown",      "vxAutoStart",      "",
        "vxStart&Quit",  "vxAutoStartEx",  "vxStart&QuitEx",   "",
        "vxSearchStop",  "vxSearchComplete", "vxSearchPause",  "vxSearchResume",
        "vxSearchDir",   "vxSearchFile",   "vxReadHistory",    "vxReadSelFile",
        "vxReadWelcome", "vxGetResult",    "vxPutResult",
    };
    return state < std::size(names) ? QString::fromLatin1(names[state]) : QString();
}
