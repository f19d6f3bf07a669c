#include "mainwindow/mainform.h"

#include "common/filewrite.h"
#include "dialogs/mymsgbox.h"
#include "engine/hitmarker.h"
#include "history/pagesave.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

bool TVXMainForm::canSavePage() const
{
    // A page still being filled would be saved half done.
    return currentPage() && !(isSearching() && currentPage()->number() == m_search->searchPage());
}

void TVXMainForm::N10Click()
{
    if (!canSavePage())
        return;
    TResultPage *p = currentPage();
    QFileDialog dlg(this, Text("mnuN10").remove(QStringLiteral("...")));
    dlg.setObjectName(QStringLiteral("SavePageDialog"));
    // The desktop's own dialog cannot be driven by tests, as with the folder picker.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    const QString textFilter = Text("mnuN10f0"), jsonFilter = Text("mnuN10f1");
    dlg.setNameFilters({textFilter, jsonFilter});
    dlg.setDirectory(QDir::homePath());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const vx::PageFormat filter
        = dlg.selectedNameFilter() == jsonFilter ? vx::PageFormat::JsonLines : vx::PageFormat::Text;
    const std::string chosen = QFile::encodeName(dlg.selectedFiles().constFirst()).toStdString();
    // The dialog asked before replacing the name as typed; a name given the filter's extension
    // here is asked about here.
    const std::string path = vx::pageSavePath(chosen, filter);
    const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
    if (path != chosen && vx::fileExists(path) && !MyMsgBox(shown + CrLf + Text("lngMsg42"), false))
        return;
    const vx::PageFormat format = vx::pageFormatOf(path, filter);
    const TResultListModel *model = p->resultModel();
    const IoResult result = format == vx::PageFormat::Text
                                ? vx::savePageText(path, model->resultBytes())
                                : vx::savePageJson(
                                    path, [model](int row) { return model->line(row); },
                                    model->lineCount(), p->hitMarker());
    if (!result)
        MyMsgBox(Text("lngMsg45") + CrLf + shown + CrLf + QString::fromStdString(result.message),
                 true);
}
