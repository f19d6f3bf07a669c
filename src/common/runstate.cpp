/*
 * Maps each named run state to the text the system information dialog shows. vxBadCommandLine, and
 * any number cast into the enum without an enumerator, get an empty view.
 */
#include "common/runstate.h"

std::string_view runStateName(RunState state)
{
    switch (state) {
    case RunState::vxStandby:
        return "vxStandby";
    case RunState::vxUnknown:
        return "vxUnknown";
    case RunState::vxAutoStart:
        return "vxAutoStart";
    case RunState::vxStartQuit:
        // The shown name has an ampersand that the identifier cannot hold.
        return "vxStart&Quit";
    case RunState::vxAutoStartEx:
        return "vxAutoStartEx";
    case RunState::vxStartQuitEx:
        return "vxStart&QuitEx";
    case RunState::vxSearchStop:
        return "vxSearchStop";
    case RunState::vxSearchComplete:
        return "vxSearchComplete";
    case RunState::vxSearchPause:
        return "vxSearchPause";
    case RunState::vxSearchResume:
        return "vxSearchResume";
    case RunState::vxSearchDir:
        return "vxSearchDir";
    case RunState::vxSearchFile:
        return "vxSearchFile";
    case RunState::vxReadHistory:
        return "vxReadHistory";
    case RunState::vxReadSelFile:
        return "vxReadSelFile";
    case RunState::vxReadWelcome:
        return "vxReadWelcome";
    case RunState::vxGetResult:
        return "vxGetResult";
    case RunState::vxPutResult:
        return "vxPutResult";
    // Reached for vxBadCommandLine (3) and for values such as 7 cast into the enum, so those show
    // no name.
    default:
        return {};
    }
}
