#include "engine/hitmarker.h"

#include "common/bytes.h"

namespace {

std::string preparedWords(const std::string &words, bool caseSensitive)
{
    std::string text(vx::trimControl(words));
    return caseSensitive ? text : vx::toAsciiLower(text);
}

} // namespace

HitMarker::HitMarker(const std::string &words, bool caseSensitive, bool wholeWord, bool regex)
    : m_matcher(regex ? std::string() : preparedWords(words, caseSensitive), caseSensitive,
                wholeWord)
{
    if (regex)
        m_regex = std::make_unique<const RegexMatcher>(std::string(vx::trimControl(words)),
                                                       caseSensitive, wholeWord);
}

bool HitMarker::empty() const
{
    return m_regex ? !m_regex->ok() : m_matcher.pattern().empty();
}

std::vector<HitMarker::Range> HitMarker::marks(std::string_view text) const
{
    std::vector<Range> ranges;
    if (m_regex) {
        m_regex->forEachMatch(text, [&](const RegexMatch &m) {
            if (m.end > m.start)
                ranges.push_back({m.start, m.end});
            return true;
        });
        return ranges;
    }
    const size_t size = m_matcher.pattern().size();
    if (size == 0)
        return ranges;
    for (size_t at = m_matcher.find(text, 0); at != std::string_view::npos;
         at = m_matcher.find(text, at + size))
        ranges.push_back({at, at + size});
    return ranges;
}

std::vector<HitMarker::Range> HitMarker::hitLineMarks(std::string_view line) const
{
    const size_t start = hitContextStart(line);
    if (start == std::string_view::npos)
        return {};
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
    if (i == digits || line.substr(i, 3) != "): ")
        return std::string_view::npos;
    return i + 3;
}
