#pragma once

#include "common/searchparam.h"
#include "engine/hitfinder.h"

#include <memory>
#include <string>

// The one way a request's words become a matcher, for searches and for the marks of what they
// found alike: the words trimmed of bytes <= 0x20; a regular expression when the request says
// so, else a literal that, without case sensitivity, is folded to ASCII lower case; whole word
// as asked.
std::unique_ptr<const HitFinder> makeHitFinder(const SearchRequest &request);

// The words as that matcher takes them: trimmed, and a literal folded where case does not
// matter.
std::string preparedWords(const SearchRequest &request);

// A request for a content search of `words` with these options, for callers that hold them
// one by one.
SearchRequest wordsRequest(const std::string &words, bool caseSensitive, bool wholeWord,
                           bool regex);
