/*
 * Gathers the history work that needs no window: the tab caption cut from a list entry, the
 * open-pages file written and read back as result-file names that still exist, removal of the
 * history files, and the welcome page built from language texts. Note labels there are padded by
 * display columns, not bytes, so colons line up when labels mix ASCII and East Asian characters.
 */
#include "history/historyfiles.h"

#include "common/filewrite.h"
#include "common/languagetexts.h"
#include "common/programdir.h"
#include "common/searchtexts.h"
#include "history/resultfile.h"
#include "history/resultfilename.h"

#include <unistd.h>

namespace vx {

std::optional<std::string> entryCaption(std::string_view entry)
{
    // Shorter entries have no character at position 10; an entry of exactly 10 characters gives a
    // caption of at most one character.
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
    // historyDir is joined to the name as it stands, so it has to end in a slash; a line failing
    // either test is dropped and the rest keep their order.
    for (const std::string &line : splitResultLines(*bytes))
        if (isPlainFileName(line) && fileExists(historyDir + line))
            items.push_back({line, wordPartOfName(line)});
    return items;
}

void DeleteHistoryFiles(const ProgramDir &dir)
{
    const std::string historyDir = dir.historyDir();
    // The results of unlink are ignored: a file already gone or not removable is passed over and
    // the others are still tried.
    for (const std::string &name : listResultFiles(historyDir))
        ::unlink((historyDir + name).c_str());
    ::unlink(dir.historyListFile().c_str());
    ::unlink(dir.openHistoryFile().c_str());
}

namespace {

// A note's label and text, as keys of welcomePageKeys().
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

// Columns a text takes in a monospace font: East Asian characters take two.
size_t columnsOf(std::string_view text)
{
    size_t columns = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length and the loop steps over all of it; U+4E2D is E4
        // B8 AD, length 3, and 0xE4 is at least 0xE1, so it counts 2 columns.
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        columns += c >= 0xE1 && length >= 3 ? 2 : 1; // from U+1000 on
        i += length;
    }
    return columns;
}

std::string noteLine(const LanguageTexts &texts, const Note &note)
{
    std::string label = texts[note.label];
    // A label of four East Asian characters takes 8 columns and gets 7 spaces; one already 15
    // columns or wider gets none, as min keeps the subtraction from going below zero.
    label.append(15 - std::min<size_t>(15, columnsOf(label)), ' ');
    return "    " + label + ": " + texts[note.text];
}

} // namespace

std::vector<std::string> welcomePageLines()
{
    return welcomePageLines(LanguageTexts(welcomePageKeys()));
}

std::vector<std::string> welcomePageLines(const LanguageTexts &texts)
{
    constexpr const char *kernel = "Wel06", *gui = "Wel07", *compiler = "Wel08",
                         *schedule = "Wel09";
    const std::vector<Version> versions = {
        {"0.72", {{kernel, "Wel10"}, {gui, "Wel11"}}},
        {"0.7", {{kernel, "Wel12"}, {gui, "Wel13"}}},
        {"0.6", {{kernel, "Wel14"}, {gui, "Wel15"}, {compiler, "Wel16"}}},
        {"0.5", {{kernel, "Wel17"}, {gui, "Wel18"}, {compiler, "Wel19"}}},
        {"0.4",
         {{kernel, "Wel20"},
          {gui, "Wel21"},
          {compiler, "Wel22"},
          {schedule, "Wel23"},
          {schedule, "Wel24"}}},
        {"0.3", {{kernel, "Wel25"}, {gui, "Wel26"}, {compiler, "Wel27"}}},
        {"0.2", {{kernel, "Wel28"}, {gui, "Wel29"}, {compiler, "Wel27"}}},
        {"0.1", {{kernel, "Wel30"}, {gui, "Wel31"}, {compiler, "Wel27"}}},
    };
    // A blank, the indented title, a blank, the intro and a blank; then each version's heading,
    // note lines and a blank; then one more blank and three closing paragraphs, each followed by a
    // blank.
    std::vector<std::string> lines = {"", "    " + texts["Wel00"], "", texts["Wel01"], ""};
    for (const Version &v : versions) {
        lines.push_back("   " + fillForm(texts["Wel02"], {v.number}));
        for (const Note &n : v.notes)
            lines.push_back(noteLine(texts, n));
        lines.emplace_back();
    }
    lines.emplace_back();
    for (const char *heading : {"Wel03", "Wel04", "Wel05"}) {
        lines.push_back(texts[heading]);
        lines.emplace_back();
    }
    return lines;
}

std::string historyCountText(int count, std::string_view form)
{
    return fillForm(form, {std::to_string(count)});
}

} // namespace vx
