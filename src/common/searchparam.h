#pragma once

#include "common/textencoding.h"

#include <cstdint>
#include <string>
#include <string_view>

// The search request: what the search dialog edits, the settings file stores and the
// scanners get copies of. Strings are bytes (UTF-8 on Linux); nothing here is decoded.

struct TSearchOption
{
    std::string SearchText;       // the search text, or in a file-name search the name masks
    std::string SearchPath;       // start directory
    std::string SearchExt;        // mask list of the files to search
    std::string ProjectName;      // project list file name in the project directory; empty: none
    int32_t DisplayInfoLevel = 1; // 0 silent, 1 counters, 2 also progress lines; < 0 acts as 0

    bool operator==(const TSearchOption &) const = default;
};

enum class SearchKind : uint8_t {
    Contents = 0,
    FileNames = 1,
};

// Four bytes, lowest first, each 0 or 1; stored and passed on as one 32-bit word.
struct SearchFlags
{
    uint8_t CaseSenstive = 0;
    uint8_t Word = 0;
    uint8_t SubDir = 0;
    uint8_t UseFilter = 0;
    // The search text is a regular expression. Not part of the four-byte word: stored under
    // its own key, and results name it in their description line.
    uint8_t Regex = 0;

    uint32_t toWord() const
    {
        return uint32_t(CaseSenstive) | uint32_t(Word) << 8 | uint32_t(SubDir) << 16
               | uint32_t(UseFilter) << 24;
    }
    static SearchFlags fromWord(uint32_t w)
    {
        return {uint8_t(w & 0xff), uint8_t(w >> 8 & 0xff), uint8_t(w >> 16 & 0xff),
                uint8_t(w >> 24 & 0xff)};
    }
    bool operator==(const SearchFlags &) const = default;
};

// The file filter. Sizes are kilobytes; dates are "YYYY/MM/DD".
struct TOption3
{
    int32_t OutFiles = 0; // > 0: names matching OutFilesStr are excluded
    int32_t FDate = 0;    // 0 off, 1 after, 2 on, 3 before, 4 between (calendar days)
    int32_t FSize = 0;    // 0 off, 1 greater, 2 equal, 3 less, 4 between
    std::string OutFilesStr;
    std::string FDateStr1 = "0000/00/00";
    std::string FDateStr2 = "0000/00/00";
    float FSizeStr1 = 0;
    float FSizeStr2 = 0;

    bool operator==(const TOption3 &) const = default;
};

// Documents (PDF, Word, OpenDocument, EPUB) searched for their text, archives for their
// members, instead of as bytes. Off unless asked for, so a plain search stays as fast.
struct ContentReaders
{
    bool documents = false;
    bool archives = false;

    bool any() const { return documents || archives; }
    bool operator==(const ContentReaders &) const = default;
};

// Everything a scanner needs to run one search.
struct SearchRequest
{
    TSearchOption option;
    TOption3 filter;
    SearchFlags flags;
    SearchKind kind = SearchKind::Contents;
    vx::EncodingMode encoding; // how file contents are searched; "bytes" unless set
    ContentReaders readers;
};

// "abc in /src/*.c;*.h": the head of the first line of every result page and result file; the
// whole line, with the marks of the options that change a result, is requestDescription's
// (history/requestidentity.h). With `regex`, the line ends in kRegexMark.
std::string descriptionLine(const TSearchOption &option, SearchKind kind, bool regex = false);
inline constexpr const char *kRegexMark = "  [regex]";
// A start directory as searches use it: a relative one joined to the current directory and
// its "." and ".." steps resolved, so that the paths of a result stay valid wherever it is
// opened; an absolute or empty one unchanged.
std::string absoluteSearchPath(const std::string &path);
// The search text at the head of a description line: what comes before its first " in /"
// (the start directory is absolute); empty when there is none.
std::string searchTextOfDescription(std::string_view line);
