// The search dialog, the search commands, and the window's side of the search run: the run
// itself is SearchController's.
#include "mainwindow/mainform.h"

#include "dialogs/askdirdialog.h"
#include "dialogs/folderpicker.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/searchdialog.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "platform/beep.h"
#include "platform/qstrings.h"

#include <QApplication>
#include <QScrollBar>
#include <QToolButton>

SearchRequest TVXMainForm::searchRequest() const
{
    // Returns a copy, so changing it leaves the controller's request unchanged; setSearchRequest
    // is the way to write one back.
    return m_search->request();
}

void TVXMainForm::setSearchRequest(const SearchRequest &request)
{
    // Writes through the reference that request() returns.
    m_search->request() = request;
}

bool TVXMainForm::isSearching() const
{
    return m_search->isSearching();
}

void TVXMainForm::ShowSearchDialog()
{
    SearchRequest &request = m_search->request();
    TSearchDlg dlg(m_dir.projectDir(), this);
    dlg.LoadTexts(m_dir.languageFile(m_settings.Language));
    dlg.SetSearchList(m_settings.Search.places());
    dlg.SetPathList(m_settings.RecentDirs.places());
    dlg.SetExtList(m_settings.Ext.places());
    // Runs started from the command line force DisplayInfoLevel to 1 before the dialog shows the
    // request.
    if (isCommandLineState(m_runState))
        request.option.DisplayInfoLevel = 1;
    dlg.setRequest(request);
    // A code above 0 keeps the dialog's request and code 2 also starts the search; any other code
    // drops the edits, and in the auto-start state it returns to standby with the welcome page.
    const int code = dlg.exec();
    if (code > 0) {
        request = dlg.request();
        if (code == 2)
            StartSearch();
    } else if (m_runState == RunState::vxAutoStart) {
        m_runState = RunState::vxStandby;
        BuildWelcomePage();
    }
}

void TVXMainForm::StartSearch()
{
    m_fileViewHadFocus = false; // the copy button's focus flag starts afresh with every search
    m_search->StartSearch();
}

void TVXMainForm::StopSearch()
{
    m_search->StopSearch();
}

void TVXMainForm::StopScanner()
{
    m_search->StopScanner();
}

void TVXMainForm::FlatButton3Click()
{
    m_search->pauseOrResume();
}

int TVXMainForm::openResultPage(const QString &title)
{
    TResultPage *p = BuildNewResultPage(title);
    const SearchRequest &request = m_search->request();
    // Only content searches give the page words to mark, and each flag counts as on when it is
    // nonzero.
    if (request.kind == SearchKind::Contents)
        p->setSearchWords(request.option.SearchText, request.flags.CaseSenstive != 0,
                          request.flags.Word != 0, request.flags.Regex != 0);
    // The returned number is how later calls find this page through m_pages.page.
    return p->number();
}

bool TVXMainForm::hasPage(int number) const
{
    return m_pages.page(number) != nullptr;
}

void TVXMainForm::appendResultLines(int number, const std::vector<std::string> &lines)
{
    // The page may have been closed since the search opened it, and then its lines are dropped;
    // the other lookups by number below do the same.
    TResultPage *p = m_pages.page(number);
    if (!p)
        return;
    // Whether the page was empty is checked before the append, so the filter is shown once, when
    // the description line arrives.
    const bool first = p->resultModel()->lineCount() == 0;
    p->appendResultLines(lines);
    // The description line names the filter the page was searched with.
    if (first && p == currentPage())
        showPageFilter();
}

void TVXMainForm::appendFileViewLines(int number, const std::vector<std::string> &lines)
{
    if (TResultPage *p = m_pages.page(number))
        p->appendFileViewLines(lines);
}

void TVXMainForm::setFileLabel(int number, const QString &text)
{
    if (TResultPage *p = m_pages.page(number))
        p->setFileLabel(text);
}

std::vector<std::string> TVXMainForm::resultLines(int number) const
{
    const TResultPage *p = m_pages.page(number);
    return p ? p->resultModel()->lines() : std::vector<std::string>();
}

ResultBytes TVXMainForm::resultBytes(int number) const
{
    const TResultPage *p = m_pages.page(number);
    return p ? p->resultModel()->resultBytes() : ResultBytes();
}

std::string TVXMainForm::resultLine(int number, int row) const
{
    const TResultPage *p = m_pages.page(number);
    // A missing page or a row out of range gives an empty string rather than failing.
    if (!p || row < 0 || row >= p->resultModel()->lineCount())
        return {};
    return std::string(p->resultModel()->line(row));
}

void TVXMainForm::setPageWidgetsEnabled(int number, bool enabled)
{
    if (TResultPage *p = m_pages.page(number))
        p->setWidgetsEnabled(enabled);
}

void TVXMainForm::setHistoryName(int number, const QString &fileName)
{
    if (TResultPage *p = m_pages.page(number))
        p->setHistoryName(fileName);
}

int TVXMainForm::currentPageNumber() const
{
    // Gives -1 when no page is shown.
    return currentPage() ? currentPage()->number() : -1;
}

void TVXMainForm::setPauseButton(bool shown, const QString &caption)
{
    // A hidden pause button is also disabled, so it cannot act while out of view.
    m_flatButton3->setText(caption);
    m_flatButton3->setEnabled(shown);
    m_flatButton3->setVisible(shown);
}

void TVXMainForm::enablePageArea(bool enabled)
{
    setPageAreaEnabled(enabled);
}

void TVXMainForm::setSearchCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TVXMainForm::repaintNow()
{
    repaint();
}

void TVXMainForm::showSearchEnd(bool withFileView)
{
    TResultPage *current = currentPage();
    // The list goes back to its top and its scrollbar to 0; the file view is reset and labelled
    // only when withFileView is true.
    if (current)
        current->resultList()->setTopIndex(0);
    UpdateListScrollbar();
    if (current) {
        current->listScrollbar()->setMinimum(0);
        current->listScrollbar()->setValue(0);
    }
    if (withFileView && current) {
        UpdateFileViewScrollbar();
        current->fileViewScrollbar()->setMinimum(0);
        current->fileViewScrollbar()->setValue(0);
        current->setFileLabel(QStringLiteral("Total Searched List"));
    }
    setPageAreaEnabled(true);
    if (current) {
        // Focus moves only to a visible list, but row 0 is selected either way.
        if (current->resultList()->isVisible())
            current->resultList()->setFocus();
        current->resultList()->setSelectedIndex(0);
    }
}

void TVXMainForm::setBusyCursor(bool busy)
{
    // Qt stacks override cursors, so each true call needs a matching false to bring back the
    // normal cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::string TVXMainForm::FindSameHistory(const std::string &description)
{
    // No candidates gives an empty string, one is confirmed with a yes/no box, and several go to
    // TAskDirDlg for a choice.
    const std::vector<std::string> candidates
        = m_history.FindSameHistory(description, m_dir.historyDir());
    if (candidates.empty())
        return {};
    if (candidates.size() == 1) {
        if (MyMsgBox(Text("lngMsg00") + kCrLf + qs(candidates.front()), false))
            return candidates.front();
        return {};
    }
    TAskDirDlg dlg(this);
    dlg.setWindowTitle(Text("lngMsg00"));
    dlg.SetButtonCaptions(Text("btn0"), Text("btn0-1"), Text("Abtn00"));
    dlg.SetHistoryCandidates(candidates);
    // Any result other than 1 counts as declining, and the empty string means no earlier history
    // is reused.
    if (dlg.exec() != 1)
        return {};
    const std::string chosen = dlg.Path();
    // A choice without a file name part is refused with a message.
    if (fileNamePart(chosen).empty()) {
        MyMsgBox(Text("lngMsg01"), true);
        return {};
    }
    return chosen;
}

void TVXMainForm::showNotice(const QString &text)
{
    MyMsgBox(text, true);
}

void TVXMainForm::beep()
{
    systemBeep();
}

void TVXMainForm::closeWindow()
{
    close();
}
