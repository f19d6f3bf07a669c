#pragma once

#include <cstdint>
#include <string>

// The two lines that close every search's result: the summary and the time taken.
std::string searchSummaryLine(const std::string &searchText, int64_t found);
std::string searchTimeLine(int64_t milliseconds);
// Heads the list of files and folders a search could not read, one "PATH: reason" line each.
std::string notReadLine(int64_t count);

// Seconds as the time line writes them: up to 15 significant digits, no trailing zeros.
std::string formatSeconds(int64_t milliseconds);
