/*
 * Runs a ProjectGenerator on a worker thread and shows the file names it reports. GenerateProject
 * checks the fields and then starts the thread. The thread's callback queues each name in
 * m_pending under m_pendingMutex, and a timer on the dialog's thread moves the names into the memo
 * in batches. When generate returns, the outcome is posted back to the dialog's thread, where
 * finishRun joins the thread, drains the last names, frees the generator and shows the result.
 * While m_generating is set, the generate button stops the run and closing is refused; the
 * destructor stops and joins a run that is still going.
 */
#include "dialogs/genprojectdialog.h"

#include "common/filewrite.h"
#include "dialogs/folderpicker.h"
#include "dialogs/mymsgbox.h"
#include "dialogs/taborder.h"
#include "index/projectindex.h"
#include "platform/qstrings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Names found by the run reach the memo at most this often: often enough to watch them come,
// seldom enough that a tree of a hundred thousand files costs the window little.
constexpr int kDrainMs = 50;

// The language files write the default limit into the notice; the count shown is the one that
// held.
QString limitNotice(QString notice, int64_t limit)
{
    // Each occurrence of kMaxFiles' digits in the notice is replaced by the limit in force; a
    // notice that writes the number differently, for example with separators, is left unchanged.
    return notice.replace(QString::number(ProjectGenerator::kMaxFiles), QString::number(limit));
}

} // namespace

TGenProjectDlg::TGenProjectDlg(std::string projectDir, QWidget *parent)
    : ResultDialog(parent)
    , m_projectDir(std::move(projectDir))
{
    setObjectName(QStringLiteral("GenProjectDlg"));
    setWindowTitle(QStringLiteral("產生專案"));
    setWindowFlag(Qt::Tool);

    m_Label1 = new QLabel(QStringLiteral("專案名稱"), this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_GFlatEdit1 = new QLineEdit(QStringLiteral("allfiles"), this);
    m_GFlatEdit1->setObjectName(QStringLiteral("GFlatEdit1"));
    m_Label2 = new QLabel(QStringLiteral("檔案路徑"), this);
    m_Label2->setObjectName(QStringLiteral("Label2"));
    m_GFlatEdit2 = new QLineEdit(QDir::homePath() + QStringLiteral("/src/"), this);
    m_GFlatEdit2->setObjectName(QStringLiteral("GFlatEdit2"));
    m_GFlatBtn3 = new QPushButton(QStringLiteral("..."), this);
    m_GFlatBtn3->setObjectName(QStringLiteral("GFlatBtn3"));
    m_Label3 = new QLabel(QStringLiteral("檔案類型"), this);
    m_Label3->setObjectName(QStringLiteral("Label3"));
    m_GFlatEdit3 = new QLineEdit(QStringLiteral("*.c;*.h;*.el"), this);
    m_GFlatEdit3->setObjectName(QStringLiteral("GFlatEdit3"));
    m_GCheckBox1 = new QCheckBox(QStringLiteral("包含子目錄"), this);
    m_GCheckBox1->setObjectName(QStringLiteral("GCheckBox1"));
    m_GCheckBox1->setChecked(true);
    m_GCheckBox2 = new QCheckBox(QStringLiteral("建立內容索引（加快搜尋）"), this);
    m_GCheckBox2->setObjectName(QStringLiteral("GCheckBox2"));
    m_GFlatMemo1 = new QPlainTextEdit(this);
    m_GFlatMemo1->setObjectName(QStringLiteral("GFlatMemo1"));
    m_GFlatMemo1->setReadOnly(true);
    m_GFlatMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_GFlatMemo1->setTabChangesFocus(true);
    m_GFlatMemo1->setPlainText(QStringLiteral("(List generate files only)"));
    m_GFlatBtn1 = new QPushButton(QStringLiteral("產生專案"), this);
    m_GFlatBtn1->setObjectName(QStringLiteral("GFlatBtn1"));
    m_GFlatBtn1->setDefault(true);
    m_GFlatBtn2 = new QPushButton(QStringLiteral("離開"), this);
    m_GFlatBtn2->setObjectName(QStringLiteral("GFlatBtn2"));

    auto *fields = new QGridLayout;
    fields->addWidget(m_Label1, 0, 0);
    fields->addWidget(m_GFlatEdit1, 0, 1, 1, 2);
    fields->addWidget(m_Label2, 1, 0);
    fields->addWidget(m_GFlatEdit2, 1, 1);
    fields->addWidget(m_GFlatBtn3, 1, 2);
    fields->addWidget(m_Label3, 2, 0);
    fields->addWidget(m_GFlatEdit3, 2, 1, 1, 2);
    fields->addWidget(m_GCheckBox1, 3, 1, 1, 2);
    fields->addWidget(m_GCheckBox2, 4, 1, 1, 2);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_GFlatBtn1);
    buttons->addWidget(m_GFlatBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_GFlatMemo1, 1);
    layout->addLayout(buttons);
    resize(520, 420);
    m_Label1->setBuddy(m_GFlatEdit1);
    m_Label2->setBuddy(m_GFlatEdit2);
    m_Label3->setBuddy(m_GFlatEdit3);
    setTabChain({m_GFlatEdit1, m_GFlatEdit2, m_GFlatBtn3, m_GFlatEdit3, m_GCheckBox1, m_GCheckBox2,
                 m_GFlatMemo1, m_GFlatBtn1, m_GFlatBtn2});

    // The timer runs only during a run: GenerateProject starts it and finishRun stops it.
    m_drainTimer = new QTimer(this);
    m_drainTimer->setInterval(kDrainMs);
    connect(m_drainTimer, &QTimer::timeout, this, &TGenProjectDlg::drainNames);
    connect(m_GFlatBtn1, &QPushButton::clicked, this, &TGenProjectDlg::GFlatBtn1Click);
    connect(m_GFlatBtn2, &QPushButton::clicked, this, &TGenProjectDlg::GFlatBtn2Click);
    connect(m_GFlatBtn3, &QPushButton::clicked, this, &TGenProjectDlg::GFlatBtn3Click);
    FormCreate();
}

TGenProjectDlg::~TGenProjectDlg()
{
    // The stop flag is set and the generator is asked to stop before the join, so destroying the
    // dialog mid-run waits only until the generator notices, not until the whole tree has been
    // walked.
    m_stop = true;
    if (m_generator)
        m_generator->requestStop();
    joinRun();
}

void TGenProjectDlg::FormCreate()
{
    // Called only from the constructor, where these flags already hold these values.
    m_generating = false;
    m_stop = false;
    m_modify = false;
}

void TGenProjectDlg::SetCaptions(const QString &nameLabel, const QString &dirLabel,
                                 const QString &masksLabel, const QString &subDirBox,
                                 const QString &indexBox, const QString &generate,
                                 const QString &close, const QString &browse,
                                 const QString &memoHint)
{
    m_GFlatBtn3->setText(browse);
    // The hint replaces the memo only when no run is going, so names listed during a run are kept.
    if (!m_generating)
        m_GFlatMemo1->setPlainText(memoHint);
    m_Label1->setText(nameLabel);
    m_Label2->setText(dirLabel);
    m_Label3->setText(masksLabel);
    m_GCheckBox1->setText(subDirBox);
    m_GCheckBox2->setText(indexBox);
    m_GFlatBtn1->setText(generate);
    m_GFlatBtn2->setText(close);
}

void TGenProjectDlg::SetProjectFields(const QString &name, const std::string &headerLine)
{
    // m_modify is passed to the generator's check on every later run from this dialog.
    m_modify = true;
    m_GFlatEdit1->setText(name);
    const vx::ProjectHeader header = vx::splitProjectHeader(headerLine);
    m_GCheckBox1->setChecked(header.subDirs);
    m_GFlatEdit2->setText(qs(header.dir));
    m_GFlatEdit3->setText(qs(header.masks));
    const auto paths = vx::projectPaths(m_projectDir, name.toStdString());
    // The box is checked only when the project's paths can be formed and the index file beside its
    // list file exists.
    m_GCheckBox2->setChecked(paths && vx::fileExists(vx::indexFileOf(paths->listFile)));
}

void TGenProjectDlg::refuse(const QString &notice, QLineEdit *field)
{
    // The notice is shown first, then focus moves to the field to correct.
    MyMsgBox(notice, true);
    field->setFocus();
}

void TGenProjectDlg::GenerateProject()
{
    if (m_generating) {
        // The run ends at its next name; the dialog turns idle when it has.
        m_stop = true;
        m_generator->requestStop();
        // The button stays disabled until finishRun re-enables it, so stop cannot be pressed
        // twice.
        m_GFlatBtn1->setEnabled(false);
        return;
    }
    ProjectSetup setup;
    setup.name = m_GFlatEdit1->text().toStdString();
    setup.dir = m_GFlatEdit2->text().toStdString();
    setup.masks = m_GFlatEdit3->text().toStdString();
    setup.subDirs = m_GCheckBox1->isChecked();
    setup.index = m_GCheckBox2->isChecked();
    // The setup is copied into the thread's lambda, so edits to the fields after this point do not
    // reach the run.
    setup.textInside = m_indexTextInside;

    // Each run gets a fresh generator, which finishRun frees after the join.
    m_generator = std::make_unique<ProjectGenerator>(m_projectDir);
    m_generator->setFileLimit(m_fileLimit);
    const ProjectGenerator::Check check = m_generator->check(setup, m_modify);
    using Problem = ProjectGenerator::Problem;
    // On any problem the notice is shown and no thread starts; the generator made for the check
    // stays until the next run replaces it.
    switch (check.problem) {
    case Problem::None:
        break;
    case Problem::EmptyName:
        return refuse(m_texts.lngMsg34, m_GFlatEdit1);
    case Problem::FileExists:
        // FileExists puts the conflicting file's path above the notice.
        return refuse(qs(check.problemFile) + kCrLf + m_texts.lngMsg35, m_GFlatEdit1);
    case Problem::EmptyDir:
    case Problem::MissingDir:
        return refuse(m_texts.lngMsg07, m_GFlatEdit2);
    case Problem::EmptyMasks:
        return refuse(m_texts.lngMsg09, m_GFlatEdit3);
    }

    // Names left from an earlier run are dropped from both the memo and the queue.
    m_GFlatMemo1->clear();
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending.clear();
    }
    // The flags, the button and the timer are set before the thread starts, so any press during
    // the run takes the stop branch above.
    m_stop = false;
    m_generating = true;
    m_GFlatBtn1->setText(m_texts.lngMsg38);
    EnableInputs(false);
    m_drainTimer->start();

    // The thread gets only a raw pointer; m_generator keeps ownership until finishRun resets it
    // after the join.
    ProjectGenerator *generator = m_generator.get();
    m_thread = std::thread([this, generator, setup] {
        const auto outcome = generator->generate(setup, [this, generator](const std::string &n) {
            {
                const std::lock_guard lock(m_pendingMutex);
                m_pending << QString::fromStdString(n);
            }
            // A stop pressed before the run began is seen here.
            if (m_stop)
                generator->requestStop();
        });
        // The outcome is copied into a queued call that runs finishRun on the dialog's thread, so
        // all widget work stays there.
        QMetaObject::invokeMethod(
            this, [this, outcome] { finishRun(outcome); }, Qt::QueuedConnection);
    });
}

void TGenProjectDlg::drainNames()
{
    QStringList names;
    {
        const std::lock_guard lock(m_pendingMutex);
        // Swapping takes the whole batch and leaves an empty list, so the worker waits only for
        // the swap, not for the memo update.
        names.swap(m_pending);
    }
    if (names.isEmpty())
        return;
    // One append per batch: names a, b and c arrive as the single text "a\nb\nc".
    m_GFlatMemo1->appendPlainText(names.join(QLatin1Char('\n')));
    // The newest names stay in sight.
    QScrollBar *bar = m_GFlatMemo1->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TGenProjectDlg::joinRun()
{
    // joinable covers the cases where no run started or the thread was already joined; join on
    // such a thread throws std::system_error.
    if (m_thread.joinable())
        m_thread.join();
}

void TGenProjectDlg::finishRun(const ProjectGenerator::Outcome &outcome)
{
    // The thread posts this call as its last step, so the join waits only for the thread's lambda
    // to return.
    joinRun();
    m_drainTimer->stop();
    // A final drain after the timer stops picks up the names added after its last tick.
    drainNames();
    // The generator is freed only after the join, because the thread used it until then.
    m_generator.reset();

    using Status = ProjectGenerator::Status;
    // LimitReached shows the limit notice and then the stopped notice; Stopped shows only the
    // stopped notice. A written list and a failed write both set result code 1.
    switch (outcome.status) {
    case Status::LimitReached:
        MyMsgBox(limitNotice(m_texts.lngMsg32, m_fileLimit) + kCrLf + m_texts.lngMsg33, true);
        MyMsgBox(m_texts.lngMsg37, true);
        break;
    case Status::Stopped:
        MyMsgBox(m_texts.lngMsg37, true);
        break;
    case Status::Written:
    case Status::WriteFailed:
        m_resultCode = 1;
        break;
    }
    // The dialog becomes idle before the result notice below, so that notice appears with the
    // inputs enabled again.
    m_GFlatBtn1->setText(m_texts.lngMsg39);
    m_GFlatBtn1->setEnabled(true);
    EnableInputs(true);
    m_generating = false;
    // Written shows the list file's path; WriteFailed shows the write error's text.
    if (outcome.status == Status::Written)
        MyMsgBox(qs(outcome.paths.listFile) + kCrLf + m_texts.lngMsg36, true);
    else if (outcome.status == Status::WriteFailed)
        MyMsgBox(qs(outcome.writeResult.errorText()), true);
}

void TGenProjectDlg::EnableInputs(bool on)
{
    // The generate button is not in the list, because it stays enabled during a run to serve as
    // the stop button.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_Label1, m_Label2, m_Label3, m_GFlatEdit1, m_GFlatEdit2, m_GFlatEdit3, m_GCheckBox1,
             m_GCheckBox2, m_GFlatMemo1, m_GFlatBtn2, m_GFlatBtn3})
        w->setEnabled(on);
}

void TGenProjectDlg::GFlatBtn2Click()
{
    // Ignored during a run; otherwise the dialog ends with m_resultCode, which finishRun sets to 1
    // once a run reached its writing step.
    if (!m_generating)
        done(m_resultCode);
}

void TGenProjectDlg::GFlatBtn3Click()
{
    const QString text = m_GFlatEdit2->text();
    // An empty field starts the picker in the home folder; any other text is passed on, and
    // PickFolder itself falls back when that text names no existing folder.
    const std::string start
        = text.isEmpty() ? QDir::homePath().toStdString() + "/" : text.toStdString();
    if (const auto chosen = PickFolder(this, start)) {
        m_GFlatEdit2->setText(qs(withTrailingSlash(*chosen)));
        m_GFlatEdit2->setFocus();
    }
}

// Escape and the title bar's close button end the dialog like the close button: not while a
// run is going on, so the run always reaches its end step.
void TGenProjectDlg::reject()
{
    GFlatBtn2Click();
}

void TGenProjectDlg::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open until the run has finished.
    if (m_generating) {
        event->ignore();
        return;
    }
    // The title-bar close ends with the same m_resultCode as the close button.
    done(m_resultCode);
    event->accept();
}
