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
    {"lngMsg45", "The page could not be saved:"},
    {"lngMsg50", "The regular expression cannot be used:"},
    {"lngMsg80", "This file lives inside an archive; the archive is opened instead:"},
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
    {"mnuHelp", "Help"},
    // The language of Qt's own texts (file dialogs, standard buttons), as Qt names its
    // translations ("zh_TW"); empty: Qt's English.
    {"QtLanguage", ""},
    // The file types of "Save page as...".
    {"mnuN10f0", "Text (*.txt)"},
    {"mnuN10f1", "JSON lines (*.jsonl *.json)"},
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
    {"Atm01", "It reads the files it searches and changes none of them; it writes only"},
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
std::span<const LanguageKey> aboutDialogKeys()
{
    return kAboutDialog;
}
std::span<const LanguageKey> helpPageKeys()
{
    return kHelpPage;
}

} // namespace vx
