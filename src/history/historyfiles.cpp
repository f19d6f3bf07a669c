#include "history/historyfiles.h"

#include "common/filewrite.h"
#include "common/programdir.h"
#include "common/searchtexts.h"
#include "history/resultfile.h"
#include "history/resultfilename.h"

#include <unistd.h>

namespace vx {

std::optional<std::string> entryCaption(std::string_view entry)
{
    if (entry.size() < 10)
        return std::nullopt;
    std::string_view rest = entry.substr(9);
    rest = rest.substr(0, rest.find(' '));
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1);
    return std::string(rest);
}

IoResult writeOpenHistory(const std::string &path, const std::vector<std::string> &pageNames)
{
    return writeLinesCrLf(path, pageNames);
}

std::vector<ReopenItem> readOpenHistory(const std::string &path, const std::string &historyDir)
{
    std::vector<ReopenItem> items;
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return items;
    for (const std::string &line : splitResultLines(*bytes))
        if (isPlainFileName(line) && fileExists(historyDir + line))
            items.push_back({line, wordPartOfName(line)});
    return items;
}

void DeleteHistoryFiles(const ProgramDir &dir)
{
    const std::string historyDir = dir.historyDir();
    for (const std::string &name : listResultFiles(historyDir))
        ::unlink((historyDir + name).c_str());
    ::unlink(dir.historyListFile().c_str());
    ::unlink(dir.openHistoryFile().c_str());
}

namespace {

struct Note
{
    const char *label;
    const char *text;
};

struct Version
{
    const char *number;
    std::vector<Note> notes;
};

std::string noteLine(const Note &note)
{
    std::string label = note.label;
    label.resize(15, ' ');
    return "    " + label + ": " + note.text;
}

} // namespace

std::vector<std::string> welcomePageLines()
{
    const std::vector<Version> versions = {
        {"0.72",
         {{"Kernel execute", "SIMD candidate search, both cores, blocks in queue order"},
          {"GUI", "Qt 6 Widgets, result lists as models, Traditional Chinese texts"}}},
        {"0.7",
         {{"Kernel execute", "files read in one call, large ones mapped"},
          {"GUI", "Qt 6 Widgets, history list and projects below the window"}}},
        {"0.6",
         {{"Kernel execute", "scanner and walk worker on std::thread"},
          {"GUI", "Qt 6 Widgets, one page per search"},
          {"Compiler", "g++ 12, C++20, CMake and CTest"}}},
        {"0.5",
         {{"Kernel execute", "projects: stored file lists instead of a walk"},
          {"GUI", "project viewer and generator dialogs"},
          {"Compiler", "g++ 12, C++20, CMake"}}},
        {"0.4",
         {{"Kernel execute", "file filter on names, dates and sizes"},
          {"GUI", "search dialog with recent entries"},
          {"Compiler", "g++ 12, C++20"},
          {"Search Schedule", "directory first, then its sub-directories"},
          {"Search Schedule", "status texts at three display levels"}}},
        {"0.3",
         {{"Kernel execute", "result files saved as history"},
          {"GUI", "history list in the tool bar"},
          {"Compiler", "g++ 12"}}},
        {"0.2",
         {{"Kernel execute", "file-name search with masks"},
          {"GUI", "file view scrolled to the hit"},
          {"Compiler", "g++ 12"}}},
        {"0.1",
         {{"Kernel execute", "byte-by-byte matcher on one worker thread"},
          {"GUI", "one result list"},
          {"Compiler", "g++ 12"}}},
    };
    std::vector<std::string> lines = {"", "    Welcome_Vexlorin!!", "", "1.history", ""};
    for (const Version &v : versions) {
        lines.push_back(std::string("   version ") + v.number + " :");
        for (const Note &n : v.notes)
            lines.push_back(noteLine(n));
        lines.emplace_back();
    }
    lines.emplace_back();
    for (const char *tail : {"2.Author", "", "3.Thank help", "", "3.tips", ""})
        lines.emplace_back(tail);
    return lines;
}

std::string historyCountText(int count, std::string_view form)
{
    return fillForm(form, {std::to_string(count)});
}

} // namespace vx
