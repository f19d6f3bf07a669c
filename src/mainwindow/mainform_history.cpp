#include "mainwindow/mainform.h"

#include "common/filewrite.h"
#include "common/searchtexts.h"
#include "dialogs/mymsgbox.h"
#include "history/historyfiles.h"
#include "history/readthread.h"
#include "history/requestidentity.h"
#include "history/resultfile.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/resulttabbar.h"
#include "replace/undostore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How long the history folder must stay unchanged before it is looked at: a save claims its
// name, then renames the written file over it.
constexpr int kHistorySyncDelayMs = 300;
// Found results beyond this many are shown by filling the box again rather than one insertion
// each, which costs the box work for every entry after it.
constexpr size_t kHistoryBoxInsertLimit = 256;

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
    welcome->appendResultLines(vx::welcomePageLines(
        LanguageTexts::load(m_dir, m_settings.Language, vx::welcomePageKeys())));
    setPageAreaEnabled(true);
    welcome->resultList()->setTopIndex(0);
    UpdateListScrollbar();
    setStatusPanelText(0, QString::fromStdString(vx::historyCountText(
                              m_history.size(), Text("lngSts01").toStdString())));
    if (m_settings.OpenHistory)
        ReopenHistoryFiles();
    m_pages.focusCurrentList();
}

void TVXMainForm::AddHistoryItem(const std::string &entry, const std::string &fileName)
{
    const int index = m_history.AddHistoryItem(entry, fileName);
    const QSignalBlocker block(m_cbxHistory);
    m_cbxHistory->insertItem(index, QString::fromStdString(entry));
    m_cbxHistory->setCurrentIndex(index);
}

// The box's entries again from the list, in one insertion: one item at a time costs the box
// work for every item already there.
void TVXMainForm::fillHistoryBox()
{
    QStringList entries;
    entries.reserve(m_history.size());
    for (const std::string &entry : m_history.entries())
        entries.push_back(QString::fromStdString(entry));
    const QSignalBlocker block(m_cbxHistory);
    m_cbxHistory->clear();
    m_cbxHistory->addItems(entries);
    m_cbxHistory->setCurrentIndex(m_history.currentIndex());
}

void TVXMainForm::LoadHistoryList()
{
    m_history.LoadHistoryList(m_dir.historyListFile());
    m_history.setCurrentIndex(-1);
    fillHistoryBox();
}

IoResult TVXMainForm::SaveHistoryList()
{
    const IoResult saved = m_history.SaveHistoryList(m_dir.historyListFile());
    if (saved && m_history.savedChanges())
        fillHistoryBox();
    return saved;
}

IoResult TVXMainForm::writeOpenHistory() const
{
    std::vector<std::string> names;
    for (const auto &p : m_pages.pages())
        names.push_back(p->historyName().toStdString());
    return vx::writeOpenHistory(m_dir.openHistoryFile(), names);
}

void TVXMainForm::RefreshHistoryList()
{
    if (m_historyReading)
        return;
    SetAllCommandsEnabled(false);
    m_historySync.reset();
    // The rebuild replaces what the list file holds: reading the file first makes its entries
    // known, so that those the rebuild does not find again leave it at the next save.
    m_history.LoadHistoryList(m_dir.historyListFile());
    m_history.clear();
    {
        const QSignalBlocker block(m_cbxHistory);
        m_cbxHistory->clear();
        m_cbxHistory->setEditText(QString());
    }
    m_historyReading = true;
    // The entries are posted without waiting, so a window that closes during a refresh can
    // stop and wait for the reader without both sides waiting for each other.
    m_historyReader = std::make_unique<TReadThread>(
        m_dir,
        [this](TReadThread::Items items) {
            QMetaObject::invokeMethod(
                this,
                [this, items = std::move(items)]() mutable {
                    m_history.appendSorted(std::move(items));
                    fillHistoryBox();
                },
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
                    // Results saved while the list was rebuilt.
                    if (m_historyWatcher)
                        m_historySyncTimer->start();
                },
                Qt::QueuedConnection);
        });
}

void TVXMainForm::setupFilterPanel()
{
    m_filterPanel = new QLabel(m_statusBar1);
    m_filterPanel->setObjectName(QStringLiteral("StatusFilter"));
    m_filterPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_filterPanel->hide();
    m_statusBar1->addWidget(m_filterPanel);
    // The tab bar reports every change of page, also those made with the page control's
    // signals blocked.
    // Queued: a page being closed changes the current tab while the pages are torn down.
    connect(m_pages.tabBar(), &QTabBar::currentChanged, this, &TVXMainForm::showPageFilter,
            Qt::QueuedConnection);
}

// A filtered search leaves files out: while its page is current, the status bar says how.
void TVXMainForm::showPageFilter()
{
    if (!m_filterPanel)
        return;
    const TResultPage *shown = m_pages.shownInUpperControl();
    const TResultListModel *model = shown ? shown->resultModel() : nullptr;
    const std::string filter = model && model->lineCount() > 0
                                   ? vx::readDescriptionMarks(model->line(0)).filter
                                   : std::string();
    m_filterPanel->setText(
        QString::fromStdString(fillForm(textBytes("lngSts02"), {std::string_view(filter)})));
    m_filterPanel->setToolTip(m_filterPanel->text());
    m_filterPanel->setVisible(!filter.empty());
}

void TVXMainForm::watchHistoryFolder()
{
    if (m_historyWatcher)
        return;
    m_historySyncTimer = new QTimer(this);
    m_historySyncTimer->setSingleShot(true);
    // A save is a name claimed, then a file renamed over it: one look once it has settled.
    m_historySyncTimer->setInterval(kHistorySyncDelayMs);
    connect(m_historySyncTimer, &QTimer::timeout, this, &TVXMainForm::syncHistoryList);
    m_historyWatcher = new QFileSystemWatcher(this);
    m_historyWatcher->addPath(QString::fromStdString(m_dir.historyDir()));
    connect(m_historyWatcher, &QFileSystemWatcher::directoryChanged, m_historySyncTimer,
            qOverload<>(&QTimer::start));
    // Results saved while no window was open (a "Q" run, the console) show up as well.
    m_historySyncTimer->start();
}

void TVXMainForm::syncHistoryList()
{
    if (m_historyReading || m_destroyed)
        return;
    if (m_historySync) {
        m_historySyncAgain = true;
        return;
    }
    std::unordered_set<std::string> known(m_history.fileNames().begin(),
                                          m_history.fileNames().end());
    const int run = ++m_historySyncRun;
    m_historySync = std::make_unique<TReadThread>(
        m_dir,
        [this](TReadThread::Items items) {
            QMetaObject::invokeMethod(
                this,
                [this, items = std::move(items)]() mutable { addFoundResults(std::move(items)); },
                Qt::QueuedConnection);
        },
        [this, run] {
            QMetaObject::invokeMethod(
                this,
                [this, run] {
                    // A look that a refresh ended has been replaced meanwhile.
                    if (run != m_historySyncRun || !m_historySync)
                        return;
                    m_historySync->WaitFor();
                    m_historySync.reset();
                    if (std::exchange(m_historySyncAgain, false))
                        syncHistoryList();
                },
                Qt::QueuedConnection);
        },
        std::move(known));
}

void TVXMainForm::addFoundResults(TReadThread::Items items)
{
    if (m_historyReading)
        return;
    // This window's own result may have been added since the reader looked.
    const std::unordered_set<std::string_view> known(m_history.fileNames().begin(),
                                                     m_history.fileNames().end());
    std::erase_if(items, [&known](const auto &item) { return known.contains(item.second); });
    if (items.empty())
        return;
    const std::vector<int> placed = m_history.insertNewer(items);
    if (placed.size() > kHistoryBoxInsertLimit) {
        fillHistoryBox();
        return;
    }
    const QSignalBlocker block(m_cbxHistory);
    for (size_t k = 0; k < placed.size(); ++k)
        m_cbxHistory->insertItem(placed[k], QString::fromStdString(items[k].first));
    m_cbxHistory->setCurrentIndex(m_history.currentIndex());
}

void TVXMainForm::cbxHistoryClick(int index)
{
    if (!m_historyKeyboard)
        OpenHistoryItem(index);
}

bool TVXMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Each tab's hint is the history name of its page.
    if (watched == m_pages.tabBar() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = m_pages.tabBar()->tabAt(help->pos());
        QWidget *sheet = index >= 0 ? m_pages.upperControl()->widget(index) : nullptr;
        const TResultPage *shown = sheet ? m_pages.page(sheet->property("tag").toInt()) : nullptr;
        if (shown)
            QToolTip::showText(help->globalPos(), shown->historyName(), m_pages.tabBar());
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == m_toolButtons[11 - 4])
        m_fileViewHadFocus = currentPage() && currentPage()->fileView()->hasFocus();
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
    // Keys in the closed box move through the entries without opening one; a pick from the
    // open list always opens, whatever keys came before.
    if (watched == m_cbxHistory->view() && event->type() == QEvent::Show)
        m_historyKeyboard = false;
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
        vx::removeUndoData(path);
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
    vx::removeAllUndoData(m_dir.historyDir());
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
    for (const auto &p : m_pages.pages()) {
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
    // The description line names the options the words were searched with.
    if (!lines->empty()) {
        const std::string &description = lines->front();
        const vx::DescriptionMarks marks = vx::readDescriptionMarks(description);
        shown->setSearchWords(searchTextOfDescription(description), marks.caseSensitive, marks.word,
                              marks.regex);
    }
    shown->resultList()->setTopIndex(0);
    UpdateListScrollbar();
    shown->listScrollbar()->setValue(0);
    showPageFilter();
    setPageAreaEnabled(true);
    setStatusPanelText(0, QLatin1Char(' ') + Text("lngSts00"));
    m_historyKeyboard = false;
    shown->setHistoryName(name);
    if (shown->resultList()->isVisible()) {
        shown->resultList()->setFocus();
        shown->resultList()->setSelectedIndex(0);
    }
}
