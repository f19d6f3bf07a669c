/*
 * Tests the setup dialog through its public calls and simulated input, checking that each settings
 * field makes a round trip from SetSettings, FillLanguageList and SetEditor back out through
 * TakeSettings. Every test fills a fresh dialog with the helper `filled`, changes one widget by
 * mouse, keyboard or direct call, then reads the settings back into a copy and compares. The
 * editor field's file picker is modal, so `withPicker` queues its answer on the event loop before
 * clicking the button that opens it. The static helpers pickerFolder and editorCommand are tested
 * directly with table rows.
 */
#include "dialogs/setupdialog.h"

#include "common/settings.h"
#include "findchild.h"
#include "temptree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

// Collects the entry texts of a combo box in their list order, so a whole drop-down can be
// compared in one QCOMPARE.
QStringList items(QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Each check box and the setting it shows.
struct CheckBoxSetting
{
    // Object name of the check box, looked up with `child`.
    const char *box;
    // Pointer to the bool member of Settings that the box shows, applied as `s.*setting`.
    bool Settings::*setting;
};
// Seven rows, one per check box; the round-trip test walks all of them, so a new box and setting
// need a row here to be covered.
const CheckBoxSetting kCheckBoxes[] = {
    {"SCheckBox7", &Settings::ToolTip},       {"SCheckBox1", &Settings::MultiLine},
    {"SCheckBox2", &Settings::OpenHistory},   {"SCheckBox6", &Settings::BeepAfterEnd},
    {"SCheckBox3", &Settings::SaveHistory},   {"SCheckBox5", &Settings::ClearHistory},
    {"SCheckBox4", &Settings::SearchHistory},
};

// A dialog filled the way the window fills it.
std::unique_ptr<TSetupDlg> filled(const Settings &s, const std::vector<std::string> &languages,
                                  const std::vector<std::string> &editors = {})
{
    // The order matches the window's own setup: captions, then settings, then the language list
    // with the current file, then the editor command with its offered entries.
    auto dlg = std::make_unique<TSetupDlg>();
    dlg->SetButtonCaptions(QStringLiteral("Go"), QStringLiteral("Back"));
    dlg->SetSettings(s);
    dlg->FillLanguageList(languages, s.Language);
    dlg->SetEditor(s.Editor, editors);
    // Shown so that simulated clicks and key presses reach the widgets.
    dlg->show();
    return dlg;
}

// Runs the picker of the editor field: answer gets the open picker.
void withPicker(TSetupDlg &dlg, const std::function<void(QFileDialog *)> &answer)
{
    // The zero-delay timer fires only once the picker's own modal loop runs, because the click
    // below blocks until the picker closes.
    QTimer::singleShot(0, [answer] {
        auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // No picker open means the click opened nothing modal; returning leaves the test to fail
        // on its own checks.
        if (!picker)
            return;
        answer(picker);
        // If answer leaves the picker open, it is rejected here so the blocked click can return.
        if (picker->isVisible())
            picker->reject();
    });
    QTest::mouseClick(child(dlg, "SFlatBtn3"), Qt::LeftButton);
}

} // namespace

class SetupDialogTest final : public QObject
{
    Q_OBJECT

private slots:
    void checkBoxRoundTrip();
    void editorRoundTrip_data();
    void editorRoundTrip();
    void encodingRoundTrip_data();
    void encodingRoundTrip();
    void projectLimitRoundTrip_data();
    void projectLimitRoundTrip();
    void languageList_data();
    void languageList();
    void textsAndCaptions();
    void keys_data();
    void keys();
    void pickerFolder_data();
    void pickerFolder();
    void editorCommand_data();
    void editorCommand();
    void pickerPicksAProgram();
    void pickerCancelled();
};

void SetupDialogTest::checkBoxRoundTrip()
{
    // Every box shows its own setting, and a click on it changes that setting and no other.
    for (const CheckBoxSetting &row : kCheckBoxes) {
        // Each box is tried with its setting on while all others are off, and the reverse, so a
        // box wired to the wrong setting shows up as a mismatch.
        for (const bool on : {false, true}) {
            const QByteArray trace = QByteArray(row.box) + (on ? " on" : " off");
            Settings s = Settings::defaults();
            for (const CheckBoxSetting &other : kCheckBoxes)
                s.*other.setting = !on;
            s.*row.setting = on;
            auto dlg = filled(s, {"English.lng"});
            for (const CheckBoxSetting &other : kCheckBoxes)
                QVERIFY2(child<QCheckBox>(*dlg, other.box)->isChecked() == (s.*other.setting),
                         trace + " shows " + other.box);

            // Taking settings without any click must hand back every flag exactly as given.
            Settings unchanged = s;
            dlg->TakeSettings(unchanged);
            for (const CheckBoxSetting &other : kCheckBoxes)
                QVERIFY2(unchanged.*other.setting == s.*other.setting, trace + " " + other.box);

            QCheckBox *box = child<QCheckBox>(*dlg, row.box);
            // Clicks near the left edge at half height rather than at the widget's centre.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            Settings back = s;
            dlg->TakeSettings(back);
            for (const CheckBoxSetting &other : kCheckBoxes) {
                // Only the clicked box flips. For SCheckBox7 with on true, ToolTip goes from true
                // to false and the other six stay false.
                const bool expected = other.setting == row.setting ? !on : s.*other.setting;
                QVERIFY2(back.*other.setting == expected, trace + " takes " + other.box);
            }
            // Editor and Language are checked too, so a click on a box must not touch the text
            // fields.
            QCOMPARE(back.Editor, s.Editor);
            QCOMPARE(back.Language, s.Language);
        }
    }
}

void SetupDialogTest::editorRoundTrip_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // replaces the text when not empty
    QTest::addColumn<int>("picked");    // a drop-down entry, or -1
    QTest::addColumn<QString>("taken");

    // Rows with an empty typed text and picked -1 only show and take back the stored command,
    // unchanged.
    QTest::newRow("kept as stored") << "kate -l %l %f"
                                    << "" << -1 << "kate -l %l %f";
    // Leading, inner and trailing blanks and both kinds of quotes must survive untouched.
    QTest::newRow("blanks and quotes kept") << "  '/opt/my ed/ed'  +%l \"%f\" "
                                            << "" << -1 << "  '/opt/my ed/ed'  +%l \"%f\" ";
    QTest::newRow("empty") << ""
                           << "" << -1 << "";
    // A typed beginning of an offered command must stay what was typed.
    QTest::newRow("typed prefix of an entry") << "xdg-open %f"
                                              << "ged" << -1 << "ged";
    // Differs from an entry only in case; the typed case must be kept rather than replaced by the
    // entry.
    QTest::newRow("typed in other case") << "xdg-open %f"
                                         << "GEDIT +%l %f" << -1 << "GEDIT +%l %f";
    // Index 1 of the three offered commands below is "gedit +%l %f".
    QTest::newRow("picked from the drop-down") << "xdg-open %f"
                                               << "" << 1 << "gedit +%l %f";
}

void SetupDialogTest::editorRoundTrip()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, picked);
    QFETCH(QString, taken);
    Settings s = Settings::defaults();
    s.Editor = stored.toStdString();
    auto dlg = filled(s, {}, {"code -g %f:%l", "gedit +%l %f", "xdg-open %f"});
    auto *edit = child<QComboBox>(*dlg, "SFlatEdit1");
    // The stored command is shown as is, even when it is not one of the offered entries.
    QCOMPARE(edit->currentText(), stored);
    QCOMPARE(items(edit), QStringList({"code -g %f:%l", "gedit +%l %f", "xdg-open %f"}));
    if (!typed.isEmpty()) {
        // Select all and Delete clear the field first, so the typed text replaces the stored
        // command instead of being added to it.
        edit->lineEdit()->selectAll();
        QTest::keyClick(edit->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(edit->lineEdit(), typed);
    }
    if (picked >= 0)
        edit->setCurrentIndex(picked);
    Settings back = s;
    dlg->TakeSettings(back);
    QCOMPARE(QString::fromStdString(back.Editor), taken);
}

void SetupDialogTest::encodingRoundTrip_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("legacy");

    // Rows name the box to type into, the text, and the expected Encoding and LegacyEncoding after
    // taking; defaults are "auto" and empty.
    QTest::newRow("bytes") << "SEncodingBox1"
                           << "bytes"
                           << "bytes"
                           << "";
    // Blanks around a known name are dropped: " Shift_JIS " is taken as "Shift_JIS".
    QTest::newRow("fixed name") << "SEncodingBox1"
                                << " Shift_JIS "
                                << "Shift_JIS"
                                << "";
    // An unknown name is not taken; Encoding keeps its default "auto".
    QTest::newRow("unknown name keeps the setting") << "SEncodingBox1"
                                                    << "no-such-code"
                                                    << "auto"
                                                    << "";
    // A known name in the second box sets only LegacyEncoding and leaves Encoding at "auto".
    QTest::newRow("preferred legacy") << "SEncodingBox2"
                                      << "GBK"
                                      << "auto"
                                      << "GBK";
    QTest::newRow("unknown legacy keeps the setting") << "SEncodingBox2"
                                                      << "nope"
                                                      << "auto"
                                                      << "";
}

// The encoding boxes show the settings and take back a usable name typed into them.
void SetupDialogTest::encodingRoundTrip()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, encoding);
    QFETCH(QString, legacy);
    const Settings s = Settings::defaults();
    auto dlg = filled(s, {});
    QCOMPARE(child<QComboBox>(*dlg, "SEncodingBox1")->currentText(), QStringLiteral("auto"));
    QCOMPARE(child<QComboBox>(*dlg, "SEncodingBox2")->currentText(), QString());
    // The box name from the row picks which of the two combo boxes gets the typed text.
    auto *edit = child<QComboBox>(*dlg, box.toLatin1().constData());
    edit->lineEdit()->selectAll();
    QTest::keyClick(edit->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(edit->lineEdit(), typed);
    Settings back = s;
    dlg->TakeSettings(back);
    QCOMPARE(QString::fromStdString(back.Encoding), encoding);
    QCOMPARE(QString::fromStdString(back.LegacyEncoding), legacy);
}

void SetupDialogTest::projectLimitRoundTrip_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<qint64>("taken");

    // 100000 is the default limit, so this row leaves the default as it is.
    QTest::newRow("default kept") << qint64(100000) << QString() << qint64(100000);
    QTest::newRow("stored kept") << qint64(2000000) << QString() << qint64(2000000);
    QTest::newRow("typed") << qint64(100000) << QStringLiteral("250000") << qint64(250000);
}

// The project file limit shows its setting and takes back what is typed, within its range.
void SetupDialogTest::projectLimitRoundTrip()
{
    QFETCH(qint64, stored);
    QFETCH(QString, typed);
    QFETCH(qint64, taken);
    Settings s = Settings::defaults();
    s.ProjectFileLimit = stored;
    auto dlg = filled(s, {});
    auto *box = child<QSpinBox>(*dlg, "SProjectLimit1");
    QCOMPARE(qint64(box->value()), stored);
    if (!typed.isEmpty()) {
        // Selecting first makes the typed digits replace the shown number instead of being
        // inserted into it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        // Commits the typed text to the spin box value at once, without waiting for the box to
        // lose focus.
        box->interpretText();
    }
    // Starts from defaults rather than from s, so a kept 2000000 can only come from the spin box,
    // not from the copy.
    Settings back = Settings::defaults();
    dlg->TakeSettings(back);
    QCOMPARE(qint64(back.ProjectFileLimit), taken);
}

void SetupDialogTest::languageList_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("shown");

    const QStringList two = {"English.lng", "TraditionalChinese.lng"};
    QTest::newRow("current selected") << two << "TraditionalChinese.lng"
                                      << "TraditionalChinese.lng";
    // The current file is matched ignoring case: "english.LNG" selects the entry "English.lng",
    // and that entry's spelling is taken back.
    QTest::newRow("case ignored") << two << "english.LNG"
                                  << "English.lng";
    // A setting naming no listed file leaves nothing selected, and an empty name is taken back.
    QTest::newRow("gone file: no selection") << two << "German.lng"
                                             << "";
    QTest::newRow("empty setting") << two << ""
                                   << "";
    QTest::newRow("no language files") << QStringList() << "English.lng"
                                       << "";
}

void SetupDialogTest::languageList()
{
    QFETCH(QStringList, files);
    QFETCH(QString, current);
    QFETCH(QString, shown);
    std::vector<std::string> names;
    for (const QString &f : files)
        names.push_back(f.toStdString());
    Settings s = Settings::defaults();
    s.Language = current.toStdString();
    auto dlg = filled(s, names);
    auto *box = child<QComboBox>(*dlg, "SLanguageBox1");
    QCOMPARE(items(box), files);
    QCOMPARE(box->currentText(), shown);
    Settings back = s;
    dlg->TakeSettings(back);
    QCOMPARE(QString::fromStdString(back.Language), shown);

    // Choosing another entry hands back its name.
    if (files.size() > 1) {
        box->setCurrentIndex(1);
        dlg->TakeSettings(back);
        QCOMPARE(QString::fromStdString(back.Language), files[1]);
    }
}

void SetupDialogTest::textsAndCaptions()
{
    // The file has a MainForm section giving texts for two keys and an empty value for a third;
    // the dialog's other texts are not in it.
    TempTree tree{{"Test.lng", "[MainForm]\r\nSGbox00=Allgemein\r\nScbx06=Hinweise\r\n"
                               "Scbx02=\r\n"}};
    TSetupDlg dlg;
    // Before LoadTexts the dialog shows its built-in English texts.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Vexseek Setup"));
    QCOMPARE(child<QGroupBox>(dlg, "SGroupBox3")->title(), QStringLiteral("Default Editor"));
    QCOMPARE(child<QCheckBox>(dlg, "SCheckBox6")->text(),
             QStringLiteral("Beep to notify user, after Search"));
    dlg.LoadTexts(tree.path("Test.lng"));
    // SGbox00 sets the title of SGroupBox1 and Scbx06 the text of SCheckBox7.
    QCOMPARE(child<QGroupBox>(dlg, "SGroupBox1")->title(), QStringLiteral("Allgemein"));
    QCOMPARE(child<QCheckBox>(dlg, "SCheckBox7")->text(), QStringLiteral("Hinweise"));
    QCOMPARE(child<QCheckBox>(dlg, "SCheckBox3")->text(), QString()); // empty value: empty text
    // SGroupBox4 has no key in the file and keeps its built-in title.
    QCOMPARE(child<QGroupBox>(dlg, "SGroupBox4")->title(), QStringLiteral("Multi Language"));
    dlg.SetButtonCaptions(QStringLiteral("Ja"), QStringLiteral("Nein"));
    QCOMPARE(child<QPushButton>(dlg, "SFlatBtn1")->text(), QStringLiteral("Ja"));
    QCOMPARE(child<QPushButton>(dlg, "SFlatBtn2")->text(), QStringLiteral("Nein"));
    // SetButtonCaptions changes only OK and Cancel; the picker button keeps "...".
    QCOMPARE(child<QPushButton>(dlg, "SFlatBtn3")->text(), QStringLiteral("..."));
}

void SetupDialogTest::keys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");

    // Enter must confirm with code 1 and Esc cancel with code 0 from each listed field, whether
    // check box or combo box.
    for (const char *field :
         {"SCheckBox1", "SCheckBox4", "SCheckBox7", "SFlatEdit1", "SLanguageBox1"}) {
        QTest::addRow("Enter in %s", field) << field << int(Qt::Key_Return) << 1;
        QTest::addRow("Esc in %s", field) << field << int(Qt::Key_Escape) << 0;
    }
    QTest::newRow("keypad Enter in the editor") << "SFlatEdit1" << int(Qt::Key_Enter) << 1;
    // Space presses the focused button: OK gives 1, Cancel gives 0.
    QTest::newRow("OK button") << "SFlatBtn1" << int(Qt::Key_Space) << 1;
    QTest::newRow("Cancel button") << "SFlatBtn2" << int(Qt::Key_Space) << 0;
}

void SetupDialogTest::keys()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, code);
    Settings s = Settings::defaults();
    auto dlg = filled(s, {"English.lng"});
    // Change something first: a cancelled dialog still reports nothing to take over.
    child<QCheckBox>(*dlg, "SCheckBox1")->setChecked(true);
    QWidget *target = child(*dlg, field.toLatin1().constData());
    // An editable combo box takes typing through its line edit, so keys go there to test what the
    // user's focus would see.
    if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->isEditable())
        target = combo->lineEdit();
    // Queued so the key is sent after exec starts its modal loop; sent before, exec would still be
    // waiting.
    QTimer::singleShot(0, [target, key] {
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
    });
    // exec's return value and ResultCode must agree on the same code.
    QCOMPARE(dlg->exec(), code);
    QCOMPARE(dlg->ResultCode(), code);
}

void SetupDialogTest::pickerFolder_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("folder");

    // The expected folder is wherever "sh" is found on PATH on this machine, with a trailing
    // slash.
    const QString sh = QFileInfo(QStandardPaths::findExecutable("sh")).absolutePath() + "/";
    // Each row gives an editor command and the folder the picker should open in; a missing or
    // unknown program falls back to the given default.
    QTest::newRow("absolute program") << "/usr/bin/env %f"
                                      << "/usr/bin/";
    // TREE/ is replaced by the temporary root, where "my dir/ed" exists, so the quoted path with a
    // blank resolves to that folder.
    QTest::newRow("quoted program with a blank") << "'TREE/my dir/ed' +%l %f"
                                                 << "TREE/my dir/";
    QTest::newRow("double quotes") << "\"TREE/my dir/ed\""
                                   << "TREE/my dir/";
    QTest::newRow("program found on PATH") << "sh -c x" << sh;
    QTest::newRow("folder does not exist") << "/no/such/dir/ed %f"
                                           << "DEFAULT";
    QTest::newRow("program not on PATH") << "no-such-editor-here %f"
                                         << "DEFAULT";
    QTest::newRow("empty") << ""
                           << "DEFAULT";
}

void SetupDialogTest::pickerFolder()
{
    QFETCH(QString, editor);
    QFETCH(QString, folder);
    // Creates the file that the quoted-path rows point at, so their folder exists.
    TempTree tree{{"my dir/ed", "#!/bin/sh\n"}};
    const QString root = QString::fromStdString(tree.root());
    editor.replace("TREE/", root);
    folder.replace("TREE/", root);
    // DEFAULT is replaced by the same "/default/" passed as the fallback folder below.
    folder.replace("DEFAULT", "/default/");
    QCOMPARE(QString::fromStdString(TSetupDlg::pickerFolder(editor.toStdString(), "/default/")),
             folder);
}

void SetupDialogTest::editorCommand_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("command");

    // A path without special characters is returned bare, with no argument pattern added.
    QTest::newRow("plain") << "/usr/local/bin/ed"
                           << "/usr/local/bin/ed";
    QTest::newRow("blank") << "/opt/my editor/ed"
                           << "'/opt/my editor/ed'";
    // Inside single quotes a quote is written as close quote, backslash quote, reopen quote: it's
    // becomes 'it'\''s'.
    QTest::newRow("single quote") << "/x/it's"
                                  << "'/x/it'\\''s'";
    // Dollar, double quote and backslash need no escape inside single quotes, only the quoting
    // itself.
    QTest::newRow("dollar and double quote") << "/x/$a\"b"
                                             << "'/x/$a\"b'";
    QTest::newRow("backslash") << "/x/a\\b"
                               << "'/x/a\\b'";
    // A known editor keeps its way of opening at a line.
    QTest::newRow("known editor") << "/usr/bin/gedit"
                                  << "/usr/bin/gedit +%l %f";
    // A known editor found in a folder with a blank gets both the quoting and its own line
    // argument pattern.
    QTest::newRow("known editor in a folder with a blank") << "/opt/VS Code/bin/code"
                                                           << "'/opt/VS Code/bin/code' -g %f:%l";
    // Only an exact program name counts as known; "gedit2" gets no pattern.
    QTest::newRow("name only alike") << "/usr/bin/gedit2"
                                     << "/usr/bin/gedit2";
}

void SetupDialogTest::editorCommand()
{
    QFETCH(QString, program);
    QFETCH(QString, command);
    QCOMPARE(QString::fromStdString(TSetupDlg::editorCommand(program.toStdString())), command);
}

void SetupDialogTest::pickerPicksAProgram()
{
    TempTree tree{{"bin dir/my ed", "#!/bin/sh\n"}};
    // Gives the owner read, write and execute rights on the created file.
    std::filesystem::permissions(tree.path("bin dir/my ed"), std::filesystem::perms::owner_all);
    Settings s = Settings::defaults();
    // The stored program does not exist, but its folder does, so the picker opens in that folder.
    s.Editor = "'" + tree.path("bin dir/other") + "' %f";
    auto dlg = filled(s, {});
    QString opened;
    withPicker(*dlg, [&](QFileDialog *picker) {
        opened = QDir::cleanPath(picker->directory().absolutePath());
        // The picker's file name field is filled directly, then accept confirms the choice as a
        // user would.
        picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("my ed");
        static_cast<QDialog *>(picker)->accept();
    });
    QCOMPARE(opened, QDir::cleanPath(QString::fromStdString(tree.path("bin dir"))));
    // The picked path holds a blank, so it comes back quoted; "my ed" is no known editor, so no
    // arguments follow.
    QCOMPARE(child<QComboBox>(*dlg, "SFlatEdit1")->currentText(),
             QString::fromStdString("'" + tree.path("bin dir/my ed") + "'"));
    // Choosing a program only fills the field; the setup dialog stays open.
    QVERIFY(dlg->isVisible()); // picking confirms nothing
}

void SetupDialogTest::pickerCancelled()
{
    // A folder that does not exist: the picker opens in its default folder; a cancel keeps
    // the command as it was, and OK returns it unchanged.
    Settings s = Settings::defaults();
    s.Editor = "/no/such/dir/ed +%l %f";
    auto dlg = filled(s, {});
    QString opened;
    withPicker(*dlg, [&](QFileDialog *picker) {
        opened = QDir::cleanPath(picker->directory().absolutePath());
        picker->reject();
    });
    // With the command's folder missing, the picker is expected to open in /usr/bin.
    QCOMPARE(opened, QStringLiteral("/usr/bin"));
    // OK after the cancelled picker must close with code 1 and hand back the command untouched.
    QTest::mouseClick(child(*dlg, "SFlatBtn1"), Qt::LeftButton);
    QCOMPARE(dlg->ResultCode(), 1);
    Settings back = s;
    dlg->TakeSettings(back);
    QCOMPARE(back.Editor, s.Editor);
}

QTEST_MAIN(SetupDialogTest)
#include "setupdialog_test.moc"
