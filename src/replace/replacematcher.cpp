/*
 * Finds a search's hits again in a text and, for a regular expression, recovers what each hit
 * captured; expandReplacement then turns "$N" in a replacement into those captures. Hits come from
 * the finder the factory builds. For a pattern, a second RE2 compiled from the same text matches
 * each hit's span again to read groups 1..9. The returned views point into the text given to
 * matches, so that text must outlive them.
 */
#include "replace/replacematcher.h"

#include "common/bytes.h"
#include "engine/hitfinderfactory.h"
#include "engine/regexmatcher.h"

#include <re2/re2.h>

namespace {

// Caps groups at 9, the most that a one-digit "$N" can name and that Match::groups holds beside
// group 0.
constexpr int kMaxGroup = 9;

ReplaceMatcher::Match matchAt(std::string_view text, uint64_t line, size_t begin, size_t end)
{
    ReplaceMatcher::Match match;
    match.line = line;
    match.begin = begin;
    match.end = end;
    match.groups[0] = text.substr(begin, end - begin);
    match.groupCount = 1;
    return match;
}

} // namespace

ReplaceMatcher::ReplaceMatcher(const std::string &words, bool caseSensitive, bool wholeWord,
                               bool regex)
    : m_finder(makeHitFinder(wordsRequest(words, caseSensitive, wholeWord, regex)))
{
    if (!regex)
        return;
    RE2::Options options;
    options.set_log_errors(false);
    options.set_case_sensitive(caseSensitive);
    // Keeps a match within one line, matching the line-by-line finder.
    options.set_never_nl(true);
    options.set_max_mem(int64_t(64) << 20);
    const std::string text(vx::trimControl(words));
    // The non-capturing wrapper keeps the user's first group as group 1, and any top-level
    // alternation stays inside it.
    m_groups = std::make_unique<re2::RE2>("(?m)(?:" + text + ")", options);
}

ReplaceMatcher::~ReplaceMatcher() = default;

bool ReplaceMatcher::ok() const
{
    // If the group pattern fails to compile, the whole matcher counts as not usable, and matches()
    // returns nothing.
    return m_finder->usable() && (!m_groups || m_groups->ok());
}

const HitFinder &ReplaceMatcher::finder() const
{
    return *m_finder;
}

std::vector<ReplaceMatcher::Match> ReplaceMatcher::matches(std::string_view text) const
{
    std::vector<Match> found;
    if (!ok())
        return found;
    if (!m_groups) {
        m_finder->forEachHit(text, [&](uint64_t line, size_t pos, size_t end) {
            found.push_back(matchAt(text, line, pos, end));
            return true;
        });
        return found;
    }
    // The factory makes a regular expression's matcher for a pattern.
    const auto &regex = static_cast<const RegexMatcher &>(*m_finder);
    // A pattern with 12 groups gives 10 pieces: the whole match plus groups 1..9.
    const int groups = std::min(m_groups->NumberOfCapturingGroups(), kMaxGroup);
    std::vector<re2::StringPiece> pieces(size_t(groups) + 1);
    regex.forEachMatch(text, [&](const RegexMatch &m) {
        Match match = matchAt(text, m.line, m.start, m.end);
        // The same span matched again on its own line, anchored at both ends, gives the groups
        // of that match; "^", "$" and "\b" still see the whole line around it.
        const re2::StringPiece line(text.data() + m.lineStart, m.lineEnd - m.lineStart);
        if (m_groups->Match(line, m.start - m.lineStart, m.end - m.lineStart, RE2::ANCHOR_BOTH,
                            pieces.data(), int(pieces.size()))) {
            for (int g = 1; g <= groups; ++g) {
                const re2::StringPiece &piece = pieces[size_t(g)];
                // A null piece means the group took no part in the match.
                match.groups[size_t(g)] = piece.data()
                                              ? std::string_view(piece.data(), piece.size())
                                              : std::string_view();
            }
            // If the anchored match fails, groupCount stays 1, so only "$0" expands.
            match.groupCount = size_t(groups) + 1;
        }
        found.push_back(match);
        return true;
    });
    return found;
}

std::string expandReplacement(std::string_view replacement,
                              std::span<const std::string_view> groups)
{
    std::string out;
    out.reserve(replacement.size());
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        // A '$' at the very end is copied as it stands.
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const char next = replacement[i + 1];
        if (next == '$') {
            out += '$';
            ++i;
        } else if (next >= '0' && next <= '9') {
            // Only one digit is read: "$12" gives group 1 followed by a literal "2".
            const size_t group = size_t(next - '0');
            if (group < groups.size())
                out += groups[group];
            ++i;
        } else {
            // The '$' stays, and the next character is handled on the next pass.
            out += c;
        }
    }
    return out;
}
