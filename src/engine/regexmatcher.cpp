#include "engine/regexmatcher.h"

#include "common/bytes.h"

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr size_t kSlice = size_t(1) << 20; // checkpoint interval of a long buffer
// The ASCII bytes that are not word bytes; the rest of ASCII and every byte >= 0x80 are.
constexpr const char *kNonWord = R"([\x00-\x2f\x3a-\x40\x5b-\x5e\x60\x7b-\x7f])";

// Candidate lines this close together go to the engine in one call, up to this much text: a
// call costs about as much as scanning a hundred bytes, and a long run of text must still
// reach the checkpoint in time.
constexpr size_t kJoinGap = 128;
constexpr size_t kMaxRegion = size_t(64) << 10;

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The start of the line that holds `pos`, not before `from`.
size_t lineStartOf(std::string_view buffer, size_t from, size_t pos)
{
    const char *d = buffer.data();
    const void *lf = ::memrchr(d + from, '\n', pos - from);
    const size_t start = lf ? size_t(static_cast<const char *>(lf) - d) + 1 : from;
    const void *cr = ::memrchr(d + start, '\r', pos - start);
    return cr ? size_t(static_cast<const char *>(cr) - d) + 1 : start;
}

// The ends of the lines that hold ascending offsets of one buffer: the next LF is remembered,
// so a buffer without one (or with CR breaks only) is not searched again for each line.
class LineEnds
{
public:
    explicit LineEnds(std::string_view buffer)
        : m_buffer(buffer)
    {}
    // The first CR or LF at or after `pos`, or the buffer's end.
    size_t from(size_t pos)
    {
        const char *d = m_buffer.data();
        if (m_lf == std::string_view::npos || m_lf < pos) {
            const void *lf = std::memchr(d + pos, '\n', m_buffer.size() - pos);
            m_lf = lf ? size_t(static_cast<const char *>(lf) - d) : m_buffer.size();
        }
        const void *cr = std::memchr(d + pos, '\r', m_lf - pos);
        return cr ? size_t(static_cast<const char *>(cr) - d) : m_lf;
    }

private:
    std::string_view m_buffer;
    size_t m_lf = std::string_view::npos;
};

// One step past `pos`, over a whole UTF-8 character, so an empty match never splits one.
size_t nextCharacter(std::string_view text, size_t pos)
{
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

RE2::Options engineOptions(bool caseSensitive)
{
    RE2::Options options;
    options.set_log_errors(false);
    options.set_case_sensitive(caseSensitive);
    // A match never crosses a line, even through "\s" or "[^a]".
    options.set_never_nl(true);
    options.set_max_mem(int64_t(64) << 20);
    return options;
}

// The longest run of bytes that every match holds, as ASCII lower case. The engine's prefilter
// names the literals ("atoms") a match may need; an atom without which the pattern can never
// pass is required. Pieces are cut at bytes the SIMD scan cannot fold safely: non-ASCII, line
// breaks, and where case folding may apply "k" and "s" (Unicode folds the Kelvin sign and the
// long s onto them). `longestAtom` gets the longest required atom uncut.
std::string findRequiredLiteral(const std::string &pattern, bool caseSensitive,
                                std::string &longestAtom)
{
    re2::FilteredRE2 filter(2);
    int id = 0;
    if (filter.Add(pattern, engineOptions(caseSensitive), &id) != RE2::NoError)
        return {};
    std::vector<std::string> atoms;
    filter.Compile(&atoms);
    const bool mayFold = !caseSensitive || pattern.find("(?") != std::string::npos;
    std::string best;
    for (size_t i = 0; i < atoms.size(); ++i) {
        std::vector<int> others;
        for (size_t j = 0; j < atoms.size(); ++j)
            if (j != i)
                others.push_back(int(j));
        std::vector<int> passing;
        filter.AllPotentials(others, &passing);
        if (!passing.empty())
            continue;
        if (atoms[i].size() > longestAtom.size())
            longestAtom = atoms[i];
        std::string piece;
        for (const char c : atoms[i] + '\x80') {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80 || isBreak(c) || (mayFold && (c == 'k' || c == 's'))) {
                if (piece.size() > best.size())
                    best = piece;
                piece.clear();
            } else {
                piece += c;
            }
        }
    }
    return best;
}

// The longest run of plain ASCII characters, as written, that every match holds: a run at the
// pattern's top level (outside groups and classes, with no alternation there) that no repetition
// applies to. Empty where flags or quoting could change what the characters mean. A
// case-sensitive scan for it passes far fewer lines than one for the folded literal.
std::string findCasedLiteral(std::string_view p)
{
    if (p.find("(?") != std::string_view::npos || p.find("\\Q") != std::string_view::npos)
        return {};
    const size_t n = p.size();
    std::string best, run;
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    int depth = 0;
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == '[') {
            endRun();
            size_t j = i + 1;
            if (j < n && p[j] == '^')
                ++j;
            if (j < n && p[j] == ']')
                ++j;
            while (j < n && p[j] != ']') {
                if (p[j] == '\\') {
                    j += 2;
                } else if (p[j] == '[' && j + 1 < n && p[j + 1] == ':') {
                    const size_t close = p.find(":]", j + 2);
                    if (close == std::string_view::npos)
                        return {};
                    j = close + 2;
                } else {
                    ++j;
                }
            }
            if (j >= n)
                return {};
            i = j + 1;
        } else if (c == '\\') {
            if (i + 1 >= n)
                return {};
            const auto e = static_cast<unsigned char>(p[i + 1]);
            i += 2;
            if (std::isalnum(e)) {
                // A class, an assertion or a character code, with what belongs to it.
                endRun();
                if ((e == 'x' || e == 'p' || e == 'P') && i < n && p[i] == '{') {
                    const size_t close = p.find('}', i);
                    if (close == std::string_view::npos)
                        return {};
                    i = close + 1;
                } else if (e == 'x') {
                    i += 2;
                } else if (e == 'p' || e == 'P') {
                    i += 1;
                } else if (e >= '0' && e <= '7') {
                    for (int k = 0; k < 2 && i < n && p[i] >= '0' && p[i] <= '7'; ++k)
                        ++i;
                }
            } else if (depth == 0 && e > 0x20 && e < 0x7F) {
                run += char(e);
            } else {
                endRun();
            }
        } else if (c == '*' || c == '+' || c == '?' || c == '{') {
            // Repeats the atom before: a character of the run when the run is not empty.
            if (!run.empty())
                run.pop_back();
            endRun();
            if (c == '{') {
                const size_t close = p.find('}', i);
                i = close == std::string_view::npos ? n : close;
            }
            ++i;
        } else {
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            else if (c == '|' && depth == 0)
                return {};
            if (depth == 0 && c >= 0x20 && c < 0x7F && !std::strchr("()|.^$", c))
                run += char(c);
            else
                endRun();
            ++i;
        }
    }
    endRun();
    return depth == 0 ? best : std::string();
}

// The text a pattern stands for when it is plain text, its punctuation maybe escaped ("a\\.b"
// is "a.b"); nothing when any character means more than itself, or for a line break, which no
// match holds.
std::optional<std::string> plainText(std::string_view p)
{
    std::string text;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '\\') {
            if (++i == p.size())
                return std::nullopt;
            c = p[i];
            const auto e = static_cast<unsigned char>(c);
            if (e >= 0x80 || std::isalnum(e))
                return std::nullopt;
        } else if (std::strchr(".+*?()|[]{}^$", c) && c != 0) {
            return std::nullopt;
        }
        if (isBreak(c))
            return std::nullopt;
        text += c;
    }
    return text;
}

} // namespace

// Walks the matches of one buffer: counts lines, calls the visitor, checks for a stop. A line
// gets at most one hit of empty matches (a pattern such as "x*" matches between every two
// characters), and none when it has a non-empty match: an empty match waits until its line is
// known to have no other.
class RegexMatcher::Cursor
{
public:
    Cursor(std::string_view buffer, const Visitor &visit, const Checkpoint &checkpoint)
        : m_buffer(buffer)
        , m_visit(visit)
        , m_checkpoint(checkpoint)
    {}

    // False ends the search: the visitor had enough, or a stop.
    bool found(size_t lineStart, size_t lineEnd, size_t start, size_t end)
    {
        if (lineStart != m_lineStart) {
            if (!flush())
                return false;
            m_lineStart = lineStart;
            m_lineHasHit = false;
        }
        if (start == end) {
            if (!m_lineHasHit) {
                m_pending = {0, lineStart, lineEnd, start, end};
                m_hasPending = m_lineHasHit = true;
            }
            return true;
        }
        m_hasPending = false;
        m_lineHasHit = true;
        return visit({0, lineStart, lineEnd, start, end});
    }
    // Hands over the empty match still waiting; false when the visitor had enough.
    bool flush()
    {
        if (!m_hasPending)
            return true;
        m_hasPending = false;
        return visit(m_pending);
    }
    bool reached(size_t pos)
    {
        if (pos < m_nextCheck)
            return true;
        m_nextCheck = pos + kSlice;
        return !m_checkpoint || m_checkpoint();
    }
    size_t count() const { return m_count; }

private:
    bool visit(RegexMatch m)
    {
        if (m_ended)
            return false;
        m_line += countLineBreaks(m_buffer, m_counted, m.start);
        m_counted = m.start;
        ++m_count;
        m.line = m_line + 1;
        m_ended = !m_visit(m);
        return !m_ended;
    }

    std::string_view m_buffer;
    const Visitor &m_visit;
    const Checkpoint &m_checkpoint;
    uint64_t m_line = 0; // breaks before m_counted
    size_t m_counted = 0;
    size_t m_count = 0;
    size_t m_nextCheck = kSlice;
    size_t m_lineStart = std::string_view::npos; // the line of the latest match
    bool m_lineHasHit = false;                   // that line has a hit, maybe still pending
    bool m_hasPending = false;
    RegexMatch m_pending;
    bool m_ended = false; // the visitor had enough
};

RegexMatcher::RegexMatcher(std::string pattern, bool caseSensitive, bool wholeWord)
    : m_pattern(std::move(pattern))
    , m_wholeWord(wholeWord)
{
    // Line mode lets "^" and "$" hold at every LF of a whole buffer; a pattern that turns it
    // off or asks for the text's ends ("\A", "\z") is run line by line.
    m_wholeBufferAllowed = m_pattern.find("\\A") == std::string::npos
                           && m_pattern.find("\\z") == std::string::npos
                           && m_pattern.find("-m") == std::string::npos;
    std::string wrapped = "(?m)";
    if (m_wholeWord)
        wrapped
            += std::string("(?:^|") + kNonWord + ")((?:" + m_pattern + "))(?:" + kNonWord + "|$)";
    else
        wrapped += "(?:" + m_pattern + ")";
    m_re = std::make_unique<re2::RE2>(wrapped, engineOptions(caseSensitive));
    if (!m_re->ok())
        return;
    m_literal = findRequiredLiteral(m_pattern, caseSensitive, m_hint);
    // A pattern that is plain text hints with its own letters, as the literal mode does.
    if (RE2::QuoteMeta(m_pattern) == m_pattern)
        m_hint = caseSensitive ? m_pattern : vx::toAsciiLower(m_pattern);
    // Plain text is found by the literal matcher, with the same hits: as written when case
    // matters; without case only ASCII text without "k" and "s", which Unicode folding lets
    // other characters match too.
    if (const auto text = plainText(m_pattern); text && !text->empty()) {
        const bool ascii = std::all_of(text->begin(), text->end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (caseSensitive)
            m_plain.emplace(*text, true, m_wholeWord);
        else if (ascii && text->find_first_of("kKsS") == std::string::npos)
            m_plain.emplace(vx::toAsciiLower(*text), false, m_wholeWord);
    }
    const std::string cased = caseSensitive ? findCasedLiteral(m_pattern) : std::string();
    if (cased.size() >= 2 && cased.size() >= m_literal.size())
        m_prefilter.emplace(cased, true, false);
    else if (!m_literal.empty())
        m_prefilter.emplace(m_literal, false, false);
}

RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::ok() const
{
    return m_re->ok();
}

// Every match within `text`, whose first byte is buffer offset `base`; lineStart and lineEnd
// are given for a single line, else looked up per match (a whole buffer without CR).
namespace {

// No match starts before what `seek` returns for the position a search would start at (npos:
// none is left); it lets the engine skip text that cannot match.
struct NoSeek
{
    size_t operator()(size_t pos) const { return pos; }
};

template<typename Found, typename Seek = NoSeek>
bool eachMatch(const re2::RE2 &re, bool wholeWord, std::string_view text, Found &&found,
               Seek &&seek = {})
{
    const int group = wholeWord ? 1 : 0;
    re2::StringPiece sub[2];
    const re2::StringPiece piece(text.data(), text.size());
    size_t pos = 0;
    size_t lastEnd = std::string_view::npos;
    while (pos <= text.size()) {
        if (lastEnd != std::string_view::npos) {
            pos = seek(pos);
            if (pos == std::string_view::npos)
                break;
        }
        if (!re.Match(piece, pos, text.size(), RE2::UNANCHORED, sub, group + 1))
            break;
        const size_t start = size_t(sub[group].data() - text.data());
        const size_t end = start + sub[group].size();
        if (start == end && start == lastEnd) {
            if (start >= text.size())
                break;
            pos = nextCharacter(text, start);
            continue;
        }
        if (!found(start, end))
            return false;
        lastEnd = end;
        pos = end > start ? end : nextCharacter(text, start);
    }
    return true;
}

} // namespace

bool RegexMatcher::matchLine(std::string_view buffer, size_t lineStart, size_t lineEnd,
                             Cursor &cursor) const
{
    const std::string_view line = buffer.substr(lineStart, lineEnd - lineStart);
    return eachMatch(*m_re, m_wholeWord, line, [&](size_t start, size_t end) {
        return cursor.found(lineStart, lineEnd, lineStart + start, lineStart + end);
    });
}

bool RegexMatcher::matchWhole(std::string_view buffer, Cursor &cursor) const
{
    // The line of the latest match: the many matches of one long line look for its ends once.
    size_t lineStart = 0;
    size_t lineEnd = std::string_view::npos;
    return eachMatch(*m_re, m_wholeWord, buffer, [&](size_t start, size_t end) {
        if (start == buffer.size() && (start == 0 || buffer[start - 1] == '\n'))
            return false; // past the last line's break, or an empty buffer: no line there
        if (lineEnd == std::string_view::npos || start < lineStart || start > lineEnd) {
            const size_t before
                = start == 0 ? std::string_view::npos : buffer.rfind('\n', start - 1);
            lineStart = before == std::string_view::npos ? 0 : before + 1;
            lineEnd = std::min(buffer.find('\n', start), buffer.size());
        }
        return cursor.found(lineStart, lineEnd, start, end) && cursor.reached(end);
    });
}

size_t RegexMatcher::forEachMatch(std::string_view buffer, const Visitor &visit,
                                  const Checkpoint &checkpoint) const
{
    Cursor cursor(buffer, visit, checkpoint);
    if (!ok())
        return 0;
    const size_t size = buffer.size();
    if (m_prefilter) {
        eachCandidate(buffer, cursor);
        cursor.flush();
        return cursor.count();
    }
    if (m_wholeBufferAllowed && std::memchr(buffer.data(), '\r', size) == nullptr)
        matchWhole(buffer, cursor);
    else
        eachLine(buffer, cursor);
    cursor.flush();
    return cursor.count();
}

bool RegexMatcher::eachCandidate(std::string_view buffer, Cursor &cursor) const
{
    // Only lines that hold the required bytes can match. Lines split by LF alone whose
    // candidates lie close together are one region for the engine, as the whole-buffer pass
    // would see them.
    const size_t size = buffer.size();
    LineEnds ends(buffer);
    size_t pos = 0;
    while (pos < size) {
        const size_t hit = m_prefilter->find(buffer, pos);
        if (hit == std::string_view::npos)
            break;
        const size_t start = lineStartOf(buffer, pos, hit);
        size_t end = ends.from(hit);
        while (m_wholeBufferAllowed && end < size && buffer[end] == '\n'
               && end - start < kMaxRegion) {
            const size_t reach = std::min(size, end + kJoinGap + m_prefilter->pattern().size());
            const size_t next = m_prefilter->find(buffer.substr(0, reach), end);
            if (next == std::string_view::npos
                || std::memchr(buffer.data() + end, '\r', next - end) != nullptr)
                break;
            end = ends.from(next);
        }
        if (!matchRegion(buffer, start, end, cursor) || !cursor.reached(end))
            return false;
        pos = end;
    }
    return true;
}

bool RegexMatcher::matchRegion(std::string_view buffer, size_t regionStart, size_t regionEnd,
                               Cursor &cursor) const
{
    const std::string_view region = buffer.substr(regionStart, regionEnd - regionStart);
    // After a match, the next one holds the next required bytes, on their line or a later one.
    auto seek = [&](size_t pos) {
        const size_t hit = m_prefilter->find(region, pos);
        return hit == std::string_view::npos ? hit : lineStartOf(region, pos, hit);
    };
    // The line of the latest match, within the region (whose breaks are all LF).
    size_t lineStart = 0;
    size_t lineEnd = std::string_view::npos;
    return eachMatch(
        *m_re, m_wholeWord, region,
        [&](size_t start, size_t end) {
            if (lineEnd == std::string_view::npos || start < lineStart || start > lineEnd) {
                lineStart = lineStartOf(region, 0, start);
                const void *lf = std::memchr(region.data() + start, '\n', region.size() - start);
                lineEnd
                    = lf ? size_t(static_cast<const char *>(lf) - region.data()) : region.size();
            }
            return cursor.found(regionStart + lineStart, regionStart + lineEnd, regionStart + start,
                                regionStart + end)
                   && cursor.reached(regionStart + end);
        },
        seek);
}

bool RegexMatcher::eachLine(std::string_view buffer, Cursor &cursor) const
{
    const size_t size = buffer.size();
    // A break at the very end ends the last line; no empty line follows it, and an empty
    // buffer has no line.
    for (size_t lineStart = 0; lineStart < size;) {
        size_t lineEnd = lineStart;
        while (lineEnd < size && !isBreak(buffer[lineEnd]))
            ++lineEnd;
        if (!matchLine(buffer, lineStart, lineEnd, cursor) || !cursor.reached(lineEnd))
            return false;
        if (lineEnd == size)
            break;
        lineStart = lineEnd + 1;
        if (buffer[lineEnd] == '\r' && lineStart < size && buffer[lineStart] == '\n')
            ++lineStart;
    }
    return true;
}

size_t RegexMatcher::forEachMatchByLine(std::string_view buffer, const Visitor &visit) const
{
    const Checkpoint none;
    Cursor cursor(buffer, visit, none);
    if (ok() && eachLine(buffer, cursor))
        cursor.flush();
    return cursor.count();
}

size_t RegexMatcher::search(std::string_view buffer, std::vector<std::string> &lines,
                            const Checkpoint &checkpoint) const
{
    if (m_plain)
        return m_plain->search(buffer, lines, checkpoint);
    return forEachMatch(
        buffer,
        [&](const RegexMatch &m) {
            appendHitLine(lines, m.line, contextView(buffer, m.start));
            return true;
        },
        checkpoint);
}

size_t RegexMatcher::searchText(std::string_view buffer, std::string &text,
                                const Checkpoint &checkpoint) const
{
    if (m_plain)
        return m_plain->searchText(buffer, text, checkpoint);
    return forEachMatch(
        buffer,
        [&](const RegexMatch &m) {
            appendHitText(text, m.line, contextView(buffer, m.start));
            return true;
        },
        checkpoint);
}

size_t RegexMatcher::forEachHit(std::string_view buffer, const HitVisitor &visit,
                                const Checkpoint &checkpoint) const
{
    if (m_plain)
        return m_plain->forEachHit(buffer, visit, checkpoint);
    return forEachMatch(
        buffer, [&](const RegexMatch &m) { return visit(m.line, m.start, m.end); }, checkpoint);
}

bool RegexMatcher::mayHit(std::string_view bytes) const
{
    // The required bytes are ASCII, so they keep their bytes in such an encoding.
    return ok() && (!m_prefilter || m_prefilter->find(bytes, 0) != std::string_view::npos);
}

std::string_view RegexMatcher::encodingHint() const
{
    return m_hint;
}

bool RegexMatcher::matchesName(std::string_view name) const
{
    return forEachMatchByLine(name, [](const RegexMatch &) { return false; }) > 0;
}
