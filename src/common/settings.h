#pragma once

#include "common/ioresult.h"
#include "common/projectlimit.h"
#include "common/recentlist.h"
#include "common/searchparam.h"

#include <cstdint>
#include <string>
#include <string_view>

class IniFile;
class ProgramDir;

// Everything the settings file Vexseek.ini holds. Read once at start-up, written once at
// exit; members carry the names of their keys.
struct Settings
{
    // Option1
    SearchFlags flags; // CaseSenstive, Word, SubDir, UseFilter
    int32_t DisplayInfoLevel = 1;
    std::string ProjectName;
    // Ours: search inside documents and archives (both kinds together).
    bool Documents = false;
    // Setup
    bool ToolTip = true;
    bool RefreshHistoryOnBegin = false;
    bool WinStatus = false; // maximized
    bool MultiLine = false;
    bool SaveHistory = true;
    bool OpenHistory = false;
    bool ClearHistory = false;
    bool BeepAfterEnd = true;
    bool FirstExecute = true; // true: register the desktop entry at exit
    bool SearchHistory = false;
    // Ours: the window's normal (not maximised) place and size, width 0 until one is stored;
    // the file view's share of the pages' height in thousandths, 0 for the default.
    int WindowLeft = 0, WindowTop = 0, WindowWidth = 0, WindowHeight = 0;
    int FileViewShare = 0;
    std::string Language = "English.lng";
    std::string Editor = "xdg-open %f";
    // How file contents are searched and shown: "auto", "bytes" or an encoding name.
    std::string Encoding = "auto";
    // The tie-breaker of the detector and the decoding of lines that are not UTF-8; empty:
    // chosen by the language file.
    std::string LegacyEncoding;
    // The most files a project may list (the generator stops past it and writes nothing).
    int64_t ProjectFileLimit = vx::kDefaultProjectFileLimit;
    // Option2
    TOption3 filter{.OutFilesStr = "1"};
    // Recent lists, kept in the settings file under [Search], [Path], [Ext] and [CopyPath]
    // (list letters S, D, E, C): words, start directories, masks, copy destinations.
    RecentList Search, RecentDirs, Ext, CopyPath;

    // The values without a settings file, the recent lists included.
    static Settings defaults();
    // Missing file, section or key: the default; malformed values fall back as each key's
    // rule says. ProjectName is kept only when it names a file in the project directory.
    static Settings load(const std::string &path, const ProgramDir &dir);
    static Settings fromIni(const IniFile &ini, const ProgramDir &dir);

    // Rewrites the keys in place, keeping every other line of the file; a fresh file gets
    // the sections and keys in their fixed order. FirstExecute is always written "0".
    // keepWinStatus leaves the stored WinStatus as it is (a run that never showed a window).
    IoResult save(const std::string &path, bool keepWinStatus = false) const;
    void writeTo(IniFile &ini, bool keepWinStatus = false) const;

    // Encoding and the preferred legacy encoding as a search and the painting use them.
    vx::EncodingMode encodingMode() const;

    // The list named by "S", "D", "E" or "C"; nullptr for any other letter.
    RecentList *recentList(std::string_view letter);
    // Puts Text at the top of that list; any other letter does nothing.
    void AddRecentEntry(std::string_view text, std::string_view letter);

    // The home directory with a trailing "/": the default start directory.
    static std::string homeDir();
    // FSizeStr1/2 as written: the digits of the single-precision value, at most 15.
    static std::string formatSize(float value);
    static float parseSize(std::string_view text);
};
