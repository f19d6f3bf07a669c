/*
 * Keeps the recent list by moving the entries above the new one down one place.
 */
#include "common/recentlist.h"

void RecentList::add(std::string_view text)
{
    if (text.empty())
        return;
    // When text is not found in places 0 to 8, i stays 9 and the shift overwrites the tenth entry;
    // a match at k=3 moves places 0 to 2 down to 1 to 3.
    int i = kSize - 1;
    for (int k = 0; k < kSize - 1; ++k)
        if (m_places[size_t(k)] == text) {
            i = k;
            break;
        }
    for (int k = i - 1; k >= 0; --k)
        m_places[size_t(k + 1)] = std::move(m_places[size_t(k)]);
    m_places[0] = std::string(text);
}
