#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The forms of the lines that close a search's result, "%1" and "%2" standing for the values.
// The defaults are the console's (and a window without a language file); the window takes
// them from its language file.
struct SummaryTexts
{
    std::string found = "搜尋完成，共找到 \"%1\"  %2  次。";
    std::string notFound = "搜尋完成，沒找到符合的 \"%1\"。";
    std::string stopped = "搜尋已停止，停止前共找到 \"%1\"  %2  次。";
    std::string time = "本次搜尋花費 %1 秒。";
    std::string notRead = "有 %1 個檔案或資料夾無法讀取：";
};

class ProgramDir;

// The forms in the language of the home's Language setting (the default language without a
// settings file), the texts a window on that home writes: so one history reads in one
// language, whoever saved its results.
SummaryTexts homeSummaryTexts(const ProgramDir &dir);

// The summary line: what was found, or, for a search stopped before its end, that it was
// stopped and what it had found until then.
std::string searchSummaryLine(const std::string &searchText, int64_t found, bool stopped = false,
                              const SummaryTexts &texts = {});
std::string searchTimeLine(int64_t milliseconds, const SummaryTexts &texts = {});
// Heads the list of files and folders a search could not read, one "PATH: reason" line each.
std::string notReadLine(int64_t count, const SummaryTexts &texts = {});

// Seconds as the time line writes them: up to 15 significant digits, no trailing zeros.
std::string formatSeconds(int64_t milliseconds);

// `form` with "%1".."%9" replaced by the values, in one pass: a value that itself holds "%2"
// (a search text) stays as it is. "%%" is a percent sign; any other "%" stays.
std::string fillForm(std::string_view form, std::initializer_list<std::string_view> values);
