#include "replace/replacematcher.h"

#include "common/bytes.h"

#include <re2/re2.h>

namespace {

constexpr int kMaxGroup = 9;

} // namespace

ReplaceMatcher::ReplaceMatcher(const std::string &words, bool caseSensitive, bool wholeWord,
                               bool regex)
{
    const std::string text(vx::trimControl(words));
    if (!regex) {
        m_text = std::make_unique<TextMatcher>(caseSensitive ? text : vx::toAsciiLower(text),
                                               caseSensitive, wholeWord);
        return;
    }
    m_regex = std::make_unique<RegexMatcher>(text, caseSensitive, wholeWord);
    RE2::Options options;
    options.set_log_errors(false);
    options.set_case_sensitive(caseSensitive);
    options.set_never_nl(true);
    options.set_max_mem(int64_t(64) << 20);
    m_groups = std::make_unique<re2::RE2>("(?m)(?:" + text + ")", options);
}

ReplaceMatcher::~ReplaceMatcher() = default;

bool ReplaceMatcher::ok() const
{
    return m_text ? !m_text->pattern().empty() : m_regex->ok() && m_groups->ok();
}

const HitFinder &ReplaceMatcher::finder() const
{
    return m_text ? static_cast<const HitFinder &>(*m_text) : *m_regex;
}

std::vector<ReplaceMatcher::Match> ReplaceMatcher::matches(std::string_view text) const
{
    std::vector<Match> found;
    if (!ok())
        return found;
    if (m_text) {
        const size_t size = m_text->pattern().size();
        m_text->forEachHit(text, [&](uint64_t line, size_t pos) {
            found.push_back({line, pos, pos + size, {std::string(text.substr(pos, size))}});
            return true;
        });
        return found;
    }
    const int groups = std::min(m_groups->NumberOfCapturingGroups(), kMaxGroup);
    std::vector<re2::StringPiece> pieces(size_t(groups) + 1);
    m_regex->forEachMatch(text, [&](const RegexMatch &m) {
        Match match{m.line, m.start, m.end, {std::string(text.substr(m.start, m.end - m.start))}};
        // The same span matched again on its own line, anchored at both ends, gives the groups
        // of that match; "^", "$" and "\b" still see the whole line around it.
        const re2::StringPiece line(text.data() + m.lineStart, m.lineEnd - m.lineStart);
        if (m_groups->Match(line, m.start - m.lineStart, m.end - m.lineStart, RE2::ANCHOR_BOTH,
                            pieces.data(), int(pieces.size()))) {
            for (int g = 1; g <= groups; ++g)
                match.groups.emplace_back(pieces[size_t(g)].data() ? pieces[size_t(g)]
                                                                   : re2::StringPiece());
        }
        found.push_back(std::move(match));
        return true;
    });
    return found;
}

std::string expandReplacement(std::string_view replacement, const std::vector<std::string> &groups)
{
    std::string out;
    out.reserve(replacement.size());
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const char next = replacement[i + 1];
        if (next == '$') {
            out += '$';
            ++i;
        } else if (next >= '0' && next <= '9') {
            const size_t group = size_t(next - '0');
            if (group < groups.size())
                out += groups[group];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
