/*
 * Puts the language file's texts on the main window. LoadMainTexts loads the main form's keys, the
 * engine and count-line forms and Qt's own translation. It then sets the captions, hints,
 * message-box texts, menu captions and popup-item captions. Each hint is also kept in a widget
 * property, so ApplyToolTips can switch tooltips off and back on without reloading any texts. The
 * multi-line setting lives only in the tab bar's scroll-button state: applyMultiLine writes it and
 * multiLine reads it back.
 */
#include "mainwindow/mainform.h"

#include "dialogs/mymsgbox.h"
#include "mainwindow/enginetexts.h"
#include "mainwindow/resulttabbar.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QToolButton>
#include <QTranslator>

namespace {

// This holds each widget's hint text, so ApplyToolTips can restore a tooltip after clearing it.
constexpr const char *HintProperty = "vxHint";

void setHint(QWidget *widget, const QString &hint)
{
    widget->setProperty(HintProperty, hint);
    widget->setToolTip(hint);
}

} // namespace

void TVXMainForm::LoadMainTexts()
{
    m_texts = LanguageTexts::load(m_dir, m_settings.Language, vx::mainFormKeys());
    loadQtTranslations();
    // Loads the given keys in the same language and wraps them as ShownForms for the engine texts.
    const auto forms = [this](std::span<const LanguageKey> keys) {
        return ShownForms(keys, LanguageTexts::load(m_dir, m_settings.Language, keys));
    };
    vx::enginetexts::set(forms(vx::engineTextKeys()), forms(vx::countLineKeys()));
    for (int panel = 0; panel < 4; ++panel) // set before the texts were known
        setStatusPanelText(panel, statusPanelText(panel));
    m_flatButton2->setText(Text("btn2"));
    m_flatButton3->setText(Text("btn3"));
    setHint(m_flatButton2, Text("hint02"));
    setHint(m_flatButton3, Text("hint03"));
    setHint(m_cbxHistory, Text("btn1"));
    // The i-th tool button takes the i-th key, so the table needs an entry for each button in
    // m_toolButtons.
    static const char *const keys[] = {"btn4",  "btn5",  "btn6",  "btn7",  "btn8", "btn9",
                                       "btn10", "btn11", "btn12", "btn13", "btn14"};
    for (size_t i = 0; i < m_toolButtons.size(); ++i)
        setHint(m_toolButtons[i], Text(keys[i]));
    setHint(m_flatButton15, Text("btn15"));
    TMyMsgDlg::setCountdownForm(Text("Mcap00"));
    TMyMsgDlg::setTexts(Text("Mcap01"), Text("btn0"), Text("btn0-2"), Text("btn0-3"));
    // Actions are found by object name; a name with no matching action is skipped.
    static const std::pair<const char *, const char *> menuTexts[] = {
        {"MenuFindTitle", "mbar00"}, {"MenuPageTitle", "mbar01"}, {"MenuToolsTitle", "mbar02"},
        {"MenuHelpTitle", "mbar03"}, {"MenuHelpPage", "mnuHelp"}, {"MenuStart", "mbar10"},
        {"MenuPause", "mbar11"},     {"MenuHistory", "mbar12"},   {"MenuRefresh", "mbar13"},
        {"MenuQuit", "mbar14"},      {"MenuOpenFile", "mbar15"},  {"MenuOpenDir", "mbar16"},
        {"MenuCopy", "mbar17"},      {"MenuCopyFile", "mbar18"},  {"MenuSavePage", "mbar19"},
        {"MenuClose", "mbar20"},     {"MenuCloseAll", "mbar21"},  {"MenuSetup", "mbar22"},
        {"MenuProjects", "mbar23"},  {"MenuSysInfo", "mbar24"},   {"MenuAbout", "mbar25"},
    };
    for (const auto &[name, key] : menuTexts) {
        if (auto *action = findChild<QAction *>(QLatin1String(name))) {
            // The shortcut from the vxKey property goes after a tab, which QAction shows as its
            // own column, as in "Quit\tCtrl+Q".
            const QString shortcut = action->property("vxKey").toString();
            action->setText(shortcut.isEmpty() ? Text(key)
                                               : Text(key) + QLatin1Char('\t') + shortcut);
        }
    }
    // The key is "mnu" followed by the object name, so an item named "Copy" reads "mnuCopy".
    for (QAction *item : m_popupItems)
        if (!item->isSeparator())
            item->setText(Text(("mnu" + item->objectName()).toLatin1().constData()));
}

// Qt's own dialogs and buttons speak the language file's language when Qt has it.
void TVXMainForm::loadQtTranslations()
{
    m_qtTranslator.reset(); // a translator leaves the application when it goes
    const QString language = Text("QtLanguage");
    // This accepts codes such as "de" or "pt_BR". Any other value leaves Qt's texts untranslated.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z]{2,4})?$"));
    if (!plainName.match(language).hasMatch())
        return;
    auto translator = std::make_unique<QTranslator>();
    // The file is looked up in Qt's translations directory. If it is not found, no translator is
    // installed.
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    // Keeping the translator in the member keeps it installed until the next reset.
    m_qtTranslator = std::move(translator);
}

void TVXMainForm::ApplyToolTips(bool on)
{
    // The quit and refresh buttons always keep theirs.
    std::vector<QWidget *> switched = {m_cbxHistory, m_flatButton2, m_flatButton3};
    // FlatButton14 is matched by object name. m_flatButton15 is not in the list at all.
    for (QToolButton *button : m_toolButtons)
        if (button->objectName() != QLatin1String("FlatButton14"))
            switched.push_back(button);
    for (QWidget *widget : switched)
        widget->setToolTip(on ? widget->property(HintProperty).toString() : QString());
}

void TVXMainForm::applyMultiLine(bool on)
{
    // The tab row cannot wrap here; showing every tab at once (narrowed, captions elided)
    // instead of scrolling the row is the nearest equivalent.
    m_pages.tabBar()->setUsesScrollButtons(!on);
    m_pages.tabBar()->setElideMode(on ? Qt::ElideRight : Qt::ElideNone);
}

bool TVXMainForm::multiLine() const
{
    // The state is read back from the tab bar, so whatever applyMultiLine last set is what gets
    // saved.
    return !m_pages.tabBar()->usesScrollButtons();
}
