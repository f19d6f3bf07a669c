#pragma once

#include <QString>

#include <cstdint>

// What the main window is doing: one byte, shown by name in the system information.
// 2, 4 and 6 are the command-line states, which change how closing and saving behave.
enum RunStateValue : uint8_t {
    vxStandby = 0,
    vxUnknown = 1,
    vxAutoStart = 2,
    vxBadArgument = 3, // no name: started with an unusable argument
    vxStartQuit = 4,   // "vxStart&Quit"
    vxAutoStartEx = 5,
    vxStartQuitEx = 6, // "vxStart&QuitEx"
    vxSearchStop = 8,
    vxSearchComplete = 9,
    vxSearchPause = 10,
    vxSearchResume = 11,
    vxSearchDir = 12,
    vxSearchFile = 13,
    vxReadHistory = 14,
    vxReadSelFile = 15,
    vxReadWelcome = 16,
    vxGetResult = 17,
    vxPutResult = 18,
};

// The display name of a value; empty for 3, 7 and values without a name.
QString runStateName(uint8_t state);

inline bool isCommandLineState(uint8_t state)
{
    return state == vxAutoStart || state == vxStartQuit || state == vxStartQuitEx;
}
