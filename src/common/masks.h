#pragma once

#include <string>
#include <string_view>

// File-name masks: "*" any run of bytes (also none), "?" exactly one byte, every other byte
// itself. Callers upper-case name and list (ASCII) before matching; these compare bytes.

// A list is masks each followed by ";" ("*.c;*.h;"); text after the last ";" is no mask.
// An entry that is exactly "*.*" matches every name, dotless ones too; "*.*x" and the like
// are ordinary masks.
// An empty mask matches nothing.
bool MatchMaskList(std::string_view name, std::string_view list);

// The whole name must match the mask. An empty mask matches nothing.
bool MatchMask(std::string_view name, std::string_view mask);

struct SingleMaskResult
{
    bool single;
    std::string mask; // the one mask, or "*.*" when the list holds several
};

// Whether a list holds exactly one mask ("*.c" or "*.c;"), and which.
SingleMaskResult SingleMask(std::string_view list);

// The test a scanner applies to one listed name: the name and the list are upper-cased, and
// a list without a trailing ";" gets one.
bool nameMatchesMasks(std::string_view name, std::string_view list);
