// The search run: the search command, the start with its checks, stop and pause, the end step
// with the summary, the result file and the history entry.
#include "mainwindow/mainform.h"

#include "common/filewrite.h"
#include "common/searchtexts.h"
#include "dialogs/askdirdialog.h"
#include "dialogs/folderpicker.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/searchdialog.h"
#include "engine/dirsearch.h"
#include "engine/prjsearch.h"
#include "history/resultfilename.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/searchrun.h"
#include "platform/beep.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kPauseCaption = QStringLiteral("暫停");
const QString kResumeCaption = QStringLiteral("繼續");

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString qs(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

} // namespace

void TVXMainForm::SearchRunDeleter::operator()(SearchRun *run) const
{
    delete run;
}

bool TVXMainForm::isSearching() const
{
    return m_searching;
}

TResultPage *TVXMainForm::searchPage() const
{
    return page(m_searchPage);
}

void TVXMainForm::ShowSearchDialog()
{
    TSearchDlg dlg(m_dir.projectDir(), this);
    dlg.LoadTexts(m_dir.languageFile(m_settings.Language));
    dlg.SetSearchList(m_settings.Search.places());
    dlg.SetPathList(m_settings.Path.places());
    dlg.SetExtList(m_settings.Ext.places());
    if (isCommandLineState(m_runState))
        m_request.option.DisplayInfoLevel = 1;
    dlg.SetSearchOption(m_request.option);
    dlg.SetSearchKind(uint8_t(m_request.kind));
    dlg.SetSearchFlags(m_request.flags.toWord());
    dlg.SetFilterOption(m_request.filter);
    const int code = dlg.exec();
    if (code > 0) {
        m_request.option = dlg.searchOption();
        m_request.kind = dlg.searchKind();
        m_request.flags = dlg.searchFlags();
        m_request.filter = dlg.filterOption();
        if (code == 2)
            StartSearch();
    } else if (m_runState == RunState::vxAutoStart) {
        m_runState = RunState::vxStandby;
        BuildWelcomePage();
    }
}

void TVXMainForm::StartSearch()
{
    const TSearchOption &option = m_request.option;
    if (const QString refused = startRefusal(); !refused.isEmpty()) {
        MyMsgBox(refused, true);
        if (isStartQuitState(m_runState))
            close();
        return;
    }

    if (isCommandLineState(m_runState))
        m_request.option.DisplayInfoLevel = 1;
    m_settings.AddRecentEntry(option.SearchText, "S");
    m_settings.AddRecentEntry(option.SearchPath, "D");
    m_settings.AddRecentEntry(option.SearchExt, "E");
    m_searching = true;
    m_foundCount = 0;
    if (option.DisplayInfoLevel >= 1) {
        setStatusPanelText(1, QStringLiteral("Found: 0"));
        setStatusPanelText(2, QStringLiteral("Walked: 0"));
        setStatusPanelText(3, QStringLiteral("Buffers: 0"));
    }
    SetCommandsEnabled(false);
    const std::string description = descriptionLine(option, m_request.kind);
    setWindowTitle(QStringLiteral("VX: ") + qs(description));

    if (m_settings.SearchHistory) {
        const std::string earlier = FindSameHistory(description);
        if (!earlier.empty()) {
            OpenHistoryFile(earlier, qs(vx::wordPartOfName(earlier)));
            RestoreAfterSearch();
            return;
        }
    }

    TResultPage *shown = BuildNewResultPage(qs(option.SearchText));
    m_searchPage = shown->number();
    setApplicationTitle(QStringLiteral("VX: ") + qs(option.SearchText));
    setPageAreaEnabled(false);
    shown->appendResultLines({description});
    if (!isCommandLineState(m_runState))
        m_runState = RunState::vxSearchDir;

    const SearchRequest request = m_request;
    const std::string projectDir = m_dir.projectDir();
    m_startTick = nowMs();
    m_searchRun.reset(new SearchRun(searchTarget(), [&](SearchHost &host) {
        std::unique_ptr<TScanThread> scanner;
        if (!request.option.ProjectName.empty())
            scanner = std::make_unique<TPrjThread>(host, request, projectDir);
        else
            scanner = std::make_unique<TDirThread>(host, request);
        return scanner;
    }));

    setSearchButtonCaption(Text("btn2-1"));
    showPauseButton(true);
    repaint();
}

QString TVXMainForm::startRefusal() const
{
    const TSearchOption &option = m_request.option;
    if (option.SearchText.empty())
        return Text("lngMsg26") + QLatin1Char(' ') + kCrLf + Text("lngMsg27");
    if (option.SearchPath.empty())
        return Text("lngMsg05");
    if (!vx::directoryExists(option.SearchPath))
        return Text("lngMsg07");
    if (option.SearchExt.empty())
        return Text("lngMsg09");
    return {};
}

// The search writes to its own page, found by number: it stays the search's page even if
// another page becomes current while the search is paused.
WindowSearchHost::Target TVXMainForm::searchTarget()
{
    WindowSearchHost::Target target;
    target.resultLines = [this](const std::vector<std::string> &lines) {
        if (TResultPage *p = searchPage())
            p->appendResultLines(lines);
    };
    target.fileViewLines = [this](const std::vector<std::string> &lines) {
        if (TResultPage *p = searchPage())
            p->appendFileViewLines(lines);
    };
    target.statusText = [this](int panel, const std::string &text) {
        setStatusPanelText(panel, qs(text));
    };
    target.fileLabel = [this](const std::string &text) {
        if (TResultPage *p = searchPage())
            p->setFileLabel(qs(text));
    };
    target.foundCount = [this](int64_t count) {
        m_foundCount = count;
    };
    target.ended = [this] {
        EndSearch();
    };
    return target;
}

// Shown, enabled and reading "暫停" while a search runs; hidden and not paused otherwise.
void TVXMainForm::showPauseButton(bool searching)
{
    QToolButton *pause = pauseButton();
    if (searching) {
        connect(pause, &QToolButton::clicked, this, &TVXMainForm::FlatButton3Click,
                Qt::UniqueConnection);
    }
    m_paused = false;
    pause->setText(kPauseCaption);
    pause->setEnabled(searching);
    pause->setVisible(searching);
}

void TVXMainForm::StopSearch()
{
    if (!isStartQuitState(m_runState))
        m_runState = RunState::vxSearchStop;
    m_searching = false;
    StopScanner();
    setSearchButtonCaption(Text("btn2"));
    SetCommandsEnabled(true);
}

void TVXMainForm::StopScanner()
{
    if (!m_searchRun || !m_searchRun->running())
        return;
    m_searchRun->stop();
    const auto buffers = [this] {
        return QStringLiteral("Buffers: ") + QString::number(m_searchRun->bufferCount());
    };
    setStatusPanelText(3, buffers());
    // The end step runs in here, while the calls the search posts are served.
    m_stopWaiting = true;
    m_searchRun->waitForEnd();
    m_stopWaiting = false;
    setStatusPanelText(3, buffers());
    m_searchRun.reset();
}

void TVXMainForm::EndSearch()
{
    if (!isCommandLineState(m_runState))
        m_runState = RunState::vxSearchComplete;
    const int64_t elapsed = nowMs() - m_startTick;
    const std::string &words = m_request.option.SearchText;
    const std::string summary = searchSummaryLine(words, m_foundCount);
    const std::string timeLine = searchTimeLine(elapsed);
    TResultPage *shown = searchPage();
    if (shown)
        shown->appendResultLines({summary});
    // What could not be read ends the page, so a result never hides the files it lacks.
    std::vector<std::string> notRead
        = m_searchRun ? m_searchRun->takeNotRead() : std::vector<std::string>();
    const std::string notReadHead
        = notRead.empty() ? std::string() : notReadLine(int64_t(notRead.size()));
    setStatusPanelText(0, qs(summary + timeLine + notReadHead));
    if (shown) {
        shown->appendResultLines({timeLine});
        if (!notRead.empty()) {
            notRead.insert(notRead.begin(), notReadHead);
            shown->appendResultLines(notRead);
        }
        // Opening a result file while paused may have made another page current.
        shown->setWidgetsEnabled(true);
    }

    if (m_settings.SaveHistory && shown) {
        const std::string name = WriteHistoryFile(words);
        if (!name.empty()) {
            AddHistoryItem(name.substr(0, 8) + " " + std::string(shown->resultModel()->line(0)),
                           name);
            shown->setHistoryName(qs(name));
        }
    }
    // This runs inside the run's own call; it is released once that call has returned.
    if (!m_stopWaiting) {
        m_endedRun = std::move(m_searchRun);
        QMetaObject::invokeMethod(this, &TVXMainForm::releaseEndedRun, Qt::QueuedConnection);
    }
    RestoreAfterSearch();
}

void TVXMainForm::releaseEndedRun()
{
    m_endedRun.reset();
}

void TVXMainForm::RestoreAfterSearch()
{
    TResultPage *current = currentPage();
    if (current)
        current->resultList()->setTopIndex(0);
    m_searching = false;
    setSearchButtonCaption(Text("btn2"));
    SetCommandsEnabled(true);
    UpdateListScrollbar();
    if (current) {
        current->listScrollbar()->setMinimum(0);
        current->listScrollbar()->setValue(0);
    }
    if (m_request.option.DisplayInfoLevel >= 2 && current) {
        UpdateFileViewScrollbar();
        current->fileViewScrollbar()->setMinimum(0);
        current->fileViewScrollbar()->setValue(0);
        current->setFileLabel(QStringLiteral("Total Searched List"));
    }
    setPageAreaEnabled(true);
    if (current) {
        if (current->resultList()->isVisible())
            current->resultList()->setFocus();
        current->resultList()->setSelectedIndex(0);
    }

    showPauseButton(false);

    if (m_settings.BeepAfterEnd)
        systemBeep();
    if (isStartQuitState(m_runState))
        close();
}

void TVXMainForm::FlatButton3Click()
{
    if (!m_searching || !m_searchRun || !m_searchRun->running())
        return;
    TResultPage *shown = searchPage();
    if (!m_paused) {
        if (!isStartQuitState(m_runState))
            m_runState = RunState::vxSearchPause;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_searchRun->pause();
        QApplication::restoreOverrideCursor();
        m_paused = true;
        pauseButton()->setText(kResumeCaption);
    } else {
        if (!isStartQuitState(m_runState))
            m_runState = RunState::vxSearchResume;
        m_searchRun->resume();
        m_paused = false;
        pauseButton()->setText(kPauseCaption);
        // The time line of a resumed search counts from the last resume.
        m_startTick = nowMs();
    }
    // While paused, the partial result can be looked at; the page tabs come along, since a
    // disabled tab control disables the page on it.
    setPageAreaEnabled(m_paused);
    if (shown)
        shown->setWidgetsEnabled(m_paused);
}

std::string TVXMainForm::WriteHistoryFile(const std::string &searchText)
{
    const std::string folder = m_dir.historyDir();
    // The name is taken on disk before the writer starts, so no other window or console run
    // saving at the same moment can take it too.
    std::string name;
    const IoResult claimed
        = vx::claimResultFileName(folder, searchText, vx::resultFileDate(std::time(nullptr)), name);
    if (!claimed) {
        reportWriteFailure(claimed);
        return {};
    }
    TResultPage *shown = searchPage() ? searchPage() : currentPage();
    // The writer shares the page's own storage: a page of hundreds of megabytes is not copied.
    ResultBytes bytes;
    if (shown)
        bytes = shown->resultModel()->resultBytes();
    const std::string path = folder + name;
    if (const IoResult room = vx::checkFreeSpace(folder, bytes.size()); !room) {
        ::unlink(path.c_str());
        reportWriteFailure(room);
        return {};
    }
    historyWriteStarted();
    m_writers.push_back(std::make_unique<TWriteThread>(
        path, std::move(bytes), [this, path](const IoResult &result) {
            QMetaObject::invokeMethod(
                this, [this, path, result] { writerFinished(path, result); }, Qt::QueuedConnection);
        }));
    return name;
}

void TVXMainForm::writerFinished(const std::string &path, const IoResult &result)
{
    const auto it = std::find_if(m_writers.begin(), m_writers.end(),
                                 [&](const auto &writer) { return writer->path() == path; });
    if (it != m_writers.end())
        m_writers.erase(it);
    historyWriteEnded();
    if (!result)
        reportWriteFailure(result);
}

// Also on standard error, for the scripts that start a search and quit.
void TVXMainForm::reportWriteFailure(const IoResult &result)
{
    m_writeFailed = true;
    std::fprintf(stderr, "vexlorin: %s\n", result.message.c_str());
    MyMsgBox(qs(result.errorText()), true);
}

// The writers report through posted calls; once they have ended, those calls are run here,
// so a window closing right after its search (start and quit) still shows every failure.
void TVXMainForm::waitForWriters()
{
    for (const auto &writer : m_writers)
        writer->WaitFor();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

std::string TVXMainForm::FindSameHistory(const std::string &description)
{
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
    if (dlg.exec() != 1)
        return {};
    const std::string chosen = dlg.Path();
    if (fileNamePart(chosen).empty()) {
        MyMsgBox(Text("lngMsg01"), true);
        return {};
    }
    return chosen;
}
