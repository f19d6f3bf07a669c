#include "mainwindow/mainform.h"

#include "common/knowneditors.h"
#include "common/systeminfo.h"
#include "dialogs/authordialog.h"
#include "dialogs/helpdialog.h"
#include "dialogs/setupdialog.h"
#include "dialogs/sysinfodialog.h"

#include <QToolButton>

// About.
void TVXMainForm::FlatButton4Click()
{
    TAuthorDlg dlg(this);
    dlg.LoadTexts(m_dir.languageFile(m_settings.Language));
    dlg.SetButtonCaption(Text("btn0"));
    dlg.exec();
}

// System information.
void TVXMainForm::FlatButton5Click()
{
    TSysInfoDlg dlg(m_dir, this);
    dlg.setWindowTitle(Text("Icap00"));
    dlg.SetButtonCaption(Text("btn0"));
    dlg.LoadTexts(m_dir.languageFile(m_settings.Language));
    dlg.AddProgramLines(vx::sysinfo::statusLines(runStateName(m_runState), m_dir.root()));
    dlg.exec();
}

// Setup: the dialog's values are stored for the rest of the run and for the settings file;
// the tab row, the tool tips and a new language apply to the window at once.
void TVXMainForm::FlatButton6Click()
{
    TSetupDlg dlg(this);
    dlg.SetButtonCaptions(Text("btn0"), Text("btn0-1"));
    dlg.SetSettings(m_settings);
    const std::string languageFile = m_dir.languageFile(m_settings.Language);
    dlg.LoadTexts(languageFile);
    dlg.FillLanguageList(m_dir.languageFileNames(), m_settings.Language);
    dlg.SetEditor(m_settings.Editor,
                  vx::installedEditorTemplates(qEnvironmentVariable("PATH").toStdString()));
    if (dlg.exec() != 1)
        return;

    const std::string oldLanguage = m_settings.Language;
    dlg.TakeSettings(m_settings);
    applyMultiLine(m_settings.MultiLine);
    if (m_settings.Language != oldLanguage) {
        const QString pauseCaption = m_flatButton3->text();
        LoadMainTexts();
        if (isSearching()) {
            setSearchButtonCaption(Text("btn2-1"));
            m_flatButton3->setText(pauseCaption);
        }
    }
    ApplyToolTips(m_settings.ToolTip);
}

void TVXMainForm::showHelp()
{
    showHelpPage(m_dir.languageFile(m_settings.Language), this);
}
