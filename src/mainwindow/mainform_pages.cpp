/*
 * Creates, removes and switches the result pages held in m_pages, keeps the window title on the
 * shown page, and shows the file behind a selected hit. A click on a result row goes through
 * SelFlatListBox1Click. It loads the hit's file with ShowFileText only when the file label names
 * another file, then marks the hit and scrolls to its line. Removing pages stops a running scan
 * first. ShowFileText reads a 60-byte head to turn away missing, unreadable or non-text files,
 * then gives the view a FileTextSource to read on demand.
 */
#include "mainwindow/mainform.h"

#include "common/filewrite.h"
#include "common/resultlines.h"
#include "dialogs/mymsgbox.h"
#include "mainwindow/filetextsource.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/textsniff.h"
#include "platform/pathtext.h"
#include "readers/partreader.h"

#include <QPlainTextEdit>
#include <QScrollBar>

TResultPage *TVXMainForm::BuildNewResultPage(const QString &title)
{
    // Each new page takes the preferred encoding that the settings hold at the moment it is made.
    return m_pages.add(title, m_settings.encodingMode().preferred);
}

void TVXMainForm::connectPages()
{
    connect(&m_pages, &ResultPages::lineClicked, this, &TVXMainForm::SelFlatListBox1Click);
    connect(&m_pages, &ResultPages::lineDoubleClicked, this, &TVXMainForm::FlatButton9Click);
    connect(&m_pages, &ResultPages::menuRequested, this, &TVXMainForm::showPopupMenu);
    // Every page switch rewrites the window title through showCurrentPageTitle.
    connect(&m_pages, &ResultPages::currentChanged, this, &TVXMainForm::showCurrentPageTitle);
}

void TVXMainForm::DeleteCurrentPage()
{
    if (m_pages.count() == 0)
        return;
    // Any running scan is stopped before removal, whichever page it is filling.
    if (isSearching())
        StopScanner();
    m_pages.removeCurrent();
    showCurrentPageTitle();
}

void TVXMainForm::DeleteAllPage()
{
    if (m_pages.count() == 0)
        return;
    if (isSearching())
        StopScanner();
    m_pages.removeAll();
    showCurrentPageTitle();
}

void TVXMainForm::ChangeActivePage2_AndSelectFocus(const QString &numberText)
{
    bool ok = false;
    // Text that is not a number leaves ok false, so nothing changes; "3" shows page 3.
    const int number = numberText.toInt(&ok);
    if (ok)
        m_pages.showPage(number);
}

void TVXMainForm::showCurrentPageTitle()
{
    // With a shown page titled "foo" this gives "VX: foo"; with none it falls back to the program
    // caption.
    const QString title = m_pages.hasShownPage()
                              ? QStringLiteral("VX: ") + m_pages.current()->title()
                              : programCaption();
    setWindowTitle(title);
    setApplicationTitle(title);
}

std::optional<vx::HitPlace> TVXMainForm::selectedHit() const
{
    return m_pages.selectedHit();
}

std::string TVXMainForm::GetSelectedFile(bool withLine) const
{
    const auto hit = selectedHit();
    if (!hit)
        return {};
    return withLine ? hit->path + " /" + std::to_string(hit->line) : hit->path;
}

void TVXMainForm::SelFlatListBox1Click()
{
    TResultPage *current = m_pages.current();
    // A collapsed file view (height 0) means there is nothing to load or mark.
    if (!current || current->fileView()->height() == 0)
        return;
    const int selected = current->resultList()->selectedIndex();
    // Row 0 is the description line, so only rows 1 to lineCount count as hits.
    if (selected <= 0 || selected > current->resultModel()->lineCount())
        return;
    const auto hit = selectedHit();
    if (!hit)
        return;
    const std::string &file = hit->path;
    const int line = hit->line;
    current->setFileLabelHint(file + " /" + std::to_string(line));
    // The file is reloaded only when the label names another file, so a second hit in the same
    // file only moves the mark.
    if (current->fileLabelText() != file) {
        current->setFileLabel(file);
        ShowFileText(file);
    }
    // The current page is fetched again after the load instead of reusing the earlier pointer, and
    // the method stops if none is left.
    current = m_pages.current();
    if (!current)
        return;
    const TResultListModel *model = current->resultModel();
    m_pages.markHitInFileView(
        line, vx::hitOrdinal([model](int row) { return model->line(row); }, selected));
    m_pages.followHitLine(line);
    m_pages.focusCurrentList();
}

void TVXMainForm::ShowFileText(const std::string &fileName)
{
    // The run state is set before the page check, so it holds even when no page exists.
    m_runState = RunState::vxReadSelFile;
    if (!currentPage())
        return;
    const QString shownName = shownPath(fileName);
    // A path inside an existing container that is read as a part goes to showPartText before the
    // plain existence test, which that path could fail.
    if (vx::fileExists(vx::readers::containerOf(fileName)) && isReadAsPart(fileName)) {
        showPartText(fileName);
        return;
    }
    if (!vx::fileExists(fileName)) {
        MyMsgBox(Text("lngMsg06") + QStringLiteral("\r\n") + shownName, true);
        return;
    }
    // Only the first 60 bytes are read, which is enough to judge whether the file is text.
    const vx::FileBytes head = vx::readFile(fileName, 60);
    if (!head.ok()) {
        MyMsgBox(QString::fromStdString(head.error) + QStringLiteral("\r\n") + shownName, true);
        return;
    }
    // An empty file returns here and leaves the view's old content in place.
    if (head.bytes.empty())
        return;
    FileTextView *view = currentPage()->fileTextView();
    if (!looksLikeText(head.bytes)) {
        view->setPlainText(Text("lngMsg02"));
        return;
    }
    // Read in pieces as the view needs them: a file of any size shows at once.
    std::string error;
    std::shared_ptr<FileTextSource> source = FileTextSource::open(fileName, error);
    if (!source) {
        MyMsgBox(QString::fromStdString(error) + QStringLiteral("\r\n") + shownName, true);
        return;
    }
    // The page is taken before the page area is disabled, so its scrollbar can be reset after the
    // view is filled.
    TResultPage *shown = currentPage();
    // The page area stays disabled while the view is filled and its scrollbar reset, and is
    // enabled again at the end.
    setPageAreaEnabled(false, false);
    view->showFile(std::move(source), m_settings.encodingMode());
    UpdateFileViewScrollbar();
    shown->fileViewScrollbar()->setMinimum(0);
    shown->fileViewScrollbar()->setValue(0);
    setPageAreaEnabled(true, false);
}
