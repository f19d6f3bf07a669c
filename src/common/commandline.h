#pragma once

#include "common/runstate.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Settings;
struct TSearchOption;

// What the program's command line asks for at start-up. Only the first argument decides:
// none: the welcome page; an existing directory: the search dialog with the directory (and
// the optional words and masks) on top of the recent lists; exactly "Q": search over
// directory, words and masks at once, then close; anything else: the command-line notice.
struct CommandLineStart
{
    enum class Action { WelcomePage, SearchDialog, SearchAtOnce, Notice };

    RunState runState = RunState::vxStandby;
    Action action = Action::WelcomePage;
    bool historyListStep = true; // load (or rebuild) the history list before the action
    // (letter, text) for AddRecentEntry, in this order.
    std::vector<std::pair<std::string, std::string>> recentEntries;
    // Fields of the request that the "Q" mode sets; unset ones keep their value.
    std::optional<std::string> searchPath, searchText, searchExt;

    // Carries out the list and request changes (not the action).
    void applyTo(Settings &settings, TSearchOption &option) const;
};

// args are the arguments after the program name. Each argument is used untrimmed; an
// optional one counts only when it is not blank after trimming.
CommandLineStart parseCommandLine(const std::vector<std::string> &args,
                                  const std::function<bool(const std::string &)> &isDirectory);
