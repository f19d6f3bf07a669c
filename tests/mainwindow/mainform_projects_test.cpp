/*
 * Drives the main window's project viewer and search dialog from a test by answering their modal
 * dialogs. `Steps` polls the top-level widgets on a 2 ms timer and hands each newly shown dialog
 * to the next queued step. It confirms any `MyMsgDlg` box along the way and keeps that box's label
 * text. `projectsOffered` opens the search dialog and reads the names in its project box. The test
 * makes a project through the viewer and its generation dialog, sees the search dialog offer it,
 * then deletes it and sees it gone.
 */
#include "mainwindow/mainform.h"

#include "findchild.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

namespace {

// Runs the steps on the modal dialogs as they come up, one step per dialog, in order; a
// message box that comes up in between is confirmed.
class Steps
{
public:
    using Step = std::function<void(QDialog &)>;
    // Polling starts here, so a Steps must exist before the click that opens the first dialog.
    // That click returns only once the dialog closes, and this timer, firing inside the dialog's
    // own event loop, is what answers it.
    explicit Steps(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // A step counts as taken once it is handed to a dialog, not once it has run to its end.
    bool done() const { return m_steps.isEmpty(); }
    // Label texts of the confirmed message boxes, in the order they came up.
    const QStringList &notices() const { return m_notices; }

private:
    void poll()
    {
        // At most one new dialog is handled per tick, because each handled case returns.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
                continue;
            // Marked before acting, so later ticks skip this dialog while its step is still
            // running.
            m_handled.insert(dialog);
            // A message box uses up no step: the deletion below shows a question and then a
            // notice, which gives two notices for a single step.
            if (dialog->objectName() == QLatin1String("MyMsgDlg")) {
                m_notices << child<QLabel>(*dialog, "DispStrLabel")->text();
                child<QPushButton>(*dialog, "MsgFBtn1")->click();
                return;
            }
            if (m_steps.isEmpty())
                return;
            // Outside this timer's call, so it keeps answering while the step waits.
            QTimer::singleShot(0, dialog, [dialog, step = m_steps.takeFirst()] {
                // A step may close and delete its dialog; the QPointer then reads null instead of
                // dangling.
                const QPointer<QDialog> guard(dialog);
                step(*dialog);
                // A step that failed half-way must not leave its dialog waiting.
                if (guard && guard->isVisible())
                    guard->reject();
            });
            return;
        }
    }

    QList<Step> m_steps;
    QStringList m_notices;
    std::set<QPointer<QDialog>> m_handled;
    // Destroyed with the Steps, which stops the polling; the test scopes each Steps in braces so
    // one sequence cannot answer the next one's dialogs.
    QTimer m_timer;
};

QStringList projectsOffered(TVXMainForm &window)
{
    QStringList offered;
    Steps steps({[&](QDialog &dlg) {
        // A failing QVERIFY returns only from this lambda; Steps then rejects the dialog, and the
        // caller gets whatever names were copied so far.
        QVERIFY(dlg.objectName() == QLatin1String("SearchDlg"));
        auto *box = child<QComboBox>(dlg, "cbxProjectBox");
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        dlg.reject();
    }});
    // By the time this click returns, the dialog has been answered and closed, so `offered` is
    // complete.
    QTest::mouseClick(window.findChild<QAbstractButton *>("FlatButton2"), Qt::LeftButton);
    return offered;
}

} // namespace

class ProjectWindowTest final : public QObject
{
    Q_OBJECT

private slots:
    // The project button and Ctrl+P open the viewer; a project made or deleted there is
    // offered, or no longer, by the next search dialog.
    void viewerFromTheWindowFeedsTheSearchDialog();
};

void ProjectWindowTest::viewerFromTheWindowFeedsTheSearchDialog()
{
    TestHome home;
    // The viewer reads its texts at every showing.
    home.write("language/English.lng",
               "[MainForm]\nPbtn00=None yet\nGlabel00=Name\nlngMsg36=Written.\nlngMsg39=Make\n");
    // Two sources under src, one of them in a subfolder, for the project's folder and mask to pick
    // up.
    home.write("src/a.c", "x");
    home.write("src/lib/b.c", "x");
    const auto window = startWindow();
    // With no project yet, the search dialog offers only one empty entry.
    QCOMPARE(projectsOffered(*window), QStringList{QString()});

    // Set only at the end of the generation step, because a failed QCOMPARE there returns early
    // and would otherwise pass unseen.
    bool generated = false;
    {
        Steps steps({[&](QDialog &viewer) {
                         QCOMPARE(viewer.objectName(), QStringLiteral("ProjectDlg"));
                         QCOMPARE(child<QLabel>(viewer, "PFlatGroupBox1")->text(),
                                  QStringLiteral("None yet"));
                         // This click opens the generation dialog, answered by the second step;
                         // only after it closes does the viewer's box list the new project.
                         child<QPushButton>(viewer, "PFlatBtn2")->click();
                         auto *box = child<QComboBox>(viewer, "cbxProjectBox1");
                         QCOMPARE(box->count(), 1);
                         QCOMPARE(box->itemText(0), QStringLiteral("mine.vxi"));
                         child<QPushButton>(viewer, "PFlatBtn1")->click();
                     },
                     [&](QDialog &gen) {
                         QCOMPARE(gen.objectName(), QStringLiteral("GenProjectDlg"));
                         QCOMPARE(child<QLabel>(gen, "Label1")->text(), QStringLiteral("Name"));
                         child<QLineEdit>(gen, "GFlatEdit1")->setText("mine");
                         child<QLineEdit>(gen, "GFlatEdit2")->setText(home.path("src"));
                         child<QLineEdit>(gen, "GFlatEdit3")->setText("*.c");
                         auto *make = child<QPushButton>(gen, "GFlatBtn1");
                         QCOMPARE(make->text(), QStringLiteral("Make"));
                         make->click();
                         auto *close = child<QPushButton>(gen, "GFlatBtn2");
                         // Close stays disabled while the project is being generated.
                         QVERIFY(!close->isEnabled());
                         // Waits up to 20 s while events keep running, so the generation can
                         // finish.
                         QVERIFY(QTest::qWaitFor([&] { return close->isEnabled(); }, 20000));
                         generated = true;
                         close->click();
                     }});
        // Both steps run inside this click.
        QTest::mouseClick(window->findChild<QAbstractButton *>("FlatButton7"), Qt::LeftButton);
        QVERIFY(steps.done());
        // The one box is the notice ending in the `lngMsg36` text written above.
        QCOMPARE(steps.notices().size(), 1);
        QVERIFY(steps.notices()[0].endsWith("Written."));
    }
    QVERIFY(generated);
    QVERIFY(home.exists("project/mine.vxj"));
    // The empty entry stays first, followed by the new project.
    QCOMPARE(projectsOffered(*window), (QStringList{QString(), "mine.vxi"}));

    // Rewritten between showings; with a project present the viewer's label is expected to show
    // the `Pbtn01` text.
    home.write("language/English.lng", "[MainForm]\nPbtn01=Pick one\nlngMsg29=Deleted:\n");
    {
        Steps steps({[&](QDialog &viewer) {
            QCOMPARE(child<QLabel>(viewer, "PFlatGroupBox1")->text(), QStringLiteral("Pick one"));
            auto *box = child<QComboBox>(viewer, "cbxProjectBox1");
            box->setCurrentIndex(0);
            // setCurrentIndex alone does not emit activated, which Qt sends only on user choice,
            // so the signal is emitted by hand.
            emit box->activated(0);
            // The confirmation question and the deletion notice that follow are both answered by
            // the Steps timer during this click.
            child<QPushButton>(viewer, "PFlatBtn4")->click();
            QCOMPARE(box->count(), 0);
            viewer.reject();
        }});
        // The Ctrl+P route to the same viewer.
        window->findChild<QAction *>("ShortCutX07")->trigger();
        QVERIFY(steps.done());
        QCOMPARE(steps.notices().size(), 2); // the question, then the notice
        QVERIFY(steps.notices()[1].startsWith("Deleted:"));
    }
    QVERIFY(!home.exists("project/mine.vxi"));
    QCOMPARE(projectsOffered(*window), QStringList{QString()});
}

QTEST_MAIN(ProjectWindowTest)
#include "mainform_projects_test.moc"
