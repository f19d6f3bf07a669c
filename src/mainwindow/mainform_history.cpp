#include "mainwindow/mainform.h"

#include "common/filewrite.h"
#include "dialogs/mymsgbox.h"
#include "history/historyfiles.h"
#include "history/readthread.h"
#include "history/resultfile.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/resulttabbar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The system's message for a file that could not be read whole.
std::string readErrorText(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    char byte = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
    }
    const int err = n < 0 ? errno : EIO;
    ::close(fd);
    return std::strerror(err);
}

} // namespace

void TVXMainForm::BuildWelcomePage()
{
    if (!isCommandLineState(m_runState) && m_runState != RunState::vxAutoStartEx)
        m_runState = RunState::vxReadWelcome;
    TResultPage *welcome = BuildNewResultPage(QStringLiteral("Vexlorin!!"));
    setPageAreaEnabled(false);
    welcome->appendResultLines(vx::welcomePageLines());
    setPageAreaEnabled(true);
    welcome->resultList()->setTopIndex(0);
    UpdateListScrollbar();
    setStatusPanelText(0, QString::fromStdString(vx::historyCountText(
                              m_history.size(), Text("lngSts01").toStdString())));
    if (m_settings.OpenHistory)
        ReopenHistoryFiles();
    focusCurrentList();
}

void TVXMainForm::AddHistoryItem(const std::string &entry, const std::string &fileName)
{
    const int index = m_history.AddHistoryItem(entry, fileName);
    const QSignalBlocker block(m_cbxHistory);
    m_cbxHistory->insertItem(index, QString::fromStdString(entry));
    m_cbxHistory->setCurrentIndex(index);
}

void TVXMainForm::LoadHistoryList()
{
    m_history.LoadHistoryList(m_dir.historyListFile());
    const QSignalBlocker block(m_cbxHistory);
    m_cbxHistory->clear();
    for (const std::string &entry : m_history.entries())
        m_cbxHistory->addItem(QString::fromStdString(entry));
    m_history.setCurrentIndex(-1);
    m_cbxHistory->setCurrentIndex(-1);
}

IoResult TVXMainForm::SaveHistoryList() const
{
    return m_history.SaveHistoryList(m_dir.historyListFile());
}

IoResult TVXMainForm::writeOpenHistory() const
{
    std::vector<std::string> names;
    for (const auto &p : m_pages)
        names.push_back(p->historyName().toStdString());
    return vx::writeOpenHistory(m_dir.openHistoryFile(), names);
}

void TVXMainForm::RefreshHistoryList()
{
    if (m_historyReading)
        return;
    SetAllCommandsEnabled(false);
    m_history.clear();
    {
        const QSignalBlocker block(m_cbxHistory);
        m_cbxHistory->clear();
        m_cbxHistory->setEditText(QString());
    }
    m_historyReading = true;
    // Entries are posted without waiting, so a window that closes during a refresh can stop
    // and wait for the reader without both sides waiting for each other.
    m_historyReader = std::make_unique<TReadThread>(
        m_dir,
        [this](const std::string &entry, const std::string &fileName) {
            QMetaObject::invokeMethod(
                this, [this, entry, fileName] { AddHistoryItem(entry, fileName); },
                Qt::QueuedConnection);
        },
        [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_historyReader)
                        m_historyReader->WaitFor();
                    m_historyReader.reset();
                    m_historyReading = false;
                    m_history.setCurrentIndex(-1);
                    const QSignalBlocker block(m_cbxHistory);
                    m_cbxHistory->setCurrentIndex(-1);
                    SetAllCommandsEnabled(true);
                },
                Qt::QueuedConnection);
        });
}

void TVXMainForm::cbxHistoryClick(int index)
{
    if (!m_historyKeyboard)
        OpenHistoryItem(index);
}

bool TVXMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Each tab's hint is the history name of its page.
    if (watched == m_tabBar1 && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = m_tabBar1->tabAt(help->pos());
        QWidget *sheet = index >= 0 ? m_pageControl1->widget(index) : nullptr;
        const TResultPage *shown = sheet ? page(sheet->property("tag").toInt()) : nullptr;
        if (shown)
            QToolTip::showText(help->globalPos(), shown->historyName(), m_tabBar1);
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == m_toolButtons[11 - 4])
        m_fileViewHadFocus = m_current && m_current->fileView()->hasFocus();
    // Esc closes the open list. Taken before the window's Esc shortcut sees it, which would
    // open the list again once it is closed.
    if (watched == m_cbxHistory->view()
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_cbxHistory->hidePopup();
        event->accept();
        return true;
    }
    // Delete in the open list removes the highlighted entry, after a question.
    if (watched == m_cbxHistory->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        const int index = m_cbxHistory->view()->currentIndex().row();
        if (index >= 0) {
            m_cbxHistory->hidePopup();
            DeleteHistoryItem(index);
        }
        return true;
    }
    // cbxHistoryKeyDown: any key marks keyboard use; Enter opens the current entry.
    if (watched == m_cbxHistory && event->type() == QEvent::KeyPress) {
        m_historyKeyboard = true;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenHistoryItem(m_cbxHistory->currentIndex());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TVXMainForm::DeleteHistoryItem(int index)
{
    if (index < 0 || index >= m_history.size() || m_historyReading)
        return;
    const std::string fileName = m_history.fileName(index);
    if (!MyMsgBox(Text("lngMsg44") + QStringLiteral("\r\n")
                      + QString::fromStdString(m_history.entry(index)),
                  false))
        return;
    // Only a plain name is joined to the history folder; an entry without one just goes.
    if (vx::isPlainFileName(fileName)) {
        const std::string path = m_dir.historyDir() + fileName;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            MyMsgBox(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("\r\n")
                         + QString::fromStdString(path),
                     true);
            return;
        }
    }
    m_history.removeAt(index);
    const QSignalBlocker block(m_cbxHistory);
    m_cbxHistory->removeItem(index);
    m_cbxHistory->setCurrentIndex(-1);
}

void TVXMainForm::OpenHistoryItem(int index)
{
    if (!isStartQuitState(m_runState))
        m_runState = RunState::vxReadHistory;
    if (index < 0 || index >= m_history.size())
        return;
    const std::optional<std::string> caption = vx::entryCaption(m_history.entry(index));
    if (!caption)
        return;
    OpenHistoryFile(m_history.fileName(index), QString::fromStdString(*caption));
}

void TVXMainForm::ReopenHistoryFiles()
{
    for (const vx::ReopenItem &item :
         vx::readOpenHistory(m_dir.openHistoryFile(), m_dir.historyDir()))
        OpenHistoryFile(item.fileName, QString::fromStdString(item.caption));
}

void TVXMainForm::DeleteHistoryFiles()
{
    vx::DeleteHistoryFiles(m_dir);
}

void TVXMainForm::OpenHistoryFile(const std::string &fileName, const QString &caption)
{
    if (!isStartQuitState(m_runState))
        m_runState = RunState::vxReadHistory;
    const std::string path = m_dir.historyDir() + fileName;
    const QString name = QString::fromStdString(fileName);
    if (!vx::isPlainFileName(fileName) || !vx::fileExists(path)) {
        if (MyMsgBox(Text("lngMsg06") + QStringLiteral("\r\n") + name + QStringLiteral("\r\n")
                         + Text("lngMsg10"),
                     false))
            RefreshHistoryList();
        // The box cannot be edited: only a current index of -1 leaves it showing nothing.
        const QSignalBlocker block(m_cbxHistory);
        m_cbxHistory->setCurrentIndex(-1);
        return;
    }
    // A result file is shown in at most one page.
    for (const auto &p : m_pages) {
        if (p->historyName() == name) {
            ChangeActivePage2_AndSelectFocus(QString::number(p->number()));
            showCurrentPageTitle();
            return;
        }
    }
    TResultPage *shown = BuildNewResultPage(caption);
    showCurrentPageTitle();
    setPageAreaEnabled(false);
    const std::optional<std::vector<std::string>> lines = vx::readResultFile(path);
    if (!lines) {
        setPageAreaEnabled(true);
        MyMsgBox(QString::fromStdString(readErrorText(path)) + QStringLiteral("\r\n")
                     + QString::fromStdString(path),
                 true);
        return;
    }
    shown->appendResultLines(*lines);
    // A result file does not keep the search's options: its words are marked in any case.
    if (!lines->empty()) {
        const std::string &description = lines->front();
        shown->setSearchWords(searchTextOfDescription(description), false, false,
                              description.ends_with(kRegexMark));
    }
    shown->resultList()->setTopIndex(0);
    UpdateListScrollbar();
    shown->listScrollbar()->setValue(0);
    setPageAreaEnabled(true);
    setStatusPanelText(0, QLatin1Char(' ') + Text("lngSts00"));
    m_historyKeyboard = false;
    shown->setHistoryName(name);
    if (shown->resultList()->isVisible()) {
        shown->resultList()->setFocus();
        shown->resultList()->setSelectedIndex(0);
    }
}
