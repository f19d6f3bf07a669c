/*
 * Shows and opens the hits whose file is a document or an archive member that the current page
 * searched as text. pageReaders takes the documents and archives marks from the page's description
 * line, its first result line, and isReadAsPart and showPartText both judge by it. showPartText
 * puts the text the reader extracts into the file view, and openContainer hands the file that
 * holds the part to the desktop's opener.
 */
#include "mainwindow/mainform.h"

#include "common/editorcommand.h"
#include "dialogs/mymsgbox.h"
#include "history/requestidentity.h"
#include "mainwindow/filetextsource.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"
#include "platform/pathtext.h"
#include "platform/programstart.h"
#include "readers/partreader.h"

#include <QScrollBar>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The part after the last slash, or the whole path when it has none: "a/b/c.pdf" gives "c.pdf".
std::string_view bareName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

ContentReaders TVXMainForm::pageReaders() const
{
    // With no page or no lines there is no description, so neither kind counts as searched.
    if (!currentPage() || currentPage()->resultModel()->lineCount() == 0)
        return {};
    const vx::DescriptionMarks marks
        = vx::readDescriptionMarks(currentPage()->resultModel()->line(0));
    return {marks.documents, marks.archives};
}

bool TVXMainForm::isReadAsPart(const std::string &fileName) const
{
    const ContentReaders readers = pageReaders();
    // With archives on, any member name counts; otherwise the bare name decides for documents.
    if (readers.archives && vx::readers::isMemberName(fileName))
        return true;
    return vx::readers::readsAsParts(bareName(fileName), readers.documents, false);
}

void TVXMainForm::showPartText(const std::string &fileName)
{
    const ContentReaders readers = pageReaders();
    vx::readers::ReadOptions options;
    options.documents = readers.documents;
    options.archives = readers.archives;
    vx::readers::PartBytes part = vx::readers::readPartOf(fileName, options);
    // On a read error the file view keeps what it showed.
    if (!part.error.empty()) {
        MyMsgBox(QString::fromStdString(part.error) + CrLf + shownPath(fileName), true);
        return;
    }
    TResultPage *shown = currentPage();
    FileTextView *view = currentPage()->fileTextView();
    // The false second argument leaves the history box usable while the view is refilled.
    setPageAreaEnabled(false, false);
    // The text is the document's own, as the search read it, so its line numbers are the hits'.
    view->showFile(std::make_shared<FileTextSource>(std::move(part.bytes)),
                   m_settings.encodingMode());
    UpdateFileViewScrollbar();
    // The new text starts from its top.
    shown->fileViewScrollbar()->setMinimum(0);
    shown->fileViewScrollbar()->setValue(0);
    setPageAreaEnabled(true, false);
}

void TVXMainForm::openContainer(const std::string &fileName)
{
    const std::string container = vx::readers::containerOf(fileName);
    // No editor takes a page of a PDF or a member of an archive: the desktop's application
    // for the file opens it, as the file manager would.
    if (container != fileName)
        MyMsgBox(Text("lngMsg84") + CrLf + shownPath(container), true);
    // The container, not the member, is what xdg-open gets.
    const vx::ProgramCall call{"xdg-open", {container}};
    const QString error = startDetachedProgram(call);
    if (!error.isEmpty())
        MyMsgBox(Text("lngMsg40") + CrLf + shownPath(vx::commandLineText(call)) + CrLf + error,
                 true);
}
