#pragma once

#include "common/textencoding.h"
#include "replace/filereplace.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;
class ReplaceMatcher;
class ReplacePreviewModel;

// The replace dialog of a content page: the replacement text and a preview of every hit of the
// page, grouped by file, each checked until the user unchecks it or its file. Replace accepts
// the dialog; the caller writes the checked hits of plans().
class TReplaceDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReplaceDlg)

public:
    struct Search
    {
        std::string words;
        bool caseSensitive = false;
        bool word = false;
        bool regex = false;
        vx::EncodingMode encoding;
    };

    TReplaceDlg(const Search &search, std::vector<vx::ReplaceTarget> targets,
                QWidget *parent = nullptr);
    ~TReplaceDlg() override;

    // The captions from a language file; built-in texts for an empty name.
    void LoadTexts(const std::string &languageFile);

    std::string replacement() const;
    bool keepDate() const;
    void setKeepDate(bool keep);
    const std::vector<vx::FilePlan> &plans() const;

    // Whether the preview is being made for the text as it reads now.
    bool isPlanning() const;

private:
    struct PlanRun;

    void setupControls();
    void updatePreview(std::vector<vx::FilePlan> plans);
    void updateCount();
    // Plans every file for the text as it reads now on threads of their own; the preview shows
    // them once they are done, at once when that takes no longer than `waitMs`.
    void startPlanning(int waitMs);
    void stopPlanning();
    void checkPlanning();
    void askReplace();

    Search m_search;
    std::vector<vx::ReplaceTarget> m_targets;
    std::unique_ptr<ReplaceMatcher> m_matcher;
    ReplacePreviewModel *m_model;
    QLineEdit *m_edtReplace;
    QCheckBox *m_chkKeepDate;
    QTreeView *m_tvPreview;
    QLabel *m_lblSearch;
    QLabel *m_lblCount;
    QPushButton *m_btnReplace;
    QPushButton *m_btnCancel;
    QTimer *m_previewTimer;
    QTimer *m_planningTimer;
    std::shared_ptr<PlanRun> m_run; // the planning under way, if any
    bool m_replaceWhenPlanned = false;
    QString m_planningForm = QStringLiteral("Reading the files: %1 of %2");
    QString m_countFormOne = QStringLiteral("%1 hits in 1 file will be replaced");
    QString m_countForm = QStringLiteral("%1 hits in %2 files will be replaced");
    QString m_searchForm = QStringLiteral("Replace \"%1\" with:");
};
