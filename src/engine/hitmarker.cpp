/*
 * Builds the search's matcher from typed words and reports byte ranges of its nonempty hits.
 * hitLineMarks finds where a hit line's context starts, searches only that part and shifts the
 * ranges back to offsets in the whole line.
 */
#include "engine/hitmarker.h"

#include "engine/hitfinderfactory.h"

HitMarker::HitMarker(const std::string &words, bool caseSensitive, bool wholeWord, bool regex)
    : m_finder(makeHitFinder(wordsRequest(words, caseSensitive, wholeWord, regex)))
{}

bool HitMarker::empty() const
{
    // True when the words are empty or the pattern is not valid.
    return !m_finder->usable();
}

std::vector<HitMarker::Range> HitMarker::marks(std::string_view text) const
{
    std::vector<Range> ranges;
    m_finder->forEachHit(text, [&](uint64_t, size_t begin, size_t end) {
        // An empty match has nothing to mark.
        if (end > begin)
            ranges.push_back({begin, end});
        // Returning true lets the visit run through every hit.
        return true;
    });
    return ranges;
}

std::vector<HitMarker::Range> HitMarker::hitLineMarks(std::string_view line) const
{
    const size_t start = hitContextStart(line);
    if (start == std::string_view::npos)
        return {};
    // For "   (12): abc", the context starts at 9, so a hit at [0, 3) in "abc" becomes [9, 12).
    std::vector<Range> ranges = marks(line.substr(start));
    for (Range &r : ranges) {
        r.begin += start;
        r.end += start;
    }
    return ranges;
}

size_t hitContextStart(std::string_view line)
{
    constexpr std::string_view head = "   (";
    if (!line.starts_with(head))
        return std::string_view::npos;
    size_t i = head.size();
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    // A line with no digits after "   (", or without "): " after them, is not a hit line.
    if (i == digits || line.substr(i, 3) != "): ")
        return std::string_view::npos;
    return i + 3;
}
