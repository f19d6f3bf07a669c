#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the walk worker needs of a matcher: the hits of one buffer. Implementations are
// immutable once made, so the worker's threads share one.
class HitFinder
{
public:
    virtual ~HitFinder() = default;

    // Called between slices of a long buffer; returns false to end the search early (a stop).
    using Checkpoint = std::function<bool()>;
    // Gets each hit's 1-based line number and its offsets [pos, end), in order; returns false
    // to end early.
    using HitVisitor = std::function<bool(uint64_t line, size_t pos, size_t end)>;

    // Appends a hit line per hit to `lines`; returns the number of hits.
    virtual size_t search(std::string_view buffer, std::vector<std::string> &lines,
                          const Checkpoint &checkpoint = {}) const = 0;
    // The same hit lines appended to `text`, each ended by "\n".
    virtual size_t searchText(std::string_view buffer, std::string &text,
                              const Checkpoint &checkpoint = {}) const = 0;

    // Visits the hits that search() turns into lines; returns the number visited.
    virtual size_t forEachHit(std::string_view buffer, const HitVisitor &visit,
                              const Checkpoint &checkpoint = {}) const = 0;

    // False when `bytes`, read in any encoding that keeps ASCII characters as their single
    // bytes, can hold no hit: such a file needs no work on its encoding.
    virtual bool mayHit(std::string_view bytes) const = 0;

    // UTF-8 text every hit holds, whose form in a legacy encoding tells a short file's
    // encoding; may be empty.
    virtual std::string_view encodingHint() const = 0;

    // Bytes every hit holds, ASCII letters in either case, for a content index to look up; may
    // be empty.
    virtual std::string_view requiredText() const = 0;

    // False when it can find nothing at all: no words, or a pattern that is not valid.
    virtual bool usable() const = 0;
};
