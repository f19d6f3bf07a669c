#include "mainwindow/mainform.h"

#include "dialogs/projectdialog.h"

// The project viewer, made for one showing so its texts follow the current language.
void TVXMainForm::FlatButton7Click()
{
    TProjectDlg dialog(m_dir.projectDir(), this);
    dialog.LoadTexts(m_dir.languageFile(m_settings.Language));
    dialog.setFileLimit(m_settings.ProjectFileLimit);
    // A project made while searches read inside documents and archives indexes their text.
    dialog.setIndexTextInside(m_settings.Documents);
    dialog.exec();
}
