#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

// A recent-entry list: exactly 10 places, most recent first; places not yet filled hold
// empty strings.
class RecentList
{
public:
    static constexpr int kSize = 10;

    // Text goes to place 0. An equal entry (exact bytes) among places 0 to 8 moves up from
    // where it was; otherwise the tenth entry falls off. An empty text is ignored.
    void add(std::string_view text);

    // Puts text at one place, as it is; places outside the list are ignored.
    void set(int place, std::string text)
    {
        if (place >= 0 && place < kSize)
            m_places[size_t(place)] = std::move(text);
    }
    const std::string &at(int place) const { return m_places.at(size_t(place)); }
    const std::array<std::string, kSize> &places() const { return m_places; }
    bool operator==(const RecentList &) const = default;

private:
    std::array<std::string, kSize> m_places;
};
