/*
 * Brings the main window up and takes it down again. FormCreate loads the settings and texts,
 * copies the saved search choices into the search request, and parses the command line into
 * m_start. It then queues runStartAction, which runs the start action once the message loop turns.
 * Closing goes through FormCloseQuery, which can refuse while work is running and saves the
 * history list. finish calls waitForWriters, then FormDestroy copies the request back into the
 * settings and saves them. The flags m_startDone, m_historyLoaded, m_destroyed and m_writeFailed
 * carry state between these steps, and m_writeFailed feeds finish's exit code.
 */
#include "mainwindow/mainform.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "dialogs/mymsgbox.h"
#include "platform/desktopentry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

// The same caption is used for the window title, the application title and status panel 0.
QString TVXMainForm::programCaption()
{
    return QStringLiteral("Vexlorin 0.72");
}

void TVXMainForm::FormCreate(const QStringList &arguments)
{
    // The state stays standby while settings and texts load; the parsed command line replaces it
    // further down.
    m_runState = RunState::vxStandby;
    m_settings = Settings::load(m_dir.settingsFile(), m_dir);
    placeWindow();
    if (m_settings.WinStatus)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Texts load after the settings because the language comes from m_settings.Language.
    LoadMainTexts();
    SearchRequest &request = m_search->request();
    request.flags = m_settings.flags;
    request.option.DisplayInfoLevel = m_settings.DisplayInfoLevel;
    request.option.ProjectName = m_settings.ProjectName;
    request.filter = m_settings.filter;
    // Both reader slots take the one saved Documents flag; FormDestroy stores back readers.any(),
    // so either slot being on saves it as on.
    request.readers = {m_settings.Documents, m_settings.Documents};
    request.kind = SearchKind::Contents;
    ApplyToolTips(m_settings.ToolTip);
    applyMultiLine(m_settings.MultiLine);
    setupFilterPanel();

    m_dir.createDataDirs();
    setWindowTitle(programCaption());
    setApplicationTitle(programCaption());
    setStatusPanelText(0, programCaption());

    std::vector<std::string> args;
    for (const QString &argument : arguments)
        args.push_back(argument.toStdString());
    // The parser is handed vx::directoryExists as the existence test it uses.
    m_start = parseCommandLine(args, vx::directoryExists);
    m_runState = m_start.runState;
    // This runs after the settings were copied into the request, so that the command line can
    // override them.
    m_start.applyTo(m_settings, request.option);
    // The mode's start action runs once the message loop turns, over the shown window, so
    // that a start that closes the window again finds it open.
    QTimer::singleShot(0, this, &TVXMainForm::runStartAction);
}

void TVXMainForm::runStartAction()
{
    // A second call does nothing. FormActivate also reads m_startDone to tell whether the start
    // has happened.
    if (m_startDone)
        return;
    m_startDone = true;
    // When the start record asks for it, the history step runs before the chosen action.
    if (m_start.historyListStep)
        historyStartStep();
    switch (m_start.action) {
    case CommandLineStart::Action::WelcomePage:
        BuildWelcomePage();
        break;
    case CommandLineStart::Action::SearchDialog:
        ShowSearchDialog();
        break;
    case CommandLineStart::Action::SearchAtOnce:
        StartSearch();
        break;
    // After the three-line notice, FormActivate is called directly; with the state
    // vxBadCommandLine this queues the window's close.
    case CommandLineStart::Action::Notice:
        MyMsgBox(Text("lngMsg20") + QStringLiteral("\r\n") + Text("lngMsg21")
                     + QStringLiteral("\r\n") + Text("lngMsg22"),
                 true);
        FormActivate();
        break;
    }
}

void TVXMainForm::historyStartStep()
{
    // The flag is cleared before the refresh, so the refresh applies to this start only.
    // FormDestroy saves it as false.
    if (m_settings.RefreshHistoryOnBegin) {
        m_settings.RefreshHistoryOnBegin = false;
        RefreshHistoryList();
    } else {
        LoadHistoryList();
    }
    // FormCloseQuery saves the history only once this is set, so a run that never loaded the list
    // leaves its files alone.
    m_historyLoaded = true;
    watchHistoryFolder();
}

void TVXMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Every activation calls FormActivate, which does nothing until the start action has run.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TVXMainForm::FormActivate()
{
    // The close is queued rather than made here, so it runs outside the activation or message-box
    // handling that got here.
    if (m_startDone && m_runState == RunState::vxBadCommandLine)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TVXMainForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

namespace {

// Whether the list file lacks a result this list holds.
bool listFileLacks(const std::string &path, const std::vector<std::string> &names)
{
    // When the file cannot be read, the set stays empty and any non-empty name counts as lacking,
    // so a save follows.
    std::unordered_set<std::string> saved;
    if (const auto bytes = vx::readWholeFile(path)) {
        for (const auto &item : vx::parseHistoryList(*bytes))
            saved.insert(item.second);
    }
    return std::any_of(names.begin(), names.end(), [&saved](const std::string &name) {
        // Empty names are ignored. Example: names {"a", "", "b"} with only "a" saved gives true
        // because of "b".
        return !name.empty() && !saved.contains(name);
    });
}

} // namespace

bool TVXMainForm::FormCloseQuery()
{
    if (isCommandLineState(m_runState)) {
        // A session started on a folder asks nothing and keeps its settings as they were,
        // but its results join the history list like any other session's.
        if (m_runState == RunState::vxAutoStart && m_historyLoaded
            && listFileLacks(m_dir.historyListFile(), m_history.fileNames())) {
            // Nothing is shown in this path: the error goes to stderr, and m_writeFailed makes
            // finish return 1.
            if (const IoResult saved = SaveHistoryList(); !saved) {
                m_writeFailed = true;
                std::fprintf(stderr, "vexlorin: %s\n", saved.message.c_str());
            }
        }
        return true;
    }
    // Only the first matching kind of running work is named: searching, then history reading, then
    // history writing.
    QString busy;
    if (isSearching())
        busy = Text("lngMsg11");
    else if (historyReading())
        busy = Text("lngMsg12");
    else if (historyWriting())
        busy = Text("lngMsg13");
    // While work is running, the user is asked; answering no keeps the window open.
    if (!busy.isEmpty() && !MyMsgBox(busy + QStringLiteral("\r\n") + Text("lngMsg23"), false))
        return false;
    StopScanner();
    // A run that never loaded the history list must not overwrite its files.
    if (m_runState == RunState::vxBadCommandLine || !m_historyLoaded)
        return true;
    // Answering yes deletes the history files and skips saving; answering no falls through to
    // saving as usual.
    if (m_settings.ClearHistory
        && MyMsgBox(Text("lngMsg14") + QStringLiteral("\r\n") + Text("lngMsg15"), false)) {
        DeleteHistoryFiles();
        return true;
    }
    // Failures are shown, but the window still closes.
    if (const IoResult saved = SaveHistoryList(); !saved)
        MyMsgBox(QString::fromStdString(saved.errorText()), true);
    if (m_settings.OpenHistory) {
        if (const IoResult written = writeOpenHistory(); !written)
            MyMsgBox(QString::fromStdString(written.errorText()), true);
    }
    return true;
}

int TVXMainForm::finish()
{
    // The writers are waited on first, so that their failure flag is final before it is read
    // below.
    m_search->waitForWriters();
    FormDestroy();
    // The exit code is 1 if either this window's saves or the search's writers failed; otherwise
    // it is 0.
    return m_writeFailed || m_search->writeFailed() ? 1 : 0;
}

void TVXMainForm::FormDestroy()
{
    // Guards against being run twice, since finish calls it and it may also be reached elsewhere.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Command-line runs leave the settings file untouched, apart from the desktop entry step,
    // which they skip too.
    if (!isCommandLineState(m_runState)) {
        if (m_settings.FirstExecute)
            writeDesktopEntry(QCoreApplication::applicationFilePath());
        const SearchRequest &request = m_search->request();
        m_settings.flags = request.flags;
        m_settings.DisplayInfoLevel = request.option.DisplayInfoLevel;
        m_settings.ProjectName = request.option.ProjectName;
        m_settings.filter = request.filter;
        m_settings.Documents = request.readers.any();
        m_settings.WinStatus = isMaximized();
        keepPlaceInSettings();
        m_settings.MultiLine = multiLine();
        // The old file stays as it was when the new one cannot be written; say so.
        const IoResult saved
            = m_settings.save(m_dir.settingsFile(), m_runState == RunState::vxBadCommandLine);
        if (!saved) {
            m_writeFailed = true;
            std::fprintf(stderr, "vexlorin: %s\n", saved.message.c_str());
            MyMsgBox(QString::fromStdString(saved.errorText()), true);
        }
    }
    // Any later state check now sees neither a command-line state nor standby.
    m_runState = RunState::vxUnknown;
    m_pages.forgetCurrent();
}
