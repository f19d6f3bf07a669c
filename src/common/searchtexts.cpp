#include "common/searchtexts.h"

#include <cstdio>

std::string searchSummaryLine(const std::string &searchText, int64_t found)
{
    if (found > 0)
        return "搜尋完成，共找到 \"" + searchText + "\"  " + std::to_string(found) + "  次。";
    return "搜尋完成，沒找到符合的 \"" + searchText + "\"。";
}

std::string notReadLine(int64_t count)
{
    return "有 " + std::to_string(count) + " 個檔案或資料夾無法讀取：";
}

std::string searchTimeLine(int64_t milliseconds)
{
    return "本次搜尋花費 " + formatSeconds(milliseconds) + " 秒。";
}

std::string formatSeconds(int64_t milliseconds)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", double(milliseconds) / 1000.0);
    return buf;
}
