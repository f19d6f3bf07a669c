#pragma once

#include "common/searchparam.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

// A calendar day, as the date filter compares days.
struct CivilDay
{
    int year = 0, month = 0, day = 0;
    auto operator<=>(const CivilDay &) const = default;
};

// A date text the filter can use: "YYYY/MM/DD" (month and day may have one digit) naming a
// real day, with at most five "0" characters, so the empty "0000/00/00" switches it off.
std::optional<CivilDay> usableDate(std::string_view text);

// Kinds 1 to 4: file day after D1, on D1, before D1, between D1 and D2 (in either order,
// both included). Other kinds never pass.
bool FileDateTest(int kind, const CivilDay &file, const CivilDay &d1, const CivilDay &d2);
// Kinds 1 to 4: greater than S1, equal to S1, less than S1, S1 <= S <= S2.
bool FileSizeTest(int kind, double sizeKb, float s1, float s2);

CivilDay localDay(time_t t);

// The file filter of one search, prepared once: unusable dates switch the date test off.
class FileFilter
{
public:
    FileFilter(const TOption3 &option, bool useFilter);

    bool active() const { return m_active; }
    // Whether accepts() needs the file's size and date (a stat per file).
    bool needsStat() const { return m_active && (m_date > 0 || m_size > 0); }
    bool acceptsName(std::string_view name) const;
    bool acceptsStat(int64_t size, time_t mtime) const;

private:
    bool m_active;
    int m_date = 0;
    int m_size = 0;
    bool m_excludeNames = false;
    std::string m_outFiles; // upper-cased, ends in ";"
    CivilDay m_day1, m_day2;
    float m_size1 = 0, m_size2 = 0;
};
