#pragma once

#include "dialogs/resultdialog.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
struct Settings;

// The setup dialog: the seven on/off settings, the editor command and the language file. It
// shows copies of the window's settings and hands them back; it applies and stores nothing.
// exec() returns the result code: 1 after OK (or Enter in a field), 0 otherwise.
class TSetupDlg final : public ResultDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSetupDlg)

public:
    explicit TSetupDlg(QWidget *parent = nullptr);

    void SetButtonCaptions(const QString &ok, const QString &cancel);
    // The seven check boxes from their settings.
    void SetSettings(const Settings &settings);
    void LoadTexts(const std::string &fileName);
    // names: the "*.lng" files on offer. The one equal to current (ASCII case ignored) is
    // selected; without one, nothing is and the list's text is empty.
    void FillLanguageList(const std::vector<std::string> &names, const std::string &current);
    // The editor command, and the commands of the installed editors the drop-down offers.
    void SetEditor(const std::string &editor, const std::vector<std::string> &choices = {});
    // The dialog's values into settings: Editor, Language, the encodings (an unknown name
    // leaves its setting as it was), the project file limit and the seven on/off settings.
    void TakeSettings(Settings &settings) const;
    std::string Editor() const;
    std::string Language() const;

    // The folder the editor picker opens in for this editor command: the folder of its
    // program (found on PATH when named without one) when it exists, else defaultFolder.
    static std::string pickerFolder(const std::string &editor, const std::string &defaultFolder);
    // The editor command for a picked program: the program quoted as one word when it holds
    // blanks, quotes or other characters a shell would split or expand, followed by the
    // arguments of the known editor of that name (so that it opens at the line).
    static std::string editorCommand(const std::string &program);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupControls();
    QGroupBox *setupGeneral();
    QGroupBox *setupHistory();
    QGroupBox *setupEditor();
    QGroupBox *setupLanguage();
    QGroupBox *setupEncoding();
    QGroupBox *setupProjects();
    void SFlatBtn1Click();
    void SFlatBtn2Click();
    void SFlatBtn3Click();
    bool SCheckBox1KeyDown(int key);

    QGroupBox *m_SGroupBox1, *m_SGroupBox2, *m_SGroupBox3, *m_SGroupBox4;
    QCheckBox *m_SCheckBox1, *m_SCheckBox2, *m_SCheckBox3, *m_SCheckBox4, *m_SCheckBox5,
        *m_SCheckBox6, *m_SCheckBox7;
    QComboBox *m_SFlatEdit1;
    QPushButton *m_SFlatBtn3;
    QComboBox *m_SLanguageBox1;
    QGroupBox *m_SGroupBox5;
    QComboBox *m_SEncodingBox1; // Encoding
    QComboBox *m_SEncodingBox2; // LegacyEncoding
    QGroupBox *m_SGroupBox6;
    QSpinBox *m_SProjectLimit1; // ProjectFileLimit
    QPushButton *m_SFlatBtn1, *m_SFlatBtn2;
};
