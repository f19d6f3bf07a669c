#include "common/masks.h"

#include "common/bytes.h"

#include <algorithm>

bool MatchMaskList(std::string_view name, std::string_view list)
{
    size_t start = 0;
    for (size_t semi = list.find(';'); semi != std::string_view::npos;
         start = semi + 1, semi = list.find(';', start)) {
        const std::string_view mask = list.substr(start, semi - start);
        // "*.*" is the everything entry, dotless names included; only the whole entry counts.
        if (mask == "*.*" || MatchMask(name, mask))
            return true;
    }
    return false;
}

bool MatchMask(std::string_view name, std::string_view mask)
{
    if (mask.empty())
        return false;
    // Greedy scan that falls back to the last star: linear in practice, never exponential.
    size_t n = 0, m = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        // A star is tested first: it stands for a run of bytes even facing a "*" in the name.
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

SingleMaskResult SingleMask(std::string_view list)
{
    const auto semis = std::count(list.begin(), list.end(), ';');
    if (semis == 0)
        return {true, std::string(list)};
    if (semis == 1 && list.back() == ';')
        return {true, std::string(list.substr(0, list.size() - 1))};
    return {false, "*.*"};
}

bool nameMatchesMasks(std::string_view name, std::string_view list)
{
    std::string upperList = vx::toAsciiUpper(list);
    if (!vx::endsWith(upperList, ";"))
        upperList += ';';
    return MatchMaskList(vx::toAsciiUpper(name), upperList);
}
