#include "mainwindow/mainform.h"

#include "common/filewrite.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"

#include <QComboBox>

namespace {

// Placeholder lines until the history layer gives the welcome text.
const std::vector<std::string> &welcomeLines()
{
    static const std::vector<std::string> lines = {"", "    Welcome_Vexlorin!!", ""};
    return lines;
}

} // namespace

void TVXMainForm::BuildWelcomePage()
{
    if (m_runState != vxAutoStart && m_runState != vxStartQuit && m_runState != vxAutoStartEx
        && m_runState != vxStartQuitEx)
        m_runState = vxReadWelcome;
    TResultPage *welcome = BuildNewResultPage(QStringLiteral("Vexlorin!!"));
    setPageAreaEnabled(false);
    welcome->appendResultLines(welcomeLines());
    setPageAreaEnabled(true);
    welcome->resultList()->setTopIndex(0);
    UpdateListScrollbar();
    setStatusPanelText(0, QStringLiteral("目前已有 %1 個歷史檔").arg(m_cbxHistory->count()));
    if (m_settings.OpenHistory)
        ReopenHistoryFiles();
    focusCurrentList();
}

void TVXMainForm::LoadHistoryList() {}

IoResult TVXMainForm::SaveHistoryList() const
{
    return IoResult::success();
}

IoResult TVXMainForm::writeOpenHistory() const
{
    std::vector<std::string> names;
    for (const auto &p : m_pages)
        names.push_back(p->historyName().toStdString());
    return vx::writeLinesCrLf(m_dir.openHistoryFile(), names);
}

void TVXMainForm::RefreshHistoryList()
{
    LoadHistoryList();
}

void TVXMainForm::ReopenHistoryFiles() {}

void TVXMainForm::DeleteHistoryFiles() {}

bool TVXMainForm::historyWriting() const
{
    return false;
}
