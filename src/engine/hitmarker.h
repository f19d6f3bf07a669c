#pragma once

#include "engine/hitfinder.h"
#include "engine/regexmatcher.h"
#include "engine/textmatcher.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where a search's text occurs in the lines it produced, so a view can mark it: with the
// matcher of the search (case and whole word as searched), only in the context of a hit line
// "   (N): context", never in the description, path or summary lines.
class HitMarker
{
public:
    struct Range
    {
        size_t begin;
        size_t end;

        bool operator==(const Range &) const = default;
    };

    // The words as they were typed; trimmed and folded as the search does. With `regex` they
    // are a regular expression, marked where it matches.
    HitMarker(const std::string &words, bool caseSensitive, bool wholeWord, bool regex = false);

    bool empty() const;
    // Byte ranges of the occurrences in the context of a hit line; none for other lines.
    std::vector<Range> hitLineMarks(std::string_view line) const;
    // Byte ranges of every occurrence in `text` (a line of a file).
    std::vector<Range> marks(std::string_view text) const;

private:
    std::unique_ptr<const HitFinder> m_finder;
};

// Where the context of a hit line "   (N): context" starts; npos for any other line.
size_t hitContextStart(std::string_view line);
