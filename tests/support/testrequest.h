#pragma once

#include "common/searchparam.h"

#include <string>

// A content search of dir for text over masks, as most tests want it: subfolders searched,
// case ignored, no progress lines. Tests change the fields they are about.
inline SearchRequest testRequest(const std::string &dir, const std::string &text,
                                 const std::string &masks = "*.txt")
{
    SearchRequest r;
    r.option.SearchText = text;
    r.option.SearchPath = dir;
    r.option.SearchExt = masks;
    r.option.DisplayInfoLevel = 0;
    r.flags.SubDir = 1;
    return r;
}
