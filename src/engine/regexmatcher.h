#pragma once

#include "engine/hitfinder.h"
#include "engine/textmatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

// One match of a regular expression: offsets into the searched buffer, and the 1-based number
// of its line.
struct RegexMatch
{
    uint64_t line = 0;
    size_t lineStart = 0, lineEnd = 0; // the line, without its break
    size_t start = 0, end = 0;
};

// Finds a regular expression (UTF-8, linear-time engine) line by line: a match never spans a
// line break (CR, LF or CR LF), "^" and "$" hold at each line's ends. Hit lines read as the
// literal matcher's: "   (" line number "): " and the context around the match's start.
//
// Matches never overlap; after an empty match the search goes on one character later, and an
// empty match right where the previous match ended is not counted. Without case sensitivity
// letters are folded as Unicode folds them. With whole word a match counts only when the bytes
// around it are not word bytes (ASCII letters, digits, "_", bytes >= 0x80), as in the literal
// mode.
//
// Speed: a pattern that is plain text is found by the literal matcher where its hits are the
// same. Otherwise the literal bytes every match must hold are looked for first with the literal
// matcher's SIMD scan (as written when case matters, which passes fewer lines), and the engine
// runs only on lines that hold them: one call for a run of such lines close together, and
// after a match it starts again only at the line of the next such bytes. A pattern without
// such bytes runs over the whole buffer at once when the buffer has no CR.
class RegexMatcher final : public HitFinder
{
public:
    // The pattern must be valid (see regexFault()); an invalid one finds nothing.
    RegexMatcher(std::string pattern, bool caseSensitive, bool wholeWord);
    ~RegexMatcher() override;
    RegexMatcher(const RegexMatcher &) = delete;
    RegexMatcher &operator=(const RegexMatcher &) = delete;

    bool ok() const;
    const std::string &pattern() const { return m_pattern; }
    // ASCII bytes, lower case, that every match holds (letters in either case); may be empty.
    const std::string &requiredLiteral() const { return m_literal; }

    size_t search(std::string_view buffer, std::vector<std::string> &lines,
                  const Checkpoint &checkpoint = {}) const override;
    size_t searchText(std::string_view buffer, std::string &text,
                      const Checkpoint &checkpoint = {}) const override;
    size_t forEachHit(std::string_view buffer, const HitVisitor &visit,
                      const Checkpoint &checkpoint = {}) const override;
    bool mayHit(std::string_view bytes) const override;
    // Whether search(), searchText() and forEachHit() go to the literal matcher: a pattern
    // that is plain text, where that gives the same hits.
    bool findsAsPlainText() const { return m_plain.has_value(); }
    // The longest text every match holds (lower case when case is folded).
    std::string_view encodingHint() const override;
    std::string_view requiredText() const override { return m_literal; }
    bool usable() const override { return ok(); }

    // Calls `visit` for each match in order until it returns false; returns the matches seen.
    using Visitor = std::function<bool(const RegexMatch &)>;
    size_t forEachMatch(std::string_view buffer, const Visitor &visit,
                        const Checkpoint &checkpoint = {}) const;
    // The same matches found the plain way: every line on its own, no prefilter. For tests.
    size_t forEachMatchByLine(std::string_view buffer, const Visitor &visit) const;

    // Whether a file name holds a match (a name search).
    bool matchesName(std::string_view name) const;

private:
    class Cursor;
    bool matchLine(std::string_view buffer, size_t lineStart, size_t lineEnd, Cursor &cursor) const;
    bool matchWhole(std::string_view buffer, Cursor &cursor) const;
    bool eachLine(std::string_view buffer, Cursor &cursor) const;
    bool eachCandidate(std::string_view buffer, Cursor &cursor) const;
    bool matchRegion(std::string_view buffer, size_t regionStart, size_t regionEnd,
                     Cursor &cursor) const;

    std::string m_pattern;
    bool m_wholeWord;
    bool m_wholeBufferAllowed = false; // "^" and "$" can be left to the engine's line mode
    std::unique_ptr<re2::RE2> m_re;
    std::string m_literal;
    std::string m_hint;
    std::optional<TextMatcher> m_prefilter;
    std::optional<TextMatcher> m_plain; // the literal matcher for a plain-text pattern
};
