#pragma once

#include "history/writethread.h"

#include "common/programdir.h"
#include "common/runstate.h"
#include "common/settings.h"

#include <QString>

#include <string>
#include <vector>

// What the search run needs from the window, all on the user-interface thread. Pages are
// named by number: the run keeps writing to its own page even when another one becomes
// current while it is paused, and a page may be closed under it.
class SearchWindow
{
public:
    virtual ~SearchWindow() = default;

    // --- state and texts
    // SaveHistory, BeepAfterEnd, SearchHistory and the recent lists.
    virtual Settings &settings() = 0;
    // history/ and project/ folders
    virtual const ProgramDir &programDir() const = 0;
    virtual RunState runState() const = 0;
    virtual void setRunState(RunState state) = 0;
    // A text of the language file, with its default.
    virtual QString Text(const char *key) const = 0;

    // --- pages
    // Builds a new result page and makes it current; returns its number.
    virtual int openResultPage(const QString &title) = 0;
    virtual bool hasPage(int page) const = 0;
    virtual void appendResultLines(int page, const std::vector<std::string> &lines) = 0;
    virtual void appendFileViewLines(int page, const std::vector<std::string> &lines) = 0;
    virtual void setFileLabel(int page, const QString &text) = 0;
    // A copy of the page's lines (empty without the page); what its result file stores.
    virtual std::vector<std::string> resultLines(int page) const = 0;
    // The page's bytes as its result file holds them, sharing the page's own storage. Every
    // piece but the last stays as it is while the page lives: a page only adds pieces.
    virtual ResultBytes resultBytes(int page) const = 0;
    // One line of the page; empty when there is no such line.
    virtual std::string resultLine(int page, int row) const = 0;
    virtual void setPageWidgetsEnabled(int page, bool enabled) = 0;
    virtual void setHistoryName(int page, const QString &fileName) = 0;
    // The current page's number, -1 when there is none.
    virtual int currentPageNumber() const = 0;

    // --- look
    virtual void setStatusPanelText(int panel, const QString &text) = 0; // panels 0..4
    virtual void setSearchButtonCaption(const QString &caption) = 0;
    // The pause button: shown and enabled, or hidden; its caption.
    virtual void setPauseButton(bool shown, const QString &caption) = 0;
    virtual void SetCommandsEnabled(bool enabled) = 0;
    // The current page's list, file view and scroll bars, the splitter, the page controls and
    // the history box.
    virtual void enablePageArea(bool enabled) = 0;
    // The window caption, and the task-bar title.
    virtual void setSearchCaption(const QString &caption) = 0;
    virtual void setApplicationTitle(const QString &title) = 0;
    // Paints the window now, before the first results arrive.
    virtual void repaintNow() = 0;
    // After a search: the current page at its top, its first line chosen, the page area
    // enabled; with withFileView the file view reset to "Total Searched List".
    virtual void showSearchEnd(bool withFileView) = 0;
    virtual void setBusyCursor(bool busy) = 0;

    // --- history
    virtual void AddHistoryItem(const std::string &entry, const std::string &fileName) = 0;
    virtual void OpenHistoryFile(const std::string &fileName, const QString &caption) = 0;
    // The result file of an equal earlier search that the user chose to see, or "".
    virtual std::string FindSameHistory(const std::string &description) = 0;
    // Around every result file written.
    virtual void historyWriteStarted() = 0;
    virtual void historyWriteEnded() = 0;

    // --- the rest
    // A notice the user confirms (MyMsgBox).
    virtual void showNotice(const QString &text) = 0;
    virtual void beep() = 0;
    // Closes the window (a start that quits when done).
    virtual void closeWindow() = 0;
};
