#pragma once

#include "common/searchparam.h"

#include <string>
#include <string_view>

// What tells one search from another in the history. The description line of a result names
// everything that changes the result: the text, the directory and the masks ("abc in
// /src/*.c"), then, after two blanks, a mark for each option that differs from a fresh
// window's defaults, in this order:
//
//   [case] [word] [subdirs] [encoding: big5] [documents] [archives]
//   [filter: not *.o, after 2024/01/01, > 100 KB] [project: sys] [regex]
//
// A line without marks is a default request (case folded, whole words off, no sub-directories,
// automatic encoding, no filter, no project, a plain text), which is what every result file
// written before the marks existed is taken for. A file-name search marks only what changes
// which names it lists. The marks are the same in every language: they identify a request.

namespace vx {

// The description line of a request, with its marks.
std::string requestDescription(const SearchRequest &request);

// What the file filter leaves out, as the description and the window show it ("not *.o, after
// 2024/01/01, > 100 KB"); empty when the filter is off or has no condition the search applies.
std::string filterSummary(const TOption3 &filter, bool useFilter = true);

// The options a description line names, read back from a result file of any age.
struct DescriptionMarks
{
    bool caseSensitive = false;
    bool word = false;
    bool regex = false;
    bool documents = false; // documents were searched for their text, archives for members
    bool archives = false;
    std::string filter;  // the filter's summary; empty without a filter mark
    size_t baseSize = 0; // the line without its marks: text, " in ", directory and masks
};
DescriptionMarks readDescriptionMarks(std::string_view line);

// The directory a description line names ("/src/" of "abc in /src/*.c"), as typed: it may be
// relative in a result file written before searches made it absolute. Empty when the line
// names none.
std::string descriptionDirectory(std::string_view line);

} // namespace vx
