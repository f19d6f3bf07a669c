#include "common/languagekeys.h"

namespace vx {

namespace {

constexpr LanguageKey kMainForm[] = {
    {"btn0", "OK"},
    {"btn0-1", "Cancel"},
    {"btn0-2", "Yes"},
    {"btn0-3", "No"},
    {"btn2", "Start Search"},
    {"btn2-1", "Stop Search"},
    {"btn3", "Pause"},
    {"btn3-1", "Resume"},
    {"btn1", "History List"},
    {"btn4", "Author"},
    {"btn5", "System Information"},
    {"btn6", "Setup"},
    {"btn7", "Project List"},
    {"btn8", "Open Directory"},
    {"btn9", "Open file"},
    {"btn10", "Copy File to"},
    {"btn11", "Copy to Clippboard"},
    {"btn12", "Close File"},
    {"btn13", "Close All Files"},
    {"btn14", "Quit"},
    {"btn15", "Refresh History List"},
    {"Abtn00", "Select Dir"},
    {"lngMsg00", "XX"},
    {"lngMsg01", "XX"},
    {"lngMsg02", "XX"},
    {"lngMsg05", "XX"},
    {"lngMsg06", "XX"},
    {"lngMsg07", "XX"},
    {"lngMsg09", "XX"},
    {"lngMsg10", "XX"},
    {"lngMsg11", "XX"},
    {"lngMsg12", "XX"},
    {"lngMsg13", "XX"},
    {"lngMsg14", "XX"},
    {"lngMsg15", "XX"},
    {"lngMsg16", "XX"},
    {"lngMsg17", "XX"},
    {"lngMsg18", "XX"},
    {"lngMsg19", "XX"},
    {"lngMsg20", "XX"},
    {"lngMsg21", "XX"},
    {"lngMsg22", "XX"},
    {"lngMsg23", "XX"},
    {"lngMsg24", "XX"},
    {"lngMsg26", "Start"},
    {"lngMsg27", "Start"},
    {"lngMsg28", "Start"},
    {"lngMsg40", "The program could not be started:"},
    {"lngMsg41", "No file manager could open the folder:"},
    {"lngMsg42", "exists already. Replace it?"},
    {"lngMsg43", "Copying to"},
    {"lngMsg44", "Delete this history entry and its result file?"},
    {"lngMsg56", "The destination is the file itself; nothing was copied:"},
    // The lines that close a search: "%1" the search text or a number, "%2" the hit count.
    {"lngSum00", "搜尋完成，共找到 \"%1\"  %2  次。"},
    {"lngSum01", "搜尋完成，沒找到符合的 \"%1\"。"},
    {"lngSum02", "搜尋已停止，停止前共找到 \"%1\"  %2  次。"},
    {"lngSum03", "本次搜尋花費 %1 秒。"},
    {"lngSum04", "有 %1 個檔案或資料夾無法讀取："},
    // Status texts: a result file read (shown after a blank), the number of history entries.
    {"lngSts00", "歷史檔讀取完畢 !!"},
    {"lngSts01", "目前已有 %1 個歷史檔"},
    {"lngSts02", "篩選：%1"},
    // The hints of the search and pause buttons.
    {"hint02", "多重檔案搜尋(Ctrl+S, F3)"},
    {"hint03", "暫停或繼續(F4)"},
    // The caption of a notice counting down to its close, "%1" the seconds left.
    {"Mcap00", "%1 秒後, 自動關閉此對話框."},
    // The popup menu of the result list and the file view.
    {"mnuN2", "開啟此檔案"},
    {"mnuN9", "開啟此目錄"},
    {"mnuN4", "複製到剪貼簿"},
    {"mnuN1", "複製檔案到目錄"},
    {"mnuN6", "關閉檔案"},
    {"mnuN7", "關閉全部檔案"},
    {"mnuN10", "Save page as..."},
    // Replace in files: the popup menu's items, and the window's messages about a replace.
    {"mnuN11", "Replace..."},
    {"mnuN12", "Undo replace"},
    {"lngMsg80", "This page holds no hits to replace."},
    {"lngMsg81", "Undo this replace: put back every file it changed that is still as it left it?"},
    {"lngMsg82", "Files put back: %1"},
    {"lngMsg83", "Not put back:"},
    {"lngMsg45", "The page could not be saved:"},
    {"lngMsg50", "The regular expression cannot be used:"},
    {"lngMsg84", "This file lives inside an archive; the archive is opened instead:"},
    // Ctrl+X's question, "%1" the number of pages.
    {"lngMsg70", "Close all %1 pages?"},
    // The caption of notices and questions.
    {"Mcap01", "Popup Information."},
    // The caption of the copy destination dialog.
    {"Acap00", "Ask Directory"},
    // The caption of the system information dialog.
    {"Icap00", "Vexseek Info"},
    // The menu bar's titles and its help item.
    {"mbar00", "&Find"},
    {"mbar01", "&Page"},
    {"mbar02", "&Tools"},
    {"mbar03", "&Help"},
    {"mnuHelp", "&Help"},
    // The menu bar's items, each with its own Alt letter in its menu.
    {"mbar10", "&Start Search"},
    {"mbar11", "&Pause"},
    {"mbar12", "&History List"},
    {"mbar13", "&Refresh History List"},
    {"mbar14", "&Quit"},
    {"mbar15", "Open &File"},
    {"mbar16", "Open &Directory"},
    {"mbar17", "&Copy to Clipboard"},
    {"mbar18", "Copy File &to..."},
    {"mbar19", "&Save Page as..."},
    {"mbar20", "C&lose File"},
    {"mbar21", "Close &All Files"},
    {"mbar22", "&Setup"},
    {"mbar23", "&Project List"},
    {"mbar24", "System &Information"},
    {"mbar25", "&About"},
    // The language of Qt's own texts (file dialogs, standard buttons), as Qt names its
    // translations ("zh_TW"); empty: Qt's English.
    {"QtLanguage", ""},
    // The file types of "Save page as...".
    {"mnuN10f0", "Text (*.txt)"},
    {"mnuN10f1", "JSON lines (*.jsonl *.json)"},
    // Texts that follow one another in the status bar (the summary, the time, what could not
    // be read): "%1" the first, "%2" the next.
    {"lngSum05", "%1%2"},
};

constexpr LanguageKey kSearchDialog[] = {
    {"Slabel00", "Find String"},
    {"Slabel01", "Find Dir"},
    {"Slabel02", "Find Type"},
    {"Slabel03", "Display Level"},
    {"Slabel04", "Use Project"},
    {"Schk00", "Find Context"},
    {"Schk01", "Find Files"},
    {"Schk02", "Case Senstive"},
    {"Schk03", "Whole Word"},
    {"Schk04", "Include Sub-Dir"},
    {"Schk05", "Use Filter"},
    {"Sbtn00", "Start"},
    {"btn0-1", "Cancel"},
    {"Abtn00", "Select Dir"},
    {"Sbtn01", "Filter"},
    {"Sbtn02", "Save Setting"},
    {"Sbtn03", "Help"},
    {"Sbtn04", "Option 1"},
    {"Sbtn05", "Option 2"},
    {"lngMsg07", "XX"},
    {"lngMsg26", "XX"},
    {"lngMsg27", "XX"},
    {"lngMsg28", "XX"},
    // The entries of the display level list.
    {"Slevel00", "0.隱藏全部訊息"},
    {"Slevel01", "1.顯示檔案數目"},
    {"Slevel02", "2.顯示全部訊息"},
    {"Schk06", "Regular Expression"},
    {"Schk07", "Search inside documents and archives"},
    {"Scap01", "Vexseek Menu"},
    {"lngMsg50", "The regular expression cannot be used:"},
};

constexpr LanguageKey kFilterDialog[] = {
    {"Fcap00", "File Filter"},
    {"Fmsg00", "檔案名稱欄是空白的"},
    {"Fgbox00", "檔案名稱(&F)( 可用 * ? ; )"},
    {"Fgbox01", "修改日期(&D) ( YYYY/MM/DD )"},
    {"Fgbox02", "檔案大小(&S)( KB )"},
    {"Fcbx00", "不使用 !!"},
    {"Fcbx01", "檔案名稱  不包含"},
    {"Fcbx02", "修改日期  大於"},
    {"Fcbx03", "修改日期  等於"},
    {"Fcbx04", "修改日期  小於"},
    {"Fcbx05", "修改日期  介於"},
    {"Fcbx06", "檔案大小  大於"},
    {"Fcbx07", "檔案大小  等於"},
    {"Fcbx08", "檔案大小  小於"},
    {"Fcbx09", "檔案大小  介於"},
    {"btn0", "確定(&O)"},
    {"btn0-1", "取消(&N)"},
};

constexpr LanguageKey kSetupDialog[] = {
    {"SGbox00", "General"},
    {"SGbox01", "History Files"},
    {"SGbox02", "Default Editor"},
    {"SGbox03", "Multi Language"},
    {"Scbx00", "Multi-Line File Tabs"},
    {"Scbx01", "Open Recent Files"},
    {"Scbx02", "Auto Save Search Result"},
    {"Scbx03", "Find History, before Search"},
    {"Scbx04", "Delete History, on quit"},
    {"Scbx05", "Beep to notify user, after Search"},
    {"Scbx06", "Tool Tip"},
    // The encoding group, its hints, the editor's browse button and the caption.
    {"SGbox04", "Encoding"},
    {"Stip00", "auto: each file's own encoding; bytes: the bytes as they are"},
    {"Stip01", "Preferred legacy encoding; empty: by the language file"},
    // The project file limit's group and hint.
    {"SGbox05", "Most Files in a Pro&ject"},
    {"Stip02", "A project made of more files is not written"},
    {"Sbtn06", "..."},
    {"Scap00", "Vexseek Setup"},
};

// "Glabel01" is the generator's directory label.
constexpr LanguageKey kProjectViewer[] = {
    {"Pbtn00", "Please New a Project"},
    {"Pbtn01", "Please Select Project"},
    {"Glabel00", "Project Name"},
    {"Glabel01", "File Dir"},
    {"Slabel02", "File Type"},
    {"Schk04", "Include Sub-Dir"},
    {"Gchk01", "Index the Contents (faster searches)"},
    {"Pbtn02", "Close"},
    {"Pbtn03", "New"},
    {"Pbtn04", "Modify"},
    {"Pbtn05", "Delete"},
    {"lngMsg07", "XX"},
    {"lngMsg09", "XX"},
    {"lngMsg29", "XX"},
    {"lngMsg30", "XX"},
    {"lngMsg31", "XX"},
    {"lngMsg32", "XX"},
    {"lngMsg33", "XX"},
    {"lngMsg34", "XX"},
    {"lngMsg35", "XX"},
    {"lngMsg36", "XX"},
    {"lngMsg37", "XX"},
    {"lngMsg38", "XX"},
    {"lngMsg39", "XX"},
    // What the viewer shows in place of a directory's names it cannot show, or not whole.
    {"Pmsg00", "(This line names no block of the names file.)"},
    {"Pmsg01", "(The names file cannot be read:)"},
    {"Pmsg02", "(The block lies past the end of the names file.)"},
    {"Pmsg03", "(The names file ends inside this block; the names up to its end are shown.)"},
    {"Pmsg04", "(The block is too large to show whole; its first names are shown.)"},
    {"Pmsg05", "Delete this project?"},
    // The captions of the project viewer and of the project generator.
    {"Pcap00", "檢視專案"},
    {"Pcap01", "產生專案"},
    // The generator's folder button and the hint its list shows before a run.
    {"Abtn00", "Select Dir"},
    {"Gmsg00", "(List generate files only)"},
};

// The about dialog: its caption, credit lines ("%1" the Qt version) and terms.
// The replace dialog: "%1" of Rlbl00 the search text; of Rlbl01 and Rlbl02 the hits, "%2" the
// files; of Rlbl03 and Rprg00 the files done, "%2" all of them.
constexpr LanguageKey kReplaceDialog[] = {
    {"Rcap00", "Replace in Files"},
    {"Rlbl00", "Replace \"%1\" with ($0 the hit, $1...$9 its groups, $$ a $):"},
    {"Rlbl01", "%1 hits in %2 files will be replaced"},
    {"Rchk00", "Keep the files' dates"},
    {"Rcol00", "File / line"},
    {"Rcol01", "Before"},
    {"Rcol02", "After"},
    {"Rbtn00", "&Replace"},
    {"Rbtn01", "Cancel"},
    {"Rlbl02", "%1 hits in 1 file will be replaced"},
    {"Rlbl03", "Reading the files: %1 of %2"},
    {"Rprg00", "Replacing in files: %1 of %2 done"},
    {"Rprg01", "Stop"},
};

constexpr LanguageKey kAboutDialog[] = {
    {"Acap01", "Vexseek About"},
    {"Acr00", "Written by the Vexlorin developers."},
    {"Acr01", "Web site: the project's repository; reports are welcome there."},
    {"Acr02", "Windows and dialogs: Qt %1 Widgets, by The Qt Company"},
    {"Acr03", "  and the Qt Project contributors."},
    {"Acr04", "Tests: GoogleTest and Qt Test. Build: CMake, Ninja and GCC."},
    {"Acr05", "Speed measured against ripgrep, ugrep and GNU grep."},
    {"Acr06", "Thanks to everyone who reports a problem or sends a fix."},
    {"Atm00", "This program is provided as it is, without warranty of any kind."},
    {"Atm01",
     "It changes a file only by Replace, after a preview and with undo; else it writes only"},
    {"Atm02", "its settings, result and project files in its own folder, and copies a"},
    {"Atm03", "file only when asked. Use it at your own risk: the authors are not liable"},
    {"Atm04", "for any loss or damage arising from its use."},
    {"Atm05", "Qt is used under the GNU Lesser General Public License, version 3."},
};

// The help page (F1, the search dialog's Help): the window's keys and commands.
constexpr LanguageKey kHelpPage[] = {
    {"hcap00", "Vexlorin Help"},
    {"hlp00", "Vexlorin searches the contents, or the names, of many files at once."},
    {"hlp01", ""},
    {"hlp02", "Search"},
    {"hlp03", "Ctrl+S, F3, Ctrl+F   open the search dialog; while a search runs, stop it"},
    {"hlp04", "F4                   pause or resume the running search"},
    {"hlp05", "Esc                  open the history list of earlier searches"},
    {"hlp06", "F5, Ctrl+R           refresh the history list"},
    {"hlp07", "In a dialog, Alt with the underlined letter reaches a field or button;"},
    {"hlp08", "Tab moves on, Enter starts or confirms, Esc cancels."},
    {"hlp09", ""},
    {"hlp10", "Result pages"},
    {"hlp11", "Up, Down, Page Up, Page Down, Home, End   pick a hit; the file view follows"},
    {"hlp12", "Ctrl+O               open the file in the editor at the hit's line"},
    {"hlp13", "Alt+O                show the file's folder in the file manager"},
    {"hlp14", "Ctrl+C               copy the hit line, or the file view's selection"},
    {"hlp15", "Alt+C                copy the file into a folder"},
    {"hlp16", "Alt+X                close the page"},
    {"hlp17", "Ctrl+X               close all pages (asks first when several are open)"},
    {"hlp18", "Menu key, Shift+F10  the popup menu of the hit list or the file view"},
    {"hlp19", ""},
    {"hlp20", "Program"},
    {"hlp21", "Alt+S                setup: editor, language, history, encoding"},
    {"hlp22", "Ctrl+P               projects: stored file lists of a directory"},
    {"hlp23", "F1                   this page"},
    {"hlp24", "Ctrl+Q               quit"},
    {"hlp25",
     "The menu bar holds every command with its key; Alt and a menu's underlined letter open it."},
    {"btn0", "OK"},
};

// The engine's own words, as status panels, the file label and the file view show them.
constexpr LanguageKey kEngineTexts[] = {
    {"Stx00", "Status...."},
    {"Stx01", "Found: %1"},
    {"Stx02", "Walked: %1"},
    {"Stx03", "Buffers: %1"},
    {"Stx04", "Reading Files into Buffers......"},
    {"Stx05", "Walking Files from Buffers......"},
    {"Stx06", "Walking Buffers !"},
    {"Stx07", "Total Searched List"},
    {"Stx08", "None"},
    {"Stx09", "[Go   ] %1"},
    {"Stx10", "[Found] %1"},
};

// "%1" the search text as the worker holds it, "%2" the file's hit lines.
constexpr LanguageKey kCountLine[] = {
    {"Stx11", "Found \"%1\"  %2  times."},
};

constexpr LanguageKey kSystemInfo[] = {
    {"Isys00", "Version : %1"},
    {"Isys01", "Status : %1"},
    {"Isys02", "Path : %1"},
    {"Isys03", "OS  : %1"},
    {"Isys04", "Ver : %1"},
    {"Isys05", "SP  : (Build %1)"},
    {"Isys06", "Program Directory : %1"},
    {"Isys07", "History Directory : %1"},
    {"Isys08", "Project Directory : %1"},
    {"Isys09", "Memory Usage : %1"},
    {"Isys10", "Avail PhyMem : %1"},
    {"Isys11", "Total PhyMem : %1"},
    {"Isys12", "Now Mem Load : %1"},
    {"Isys13", "Max Mem Load : %1"},
    {"Isys14", "Disk %1 :"},
    {"Isys15", "Name   : %1"},
    {"Isys16", "Serial : %1"},
    {"Isys17", "Type   : %1"},
    {"Isys18", "Device : %1"},
    {"Isys19", "Free Space  : %1"},
    {"Isys20", "Total Space : %1"},
};

// Headings ("%1" the version), the notes' labels, then the notes from the newest version on.
constexpr LanguageKey kWelcomePage[] = {
    {"Wel00", "Welcome_Vexlorin!!"},
    {"Wel01", "1.history"},
    {"Wel02", "version %1 :"},
    {"Wel03", "2.Author"},
    {"Wel04", "3.Thank help"},
    {"Wel05", "3.tips"},
    {"Wel06", "Kernel execute"},
    {"Wel07", "GUI"},
    {"Wel08", "Compiler"},
    {"Wel09", "Search Schedule"},
    {"Wel10", "SIMD candidate search, both cores, blocks in queue order"},
    {"Wel11", "Qt 6 Widgets, result lists as models, Traditional Chinese texts"},
    {"Wel12", "files read in one call, large ones mapped"},
    {"Wel13", "Qt 6 Widgets, history list and projects below the window"},
    {"Wel14", "scanner and walk worker on std::thread"},
    {"Wel15", "Qt 6 Widgets, one page per search"},
    {"Wel16", "g++ 12, C++20, CMake and CTest"},
    {"Wel17", "projects: stored file lists instead of a walk"},
    {"Wel18", "project viewer and generator dialogs"},
    {"Wel19", "g++ 12, C++20, CMake"},
    {"Wel20", "file filter on names, dates and sizes"},
    {"Wel21", "search dialog with recent entries"},
    {"Wel22", "g++ 12, C++20"},
    {"Wel23", "directory first, then its sub-directories"},
    {"Wel24", "status texts at three display levels"},
    {"Wel25", "result files saved as history"},
    {"Wel26", "history list in the tool bar"},
    {"Wel27", "g++ 12"},
    {"Wel28", "file-name search with masks"},
    {"Wel29", "file view scrolled to the hit"},
    {"Wel30", "byte-by-byte matcher on one worker thread"},
    {"Wel31", "one result list"},
};

} // namespace

std::span<const LanguageKey> mainFormKeys()
{
    return kMainForm;
}
std::span<const LanguageKey> searchDialogKeys()
{
    return kSearchDialog;
}
std::span<const LanguageKey> filterDialogKeys()
{
    return kFilterDialog;
}
std::span<const LanguageKey> setupDialogKeys()
{
    return kSetupDialog;
}
std::span<const LanguageKey> projectViewerKeys()
{
    return kProjectViewer;
}
std::span<const LanguageKey> replaceDialogKeys()
{
    return kReplaceDialog;
}
std::span<const LanguageKey> aboutDialogKeys()
{
    return kAboutDialog;
}
std::span<const LanguageKey> helpPageKeys()
{
    return kHelpPage;
}

std::span<const LanguageKey> engineTextKeys()
{
    return kEngineTexts;
}
std::span<const LanguageKey> countLineKeys()
{
    return kCountLine;
}
std::span<const LanguageKey> systemInfoKeys()
{
    return kSystemInfo;
}
std::span<const LanguageKey> welcomePageKeys()
{
    return kWelcomePage;
}

} // namespace vx
