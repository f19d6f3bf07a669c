#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

// Result files are named date + "_" + word part + sequence number + ".vx":
// 20040305_open_file00.vx, then 01 to 09, 10, 11, ... 100 and upwards.

namespace vx {

// The local date of t as eight digits YYYYMMDD.
std::string resultFileDate(time_t t);
// The search words with each of ' ', '*', '/', ':', '<', '>', '?', '\' and '|' replaced by "_";
// every other byte as it is.
std::string resultWordPart(std::string_view words);
// "00".."09", then "10", "11"...
std::string sequenceText(int n);
// The name for one sequence number. A word part too long for a file name (255 bytes) is cut
// at a UTF-8 character boundary so that the whole name fits; names that fit are unchanged.
std::string resultFileName(std::string_view date, std::string_view words, int n);
// The first name of that date and words not yet taken in historyDir: no entry of that name
// there (a dangling link included), and not `alsoTaken` by the caller (given the full path;
// for a file still being written).
std::string nextResultFileName(const std::string &historyDir, std::string_view words,
                               std::string_view date,
                               const std::function<bool(const std::string &)> &alsoTaken = {});

// The word part back from a name: characters 10 onward, less the last five; empty for names
// too short. Used as the caption of a reopened result page.
std::string wordPartOfName(std::string_view fileName);

} // namespace vx
