#include "mainwindow/mainform.h"

#include "common/filewrite.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/replacedialog.h"
#include "dialogs/replaceprogress.h"
#include "history/historyfiles.h"
#include "history/requestidentity.h"
#include "history/resultfilename.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"
#include "replace/replacerun.h"
#include "replace/undostore.h"

#include <QApplication>

#include <ctime>
#include <sys/stat.h>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The encoding a page's search read the files with: its description's mark, else the default.
std::string encodingOfDescription(const std::string &description)
{
    const std::string mark = "[encoding: ";
    const size_t at = description.find(mark);
    if (at == std::string::npos)
        return std::string(vx::kEncodingAuto);
    const size_t end = description.find(']', at);
    return description.substr(at + mark.size(), end - at - mark.size());
}

} // namespace

// The current page holds a content search's hits that are not being found right now.
bool TVXMainForm::canReplacePage() const
{
    const TResultPage *page = currentPage();
    if (!page || isSearching() || page->resultModel()->lineCount() < 3)
        return false;
    const std::string description(page->resultModel()->line(0));
    return description.find(vx::kReplaceMark) == std::string::npos
           && !searchTextOfDescription(description).empty()
           && description.find(" [names]") == std::string::npos;
}

std::string TVXMainForm::currentUndoResultFile() const
{
    const TResultPage *page = currentPage();
    if (!page)
        return {};
    const std::string name = page->historyName().toStdString();
    if (!vx::isPlainFileName(name))
        return {};
    const std::string path = m_dir.historyDir() + name;
    return vx::hasUndoData(path) ? path : std::string();
}

void TVXMainForm::N11Click()
{
    if (!canReplacePage())
        return;
    const std::vector<std::string> lines = currentPage()->resultModel()->lines();
    const std::string &description = lines.front();
    const vx::DescriptionMarks marks = vx::readDescriptionMarks(description);
    // A page from history knows when its search ran: a file written after that changed since.
    int64_t searchedAt = 0;
    const std::string historyName = currentPage()->historyName().toStdString();
    struct stat st
    {};
    if (vx::isPlainFileName(historyName)
        && ::stat((m_dir.historyDir() + historyName).c_str(), &st) == 0)
        searchedAt = st.st_mtim.tv_sec;
    std::vector<vx::ReplaceTarget> targets = vx::targetsOfResult(lines, searchedAt);
    if (targets.empty()) {
        MyMsgBox(Text("lngMsg80"), true);
        return;
    }
    TReplaceDlg::Search search;
    search.words = searchTextOfDescription(description);
    search.caseSensitive = marks.caseSensitive;
    search.word = marks.word;
    search.regex = marks.regex;
    search.encoding = m_settings.encodingMode();
    search.encoding.setting = encodingOfDescription(description);
    setBusyCursor(true);
    TReplaceDlg dlg(search, std::move(targets), this);
    setBusyCursor(false);
    dlg.LoadTexts(m_dir.languageFile(m_settings.Language));
    if (dlg.exec() != QDialog::Accepted)
        return;
    replaceInFiles(dlg.plans(), vx::replaceDescription(description, dlg.replacement()),
                   search.words, dlg.keepDate());
}

void TVXMainForm::replaceInFiles(const std::vector<vx::FilePlan> &plans,
                                 const std::string &description, const std::string &words,
                                 bool keepDate)
{
    // The page's name is taken first: the undo data is named after it.
    m_dir.createDataDirs();
    std::string name;
    const IoResult claimed
        = vx::saveNewResultFile(m_dir.historyDir(), words, vx::resultFileDate(std::time(nullptr)),
                                description + "\r\n", name);
    if (!claimed) {
        MyMsgBox(QString::fromStdString(claimed.message), true);
        return;
    }
    const std::string path = m_dir.historyDir() + name;
    // In history at once: the window's look at its history folder, which goes on while the files
    // are written, must know the claimed file as this replace's.
    const std::string entry = name.substr(0, 8) + " " + description;
    AddHistoryItem(entry, name);
    vx::UndoWriter undo(vx::undoFolderOf(path));
    // The files are written on threads of their own while the window goes on; its Stop leaves
    // each file as it was or as replaced, and the page names those left.
    vx::RunControl control;
    std::vector<vx::FileOutcome> outcomes;
    setBusyCursor(true);
    runReplaceWithProgress(this, m_dir.languageFile(m_settings.Language), plans.size(), control,
                           [&] {
                               outcomes = vx::applyFilePlans(plans, {keepDate, &undo}, &control);
                           });
    const std::vector<std::string> page = vx::replacePageLines(description, outcomes);
    const IoResult saved = vx::writeFileReplacing(path, vx::joinCrLf(page));
    setBusyCursor(false);
    if (!saved) {
        MyMsgBox(QString::fromStdString(saved.message), true);
        return;
    }
    OpenHistoryFile(name, QString::fromStdString(vx::entryCaption(entry).value_or(words)));
    setStatusPanelText(0, QString::fromStdString(page.back()));
}

void TVXMainForm::N12Click()
{
    const std::string path = currentUndoResultFile();
    if (path.empty())
        return;
    if (!MyMsgBox(Text("lngMsg81"), false))
        return;
    setBusyCursor(true);
    const vx::UndoOutcome outcome = vx::undoReplace(vx::undoFolderOf(path));
    setBusyCursor(false);
    QString text = Text("lngMsg82").arg(outcome.restored.size());
    if (!outcome.notRestored.empty()) {
        text += CrLf + Text("lngMsg83");
        for (const auto &[file, reason] : outcome.notRestored)
            text += CrLf + QString::fromStdString(file + ": " + reason);
    }
    if (!outcome.error.empty())
        text = QString::fromStdString(outcome.error);
    MyMsgBox(text, true);
    // The file view shows the file as it is now.
    if (const std::optional<vx::HitPlace> hit = selectedHit(); hit && vx::fileExists(hit->path))
        ShowFileText(hit->path);
}
