#include "mainwindow/searchcontroller.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/regexsyntax.h"
#include "common/requestcheck.h"
#include "common/searchtexts.h"
#include "engine/listedfilewatch.h"
#include "engine/scannerfactory.h"
#include "history/requestidentity.h"
#include "history/resultfilename.h"
#include "mainwindow/searchrun.h"
#include "mainwindow/searchwindow.h"
#include "platform/qstrings.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void SearchController::SearchRunDeleter::operator()(SearchRun *run) const
{
    delete run;
}

SearchController::SearchController(SearchWindow &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{}

SearchController::~SearchController()
{
    m_endedRun.reset();
    m_searchRun.reset();
    m_writers.clear();
}

void SearchController::StartSearch()
{
    const TSearchOption &option = m_request.option;
    if (const QString refused = startRefusal(); !refused.isEmpty()) {
        m_window.showNotice(refused);
        if (isStartQuitState(m_window.runState()))
            m_window.closeWindow();
        return;
    }

    if (isCommandLineState(m_window.runState()))
        m_request.option.DisplayInfoLevel = 1;
    // Every path of the result is then absolute, and opens from the history wherever the
    // window was started.
    m_request.option.SearchPath = absoluteSearchPath(m_request.option.SearchPath);
    Settings &settings = m_window.settings();
    settings.AddRecentEntry(option.SearchText, "S");
    settings.AddRecentEntry(option.SearchPath, "D");
    settings.AddRecentEntry(option.SearchExt, "E");
    m_searching = true;
    m_foundCount = 0;
    if (option.DisplayInfoLevel >= 1) {
        m_window.setStatusPanelText(1, QStringLiteral("Found: 0"));
        m_window.setStatusPanelText(2, QStringLiteral("Walked: 0"));
        m_window.setStatusPanelText(3, QStringLiteral("Buffers: 0"));
    }
    m_window.SetCommandsEnabled(false);
    SearchRequest request = m_request;
    request.encoding = m_window.settings().encodingMode();
    const std::string description = vx::requestDescription(request);
    m_window.setSearchCaption(QStringLiteral("VX: ") + qs(description));

    if (settings.SearchHistory) {
        const std::string earlier = m_window.FindSameHistory(description);
        if (!earlier.empty()) {
            m_window.OpenHistoryFile(earlier, qs(vx::wordPartOfName(earlier)));
            RestoreAfterSearch();
            return;
        }
    }

    m_searchPage = m_window.openResultPage(qs(option.SearchText));
    m_resultStream.reset();
    if (settings.SaveHistory)
        m_resultStream = std::make_unique<ResultStream>(m_window.programDir().historyDir());
    m_window.setApplicationTitle(QStringLiteral("VX: ") + qs(option.SearchText));
    m_window.enablePageArea(false);
    m_window.appendResultLines(m_searchPage, {description});
    if (!isCommandLineState(m_window.runState()))
        m_window.setRunState(RunState::vxSearchDir);

    const std::string projectDir = m_window.programDir().projectDir();
    ListedFileWatch *watch = request.option.ProjectName.empty()
                                 ? nullptr
                                 : projectWatch(projectDir + request.option.ProjectName);
    m_startTick = nowMs();
    m_searchRun.reset(new SearchRun(searchTarget(), [&](SearchHost &host) {
        return makeScanner(host, request, projectDir, watch);
    }));

    m_window.setSearchButtonCaption(m_window.Text("btn2-1"));
    showPauseButton(true);
    m_window.repaintNow();
}

ListedFileWatch *SearchController::projectWatch(const std::string &listPath)
{
    std::unique_ptr<ListedFileWatch> &watch = m_projectWatches[listPath];
    if (!watch)
        watch = std::make_unique<ListedFileWatch>();
    return watch.get();
}

QString SearchController::startRefusal() const
{
    switch (checkSearchRequest(m_request, m_window.programDir().projectDir())) {
    case RequestProblem::TextEmpty:
        return m_window.Text("lngMsg26") + QLatin1Char(' ') + kCrLf + m_window.Text("lngMsg27");
    case RequestProblem::DirectoryEmpty:
        return m_window.Text("lngMsg05");
    case RequestProblem::DirectoryMissing:
        return m_window.Text("lngMsg07");
    case RequestProblem::MasksEmpty:
        return m_window.Text("lngMsg09");
    case RequestProblem::PatternInvalid:
        return m_window.Text("lngMsg50") + kCrLf
               + qs(regexFault(vx::trimControl(m_request.option.SearchText))
                        .value_or(RegexFault{})
                        .text());
    // The window searches these as they are: a text with a line break finds nothing, a
    // missing project lists nothing.
    case RequestProblem::TextNotOneLine:
    case RequestProblem::ProjectMissing:
    case RequestProblem::None:
        break;
    }
    return {};
}

WindowSearchHost::Target SearchController::searchTarget()
{
    WindowSearchHost::Target target;
    target.resultLines = [this](const std::vector<std::string> &lines) {
        m_window.appendResultLines(m_searchPage, lines);
        feedResultStream();
    };
    target.fileViewLines = [this](const std::vector<std::string> &lines) {
        m_window.appendFileViewLines(m_searchPage, lines);
    };
    target.statusText = [this](int panel, const std::string &text) {
        m_window.setStatusPanelText(panel, qs(text));
    };
    target.fileLabel = [this](const std::string &text) {
        m_window.setFileLabel(m_searchPage, qs(text));
    };
    target.foundCount = [this](int64_t count) {
        m_foundCount = count;
    };
    target.ended = [this] {
        EndSearch();
    };
    return target;
}

// Shown, enabled and reading "Pause" while a search runs; hidden and not paused otherwise.
void SearchController::showPauseButton(bool searching)
{
    m_paused = false;
    m_window.setPauseButton(searching, m_window.Text("btn3"));
}

SummaryTexts SearchController::summaryTexts() const
{
    const auto text = [this](const char *key) {
        return m_window.Text(key).toStdString();
    };
    return {text("lngSum00"), text("lngSum01"), text("lngSum02"), text("lngSum03"),
            text("lngSum04")};
}

void SearchController::StopSearch()
{
    if (!isStartQuitState(m_window.runState()))
        m_window.setRunState(RunState::vxSearchStop);
    m_searching = false;
    StopScanner();
    m_window.setSearchButtonCaption(m_window.Text("btn2"));
    m_window.SetCommandsEnabled(true);
}

void SearchController::StopScanner()
{
    if (!m_searchRun || !m_searchRun->running())
        return;
    m_searchRun->stop();
    const auto buffers = [this] {
        return QStringLiteral("Buffers: ") + QString::number(m_searchRun->bufferCount());
    };
    m_window.setStatusPanelText(3, buffers());
    // The end step runs in here, while the calls the search posts are served.
    m_stopWaiting = true;
    m_searchRun->waitForEnd();
    m_stopWaiting = false;
    m_window.setStatusPanelText(3, buffers());
    m_searchRun.reset();
}

void SearchController::EndSearch()
{
    if (!isCommandLineState(m_window.runState()))
        m_window.setRunState(RunState::vxSearchComplete);
    const int64_t elapsed = nowMs() - m_startTick;
    const std::string &words = m_request.option.SearchText;
    const SummaryTexts texts = summaryTexts();
    const bool stopped = m_searchRun && m_searchRun->stoppedEarly();
    const std::string summary = searchSummaryLine(words, m_foundCount, stopped, texts);
    const std::string timeLine = searchTimeLine(elapsed, texts);
    const bool shown = m_window.hasPage(m_searchPage);
    if (shown)
        m_window.appendResultLines(m_searchPage, {summary});
    // What could not be read ends the page, so a result never hides the files it lacks.
    std::vector<std::string> notRead
        = m_searchRun ? m_searchRun->takeNotRead() : std::vector<std::string>();
    const std::string notReadHead
        = notRead.empty() ? std::string() : notReadLine(int64_t(notRead.size()), texts);
    const std::string joint = m_window.Text("lngSum05").toStdString();
    std::string statusText = fillForm(joint, {summary, timeLine});
    if (!notReadHead.empty())
        statusText = fillForm(joint, {statusText, notReadHead});
    m_window.setStatusPanelText(0, qs(statusText));
    if (shown) {
        m_window.appendResultLines(m_searchPage, {timeLine});
        if (!notRead.empty()) {
            notRead.insert(notRead.begin(), notReadHead);
            m_window.appendResultLines(m_searchPage, notRead);
        }
        // Opening a result file while paused may have made another page current.
        m_window.setPageWidgetsEnabled(m_searchPage, true);
    }

    if (m_window.settings().SaveHistory && shown) {
        const std::string name = WriteHistoryFile(words);
        if (!name.empty()) {
            m_window.AddHistoryItem(name.substr(0, 8) + " " + m_window.resultLine(m_searchPage, 0),
                                    name);
            m_window.setHistoryName(m_searchPage, qs(name));
        }
    }
    m_resultStream.reset(); // not saved after all: the unnamed file goes with it
    // This runs inside the run's own call; it is released once that call has returned.
    if (!m_stopWaiting) {
        m_endedRun = std::move(m_searchRun);
        QMetaObject::invokeMethod(this, &SearchController::releaseEndedRun, Qt::QueuedConnection);
    }
    RestoreAfterSearch();
}

void SearchController::releaseEndedRun()
{
    m_endedRun.reset();
}

void SearchController::RestoreAfterSearch()
{
    m_searching = false;
    m_window.setSearchButtonCaption(m_window.Text("btn2"));
    m_window.SetCommandsEnabled(true);
    m_window.showSearchEnd(m_request.option.DisplayInfoLevel >= 2);
    showPauseButton(false);

    if (m_window.settings().BeepAfterEnd)
        m_window.beep();
    if (isStartQuitState(m_window.runState()))
        m_window.closeWindow();
}

void SearchController::pauseOrResume()
{
    if (!m_searching || !m_searchRun || !m_searchRun->running())
        return;
    if (!m_paused) {
        if (!isStartQuitState(m_window.runState()))
            m_window.setRunState(RunState::vxSearchPause);
        m_window.setBusyCursor(true);
        m_searchRun->pause();
        m_window.setBusyCursor(false);
        m_paused = true;
        m_window.setPauseButton(true, m_window.Text("btn3-1"));
    } else {
        if (!isStartQuitState(m_window.runState()))
            m_window.setRunState(RunState::vxSearchResume);
        m_searchRun->resume();
        m_paused = false;
        m_window.setPauseButton(true, m_window.Text("btn3"));
        // The time line of a resumed search counts from the last resume.
        m_startTick = nowMs();
    }
    // While paused, the partial result can be looked at; the page tabs come along, since a
    // disabled tab control disables the page on it.
    m_window.enablePageArea(m_paused);
    if (m_window.hasPage(m_searchPage))
        m_window.setPageWidgetsEnabled(m_searchPage, m_paused);
}

std::string SearchController::WriteHistoryFile(const std::string &searchText)
{
    const std::string folder = m_window.programDir().historyDir();
    // The name is taken on disk before the writer starts, so no other window or console run
    // saving at the same moment can take it too.
    std::string name;
    const IoResult claimed
        = vx::claimResultFileName(folder, searchText, vx::resultFileDate(std::time(nullptr)), name);
    if (!claimed) {
        reportWriteFailure(claimed);
        return {};
    }
    const int shown = m_window.hasPage(m_searchPage) ? m_searchPage : m_window.currentPageNumber();
    // The writer shares the page's own storage: a page of hundreds of megabytes is not copied.
    ResultBytes bytes = m_window.resultBytes(shown);
    const std::string path = folder + name;
    if (const IoResult room = vx::checkFreeSpace(folder, bytes.size()); !room) {
        ::unlink(path.c_str());
        reportWriteFailure(room);
        return {};
    }
    m_window.historyWriteStarted();
    // The writer ends the stream only where it holds the first of these bytes.
    m_writers.push_back(std::make_unique<TWriteThread>(
        path, std::move(bytes), std::move(m_resultStream), [this, path](const IoResult &result) {
            QMetaObject::invokeMethod(
                this, [this, path, result] { writerFinished(path, result); }, Qt::QueuedConnection);
        }));
    return name;
}

void SearchController::feedResultStream()
{
    if (!m_resultStream || !m_window.hasPage(m_searchPage))
        return;
    ResultBytes all = m_window.resultBytes(m_searchPage);
    // The last piece may still grow; those before it are complete.
    const size_t given = m_resultStream->pieceCount();
    if (all.pieces.size() <= given + 1)
        return;
    if (!m_resultStream->beginsOf(all)) {
        m_resultStream.reset();
        return;
    }
    all.pieces.erase(all.pieces.begin(), all.pieces.begin() + ptrdiff_t(given));
    all.pieces.pop_back();
    m_resultStream->append(std::move(all));
}

void SearchController::writerFinished(const std::string &path, const IoResult &result)
{
    const auto it = std::find_if(m_writers.begin(), m_writers.end(),
                                 [&](const auto &writer) { return writer->path() == path; });
    if (it != m_writers.end())
        m_writers.erase(it);
    m_window.historyWriteEnded();
    if (!result)
        reportWriteFailure(result);
}

// Also on standard error, for the scripts that start a search and quit.
void SearchController::reportWriteFailure(const IoResult &result)
{
    m_writeFailed = true;
    std::fprintf(stderr, "vexlorin: %s\n", result.message.c_str());
    m_window.showNotice(qs(result.errorText()));
}

// The writers report through posted calls; once they have ended, those calls are run here.
void SearchController::waitForWriters()
{
    for (const auto &writer : m_writers)
        writer->WaitFor();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
