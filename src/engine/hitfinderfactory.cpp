/*
 * Turns a request's words and flags into a matcher. Searches use makeHitFinder directly, and
 * HitMarker goes through wordsRequest first, so marks are found the way the search found its hits.
 */
#include "engine/hitfinderfactory.h"

#include "common/bytes.h"
#include "engine/regexmatcher.h"
#include "engine/textmatcher.h"

std::string preparedWords(const SearchRequest &request)
{
    std::string text(vx::trimControl(request.option.SearchText));
    // A pattern keeps its case: "\W" is no "\w".
    if (!request.flags.CaseSenstive && !request.flags.Regex)
        text = vx::toAsciiLower(text);
    return text;
}

std::unique_ptr<const HitFinder> makeHitFinder(const SearchRequest &request)
{
    const bool caseSensitive = request.flags.CaseSenstive != 0;
    const bool wholeWord = request.flags.Word != 0;
    if (request.flags.Regex)
        return std::make_unique<const RegexMatcher>(preparedWords(request), caseSensitive,
                                                    wholeWord);
    return std::make_unique<const TextMatcher>(preparedWords(request), caseSensitive, wholeWord);
}

SearchRequest wordsRequest(const std::string &words, bool caseSensitive, bool wholeWord, bool regex)
{
    // Fields other than the words and the three flags keep SearchRequest's defaults.
    SearchRequest request;
    request.option.SearchText = words;
    request.flags.CaseSenstive = caseSensitive ? 1 : 0;
    request.flags.Word = wholeWord ? 1 : 0;
    request.flags.Regex = regex ? 1 : 0;
    return request;
}
