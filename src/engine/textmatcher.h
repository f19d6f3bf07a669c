#pragma once

#include "engine/hitblock.h"
#include "engine/hitfinder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Finds one pattern in a buffer and turns each hit into a hit line:
// "   (" line number "): " context, where the context is up to 100 bytes of the hit's line
// before the hit and up to 100 from it, trimmed of bytes <= 0x20 at both ends.
//
// Matches never overlap. Without case sensitivity the pattern must already be ASCII
// lower-case and the buffer's "A".."Z" are folded. With whole word a match counts only when
// the bytes around it are not word bytes (ASCII letters, digits, "_", bytes >= 0x80).
// Candidates are found with SIMD compares on two bytes of the pattern and line breaks are
// counted in bulk between hits; the results are those of comparing at every offset.
class TextMatcher final : public HitFinder
{
public:
    TextMatcher(std::string pattern, bool caseSensitive, bool wholeWord);

    const std::string &pattern() const { return m_pattern; }

    // Appends a hit line per hit to `lines`; returns the number of hits. An empty pattern
    // finds nothing.
    size_t search(std::string_view buffer, std::vector<std::string> &lines,
                  const Checkpoint &checkpoint = {}) const override;

    // The same hit lines appended to `text`, each ended by "\n".
    size_t searchText(std::string_view buffer, std::string &text,
                      const Checkpoint &checkpoint = {}) const override;

    size_t forEachHit(std::string_view buffer, const HitVisitor &visit,
                      const Checkpoint &checkpoint = {}) const override;
    bool mayHit(std::string_view bytes) const override;
    std::string_view encodingHint() const override;
    std::string_view requiredText() const override { return m_pattern; }
    bool usable() const override { return !m_pattern.empty(); }

    // Finds the first match at or after `from`, or npos.
    size_t find(std::string_view buffer, size_t from) const;

    // 256-bit compares where the processor has them (the default), else 128-bit ones; both give
    // the same results, which the tests check.
    static void useWideVectors(bool use);

private:
    template<typename Visit>
    size_t scan(std::string_view buffer, Visit &&visit, const Checkpoint &checkpoint) const;
    size_t findCandidate(const unsigned char *data, size_t size, size_t from, size_t end) const;
    bool matchesAt(const unsigned char *data, size_t size, size_t pos) const;

    std::string m_pattern;
    bool m_caseSensitive;
    bool m_wholeWord;
    size_t m_index1 = 0, m_index2 = 0; // the two pattern bytes the SIMD scan looks for
};

// The context of a hit at `pos` as its hit line shows it: a piece of the buffer.
std::string hitContext(std::string_view buffer, size_t pos);
std::string_view contextView(std::string_view buffer, size_t pos);

// Line breaks in buffer[from, to): CR LF counts once, every other CR or LF once.
uint64_t countLineBreaks(std::string_view buffer, size_t from, size_t to);

bool isWordByte(unsigned char c);
