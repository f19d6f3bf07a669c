#pragma once

#include "common/ioresult.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LanguageTexts;
class ProgramDir;

// The history operations around the list that need no window.

namespace vx {

// The tab caption of a picked entry: the characters from position 10 up to the first blank
// after them (or the end), blanks trimmed; for a normal search its first word. Nothing for
// an entry shorter than 10 characters.
std::optional<std::string> entryCaption(std::string_view entry);

// OpenHistory.txt: the page's history names in page order ("VX_Empty" for a page without a
// result file).
IoResult writeOpenHistory(const std::string &path, const std::vector<std::string> &pageNames);
// The result files to show again: each line naming an existing file in historyDir, in order,
// with its caption (the word part of the name). "VX_Empty", empty lines and names that are
// not plain file names are passed over.
struct ReopenItem
{
    std::string fileName;
    std::string caption;
};
std::vector<ReopenItem> readOpenHistory(const std::string &path, const std::string &historyDir);

// Deletes every "*.vx" file of the history directory, HistoryList.txt and OpenHistory.txt;
// files only, nothing reported.
void DeleteHistoryFiles(const ProgramDir &dir);

// The lines of the welcome page, in the words of `texts` (a reading of welcomePageKeys()); the
// first form in the default words.
std::vector<std::string> welcomePageLines();
std::vector<std::string> welcomePageLines(const LanguageTexts &texts);
// The status text after the welcome page: `form` with "%1" the count.
std::string historyCountText(int count, std::string_view form = "目前已有 %1 個歷史檔");

} // namespace vx
