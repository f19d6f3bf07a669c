#pragma once

#include <cstdint>
#include <string_view>

// What the main window is doing. 3 (a command line that is neither a directory nor "Q") and
// 7 have no name; 5, 6, 7, 13, 17 and 18 are never entered, 6 is treated like 4.
enum class RunState : uint8_t {
    vxStandby = 0,
    vxUnknown = 1,
    vxAutoStart = 2,
    vxBadCommandLine = 3,
    vxStartQuit = 4, // "vxStart&Quit"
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

// The name the system information dialog shows; empty for values without one.
std::string_view runStateName(RunState state);

// The states a command line starts in: closing asks nothing and saves nothing.
constexpr bool isCommandLineState(RunState s)
{
    return s == RunState::vxAutoStart || s == RunState::vxStartQuit || s == RunState::vxStartQuitEx;
}
constexpr bool isStartQuitState(RunState s)
{
    return s == RunState::vxStartQuit || s == RunState::vxStartQuitEx;
}
