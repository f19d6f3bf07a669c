// The about, system information and setup commands of the window.
#include "windowtest.h"

#include "common/runstate.h"
#include "common/settings.h"
#include "findchild.h"
#include "mainwindow/mainform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Runs trigger; the modal dialog it opens is handed to answer, which must close it.
// Returns the dialog's object name ("" when none opened).
QString withDialog(const std::function<void()> &trigger,
                   const std::function<void(QDialog *)> &answer)
{
    // The string is shared with the queued lambda because that lambda may run after withDialog has
    // returned. This happens when trigger opens no modal dialog, and the timer then fires in some
    // later event loop; the result is then the empty string.
    auto name = std::make_shared<QString>();
    // A zero timer only fires once an event loop turns. A modal dialog's own loop, started inside
    // trigger, is what runs it, so answer sees the dialog while trigger is still blocked in it.
    QTimer::singleShot(0, [name, answer] {
        // A modal widget that is not a QDialog, or none at all, casts to null. Then answer is
        // never called.
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        *name = dlg->objectName();
        answer(dlg);
        // If answer left the dialog open, rejecting it here ends its loop so that trigger returns
        // instead of hanging the test.
        if (dlg->isVisible())
            dlg->reject();
    });
    trigger();
    return *name;
}

QToolButton *toolButton(TVXMainForm &window, const char *name)
{
    return child<QToolButton>(&window, name);
}

void clickOk(QDialog *dlg, const char *button)
{
    QTest::mouseClick(child(dlg, button), Qt::LeftButton);
}

// A home with two language files; the window starts in English with tool tips on.
void writeLanguages(const TestHome &home)
{
    // Both language files use CRLF sections. English supplies the captions that are checked first,
    // and Other supplies the ones checked after the switch; its btn1 and SGbox00 are read by the
    // history box tip and the setup heading.
    home.write("language/English.lng", "[MainForm]\r\nbtn0=Fine\r\nbtn0-1=Never mind\r\n"
                                       "btn2=Start Search\r\nbtn6=Setup\r\n");
    home.write("language/Other.lng", "[MainForm]\r\nbtn0=Gut\r\nbtn2=Los\r\nbtn6=Einrichten\r\n"
                                     "btn1=Alte Suchen\r\nSGbox00=Allgemein\r\n");
    // These starting settings are what the tests compare against: tool tips on, one tab row,
    // English, the xdg-open editor and history saving on.
    home.write("Vexseek.ini", "[Setup]\r\nToolTip=1\r\nMultiLine=0\r\nLanguage=English.lng\r\n"
                              "Editor=xdg-open %f\r\nSaveHistory=1\r\n");
}

} // namespace

class MainFormDialogsTest final : public QObject
{
    Q_OBJECT

private slots:
    void setupAppliesAtOnceAndIsStoredAtExit();
    void setupCancelledChangesNothing();
    void setupOffersInstalledEditors();
    void aboutDialog();
    void systemInformationDialog();
};

// Setup opened with Alt+S: the dialog's changes to language, tool tips and tab rows show at once.
// Editor and history stay in the window's settings until the exit writes the file.
void MainFormDialogsTest::setupAppliesAtOnceAndIsStoredAtExit()
{
    TestHome home;
    writeLanguages(home);
    auto window = startWindow();
    QVERIFY(!window->multiLine());
    QCOMPARE(toolButton(*window, "FlatButton6")->toolTip(), QStringLiteral("Setup"));

    QStringList offered;
    QString okCaption, editorShown;
    bool toolTipShown = false;
    const QString opened = withDialog(
        [&] {
            window->activateWindow();
            QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
        },
        [&](QDialog *dlg) {
            // Values are only gathered inside the dialog and compared after withDialog returns. A
            // QCOMPARE failing inside the timer's lambda would only leave the lambda.
            okCaption = child<QPushButton>(dlg, "SFlatBtn1")->text();
            auto *languages = child<QComboBox>(dlg, "SLanguageBox1");
            for (int i = 0; i < languages->count(); ++i)
                offered << languages->itemText(i);
            auto *editor = child<QComboBox>(dlg, "SFlatEdit1");
            editorShown = editor->currentText();
            toolTipShown = child<QCheckBox>(dlg, "SCheckBox7")->isChecked();
            // The later checks tie each box to a setting: SCheckBox7 to tool tips, SCheckBox1 to
            // multiLine and SCheckBox3 to SaveHistory.
            languages->setCurrentIndex(languages->findText("Other.lng"));
            child<QCheckBox>(dlg, "SCheckBox7")->setChecked(false);
            child<QCheckBox>(dlg, "SCheckBox1")->setChecked(true);
            child<QCheckBox>(dlg, "SCheckBox3")->setChecked(false);
            editor->setEditText("gedit +%l %f");
            // SFlatBtn1 is the button whose caption came from btn0, "Fine" in English.
            clickOk(dlg, "SFlatBtn1");
        });
    QCOMPARE(opened, QStringLiteral("SetupDlg"));
    QCOMPARE(okCaption, QStringLiteral("Fine"));
    QVERIFY(offered.contains("English.lng"));
    QVERIFY(offered.contains("Other.lng"));
    QCOMPARE(editorShown, QStringLiteral("xdg-open %f"));
    QVERIFY(toolTipShown);

    // The language, the tab row and the tool tips change at once.
    QCOMPARE(toolButton(*window, "FlatButton2")->text(), QStringLiteral("Los"));
    QCOMPARE(window->Text("btn0"), QStringLiteral("Gut"));
    QCOMPARE(toolButton(*window, "FlatButton6")->toolTip(), QString());
    // With tool tips off, FlatButton6 loses its tip, while FlatButton14 still reports "Quit".
    QCOMPARE(toolButton(*window, "FlatButton14")->toolTip(), QStringLiteral("Quit"));
    QVERIFY(window->multiLine());
    // Tips are switched on only to read their new texts from Other.lng. They are switched off
    // again, matching the ToolTip value expected in the saved file.
    window->ApplyToolTips(true);
    QCOMPARE(toolButton(*window, "FlatButton6")->toolTip(), QStringLiteral("Einrichten"));
    QCOMPARE(window->historyBox()->toolTip(), QStringLiteral("Alte Suchen"));
    window->ApplyToolTips(false);

    // The next showing reads the new language file.
    QString heading;
    withDialog([&] { toolButton(*window, "FlatButton6")->click(); },
               [&](QDialog *dlg) { heading = child<QGroupBox>(dlg, "SGroupBox1")->title(); });
    QCOMPARE(heading, QStringLiteral("Allgemein"));

    // The rest waits for the exit, where everything is written.
    QCOMPARE(window->settings().Editor, std::string("gedit +%l %f"));
    QVERIFY(!window->settings().SaveHistory);
    // The close may ask questions in message boxes; this answers every one "no" so that close does
    // not block.
    BoxAnswerer answerer;
    QVERIFY(window->close());
    // The window is destroyed before the file is loaded, since the test expects the settings to be
    // written at exit.
    window.reset();
    const Settings saved = Settings::load(home.path("Vexseek.ini").toStdString(),
                                          ProgramDir(home.path().toStdString()));
    QCOMPARE(saved.Language, std::string("Other.lng"));
    QCOMPARE(saved.Editor, std::string("gedit +%l %f"));
    QVERIFY(!saved.ToolTip);
    QVERIFY(saved.MultiLine);
    QVERIFY(!saved.SaveHistory);
}

// The same changes, ended with SFlatBtn2, leave settings, tab rows, captions and tips as they
// were.
void MainFormDialogsTest::setupCancelledChangesNothing()
{
    TestHome home;
    writeLanguages(home);
    auto window = startWindow();
    const Settings before = window->settings();
    const QString opened
        = withDialog([&] { toolButton(*window, "FlatButton6")->click(); },
                     [&](QDialog *dlg) {
                         auto *languages = child<QComboBox>(dlg, "SLanguageBox1");
                         languages->setCurrentIndex(languages->findText("Other.lng"));
                         child<QCheckBox>(dlg, "SCheckBox7")->setChecked(false);
                         child<QCheckBox>(dlg, "SCheckBox1")->setChecked(true);
                         child<QComboBox>(dlg, "SFlatEdit1")->setEditText("vi");
                         clickOk(dlg, "SFlatBtn2");
                     });
    QCOMPARE(opened, QStringLiteral("SetupDlg"));
    QCOMPARE(window->settings().Language, before.Language);
    QCOMPARE(window->settings().Editor, before.Editor);
    QCOMPARE(window->settings().ToolTip, before.ToolTip);
    QCOMPARE(window->settings().MultiLine, before.MultiLine);
    QVERIFY(!window->multiLine());
    QCOMPARE(toolButton(*window, "FlatButton2")->text(), QStringLiteral("Start Search"));
    QCOMPARE(toolButton(*window, "FlatButton6")->toolTip(), QStringLiteral("Setup"));
}

void MainFormDialogsTest::setupOffersInstalledEditors()
{
    TestHome home;
    writeLanguages(home);
    // Three scripts go on a PATH of their own. Only gedit and xdg-open are expected back, each
    // with its own argument pattern, while not-an-editor is left out.
    for (const char *program : {"bin/gedit", "bin/xdg-open", "bin/not-an-editor"}) {
        home.write(program, "#!/bin/sh\n");
        // Owner read and execute bits make each script an executable program on that PATH.
        QFile::setPermissions(home.path(program), QFile::ReadOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", home.path("bin").toUtf8());
    auto window = startWindow();
    QStringList offered;
    withDialog([&] { toolButton(*window, "FlatButton6")->click(); },
               [&](QDialog *dlg) {
                   auto *editor = child<QComboBox>(dlg, "SFlatEdit1");
                   for (int i = 0; i < editor->count(); ++i)
                       offered << editor->itemText(i);
               });
    // PATH is restored before the compare, because a failing QCOMPARE returns at once and would
    // leave it changed for the rest of the run.
    qputenv("PATH", oldPath);
    QCOMPARE(offered, QStringList({"gedit +%l %f", "xdg-open %f"}));
}

void MainFormDialogsTest::aboutDialog()
{
    TestHome home;
    writeLanguages(home);
    auto window = startWindow();
    QString caption, okCaption;
    const QString opened = withDialog([&] { toolButton(*window, "FlatButton4")->click(); },
                                      [&](QDialog *dlg) {
                                          caption = dlg->windowTitle();
                                          okCaption
                                              = child<QPushButton>(dlg, "FlatButton1")->text();
                                          clickOk(dlg, "FlatButton1");
                                      });
    // The about dialog's object name, title and English OK caption identify it.
    QCOMPARE(opened, QStringLiteral("AuthorDlg"));
    QCOMPARE(caption, QStringLiteral("Vexseek About"));
    QCOMPARE(okCaption, QStringLiteral("Fine"));
}

void MainFormDialogsTest::systemInformationDialog()
{
    TestHome home;
    writeLanguages(home);
    auto window = startWindow();
    QStringList program;
    QString okCaption;
    const QString opened
        = withDialog([&] { toolButton(*window, "FlatButton5")->click(); },
                     [&](QDialog *dlg) {
                         // The memo is split at LF, so the comparison below expects exactly four
                         // lines: name, version, run state and home path.
                         program
                             = child<QPlainTextEdit>(dlg, "FlatMemo1")->toPlainText().split('\n');
                         okCaption = child<QPushButton>(dlg, "FlatButton1")->text();
                         clickOk(dlg, "FlatButton1");
                     });
    QCOMPARE(opened, QStringLiteral("SysInfoDlg"));
    QCOMPARE(okCaption, QStringLiteral("Fine"));
    QCOMPARE(
        program,
        QStringList(
            {"Vexlorin", "Version : 0.72",
             "Status : " + QString::fromStdString(std::string(runStateName(window->runState()))),
             "Path : " + home.path()}));
}

QTEST_MAIN(MainFormDialogsTest)
#include "mainform_dialogs_test.moc"
