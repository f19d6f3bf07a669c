/*
 * Carries out the commands on the chosen hit or page: open it in the editor, show it in the file
 * manager, copy it to the clipboard, and copy its file to a folder. Each starts from selectedHit
 * or the current page, and each turns a document part or archive member into the file that holds
 * it, so outside programs and the copy get a real file. MyMsgBox reports every failure and each
 * copy's outcome.
 */
#include "mainwindow/mainform.h"

#include "common/bytes.h"
#include "common/editorcommand.h"
#include "common/filecopy.h"
#include "common/filewrite.h"
#include "common/knowneditors.h"
#include "dialogs/askdirdialog.h"
#include "dialogs/folderpicker.h"
#include "dialogs/mymsgbox.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "platform/filemanager.h"
#include "platform/pathtext.h"
#include "platform/programstart.h"
#include "platform/qstrings.h"
#include "readers/partreader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTextDocumentFragment>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The copy's progress runs in thousandths of the file.
constexpr int ProgressSteps = 1000;
constexpr int ProgressDelay = 400; // ms before the copy's progress dialog shows

} // namespace

std::string TVXMainForm::editorTemplate() const
{
    const std::string &setting = m_settings.Editor;
    // A setting of only spaces and tabs, or the default value, means the first known editor found
    // on PATH.
    if (setting.find_first_not_of(" \t") == std::string::npos
        || setting == Settings::defaults().Editor)
        return vx::defaultEditorTemplate(qEnvironmentVariable("PATH").toStdString());
    return setting;
}

void TVXMainForm::FlatButton9Click()
{
    const auto hit = selectedHit();
    if (!hit)
        return;
    // An editor cannot open a part at its line, so the containing file opens instead.
    if (isReadAsPart(hit->path)) {
        openContainer(hit->path);
        return;
    }
    const std::string commandTemplate = editorTemplate();
    const std::optional<vx::ProgramCall> call
        = vx::editorCall(commandTemplate, hit->path, hit->line);
    // The template could not be made into a call, so the template itself is shown.
    if (!call) {
        MyMsgBox(Text("lngMsg40") + CrLf + qs(commandTemplate), true);
        return;
    }
    const QString error = startDetachedProgram(*call);
    if (!error.isEmpty())
        MyMsgBox(Text("lngMsg40") + CrLf + shownPath(vx::commandLineText(*call)) + CrLf + error,
                 true);
}

void TVXMainForm::FlatButton8Click()
{
    const auto hit = selectedHit();
    if (!hit)
        return;
    const std::string path = vx::readers::containerOf(hit->path);
    if (!showInFileManager(path))
        MyMsgBox(Text("lngMsg41") + CrLf + shownPath(path.substr(0, path.rfind('/') + 1)), true);
}

void TVXMainForm::FlatButton11Click()
{
    // eventFilter records the focus when the mouse goes down on this button, before the click can
    // move it.
    copyToClipboard(m_fileViewHadFocus);
}

void TVXMainForm::ShortCutX11Click()
{
    // A shortcut leaves the focus where it is, so the present focus decides.
    copyToClipboard(currentPage() && currentPage()->fileView()->hasFocus());
}

void TVXMainForm::copyToClipboard(bool fileViewFocused)
{
    if (!currentPage())
        return;
    const int selected = currentPage()->resultList()->selectedIndex();
    // Without a selected row nothing is copied, not even a selection in the file view.
    if (selected < 0)
        return;
    QString text;
    const FileTextView *view = currentPage()->fileTextView();
    // The file view's selection wins only when that view had the focus.
    if (fileViewFocused && view->textCursor().hasSelection())
        text = view->selectedFileText();
    else if (currentPage()->resultModel()->lineCount() > 0) {
        // A path line goes as the path's own bytes too: a file URL, and as text with the bytes
        // that are not UTF-8 written out.
        const std::string_view line = currentPage()->resultModel()->line(selected);
        if (const auto hit = selectedHit(); hit && vx::trimControl(line) == hit->path) {
            // The clipboard takes ownership of the mime data.
            auto *data = new QMimeData;
            data->setText(shownPath(hit->path));
            data->setData(QStringLiteral("text/uri-list"), fileUrlOf(hit->path) + "\r\n");
            QGuiApplication::clipboard()->setMimeData(data);
            return;
        }
        // Any other row is copied as its shown text.
        text = currentPage()
                   ->resultModel()
                   ->data(currentPage()->resultModel()->index(selected))
                   .toString();
    }
    // Empty text leaves the clipboard unchanged.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TVXMainForm::FlatButton10Click()
{
    if (!currentPage())
        return;
    // A member is copied as the archive it lives in.
    const std::string source = vx::readers::containerOf(currentPage()->fileLabelText());
    // With no existing file, as with an empty label, the command ends silently.
    if (!vx::fileExists(source))
        return;

    TAskDirDlg dlg(this);
    dlg.SetButtonCaptions(Text("btn0"), Text("btn0-1"), Text("Abtn00"));
    dlg.setWindowTitle(Text("Acap00"));
    dlg.SetCopyDestinations(m_settings.CopyPath.places(), fileNamePart(source));
    if (dlg.exec() != 1)
        return;
    const std::string destination = dlg.Path();
    const vx::CopyDestinationCheck check = vx::checkCopyDestination(destination);
    // On NoFileName or NoFolder the dialog's list is still kept, but only Accepted goes on to
    // copy.
    if (check == vx::CopyDestinationCheck::NoFileName)
        MyMsgBox(Text("lngMsg01"), true);
    else if (check == vx::CopyDestinationCheck::NoFolder)
        MyMsgBox(Text("lngMsg07"), true);
    const std::vector<std::string> picked = dlg.ListEntries();
    // At most RecentList::kSize entries are stored, in the dialog's order.
    for (size_t i = 0; i < picked.size() && i < size_t(RecentList::kSize); ++i)
        m_settings.CopyPath.set(int(i), picked[i]);
    if (check == vx::CopyDestinationCheck::Accepted)
        copyFileTo(source, destination);
}

void TVXMainForm::copyFileTo(const std::string &source, const std::string &destination)
{
    const QString shown = shownPath(destination);
    // Copying a file onto itself is refused before any overwrite question.
    if (vx::sameFile(source, destination)) {
        MyMsgBox(Text("lngMsg56") + CrLf + shown, true);
        return;
    }
    // Declining to overwrite is reported as a cancelled copy.
    if (vx::fileExists(destination) && !MyMsgBox(shown + CrLf + Text("lngMsg42"), false)) {
        MyMsgBox(Text("lngMsg18"), true);
        return;
    }
    QProgressDialog progress(Text("lngMsg43") + CrLf + shown, Text("btn0-1"), 0, ProgressSteps,
                             this);
    progress.setObjectName(QStringLiteral("CopyProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelay);
    // With auto close and reset off, reaching the maximum neither hides nor resets the dialog
    // before the copy returns; it is closed below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const vx::CopyOutcome outcome = vx::copyFileReplacing(
        source, destination, [&progress](std::uint64_t copied, std::uint64_t total) {
            // A zero total counts as done; 250 of 1000 bytes gives 250.
            progress.setValue(total == 0 ? ProgressSteps : int(copied * ProgressSteps / total));
            // Returning false asks the copy to stop once Cancel is pressed.
            return !progress.wasCanceled();
        });
    progress.close();
    switch (outcome.kind) {
    case vx::CopyOutcome::Kind::Cancelled:
        MyMsgBox(Text("lngMsg18"), true);
        break;
    case vx::CopyOutcome::Kind::Failed:
        MyMsgBox(Text("lngMsg17") + QStringLiteral(" ") + CrLf + shown + CrLf + qs(outcome.message),
                 true);
        break;
    case vx::CopyOutcome::Kind::SameFile: // became the source after the question
        MyMsgBox(Text("lngMsg56") + CrLf + shown, true);
        break;
    case vx::CopyOutcome::Kind::Done:
        MyMsgBox(Text("lngMsg16") + QStringLiteral(" ") + CrLf + shown, true);
        break;
    }
}
