#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the walk worker needs of a matcher: the hit lines of one buffer. Implementations are
// immutable once made, so the worker's threads share one.
class HitFinder
{
public:
    virtual ~HitFinder() = default;

    // Called between slices of a long buffer; returns false to end the search early (a stop).
    using Checkpoint = std::function<bool()>;

    // Appends a hit line per hit to `lines`; returns the number of hits.
    virtual size_t search(std::string_view buffer, std::vector<std::string> &lines,
                          const Checkpoint &checkpoint = {}) const = 0;
};
