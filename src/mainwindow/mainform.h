#pragma once

#include "common/commandline.h"
#include "common/languagetexts.h"
#include "common/programdir.h"
#include "common/resultlines.h"
#include "common/runstate.h"
#include "common/searchparam.h"
#include "common/settings.h"
#include "history/historylist.h"
#include "mainwindow/resultpages.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/searchwindow.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QTimer;
class QLabel;
class QMenu;
class QStatusBar;
class QTranslator;
class QToolButton;
class QWidget;
class TResultPage;
class TReadThread;
namespace vx {
struct FilePlan;
}

// The main window: owns the settings, the recent lists, the history list and the result pages;
// the search run is its SearchController, which reaches the window through SearchWindow (the
// list of what a run needs from it). Split over files by concern:
//   mainform.cpp          layout: tool bar, tool column, page controls, status bar, shortcuts
//   mainform_startup.cpp  FormCreate, command line, FormActivate, close and save sequence
//   mainform_pages.cpp    the chosen hit and its file in the file view; the pages
//                         themselves are ResultPages
//   mainform_texts.cpp    LoadMainTexts, ApplyToolTips, MultiLine
//   mainform_history.cpp  welcome page, history list box and its list files
//   mainform_search.cpp   the search dialog, the search commands and the window's side of
//                         SearchWindow
//   mainform_dialogs.cpp  the about, system information and setup commands
//   mainform_filecommands.cpp  open file or folder, copy to clipboard, copy file to folder
//   mainform_savepage.cpp  save the current page as text or JSON lines
//
// Closing or deleting pages calls StopScanner() first; the close sequence asks isSearching()
// for its busy question.
class TVXMainForm final : public QMainWindow, private SearchWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVXMainForm)

public:
    // arguments: the command line without the program name.
    explicit TVXMainForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TVXMainForm() override;
    // After the event loop: waits for the result files still being written, writes the
    // settings, reports what could not be written and returns the program's exit status
    // (1 when something could not be written, else 0).
    int finish();

    // --- state
    RunState runState() const override { return m_runState; }
    void setRunState(RunState state) override { m_runState = state; }
    const ProgramDir &programDir() const override { return m_dir; }
    Settings &settings() override { return m_settings; }
    const Settings &settings() const { return m_settings; }
    SearchRequest searchRequest() const;
    void setSearchRequest(const SearchRequest &request);
    bool isSearching() const;

    // --- texts
    QString Text(const char *key) const override;
    const std::string &textBytes(const char *key) const;

    // --- result pages
    TResultPage *BuildNewResultPage(const QString &title);
    void DeleteCurrentPage();
    void DeleteAllPage();
    TResultPage *currentPage() const { return m_pages.current(); }
    int pageCount() const { return m_pages.count(); }
    void ChangeActivePage2_AndSelectFocus(const QString &numberText);
    // File names are the bytes of the result lines, so any name the file system holds works.
    std::string GetSelectedFile(bool withLine) const;
    // The file and line of the chosen result line.
    std::optional<vx::HitPlace> selectedHit() const;
    void ShowFileText(const std::string &fileName);
    void UpdateListScrollbar() { m_pages.updateListScrollbar(); }
    void UpdateFileViewScrollbar() { m_pages.updateFileViewScrollbar(); }
    // The current page's list, file view and scroll bars, the splitter, both page controls
    // and (unless told otherwise) the history box.
    void setPageAreaEnabled(bool enabled, bool withHistoryBox = true);
    // The file view's share of the pages' height, in thousandths.
    int fileViewShare() const { return m_pages.fileViewShare(); }

    // --- look
    void setStatusPanelText(int panel, const QString &text) override;
    QString statusPanelText(int panel) const;
    void setSearchButtonCaption(const QString &caption) override;
    QToolButton *pauseButton() const { return m_flatButton3; }
    void SetCommandsEnabled(bool enabled) override;
    void SetAllCommandsEnabled(bool enabled);
    void ApplyToolTips(bool on);
    void applyMultiLine(bool on);
    bool multiLine() const;
    // The task-bar title ("VX: " + words); the window caption is separate.
    QString applicationTitle() const { return m_applicationTitle; }
    void setApplicationTitle(const QString &title) override;
    // "VX: " + the current page's title, or the program's caption when no page is left.
    void showCurrentPageTitle();
    static QString programCaption();

    // --- history
    void BuildWelcomePage();
    void AddHistoryItem(const std::string &entry, const std::string &fileName) override;
    void OpenHistoryFile(const std::string &fileName, const QString &caption) override;
    const HistoryList &historyList() const { return m_history; }
    void LoadHistoryList();
    // Writes HistoryList.txt merged with what other windows saved there meanwhile.
    IoResult SaveHistoryList();
    IoResult writeOpenHistory() const;
    void RefreshHistoryList();
    // From start-up on, results that other programs save to the history folder (another
    // window, a "Q" run, the console's --save) join the list by themselves, read in the
    // background as a refresh reads them.
    void watchHistoryFolder();
    void OpenHistoryItem(int index);
    // Deletes entry index and its result file after a question.
    void DeleteHistoryItem(int index);
    void ReopenHistoryFiles();
    void DeleteHistoryFiles();
    bool historyReading() const { return m_historyReading; }
    bool historyWriting() const { return m_historyWriters > 0; }
    void historyWriteStarted() override { ++m_historyWriters; }
    void historyWriteEnded() override { --m_historyWriters; }
    QComboBox *historyBox() const { return m_cbxHistory; }

    // --- search (mainform_search.cpp; the run is SearchController's)
    void ShowSearchDialog();
    void StartSearch();
    void StopSearch();
    void StopScanner();
    // The pause button: pauses and resumes the running search.
    void FlatButton3Click();

    // --- commands
    void FlatButton2Click();
    void FlatButton12Click();
    void FlatButton13Click();
    void FlatButton14Click();
    // Ctrl+X: close all, after a question when a search runs or several pages are open.
    void ShortCutX13Click();

    // --- replace (mainform_replace.cpp)
    // Replace... (Ctrl+H): the replace dialog over the current content page's hits; the
    // replace becomes a page of its own in history, with undo data beside its result file.
    void N11Click();
    // Undo replace: puts back the files of the current replace page still as it left them.
    void N12Click();
    bool canReplacePage() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // startup
    void FormCreate(const QStringList &arguments);
    void runStartAction();
    void historyStartStep();
    void FormActivate();
    bool FormCloseQuery();
    void FormDestroy();
    void LoadMainTexts();
    void loadQtTranslations();

    // layout
    void setupToolBar();
    void setupToolColumn();
    void setupStatusBar();
    void setupShortcuts();
    void setupMenuBar();
    void setupPopupMenu();
    void showHelp();
    void showPopupMenu(QWidget *owner, const QPoint &position);
    void PopupMenu1Popup();
    void cbxHistoryClick(int index);
    void fillHistoryBox();
    void setupFilterPanel();
    void showPageFilter();
    void syncHistoryList();
    void addFoundResults(std::vector<std::pair<std::string, std::string>> items);
    QToolButton *makeToolButton(const QString &name, QWidget *parent);
    QAction *addShortcut(QMenu *menu, const char *name, const char *caption,
                         const QKeySequence &key);
    void replaceInFiles(const std::vector<vx::FilePlan> &plans, const std::string &description,
                        const std::string &words, bool keepDate);
    // The current page's result file when it has undo data; empty otherwise.
    std::string currentUndoResultFile() const;

    // pages
    void connectPages();
    void SelFlatListBox1Click();
    // Documents and archives (mainform_documents.cpp): what the current page searched inside,
    // as its description line says.
    ContentReaders pageReaders() const;
    // Whether the hit's file is a document or archive member the page searched as text.
    bool isReadAsPart(const std::string &fileName) const;
    // Shows such a file's text in the file view (or why it cannot).
    void showPartText(const std::string &fileName);
    // Opens the document, or the archive a member lives in, with the desktop's application.
    void openContainer(const std::string &fileName);
    void placeWindow();
    void keepPlaceInSettings();

    // tool-column commands
    void FlatButton4Click(); // mainform_dialogs.cpp
    void FlatButton5Click();
    void FlatButton6Click();
    void FlatButton7Click(); // mainform_projects.cpp

    // file commands (mainform_filecommands.cpp)
    void FlatButton8Click();
    void FlatButton9Click();
    void FlatButton10Click();
    void FlatButton11Click();
    void ShortCutX11Click();
    // "Save page as..." (mainform_savepage.cpp)
    void N10Click();
    bool canSavePage() const;
    // The Editor setting, or the first installed known editor when it is empty or the default.
    std::string editorTemplate() const;
    void copyToClipboard(bool fileViewFocused);
    void copyFileTo(const std::string &source, const std::string &destination);
    // Whether the file view had the focus when the mouse went down on the copy button.
    bool m_fileViewHadFocus = false;

    ProgramDir m_dir;
    Settings m_settings;
    LanguageTexts m_texts;
    RunState m_runState = RunState::vxStandby;
    bool m_historyLoaded = false;
    bool m_historyReading = false;
    bool m_historyKeyboard = false; // set by keys in the history box: only Enter opens
    int m_historyWriters = 0;
    HistoryList m_history;
    std::unique_ptr<TReadThread> m_historyReader;
    std::unique_ptr<TReadThread> m_historySync; // looks for results saved by other programs
    bool m_historySyncAgain = false;            // the folder changed while it looked
    int m_historySyncRun = 0;                   // which look m_historySync is
    QFileSystemWatcher *m_historyWatcher = nullptr;
    QTimer *m_historySyncTimer = nullptr;
    CommandLineStart m_start;
    bool m_startDone = false;
    bool m_destroyed = false;
    bool m_writeFailed = false; // a result file or the settings could not be written
    QString m_applicationTitle;
    std::unique_ptr<QTranslator> m_qtTranslator;

    ResultPages m_pages;

    // widgets
    QWidget *m_toolBar1 = nullptr;
    QToolButton *m_flatButton2 = nullptr;
    QToolButton *m_flatButton3 = nullptr;
    QComboBox *m_cbxHistory = nullptr;
    QToolButton *m_flatButton15 = nullptr;
    QWidget *m_toolColumn = nullptr;
    std::vector<QToolButton *> m_toolButtons; // FlatButton4 .. FlatButton14
    QStatusBar *m_statusBar1 = nullptr;
    std::vector<QLabel *> m_panels;
    QLabel *m_filterPanel = nullptr; // the current page's filter, shown while it has one
    QMenu *m_popupMenu1 = nullptr;
    std::vector<QAction *> m_popupItems; // N2, N9, N5, N4, N1, N3, N6, N7, N8, N10
    std::vector<QAction *> m_menuItems;  // the menu bar's commands, captions by LoadMainTexts

    // SearchWindow: the window's side of the search run (mainform_search.cpp)
    int openResultPage(const QString &title) override;
    bool hasPage(int number) const override;
    void appendResultLines(int number, const std::vector<std::string> &lines) override;
    void appendFileViewLines(int number, const std::vector<std::string> &lines) override;
    void setFileLabel(int number, const QString &text) override;
    std::vector<std::string> resultLines(int number) const override;
    ResultBytes resultBytes(int number) const override;
    std::string resultLine(int number, int row) const override;
    void setPageWidgetsEnabled(int number, bool enabled) override;
    void setHistoryName(int number, const QString &fileName) override;
    int currentPageNumber() const override;
    void setPauseButton(bool shown, const QString &caption) override;
    void enablePageArea(bool enabled) override;
    void setSearchCaption(const QString &caption) override;
    void repaintNow() override;
    void showSearchEnd(bool withFileView) override;
    void setBusyCursor(bool busy) override;
    std::string FindSameHistory(const std::string &description) override;
    void showNotice(const QString &text) override;
    void beep() override;
    void closeWindow() override;

    // Declared last: destroyed first, so a search still running when the window goes is
    // stopped while its page exists, and every result file is written before the program ends.
    std::unique_ptr<SearchController> m_search;
};
