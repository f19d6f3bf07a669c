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
    {"hint03", "暫停(Ctrl+P)"},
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
    {"lngMsg50", "The regular expression cannot be used:"},
};

constexpr LanguageKey kFilterDialog[] = {
    {"Fcap00", "File Filter"},
    {"Fmsg00", "FilterEdit1.Text 為空白"},
    {"Fgbox00", "檔案名稱( * ? ; are allowable )"},
    {"Fgbox01", "修改日期 ( YYYY/MM/DD )"},
    {"Fgbox02", "檔案大小( K.Bytes )"},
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
    {"btn0", "確定"},
    {"btn0-1", "取消"},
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

} // namespace vx
