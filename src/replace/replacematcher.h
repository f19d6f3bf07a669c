#pragma once

#include "engine/hitfinder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

// The hits of a search found again in a file's text, with what each one captured, so a
// replacement can name them. Finds exactly what the search's matcher finds: the same words,
// case, whole word and regular expression.
class ReplaceMatcher
{
public:
    struct Match
    {
        uint64_t line = 0; // 1-based, as the hit line of the search numbers it
        size_t begin = 0;  // in the text searched
        size_t end = 0;
        // Group 0 is the whole match, then the regular expression's groups 1..9 (empty when a
        // group took no part); a literal search has group 0 only. They point into the text
        // searched, so a hit costs no allocation of its own.
        std::array<std::string_view, 10> groups{};
        size_t groupCount = 0;

        std::span<const std::string_view> groupList() const { return {groups.data(), groupCount}; }
    };

    ReplaceMatcher(const std::string &words, bool caseSensitive, bool wholeWord, bool regex);
    ~ReplaceMatcher();
    ReplaceMatcher(const ReplaceMatcher &) = delete;
    ReplaceMatcher &operator=(const ReplaceMatcher &) = delete;

    bool ok() const;
    const HitFinder &finder() const;
    std::vector<Match> matches(std::string_view text) const;

private:
    std::unique_ptr<const HitFinder> m_finder;
    std::unique_ptr<re2::RE2> m_groups; // a pattern's groups; none for a literal
};

// The replacement text for one match: "$0".."$9" become the match's groups ("" for a group it
// does not have), "$$" a single "$"; any other "$" stays as it is.
std::string expandReplacement(std::string_view replacement,
                              std::span<const std::string_view> groups);
