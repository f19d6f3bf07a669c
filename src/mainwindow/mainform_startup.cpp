#include "mainwindow/mainform.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "dialogs/mymsgbox.h"
#include "platform/desktopentry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

namespace {

const QString Caption = QStringLiteral("Vexlorin 0.72");

bool blank(const QString &argument)
{
    return vx::trimControl(argument.toStdString()).empty();
}

} // namespace

void TVXMainForm::FormCreate(const QStringList &arguments)
{
    m_runState = vxStandby;
    m_settings = Settings::load(m_dir.settingsFile(), m_dir);
    if (m_settings.WinStatus)
        setWindowState(windowState() | Qt::WindowMaximized);
    LoadMainTexts();
    m_request.flags = m_settings.flags;
    m_request.option.DisplayInfoLevel = m_settings.DisplayInfoLevel;
    m_request.option.ProjectName = m_settings.ProjectName;
    m_request.filter = m_settings.filter;
    m_request.kind = SearchKind::Contents;
    ApplyToolTips(m_settings.ToolTip);
    applyMultiLine(m_settings.MultiLine);

    m_dir.createDataDirs();
    setWindowTitle(Caption);
    setApplicationTitle(Caption);
    setStatusPanelText(0, Caption);

    // Only the first argument decides the mode.
    m_arguments = arguments;
    const QString first = arguments.value(0);
    if (first.isEmpty()) {
        m_runState = vxStandby;
    } else if (first == QLatin1String("Q")) {
        m_runState = vxStartQuit;
        if (!blank(arguments.value(1)))
            m_request.option.SearchPath = arguments.value(1).toStdString();
        if (!blank(arguments.value(2)))
            m_request.option.SearchText = arguments.value(2).toStdString();
        if (!blank(arguments.value(3)))
            m_request.option.SearchExt = arguments.value(3).toStdString();
    } else if (vx::directoryExists(first.toStdString())) {
        m_runState = vxAutoStart;
        m_settings.AddRecentEntry(first.toStdString(), "D");
        if (!blank(arguments.value(1)))
            m_settings.AddRecentEntry(arguments.value(1).toStdString(), "S");
        if (!blank(arguments.value(2)))
            m_settings.AddRecentEntry(arguments.value(2).toStdString(), "E");
    } else {
        m_runState = vxBadArgument;
    }
    // The mode's start action runs once the message loop turns, over the shown window, so
    // that a start that closes the window again finds it open.
    QTimer::singleShot(0, this, &TVXMainForm::runStartAction);
}

void TVXMainForm::runStartAction()
{
    if (m_startDone)
        return;
    m_startDone = true;
    switch (m_runState) {
    case vxStandby:
        historyStartStep();
        BuildWelcomePage();
        break;
    case vxAutoStart:
        historyStartStep();
        ShowSearchDialog();
        break;
    case vxStartQuit:
        StartSearch();
        break;
    default:
        MyMsgBox(Text("lngMsg20") + QStringLiteral("\r\n") + Text("lngMsg21")
                     + QStringLiteral("\r\n") + Text("lngMsg22"),
                 true);
        FormActivate();
        break;
    }
}

void TVXMainForm::historyStartStep()
{
    if (m_settings.RefreshHistoryOnBegin) {
        m_settings.RefreshHistoryOnBegin = false;
        RefreshHistoryList();
    } else {
        LoadHistoryList();
    }
    m_historyLoaded = true;
}

void TVXMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TVXMainForm::FormActivate()
{
    if (m_startDone && m_runState == vxBadArgument)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TVXMainForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TVXMainForm::FormCloseQuery()
{
    if (isCommandLineState(m_runState))
        return true;
    QString busy;
    if (isSearching())
        busy = Text("lngMsg11");
    else if (historyReading())
        busy = Text("lngMsg12");
    else if (historyWriting())
        busy = Text("lngMsg13");
    if (!busy.isEmpty() && !MyMsgBox(busy + QStringLiteral("\r\n") + Text("lngMsg23"), false))
        return false;
    StopScanner();
    // A run that never loaded the history list must not overwrite its files.
    if (m_runState == vxBadArgument || !m_historyLoaded)
        return true;
    if (m_settings.ClearHistory
        && MyMsgBox(Text("lngMsg14") + QStringLiteral("\r\n") + Text("lngMsg15"), false)) {
        DeleteHistoryFiles();
        return true;
    }
    if (const IoResult saved = SaveHistoryList(); !saved)
        MyMsgBox(QString::fromStdString(saved.errorText()), true);
    if (m_settings.OpenHistory) {
        if (const IoResult written = writeOpenHistory(); !written)
            MyMsgBox(QString::fromStdString(written.errorText()), true);
    }
    return true;
}

void TVXMainForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (!isCommandLineState(m_runState)) {
        if (m_settings.FirstExecute)
            writeDesktopEntry(QCoreApplication::applicationFilePath());
        m_settings.flags = m_request.flags;
        m_settings.DisplayInfoLevel = m_request.option.DisplayInfoLevel;
        m_settings.ProjectName = m_request.option.ProjectName;
        m_settings.filter = m_request.filter;
        m_settings.WinStatus = isMaximized();
        m_settings.MultiLine = multiLine();
        m_settings.save(m_dir.settingsFile(), m_runState == vxBadArgument);
    }
    m_runState = vxUnknown;
    m_current = nullptr;
}
