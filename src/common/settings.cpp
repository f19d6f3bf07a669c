/*
 * Maps the Settings struct to and from the key/value text of an IniFile. fromIni reads every key
 * with a fallback and a check for that key, writeTo puts every member back under the same section
 * and key names, and load and save wrap these two around a file on disk. The small readers in the
 * anonymous namespace hold the parsing rules, so a malformed value falls back instead of failing
 * the load. The four recent lists share one table, kLists, that both directions walk, and its
 * order ties each section to its RecentList member in writeTo.
 */
#include "common/settings.h"

#include "common/filewrite.h"
#include "common/inifile.h"
#include "common/programdir.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *kOption1 = "Option1";
constexpr const char *kSetup = "Setup";
constexpr const char *kOption2 = "Option2";

// One recent list's place in the file: section is the ini section, keyLetter starts each key name,
// and listLetter is the letter recentList() takes. Path is the one entry whose two letters differ
// ('P' in keys, list "D").
struct ListSection
{
    const char *section;
    char keyLetter;
    const char *listLetter;
};
// The order matters: writeTo pairs these entries by index with Search, RecentDirs, Ext and
// CopyPath.
constexpr ListSection kLists[]
    = {{"Search", 'S', "S"}, {"Path", 'P', "D"}, {"Ext", 'E', "E"}, {"CopyPath", 'C', "C"}};

// What a missing key of that list reads as: Path places fall back to the home directory, and
// CopyPath to an empty text.
std::string listDefault(const ListSection &list)
{
    switch (list.keyLetter) {
    case 'S':
        return "DATUM";
    case 'P':
        return Settings::homeDir();
    case 'E':
        return "*.*";
    default:
        return {};
    }
}

// The key of one place in a list is the key letter followed by the place as a digit, e.g. Path
// place 3 gives "P3".
std::string listKey(const ListSection &list, int place)
{
    return std::string(1, list.keyLetter) + char('0' + place);
}

// "0" is off, anything else on.
bool readOn(const IniFile &ini, const char *section, const char *key, bool defaultOn)
{
    // A missing key reads as defaultOn; any stored value but "0", such as "yes", counts as on.
    return ini.readString(section, key, defaultOn ? "1" : "0") != "0";
}

// The texts "0" to "max" give their number; any other value 0.
int32_t readSmallNumber(const IniFile &ini, const char *section, const char *key, int max)
{
    const std::string v = ini.readString(section, key, "0");
    // Only a single character counts, e.g. with max 4: "3" gives 3, while "5" and "12" give 0.
    if (v.size() == 1 && v[0] >= '0' && v[0] <= '0' + max)
        return v[0] - '0';
    return 0;
}

// A whole number from min to max; anything else (missing, malformed, out of range) 0.
int readNumber(const IniFile &ini, const char *section, const char *key, int min, int max)
{
    const std::string v = ini.readString(section, key, "");
    int value = 0;
    // from_chars takes no leading '+' or blanks, and end must reach the end of the text, so
    // "250px" and " 250" give 0. A stored 0 and a rejected value look the same to the caller.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size() || value < min || value > max)
        return 0;
    return value;
}

const char *onOff(bool on)
{
    return on ? "1" : "0";
}

} // namespace

std::string Settings::homeDir()
{
    const char *home = std::getenv("HOME");
    // An unset or empty HOME falls back to "/"; a trailing slash is added only when missing, e.g.
    // "/home/u" becomes "/home/u/".
    std::string dir = home && *home ? home : "/";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string Settings::formatSize(float value)
{
    char buf[64];
    // 15 significant digits are more than a float needs, so parseSize reads the text back to the
    // same value; e.g. 0.1f is written "0.100000001490116" and 1.5f "1.5".
    std::snprintf(buf, sizeof buf, "%.15g", double(value));
    return buf;
}

float Settings::parseSize(std::string_view text)
{
    // One leading '+' is dropped here because from_chars rejects it; a '-' is left for from_chars
    // to read.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Empty text, a malformed or out-of-range number, or trailing characters all give 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return 0;
    const float f = float(v);
    // A value that fits a double but not a float, e.g. "1e39", becomes infinite here and is turned
    // into 0, as are "inf" and "nan".
    return std::isfinite(f) ? f : 0;
}

Settings Settings::defaults()
{
    // An empty IniFile makes every read take its fallback, so the defaults are fromIni's rules
    // applied to no file at all.
    return fromIni(IniFile(), ProgramDir("/nonexistent/"));
}

Settings Settings::load(const std::string &path, const ProgramDir &dir)
{
    return fromIni(IniFile::load(path), dir);
}

Settings Settings::fromIni(const IniFile &ini, const ProgramDir &dir)
{
    Settings s;
    s.flags.Word = readOn(ini, kOption1, "Word", false);
    s.flags.SubDir = readOn(ini, kOption1, "SubDir", false);
    s.flags.UseFilter = readOn(ini, kOption1, "UseFilter", false);
    s.flags.CaseSenstive = readOn(ini, kOption1, "CaseSenstive", false);
    s.flags.Regex = readOn(ini, kOption1, "Regex", false);
    s.Documents = readOn(ini, kOption1, "Documents", false);
    s.WinStatus = readOn(ini, kSetup, "WinStatus", false);
    // A missing key keeps the member's own initial value as the fallback.
    s.Editor = ini.readString(kSetup, "Editor", s.Editor);
    // Encoding keeps "auto" unless the stored text passes usableEncodingSetting.
    if (const std::string encoding = ini.readString(kSetup, "Encoding", s.Encoding);
        vx::usableEncodingSetting(encoding))
        s.Encoding = encoding;
    // LegacyEncoding stays empty unless the stored name is a known encoding.
    if (const std::string legacy = ini.readString(kSetup, "LegacyEncoding", "");
        vx::knownEncoding(legacy))
        s.LegacyEncoding = legacy;
    // A missing or unparsable limit keeps kDefaultProjectFileLimit.
    if (const auto limit
        = vx::parseProjectFileLimit(ini.readString(kSetup, "ProjectFileLimit", "")))
        s.ProjectFileLimit = *limit;
    // A name with a "/" would reach outside the language folder.
    const std::string language = ini.readString(kSetup, "Language", s.Language);
    // An empty language name is accepted as it is.
    if (language.empty() || vx::isPlainFileName(language))
        s.Language = language;

    const std::string level = ini.readString(kOption1, "DisplayInfoLevel", "1");
    // Only "0" and "1" are taken literally; any other text, "2" or not, gives level 2.
    s.DisplayInfoLevel = level == "0" ? 0 : level == "1" ? 1 : 2;
    const std::string project = ini.readString(kOption1, "ProjectName", "");
    // The name must be plain and must name an existing file in the project directory; otherwise
    // ProjectName stays empty.
    if (vx::isPlainFileName(project) && vx::fileExists(dir.projectDir() + project))
        s.ProjectName = project;

    s.ToolTip = readOn(ini, kSetup, "ToolTip", true);
    s.SaveHistory = readOn(ini, kSetup, "SaveHistory", true);
    s.SearchHistory = readOn(ini, kSetup, "SearchHistory", false);
    s.BeepAfterEnd = readOn(ini, kSetup, "BeepAfterEnd", true);
    s.MultiLine = readOn(ini, kSetup, "MultiLine", false);
    s.ClearHistory = readOn(ini, kSetup, "ClearHistory", false);
    s.OpenHistory = readOn(ini, kSetup, "OpenHistory", false);
    // Unlike readOn, these two count only the exact text "1" as on, so FirstExecute is off for any
    // stored value but "1".
    s.RefreshHistoryOnBegin = ini.readString(kSetup, "RefreshHistoryOnBegin", "0") == "1";
    s.FirstExecute = ini.readString(kSetup, "FirstExecute", "1") == "1";
    // A window smaller than a button row or larger than any screen is no stored place.
    s.WindowWidth = readNumber(ini, kSetup, "WindowWidth", 200, 30000);
    s.WindowHeight = readNumber(ini, kSetup, "WindowHeight", 150, 30000);
    // If either size is rejected, both are cleared and the position keys are not read, so left and
    // top stay 0. Width 0 stays the sign of no stored place, which writeTo checks.
    if (s.WindowWidth == 0 || s.WindowHeight == 0) {
        s.WindowWidth = s.WindowHeight = 0;
    } else {
        s.WindowLeft = readNumber(ini, kSetup, "WindowLeft", -30000, 30000);
        s.WindowTop = readNumber(ini, kSetup, "WindowTop", -30000, 30000);
    }
    // A result of 0 (missing, or outside 50 to 950) means the default share.
    s.FileViewShare = readNumber(ini, kSetup, "FileViewShare", 50, 950);

    // FDate and FSize take 0 to 4 and OutFiles 0 to 2; anything else reads as 0.
    s.filter.FDate = readSmallNumber(ini, kOption2, "FDate", 4);
    s.filter.FSize = readSmallNumber(ini, kOption2, "FSize", 4);
    s.filter.OutFiles = readSmallNumber(ini, kOption2, "OutFiles", 2);
    s.filter.OutFilesStr = ini.readString(kOption2, "OutFilesStr", "1");
    // The date text is cut to ten characters, the length of the "0000/00/00" form.
    s.filter.FDateStr1 = ini.readString(kOption2, "FDateStr1", "0000/00/00").substr(0, 10);
    s.filter.FDateStr2 = ini.readString(kOption2, "FDateStr2", "0000/00/00").substr(0, 10);
    s.filter.FSizeStr1 = parseSize(ini.readString(kOption2, "FSizeStr1", ""));
    s.filter.FSizeStr2 = parseSize(ini.readString(kOption2, "FSizeStr2", ""));

    // Oldest first through AddRecentEntry: empty places drop out, later repeats too.
    for (const ListSection &list : kLists) {
        // Each missing place of a list reads this same fallback, e.g. every missing Search place
        // reads "DATUM".
        const std::string fallback = listDefault(list);
        // The loop counts down from the last place so that place 0 is added last and ends at the
        // top.
        for (int place = RecentList::kSize - 1; place >= 0; --place)
            s.AddRecentEntry(ini.readString(list.section, listKey(list, place), fallback),
                             list.listLetter);
    }
    return s;
}

void Settings::writeTo(IniFile &ini, bool keepWinStatus) const
{
    ini.writeString(kOption1, "Word", onOff(flags.Word));
    ini.writeString(kOption1, "SubDir", onOff(flags.SubDir));
    ini.writeString(kOption1, "UseFilter", onOff(flags.UseFilter));
    ini.writeString(kOption1, "CaseSenstive", onOff(flags.CaseSenstive));
    ini.writeString(kOption1, "DisplayInfoLevel", std::to_string(DisplayInfoLevel));
    ini.writeString(kOption1, "ProjectName", ProjectName);
    // Ours: after the keys the file has always held, so their order stays.
    ini.writeString(kOption1, "Regex", onOff(flags.Regex));
    ini.writeString(kOption1, "Documents", onOff(Documents));

    ini.writeString(kSetup, "ToolTip", onOff(ToolTip));
    ini.writeString(kSetup, "RefreshHistoryOnBegin", onOff(RefreshHistoryOnBegin));
    // With keepWinStatus the stored value stays, but a file without the key still gets one.
    if (!keepWinStatus || !ini.value(kSetup, "WinStatus"))
        ini.writeString(kSetup, "WinStatus", onOff(WinStatus));
    ini.writeString(kSetup, "MultiLine", onOff(MultiLine));
    ini.writeString(kSetup, "SaveHistory", onOff(SaveHistory));
    ini.writeString(kSetup, "OpenHistory", onOff(OpenHistory));
    ini.writeString(kSetup, "ClearHistory", onOff(ClearHistory));
    ini.writeString(kSetup, "BeepAfterEnd", onOff(BeepAfterEnd));
    // This is written "0" whatever the member holds, so the next start reads FirstExecute as off.
    ini.writeString(kSetup, "FirstExecute", "0");
    ini.writeString(kSetup, "SearchHistory", onOff(SearchHistory));
    ini.writeString(kSetup, "Language", Language);
    ini.writeString(kSetup, "Editor", Editor);
    ini.writeString(kSetup, "Encoding", Encoding);
    ini.writeString(kSetup, "LegacyEncoding", LegacyEncoding);
    ini.writeString(kSetup, "ProjectFileLimit", std::to_string(ProjectFileLimit));
    // The place is written only when both sizes are above 0; keepWinStatus also leaves the stored
    // place and share as they are.
    if (!keepWinStatus && WindowWidth > 0 && WindowHeight > 0) {
        ini.writeString(kSetup, "WindowLeft", std::to_string(WindowLeft));
        ini.writeString(kSetup, "WindowTop", std::to_string(WindowTop));
        ini.writeString(kSetup, "WindowWidth", std::to_string(WindowWidth));
        ini.writeString(kSetup, "WindowHeight", std::to_string(WindowHeight));
    }
    // A share of 0 means the default, so nothing is written and any stored share stays.
    if (!keepWinStatus && FileViewShare > 0)
        ini.writeString(kSetup, "FileViewShare", std::to_string(FileViewShare));

    ini.writeString(kOption2, "OutFiles", std::to_string(filter.OutFiles));
    ini.writeString(kOption2, "FDate", std::to_string(filter.FDate));
    ini.writeString(kOption2, "FSize", std::to_string(filter.FSize));
    ini.writeString(kOption2, "OutFilesStr", filter.OutFilesStr);
    ini.writeString(kOption2, "FDateStr1", filter.FDateStr1);
    ini.writeString(kOption2, "FDateStr2", filter.FDateStr2);
    ini.writeString(kOption2, "FSizeStr1", formatSize(filter.FSizeStr1));
    ini.writeString(kOption2, "FSizeStr2", formatSize(filter.FSizeStr2));

    // This array is in the same order as kLists; the inner loop writes every place of every list.
    const RecentList *lists[] = {&Search, &RecentDirs, &Ext, &CopyPath};
    for (size_t i = 0; i < std::size(kLists); ++i)
        for (int place = 0; place < RecentList::kSize; ++place)
            ini.writeString(kLists[i].section, listKey(kLists[i], place), lists[i]->at(place));
}

IoResult Settings::save(const std::string &path, bool keepWinStatus) const
{
    // Loading the existing file first is what keeps its other lines and keys when writeTo rewrites
    // these keys.
    IniFile ini = IniFile::load(path);
    writeTo(ini, keepWinStatus);
    return ini.save(path);
}

vx::EncodingMode Settings::encodingMode() const
{
    // The legacy encoding handed on is chosen from the stored LegacyEncoding together with the
    // language file name.
    return {Encoding, vx::preferredLegacyEncoding(LegacyEncoding, Language)};
}

RecentList *Settings::recentList(std::string_view letter)
{
    // These letters are the listLetter values of kLists.
    if (letter == "S")
        return &Search;
    if (letter == "D")
        return &RecentDirs;
    if (letter == "E")
        return &Ext;
    if (letter == "C")
        return &CopyPath;
    return nullptr;
}

void Settings::AddRecentEntry(std::string_view text, std::string_view letter)
{
    // An unknown letter gives nullptr, and the entry is dropped.
    if (RecentList *list = recentList(letter))
        list->add(text);
}
