#pragma once

#include "dialogs/resultdialog.h"
#include "index/projectgenerator.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The generator dialog: makes a project (its list file and names file) in the project
// directory. The run goes on a thread of its own; the names it finds reach the memo in
// batches, so the dialog stays responsive and a second press of the generate button stops
// it. The dialog stays open for further runs. ResultCode() is 1 once a run reached its
// writing step (the caller then lists the projects again).
class TGenProjectDlg final : public ResultDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGenProjectDlg)

public:
    // The texts the caller hands over: notices and the two captions of the generate button.
    struct Texts
    {
        QString lngMsg07, lngMsg09, lngMsg32, lngMsg33, lngMsg34, lngMsg35, lngMsg36, lngMsg37,
            lngMsg38, lngMsg39;
    };

    explicit TGenProjectDlg(std::string projectDir, QWidget *parent = nullptr);
    ~TGenProjectDlg() override;

    void SetTexts(const Texts &texts) { m_texts = texts; }
    void SetCaptions(const QString &nameLabel, const QString &dirLabel, const QString &masksLabel,
                     const QString &subDirBox, const QString &indexBox, const QString &generate,
                     const QString &close, const QString &browse, const QString &memoHint);
    // Prepares the dialog to make an existing project again from its name and header line;
    // the index box is checked when the project has a content index.
    void SetProjectFields(const QString &name, const std::string &headerLine);

    // The most files a run may list; lngMsg32's count is shown as this.
    void setFileLimit(int64_t limit) { m_fileLimit = limit; }
    void setIndexTextInside(bool on) { m_indexTextInside = on; }
    bool isGenerating() const { return m_generating; }
    bool isModify() const { return m_modify; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void GenerateProject();
    void GFlatBtn1Click() { GenerateProject(); }
    void GFlatBtn2Click();
    void GFlatBtn3Click();
    void EnableInputs(bool on);
    void refuse(const QString &notice, QLineEdit *field);
    void drainNames();
    void finishRun(const ProjectGenerator::Outcome &outcome);
    void joinRun();

    const std::string m_projectDir;
    int64_t m_fileLimit = ProjectGenerator::kMaxFiles;
    bool m_indexTextInside = false;
    Texts m_texts;
    bool m_generating = false;
    bool m_modify = false;

    // The run: the generator lives on the run's thread until it ends.
    std::unique_ptr<ProjectGenerator> m_generator;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_pendingMutex;
    QStringList m_pending; // guarded by m_pendingMutex: names found, not yet in the memo
    QTimer *m_drainTimer = nullptr;

    QLabel *m_Label1, *m_Label2, *m_Label3;
    QLineEdit *m_GFlatEdit1, *m_GFlatEdit2, *m_GFlatEdit3;
    QCheckBox *m_GCheckBox1;
    QCheckBox *m_GCheckBox2; // also write the content index
    QPlainTextEdit *m_GFlatMemo1;
    QPushButton *m_GFlatBtn1, *m_GFlatBtn2, *m_GFlatBtn3;
};
