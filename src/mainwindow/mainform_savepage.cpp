#include "mainwindow/mainform.h"

#include "dialogs/mymsgbox.h"
#include "engine/hitmarker.h"
#include "history/pagesave.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

const QString TextFilter = QStringLiteral("Text (*.txt)");
const QString JsonFilter = QStringLiteral("JSON lines (*.jsonl *.json)");

QString defaultSuffix(const QString &filter)
{
    return filter == JsonFilter ? QStringLiteral("jsonl") : QStringLiteral("txt");
}

} // namespace

bool TVXMainForm::canSavePage() const
{
    // A page still being filled would be saved half done.
    return m_current && !(isSearching() && m_current->number() == m_search->searchPage());
}

void TVXMainForm::N10Click()
{
    if (!canSavePage())
        return;
    TResultPage *p = m_current;
    QFileDialog dlg(this, Text("mnuN10").remove(QStringLiteral("...")));
    dlg.setObjectName(QStringLiteral("SavePageDialog"));
    // The desktop's own dialog cannot be driven by tests, as with the folder picker.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters({TextFilter, JsonFilter});
    dlg.setDirectory(QDir::homePath());
    // The dialog adds the filter's extension to a bare name before it asks about replacing.
    dlg.setDefaultSuffix(defaultSuffix(TextFilter));
    connect(&dlg, &QFileDialog::filterSelected, &dlg,
            [&dlg](const QString &filter) { dlg.setDefaultSuffix(defaultSuffix(filter)); });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString chosen = dlg.selectedFiles().constFirst();
    const std::string path = QFile::encodeName(chosen).toStdString();
    const vx::PageFormat format
        = vx::pageFormatOf(path, dlg.selectedNameFilter() == JsonFilter ? vx::PageFormat::JsonLines
                                                                        : vx::PageFormat::Text);
    const TResultListModel *model = p->resultModel();
    const IoResult result = format == vx::PageFormat::Text
                                ? vx::savePageText(path, model->resultBytes())
                                : vx::savePageJson(
                                    path, [model](int row) { return model->line(row); },
                                    model->lineCount(), p->hitMarker());
    if (!result)
        MyMsgBox(Text("lngMsg45") + QStringLiteral("\r\n") + chosen + QStringLiteral("\r\n")
                     + QString::fromStdString(result.message),
                 true);
}
