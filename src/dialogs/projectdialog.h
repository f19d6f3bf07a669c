#pragma once

#include "common/languagetexts.h"
#include "dialogs/resultdialog.h"
#include "index/projectgenerator.h"

#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class TGenProjectDlg;

// The project viewer: the projects of the project directory, the lines of the chosen one's
// list file, and the names of the chosen directory; New and Modify open the generator, Delete
// removes both files of the chosen project. Made for one showing; LoadTexts before exec().
class TProjectDlg final : public ResultDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TProjectDlg)

public:
    explicit TProjectDlg(std::string projectDir, QWidget *parent = nullptr);
    ~TProjectDlg() override;

    // Reads the texts from the language file (an empty path: every default) and sets the
    // heading and the button captions.
    void LoadTexts(const std::string &languageFile);
    // The most files a project made here may list.
    void setFileLimit(int64_t limit) { m_fileLimit = limit; }
    // Indexes made here hold the text inside documents and archives too.
    void setIndexTextInside(bool on) { m_indexTextInside = on; }

private:
    void FormCreate();
    void FillProjectBox();
    void cbxProjectBox1Change();
    void cbxProjectBox2Change();
    void LoadNamesBlock(const std::string &namesFile, const std::string &line);
    void UpdateMemoScrollbar();
    void EnableControls(bool on);
    void FlatButton1Click();
    void PFlatBtn3Click();
    void PFlatBtn4Click();
    void PFlatBtn1Click();
    void emptyBoxes();
    void prepareGenerator(TGenProjectDlg &dialog) const;
    QString text(const char *key) const;

    const std::string m_projectDir;
    int64_t m_fileLimit = ProjectGenerator::kMaxFiles;
    bool m_indexTextInside = false;
    LanguageTexts m_texts;
    std::vector<std::string> m_lines; // the chosen list file's lines, as bytes

    QLabel *m_PFlatGroupBox1;
    QComboBox *m_cbxProjectBox1, *m_cbxProjectBox2;
    QPlainTextEdit *m_ProjectMemoX;
    QScrollBar *m_PrjFlatSBar1;
    QPushButton *m_PFlatBtn1, *m_PFlatBtn2, *m_PFlatBtn3, *m_PFlatBtn4;
};
