/*
 * The replace dialog. It plans the replacement of the search's hits in every target file on a
 * background thread. The plans appear in a tree, where the changed parts are marked before and
 * after and the user can uncheck single hits. Typing restarts planning once the typing pauses. The
 * running plan lives in a shared PlanRun that a GUI-thread timer polls, and m_run being set means
 * planning is under way. Replace accepts only once the plan for the current text is in and at
 * least one hit is checked. The caller then reads plans(), replacement() and keepDate().
 */
#include "dialogs/replacedialog.h"

#include "common/languagekeys.h"
#include "common/languagetexts.h"
#include "dialogs/replacepreviewmodel.h"
#include "replace/replacematcher.h"
#include "replace/replacerun.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Typing re-plans every file: only once the typing pauses.
constexpr int kPreviewDelayMs = 250;
// A preview ready within this time shows at once; a longer one shows its progress meanwhile.
constexpr int kQuickPlanMs = 300;
constexpr int kProgressTickMs = 100;

// Paints a before or after text with its changed part on a coloured ground, as the file view
// marks hits.
class MarkDelegate final : public QStyledItemDelegate
{
public:
    MarkDelegate(QColor ground, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_ground(ground)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // MarkRole holds a QPoint with the changed part's start in x and its end in y; cells
        // without one paint as usual.
        const QVariant markValue = index.data(ReplacePreviewModel::MarkRole);
        if (!markValue.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The item's ground and selection are drawn without text, then the coloured mark, then the
        // text over it.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QPoint mark = markValue.toPoint();
        // The mark and the text share this rectangle, so the mark lines up under the characters it
        // covers.
        const QRect area = opt.rect.adjusted(4, 0, -2, 0);
        const QFontMetrics metrics(opt.font);
        // For "foobar" with mark (3, 6), head is "foo" and middle is "bar", so the ground starts
        // at the width of "foo".
        const QString head = text.left(mark.x());
        const QString middle = text.mid(mark.x(), mark.y() - mark.x());
        const int x = area.left() + metrics.horizontalAdvance(head);
        // At least 2 px wide, so an empty changed part, such as a deletion in the After column,
        // still shows a thin mark.
        const int width = std::max(2, metrics.horizontalAdvance(middle));
        painter->save();
        painter->setClipRect(area);
        painter->fillRect(QRect(x, area.top() + 1, width, area.height() - 2), m_ground);
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    QColor m_ground;
};

} // namespace

// One planning of every file, on threads of its own, shared with them.
struct TReplaceDlg::PlanRun
{
    vx::RunControl control;
    std::vector<vx::FilePlan> plans; // set once finished
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false; // guarded by mutex
    // Declared last, so it is destroyed first; a jthread joins on destruction, and the thread
    // finishes before the mutex and plans it uses go away.
    std::jthread thread;
};

TReplaceDlg::TReplaceDlg(const Search &search, std::vector<vx::ReplaceTarget> targets,
                         QWidget *parent)
    : QDialog(parent)
    , m_search(search)
    , m_targets(std::move(targets))
    , m_matcher(std::make_unique<ReplaceMatcher>(search.words, search.caseSensitive, search.word,
                                                 search.regex))
    , m_model(new ReplacePreviewModel(this))
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setupControls();
    LoadTexts({});
    // Waits up to kQuickPlanMs here, so a quick plan is ready before the dialog first shows.
    startPlanning(kQuickPlanMs);
}

TReplaceDlg::~TReplaceDlg()
{
    // The thread uses this dialog's members, so it must end before they are destroyed.
    stopPlanning();
}

void TReplaceDlg::setupControls()
{
    setSizeGripEnabled(true);
    resize(900, 560);
    m_lblSearch = new QLabel(this);
    m_lblSearch->setObjectName(QStringLiteral("lblSearch"));
    m_edtReplace = new QLineEdit(this);
    m_edtReplace->setObjectName(QStringLiteral("edtReplace"));
    m_lblSearch->setBuddy(m_edtReplace);
    m_chkKeepDate = new QCheckBox(this);
    m_chkKeepDate->setObjectName(QStringLiteral("chkKeepDate"));
    m_tvPreview = new QTreeView(this);
    m_tvPreview->setObjectName(QStringLiteral("tvPreview"));
    m_tvPreview->setModel(m_model);
    m_tvPreview->setUniformRowHeights(true);
    m_tvPreview->setAllColumnsShowFocus(true);
    m_tvPreview->setItemDelegateForColumn(ReplacePreviewModel::BeforeColumn,
                                          new MarkDelegate(QColor(255, 200, 200), m_tvPreview));
    m_tvPreview->setItemDelegateForColumn(ReplacePreviewModel::AfterColumn,
                                          new MarkDelegate(QColor(190, 240, 190), m_tvPreview));
    m_tvPreview->header()->setStretchLastSection(true);
    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_btnReplace = new QPushButton(this);
    m_btnReplace->setObjectName(QStringLiteral("btnReplace"));
    m_btnReplace->setDefault(true);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblCount, 1);
    buttons->addWidget(m_btnReplace);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblSearch);
    layout->addWidget(m_edtReplace);
    layout->addWidget(m_chkKeepDate);
    layout->addWidget(m_tvPreview, 1);
    layout->addLayout(buttons);

    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(kPreviewDelayMs);
    // Zero wait: a plan started by typing never blocks the GUI, and progress shows through
    // checkPlanning.
    connect(m_previewTimer, &QTimer::timeout, this, [this] { startPlanning(0); });
    connect(m_edtReplace, &QLineEdit::textEdited, this, [this] {
        // A replace asked for an earlier text waits for the user again.
        m_replaceWhenPlanned = false;
        m_previewTimer->start();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TReplaceDlg::updateCount);
    m_planningTimer = new QTimer(this);
    m_planningTimer->setInterval(kProgressTickMs);
    connect(m_planningTimer, &QTimer::timeout, this, &TReplaceDlg::checkPlanning);
    connect(m_btnReplace, &QPushButton::clicked, this, &TReplaceDlg::askReplace);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Escape or the close box stop a planning under way.
    connect(this, &QDialog::finished, this, &TReplaceDlg::stopPlanning);
}

void TReplaceDlg::askReplace()
{
    // What is replaced is what the preview shows for the text as it reads now.
    if (m_previewTimer->isActive()) {
        // An edit still waiting on the timer is planned now, so that Replace applies the text as
        // it reads.
        m_previewTimer->stop();
        startPlanning(kQuickPlanMs);
    }
    if (isPlanning()) {
        // The replace waits for checkPlanning; the button stays off until then, so a second click
        // cannot queue another.
        m_replaceWhenPlanned = true;
        m_btnReplace->setEnabled(false);
        return;
    }
    if (m_model->checkedHits() > 0)
        accept();
}

bool TReplaceDlg::isPlanning() const
{
    return m_run != nullptr;
}

void TReplaceDlg::startPlanning(int waitMs)
{
    // Any earlier run is stopped and joined before m_run is replaced, so at most one planning
    // thread exists.
    stopPlanning();
    m_run = std::make_shared<PlanRun>();
    // The run outlives its thread: it is joined before the run is let go.
    PlanRun *run = m_run.get();
    // The text is copied when the thread starts, so the plan is for that text even if the user
    // keeps typing; a new edit starts a new run.
    run->thread = std::jthread([run, this, text = replacement()] {
        std::vector<vx::FilePlan> plans
            = vx::planFileReplaces(m_targets, *m_matcher, text, m_search.encoding, &run->control);
        // finished and plans are set under the mutex, so the wait below and checkPlanning see both
        // or neither.
        const std::lock_guard lock(run->mutex);
        run->plans = std::move(plans);
        run->finished = true;
        run->ended.notify_all();
    });
    {
        std::unique_lock lock(run->mutex);
        // Returns as soon as finished is true, or after waitMs; with 0 it only checks once.
        run->ended.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [run] { return run->finished; });
    }
    // Either takes the finished plans at once or shows progress; in the latter case the timer
    // polls every kProgressTickMs.
    checkPlanning();
    if (isPlanning())
        m_planningTimer->start();
}

void TReplaceDlg::stopPlanning()
{
    if (!m_run)
        return;
    // The stop flag is set before the join, so the thread can end early instead of planning every
    // file.
    m_run->control.stop = true;
    m_run->thread.join();
    m_run.reset();
    m_planningTimer->stop();
}

void TReplaceDlg::checkPlanning()
{
    if (!m_run)
        return;
    {
        const std::lock_guard lock(m_run->mutex);
        if (!m_run->finished) {
            m_lblCount->setText(
                m_planningForm.arg(m_run->control.done.load()).arg(m_targets.size()));
            m_btnReplace->setEnabled(false);
            return;
        }
    }
    // finished is already true, so the join only waits for the thread to return.
    m_run->thread.join();
    std::vector<vx::FilePlan> plans = std::move(m_run->plans);
    m_run.reset();
    m_planningTimer->stop();
    updatePreview(std::move(plans));
    if (m_replaceWhenPlanned) {
        m_replaceWhenPlanned = false;
        // The deferred replace runs only if the fresh plan still has a checked hit.
        if (m_model->checkedHits() > 0)
            accept();
    }
}

void TReplaceDlg::LoadTexts(const std::string &languageFile)
{
    const LanguageTexts texts = languageFile.empty()
                                    ? LanguageTexts(vx::replaceDialogKeys())
                                    : LanguageTexts::load(languageFile, vx::replaceDialogKeys());
    const auto text = [&texts](const char *key) {
        return QString::fromStdString(texts[key]);
    };
    setWindowTitle(text("Rcap00"));
    m_searchForm = text("Rlbl00");
    // The form's "%1" takes the searched words.
    m_lblSearch->setText(m_searchForm.arg(QString::fromStdString(m_search.words)));
    m_chkKeepDate->setText(text("Rchk00"));
    m_btnReplace->setText(text("Rbtn00"));
    m_btnCancel->setText(text("Rbtn01"));
    m_countForm = text("Rlbl01");
    m_countFormOne = text("Rlbl02");
    m_planningForm = text("Rlbl03");
    m_model->setHeaders({text("Rcol00"), text("Rcol01"), text("Rcol02")});
    // Refreshes the count line with the newly loaded forms.
    updateCount();
}

void TReplaceDlg::updatePreview(std::vector<vx::FilePlan> plans)
{
    const std::vector<vx::FilePlan> &old = m_model->plans();
    // What the user unchecked stays unchecked while the text changes.
    for (size_t i = 0; i < plans.size() && i < old.size(); ++i)
        if (old[i].hits.size() == plans[i].hits.size())
            for (size_t h = 0; h < plans[i].hits.size(); ++h)
                plans[i].hits[h].checked = old[i].hits[h].checked;
    m_model->setPlans(std::move(plans));
    // Trees of at most 50 file rows open fully; larger ones stay collapsed.
    if (m_model->rowCount() <= 50)
        m_tvPreview->expandAll();
    m_tvPreview->resizeColumnToContents(ReplacePreviewModel::PlaceColumn);
    updateCount();
}

void TReplaceDlg::updateCount()
{
    // While planning, the label shows progress, which this would overwrite.
    if (isPlanning())
        return;
    const size_t files = m_model->checkedFiles();
    const QString hits = QString::number(m_model->checkedHits());
    // The one-file form takes only the hit count; the other takes hits and files.
    m_lblCount->setText(files == 1 ? m_countFormOne.arg(hits) : m_countForm.arg(hits).arg(files));
    // Stays off while a replace waits for its plan.
    m_btnReplace->setEnabled(m_model->checkedHits() > 0 && !m_replaceWhenPlanned);
}

std::string TReplaceDlg::replacement() const
{
    return m_edtReplace->text().toStdString();
}

bool TReplaceDlg::keepDate() const
{
    return m_chkKeepDate->isChecked();
}

void TReplaceDlg::setKeepDate(bool keep)
{
    m_chkKeepDate->setChecked(keep);
}

const std::vector<vx::FilePlan> &TReplaceDlg::plans() const
{
    return m_model->plans();
}
