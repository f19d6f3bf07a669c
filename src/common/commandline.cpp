/*
 * Reads the start-up arguments into a CommandLineStart, in which only the first argument chooses
 * the mode; applyTo carries out its list and request changes later.
 */
#include "common/commandline.h"

#include "common/bytes.h"
#include "common/searchparam.h"
#include "common/settings.h"

namespace {

std::optional<std::string> unlessBlank(const std::vector<std::string> &args, size_t i)
{
    // A blank argument counts as absent; a kept one is returned untrimmed.
    if (i >= args.size() || vx::trimControl(args[i]).empty())
        return std::nullopt;
    return args[i];
}

} // namespace

CommandLineStart parseCommandLine(const std::vector<std::string> &args,
                                  const std::function<bool(const std::string &)> &isDirectory)
{
    CommandLineStart start;
    const std::string first = args.empty() ? std::string() : args[0];
    // An empty first argument is treated like no arguments: the welcome-page defaults.
    if (first.empty())
        return start;
    // Compared before the directory test, so "Q" always selects the quit mode, even where a
    // directory of that name exists.
    if (first == "Q") {
        start.runState = RunState::vxStartQuit;
        start.action = CommandLineStart::Action::SearchAtOnce;
        start.historyListStep = false;
        start.searchPath = unlessBlank(args, 1);
        start.searchText = unlessBlank(args, 2);
        start.searchExt = unlessBlank(args, 3);
        return start;
    }
    if (isDirectory(first)) {
        start.runState = RunState::vxAutoStart;
        start.action = CommandLineStart::Action::SearchDialog;
        start.recentEntries.emplace_back("D", first);
        // Entries go in D, S, E order, and applyTo adds them in that same order.
        if (auto words = unlessBlank(args, 1))
            start.recentEntries.emplace_back("S", *words);
        if (auto masks = unlessBlank(args, 2))
            start.recentEntries.emplace_back("E", *masks);
        return start;
    }
    // Any first argument that is neither "Q" nor a directory ends up here, with the history-list
    // step skipped.
    start.runState = RunState::vxBadCommandLine;
    start.action = CommandLineStart::Action::Notice;
    start.historyListStep = false;
    return start;
}

void CommandLineStart::applyTo(Settings &settings, TSearchOption &option) const
{
    for (const auto &[letter, text] : recentEntries)
        settings.AddRecentEntry(text, letter);
    if (searchPath)
        option.SearchPath = *searchPath;
    if (searchText)
        option.SearchText = *searchText;
    if (searchExt)
        option.SearchExt = *searchExt;
}
