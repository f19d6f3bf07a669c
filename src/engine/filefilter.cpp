/*
 * Provides the date and size tests of the file filter, and FileFilter, which is prepared once per
 * search from TOption3. The constructor parses the date texts with usableDate and switches the
 * whole date test off when a needed date is unusable. It also upper-cases the exclusion masks.
 * acceptsName checks names against those masks, and acceptsStat tests a file's local modification
 * day and its size in kilobytes.
 */
#include "engine/filefilter.h"

#include "common/bytes.h"
#include "common/masks.h"

#include <algorithm>
#include <charconv>

namespace {

bool isLeapYear(int y)
{
    // This is the Gregorian rule: 1900 is not a leap year, but 2000 is.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; usableDate checks the month before calling.
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// One number of a date text: 1 to maxDigits digits.
bool takeNumber(std::string_view &text, int maxDigits, int &value)
{
    size_t n = 0;
    while (n < text.size() && n < size_t(maxDigits) && text[n] >= '0' && text[n] <= '9')
        ++n;
    if (n == 0)
        return false;
    // At most four digits, all checked, so the conversion cannot overflow an int.
    std::from_chars(text.data(), text.data() + n, value);
    text.remove_prefix(n);
    return true;
}

} // namespace

std::optional<CivilDay> usableDate(std::string_view text)
{
    // The '0' count covers the untrimmed text; "0000/00/00" has eight.
    if (std::count(text.begin(), text.end(), '0') > 5)
        return std::nullopt;
    CivilDay d;
    std::string_view rest = vx::trimControl(text);
    if (!takeNumber(rest, 4, d.year) || rest.empty() || rest[0] != '/')
        return std::nullopt;
    rest.remove_prefix(1);
    if (!takeNumber(rest, 2, d.month) || rest.empty() || rest[0] != '/')
        return std::nullopt;
    rest.remove_prefix(1);
    if (!takeNumber(rest, 2, d.day) || !rest.empty())
        return std::nullopt;
    // For example, "2023/2/29" is refused and "2024/2/29" is accepted.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1
        || d.day > daysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

bool FileDateTest(int kind, const CivilDay &file, const CivilDay &d1, const CivilDay &d2)
{
    switch (kind) {
    case 1:
        return file > d1;
    case 2:
        return file == d1;
    case 3:
        return file < d1;
    case 4:
        // With D1 2024/5/1 and D2 2024/3/1, days from March 1 to May 1 pass.
        return file >= std::min(d1, d2) && file <= std::max(d1, d2);
    default:
        return false;
    }
}

bool FileSizeTest(int kind, double sizeKb, float s1, float s2)
{
    switch (kind) {
    case 1:
        return sizeKb > double(s1);
    case 2:
        // This is exact equality, so 2048 bytes (2.0 KB) equals an S1 of 2.
        return sizeKb == double(s1);
    case 3:
        return sizeKb < double(s1);
    case 4:
        // Unlike the date test, the order matters here. With S1=5 and S2=1 nothing passes, since a
        // size of 3 is below S1.
        return !(sizeKb < double(s1)) && !(sizeKb > double(s2));
    default:
        return false;
    }
}

CivilDay localDay(time_t t)
{
    struct tm tm;
    // On failure the day is {0,0,0}, which comes before any usable date.
    if (!localtime_r(&t, &tm))
        return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

FileFilter::FileFilter(const TOption3 &option, bool useFilter)
    : m_active(useFilter)
{
    if (!m_active)
        return;
    m_date = option.FDate;
    // Any date kind needs D1; if D1 is unusable, the date test is off for every kind.
    if (m_date > 0) {
        const auto d1 = usableDate(option.FDateStr1);
        if (d1)
            m_day1 = *d1;
        else
            m_date = 0;
    }
    // Only kind 4 reads D2; if D2 is unusable, the date test is off as well.
    if (m_date == 4) {
        const auto d2 = usableDate(option.FDateStr2);
        if (d2)
            m_day2 = *d2;
        else
            m_date = 0;
    }
    m_size = option.FSize;
    m_size1 = option.FSizeStr1;
    m_size2 = option.FSizeStr2;
    m_excludeNames = option.OutFiles > 0;
    m_outFiles = vx::toAsciiUpper(option.OutFilesStr);
    // The stored list then always ends in ";", as the header states, unless it is empty.
    if (!m_outFiles.empty() && !vx::endsWith(m_outFiles, ";"))
        m_outFiles += ';';
}

bool FileFilter::acceptsName(std::string_view name) const
{
    if (!m_active || !m_excludeNames)
        return true;
    // Both the name and the masks are ASCII upper-case, so matching ignores ASCII case.
    return !MatchMaskList(vx::toAsciiUpper(name), m_outFiles);
}

bool FileFilter::acceptsStat(int64_t size, time_t mtime) const
{
    if (!m_active)
        return true;
    if (m_date > 0 && !FileDateTest(m_date, localDay(mtime), m_day1, m_day2))
        return false;
    // Bytes are divided by 1024, so 1536 bytes gives 1.5.
    if (m_size > 0 && !FileSizeTest(m_size, double(size) / 1024.0, m_size1, m_size2))
        return false;
    return true;
}
