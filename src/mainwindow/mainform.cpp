/*
 * Builds the main window: a tool bar (search button, pause button, history box, refresh button)
 * above a column of tool buttons beside the result pages, with a five-panel status bar below. A
 * hidden menu bar's actions own the keyboard shortcuts; the visible menu bar and the popup menu
 * find those actions by object name, so they must be built after them. The enabled state of menu
 * and popup items is worked out each time a menu opens, from the buttons they follow and the
 * current page. Window place and splitter share go between the window and the settings.
 */
#include "mainwindow/mainform.h"

#include "history/readthread.h"
#include "mainwindow/enginetexts.h"
#include "mainwindow/historyitemdelegate.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/resultpage.h"
#include "mainwindow/resulttabbar.h"
#include "mainwindow/toolpictures.h"
#include "mainwindow/windowfonts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <type_traits>

namespace {

constexpr int FirstWindowShare = 70;              // percent of the screen's width and height
// Indexed by panel number; the 0 is never read, since panel 0 stretches instead of taking a fixed
// width.
const int PanelWidths[] = {0, 140, 120, 120, 50}; // panel 0 takes what the others leave

} // namespace

TVXMainForm::TVXMainForm(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
    , m_dir(ProgramDir::current())
    , m_settings(Settings::defaults())
    , m_texts(vx::mainFormKeys())
{
    // The window is handed over as its SearchWindow base, which the controller works through.
    m_search = std::make_unique<SearchController>(static_cast<SearchWindow &>(*this));
    setObjectName(QStringLiteral("VXMainForm"));
    // A fixed-pitch font for the window, inherited by every child that does not set its own.
    setFont(courierFont(9));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);
    setupToolBar();
    setupToolColumn();
    // The tab bar and splitter used below come from this call, so it must precede connectPages and
    // the layout.
    m_pages.setup(this);
    m_pages.tabBar()->installEventFilter(this); // the tabs' hints
    connectPages();
    setupStatusBar();
    setupShortcuts();
    // Both this and setupPopupMenu look up the hidden menu's actions by object name and use them
    // at once, so they must follow setupShortcuts.
    setupMenuBar();
    setupPopupMenu();

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    body->addWidget(m_toolColumn);
    body->addWidget(m_pages.splitter(), 1);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(m_toolBar1);
    layout->addLayout(body, 1);

    // Runs last, once every widget exists, with the command-line arguments.
    FormCreate(arguments);
}

TVXMainForm::~TVXMainForm()
{
    // Called while every member is still alive.
    FormDestroy();
}

QString TVXMainForm::Text(const char *key) const
{
    return QString::fromStdString(m_texts.text(key));
}

const std::string &TVXMainForm::textBytes(const char *key) const
{
    return m_texts.text(key);
}

// The icon is looked up by the object name, so the name also picks the picture. NoFocus keeps the
// keyboard focus where it was when the button is clicked.
QToolButton *TVXMainForm::makeToolButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(toolPicture(name));
    button->setIconSize(QSize(24, 24));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TVXMainForm::setupToolBar()
{
    m_toolBar1 = new QWidget(this);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_flatButton2 = makeToolButton(QStringLiteral("FlatButton2"), m_toolBar1);
    // Text only: its caption is set through setSearchButtonCaption and switches between start and
    // stop.
    m_flatButton2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_flatButton2->setFixedSize(120, 26);
    m_flatButton3 = makeToolButton(QStringLiteral("FlatButton3"), m_toolBar1);
    m_flatButton3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_flatButton3->setFixedSize(60, 26);
    // Starts disabled and hidden; the F4 key clicks it only while it is enabled.
    m_flatButton3->setEnabled(false);
    m_flatButton3->hide();
    connect(m_flatButton3, &QToolButton::clicked, this, &TVXMainForm::FlatButton3Click);
    m_cbxHistory = new QComboBox(m_toolBar1);
    m_cbxHistory->setObjectName(QStringLiteral("cbxHistory"));
    m_cbxHistory->setMaxVisibleItems(12);
    m_cbxHistory->setMinimumContentsLength(10);
    m_cbxHistory->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_flatButton15 = makeToolButton(QStringLiteral("FlatButton15"), m_toolBar1);
    m_flatButton15->setFixedSize(25, 26);
    m_flatButton15->setIconSize(QSize(18, 18));

    auto *row = new QHBoxLayout(m_toolBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_flatButton2);
    row->addWidget(m_flatButton3);
    // Stretch factor 1: the history box takes the spare width of the bar.
    row->addWidget(m_cbxHistory, 1);
    row->addWidget(m_flatButton15);

    m_cbxHistory->setItemDelegate(new THistoryItemDelegate(m_cbxHistory));
    // Entries are all one height: a long history is not measured entry by entry to lay out.
    if (auto *list = qobject_cast<QListView *>(m_cbxHistory->view()))
        list->setUniformItemSizes(true);
    m_cbxHistory->installEventFilter(this);
    // Both the box and its drop-down list pass their events through this window's eventFilter.
    m_cbxHistory->view()->installEventFilter(this);
    connect(m_cbxHistory, &QComboBox::activated, this, &TVXMainForm::cbxHistoryClick);
    connect(m_flatButton2, &QToolButton::clicked, this, &TVXMainForm::FlatButton2Click);
    connect(m_flatButton15, &QToolButton::clicked, this, &TVXMainForm::RefreshHistoryList);
}

void TVXMainForm::setupToolColumn()
{
    m_toolColumn = new QWidget(this);
    m_toolColumn->setObjectName(QStringLiteral("ToolBar2"));
    auto *column = new QVBoxLayout(m_toolColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // FlatButton4 to FlatButton14 are stored in order, so button n sits at index n - 4; a 10-pixel
    // gap after 7, 9, 11 and 13 splits the column into the groups 4–7, 8–9, 10–11, 12–13 and 14.
    for (int n = 4; n <= 14; ++n) {
        QToolButton *button = makeToolButton(QStringLiteral("FlatButton%1").arg(n), m_toolColumn);
        button->setFixedSize(30, 30);
        m_toolButtons.push_back(button);
        column->addWidget(button);
        if (n == 7 || n == 9 || n == 11 || n == 13)
            column->addSpacing(10);
    }
    column->addStretch();

    // Maps a button number to its slot: button(4) is m_toolButtons[0], button(14) is
    // m_toolButtons[10].
    auto button = [this](int n) {
        return m_toolButtons[size_t(n - 4)];
    };
    connect(button(4), &QToolButton::clicked, this, &TVXMainForm::FlatButton4Click);
    connect(button(5), &QToolButton::clicked, this, &TVXMainForm::FlatButton5Click);
    connect(button(6), &QToolButton::clicked, this, &TVXMainForm::FlatButton6Click);
    connect(button(7), &QToolButton::clicked, this, &TVXMainForm::FlatButton7Click);
    connect(button(8), &QToolButton::clicked, this, &TVXMainForm::FlatButton8Click);
    connect(button(9), &QToolButton::clicked, this, &TVXMainForm::FlatButton9Click);
    connect(button(10), &QToolButton::clicked, this, &TVXMainForm::FlatButton10Click);
    connect(button(11), &QToolButton::clicked, this, &TVXMainForm::FlatButton11Click);
    // The copy command needs to know what had the focus before the button was pressed.
    button(11)->installEventFilter(this);
    connect(button(12), &QToolButton::clicked, this, &TVXMainForm::FlatButton12Click);
    connect(button(13), &QToolButton::clicked, this, &TVXMainForm::FlatButton13Click);
    connect(button(14), &QToolButton::clicked, this, &TVXMainForm::FlatButton14Click);
}

void TVXMainForm::setupStatusBar()
{
    m_statusBar1 = new QStatusBar(this);
    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar1->setSizeGripEnabled(false);
    setStatusBar(m_statusBar1);
    // The first texts of panels 0 to 3; panel 4 starts empty.
    const QString texts[] = {QStringLiteral("Status...."), QStringLiteral("Found: 0/0"),
                             QStringLiteral("Walked: 0"), QStringLiteral("Buffers: 0"), QString()};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(texts[i], m_statusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i > 0)
            panel->setFixedWidth(PanelWidths[i]);
        else { // a long status text is cut rather than widening the window, but never vanishes
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            panel->setMinimumWidth(100);
        }
        // Panel 0 stretches: it gets what the fixed panels leave of the bar's width.
        m_statusBar1->addWidget(panel, i == 0 ? 1 : 0);
        m_panels.push_back(panel);
    }
}

QAction *TVXMainForm::addShortcut(QMenu *menu, const char *name, const char *caption,
                                  const QKeySequence &key)
{
    // The caption is fixed Latin-1 text; this menu is never shown, so it is not translated.
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    // The menu bar is never shown; shortcuts of the window's own actions still work.
    addAction(action);
    return action;
}

void TVXMainForm::setupShortcuts()
{
    // The menu of the keys alone: never shown, its actions belong to the window. The menu bar
    // people see (setupMenuBar) names the same commands with these keys.
    auto *mainMenu1 = new QMenuBar(this);
    mainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    mainMenu1->setVisible(false);
    // The object names given here (ShortCutX..) are what setupMenuBar and setupPopupMenu search
    // for, so renaming one breaks those lookups.
    QMenu *search = mainMenu1->addMenu(QStringLiteral("Search"));
    search->setObjectName(QStringLiteral("ShortCutX00"));
    // Ctrl+S, F3 and Ctrl+F all run the same start-or-stop handler.
    const auto startStop = [this] {
        FlatButton2Click();
    };
    connect(addShortcut(search, "ShortCutX01", "Start/Stop", QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, startStop);
    connect(addShortcut(search, "ShortCutX01x1", "Start/Stop2", QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, startStop);
    connect(addShortcut(search, "ShortCutX01x2", "Start/Stop3", QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, startStop);
    connect(addShortcut(search, "ShortCutX02", "Pause", QKeySequence(Qt::Key_F4)),
            &QAction::triggered, this, [this] {
                // Clicking goes through the button's clicked connection to FlatButton3Click, so
                // the key does nothing while pausing is not possible.
                if (m_flatButton3->isEnabled())
                    m_flatButton3->click();
            });
    connect(addShortcut(search, "ShortCutX03", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &TVXMainForm::FlatButton14Click);
    connect(addShortcut(search, "ShortCutX04", "Hisroty", QKeySequence(Qt::Key_Escape)),
            &QAction::triggered, this, [this] {
                // Esc also closes the list it opened.
                if (m_cbxHistory->view()->isVisible()) {
                    m_cbxHistory->hidePopup();
                } else if (m_cbxHistory->isEnabled() && m_cbxHistory->isVisible()) {
                    m_cbxHistory->setFocus();
                    m_cbxHistory->showPopup();
                }
            });

    QMenu *tools = mainMenu1->addMenu(QStringLiteral("ToolBar"));
    tools->setObjectName(QStringLiteral("ShortCutX05"));
    connect(addShortcut(tools, "ShortCutX06", "Setup", QKeySequence(Qt::ALT | Qt::Key_S)),
            &QAction::triggered, this, &TVXMainForm::FlatButton6Click);
    connect(addShortcut(tools, "ShortCutX07", "Project", QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &TVXMainForm::FlatButton7Click);
    connect(addShortcut(tools, "ShortCutX08", "Open Dir", QKeySequence(Qt::ALT | Qt::Key_O)),
            &QAction::triggered, this, &TVXMainForm::FlatButton8Click);
    connect(addShortcut(tools, "ShortCutX09", "Open File", QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &TVXMainForm::FlatButton9Click);
    connect(addShortcut(tools, "ShortCutX10", "Copy File", QKeySequence(Qt::ALT | Qt::Key_C)),
            &QAction::triggered, this, &TVXMainForm::FlatButton10Click);
    connect(addShortcut(tools, "ShortCutX11", "Copy ClippBrd", QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &TVXMainForm::ShortCutX11Click);
    connect(addShortcut(tools, "ShortCutX12", "Close File", QKeySequence(Qt::ALT | Qt::Key_X)),
            &QAction::triggered, this, &TVXMainForm::FlatButton12Click);
    connect(addShortcut(tools, "ShortCutX13", "Close All", QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &TVXMainForm::ShortCutX13Click);
    // The keys click FlatButton15 instead of calling its handler, so they follow the button's
    // enabled state: click() on a disabled button does nothing.
    const auto refresh = [this] {
        m_flatButton15->click();
    };
    connect(addShortcut(tools, "ShortCutX14", "Refresh", QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, refresh);
    connect(addShortcut(tools, "ShortCutX15", "Refresh", QKeySequence(Qt::CTRL | Qt::Key_R)),
            &QAction::triggered, this, refresh);
    // The platform's standard help key rather than a fixed one.
    connect(addShortcut(tools, "ShortCutX16", "Help", QKeySequence::HelpContents),
            &QAction::triggered, this, &TVXMainForm::showHelp);
    connect(addShortcut(tools, "ShortCutX17", "Replace", QKeySequence(Qt::CTRL | Qt::Key_H)),
            &QAction::triggered, this, &TVXMainForm::N11Click);
}

// Every command of the tool bar and the tool column, with its key, for the keyboard and for
// finding the keys; captions are set by LoadMainTexts. The keys stay with the hidden menu's
// actions (a key held by two actions would do nothing), so these only show them.
void TVXMainForm::setupMenuBar()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MenuBar2"));
    setMenuBar(bar);
    // Finds a hidden-menu action by its object name among the window's children.
    const auto shortcutOf = [this](const char *name) {
        return findChild<QAction *>(QLatin1String(name));
    };
    struct Item
    {
        const char *name;     // of the menu item
        const char *shortcut; // the hidden menu's action that holds the key, or none
        QToolButton *button;  // enabled with this button, or always
    };
    const auto button = [this](int n) {
        return m_toolButtons[size_t(n - 4)];
    };
    // Each menu is a list of items; an item with no name is a separator. For example MenuStart
    // triggers ShortCutX01, so it runs FlatButton2Click, and is enabled only while FlatButton2 is.
    const std::vector<std::pair<const char *, std::vector<Item>>> menus = {
        {"MenuFind",
         {{"MenuStart", "ShortCutX01", m_flatButton2},
          {"MenuPause", "ShortCutX02", m_flatButton3},
          {"MenuHistory", "ShortCutX04", nullptr},
          {"MenuRefresh", "ShortCutX14", m_flatButton15},
          {nullptr, nullptr, nullptr},
          {"MenuQuit", "ShortCutX03", nullptr}}},
        {"MenuPage",
         {{"MenuOpenFile", "ShortCutX09", button(9)},
          {"MenuOpenDir", "ShortCutX08", button(8)},
          {"MenuCopy", "ShortCutX11", button(11)},
          {"MenuCopyFile", "ShortCutX10", button(10)},
          {"MenuSavePage", nullptr, nullptr},
          {nullptr, nullptr, nullptr},
          {"MenuClose", "ShortCutX12", button(12)},
          {"MenuCloseAll", "ShortCutX13", button(13)}}},
        {"MenuTools",
         {{"MenuSetup", "ShortCutX06", button(6)},
          {"MenuProjects", "ShortCutX07", button(7)},
          {"MenuSysInfo", nullptr, button(5)}}},
        {"MenuHelp", {{"MenuHelpPage", "ShortCutX16", nullptr}, {"MenuAbout", nullptr, button(4)}}},
    };
    // The menus and items get empty captions and only object names; their texts are filled in by
    // name elsewhere.
    for (const auto &[menuName, items] : menus) {
        QMenu *menu = bar->addMenu(QString());
        menu->setObjectName(QLatin1String(menuName));
        menu->menuAction()->setObjectName(QLatin1String(menuName) + QLatin1String("Title"));
        std::vector<std::pair<QAction *, QToolButton *>> followers;
        for (const Item &item : items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(QString());
            action->setObjectName(QLatin1String(item.name));
            // The key's text is kept in the vxKey property rather than set as the item's shortcut,
            // so the hidden action stays the only holder of the key, and triggering forwards to it
            // so the item runs exactly what the key does.
            if (item.shortcut) {
                QAction *keyed = shortcutOf(item.shortcut);
                action->setProperty("vxKey", keyed->shortcut().toString(QKeySequence::NativeText));
                connect(action, &QAction::triggered, keyed, &QAction::trigger);
            }
            // Pairs of item and button, copied into the aboutToShow handler below; a null button
            // means the item is always enabled.
            followers.emplace_back(action, item.button);
            m_menuItems.push_back(action);
        }
        // On each opening every item takes its button's enabled state, and Save page follows
        // canSavePage whichever menu holds it.
        connect(menu, &QMenu::aboutToShow, this, [this, followers] {
            for (const auto &[action, follow] : followers)
                action->setEnabled(follow ? follow->isEnabled() : true);
            if (QAction *save = findChild<QAction *>(QStringLiteral("MenuSavePage")))
                save->setEnabled(canSavePage());
        });
    }
    // The items with no hidden action are connected directly; these lookups rely on the names in
    // the table above.
    connect(findChild<QAction *>(QStringLiteral("MenuSavePage")), &QAction::triggered, this,
            &TVXMainForm::N10Click);
    connect(findChild<QAction *>(QStringLiteral("MenuSysInfo")), &QAction::triggered, this,
            &TVXMainForm::FlatButton5Click);
    connect(findChild<QAction *>(QStringLiteral("MenuAbout")), &QAction::triggered, this,
            &TVXMainForm::FlatButton4Click);
}

void TVXMainForm::setupPopupMenu()
{
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // An item's caption is the language text "mnu" + its name (set by LoadMainTexts).
    const auto item = [this](const char *name, bool separator, auto handler) {
        QAction *action
            = separator ? m_popupMenu1->addSeparator() : m_popupMenu1->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        if constexpr (!std::is_same_v<decltype(handler), std::nullptr_t>)
            connect(action, &QAction::triggered, this, handler);
        m_popupItems.push_back(action);
        return action;
    };
    QAction *open = item("N2", false, &TVXMainForm::FlatButton9Click);
    QFont bold = open->font();
    bold.setBold(true); // the default item
    open->setFont(bold);
    item("N9", false, &TVXMainForm::FlatButton8Click);
    item("N5", true, nullptr);
    item("N4", false, &TVXMainForm::ShortCutX11Click);
    item("N1", false, &TVXMainForm::FlatButton10Click);
    item("N3", true, nullptr);
    item("N6", false, &TVXMainForm::FlatButton12Click);
    item("N7", false, &TVXMainForm::FlatButton13Click);
    item("N8", true, nullptr);
    item("N10", false, &TVXMainForm::N10Click);
    item("N13", true, nullptr);
    item("N11", false, &TVXMainForm::N11Click);
    item("N12", false, &TVXMainForm::N12Click);
    // Each item shows the key that does the same from the window.
    const std::pair<QAction *, const char *> keys[]
        = {{m_popupItems[0], "ShortCutX09"}, {m_popupItems[1], "ShortCutX08"},
           {m_popupItems[3], "ShortCutX11"}, {m_popupItems[4], "ShortCutX10"},
           {m_popupItems[6], "ShortCutX12"}, {m_popupItems[7], "ShortCutX13"},
           {m_popupItems[11], "ShortCutX17"}};
    for (const auto &[action, keyed] : keys) {
        // The item gets the same key sequence as the window's hidden action.
        action->setShortcut(findChild<QAction *>(QLatin1String(keyed))->shortcut());
        // Only while the menu is open: the window's own action holds the key otherwise.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    // From the keyboard (the Menu key, Shift+F10): at the chosen line, or at the file view's
    // cursor when it has the focus.
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // No menu when no page is shown.
            if (!m_pages.hasShownPage())
                return;
            QPlainTextEdit *view = currentPage()->fileView();
            if (view->hasFocus()) {
                // Opened just below the text cursor, mapped from the view's viewport.
                showPopupMenu(view->viewport(), view->cursorRect().bottomLeft());
                return;
            }
            TResultListView *list = currentPage()->resultList();
            // With no selection (a negative index) row 0 is used; when its rectangle is invalid,
            // as for a row that is not there, the menu opens at the list viewport's top-left.
            const QRect line = list->visualRect(
                currentPage()->resultModel()->index(std::max(list->selectedIndex(), 0), 0));
            showPopupMenu(list->viewport(), line.isValid() ? line.bottomLeft() : QPoint());
        });
    }
}

void TVXMainForm::showPopupMenu(QWidget *owner, const QPoint &position)
{
    // The items' state is worked out before the menu opens, so it reflects the current page.
    PopupMenu1Popup();
    m_popupMenu1->popup(owner->mapToGlobal(position));
}

void TVXMainForm::PopupMenu1Popup()
{
    // Items 0 to 5 are disabled first and enabled again below as the page allows; the close items
    // (6 and 7) are left as they are, and 9, 11 and 12 are set before any check on the selection.
    for (size_t i = 0; i < 6; ++i)
        m_popupItems[i]->setEnabled(false);
    m_popupItems[9]->setEnabled(canSavePage());                     // N10
    m_popupItems[11]->setEnabled(canReplacePage());                 // N11
    m_popupItems[12]->setEnabled(!currentUndoResultFile().empty()); // N12
    // With no page, or a selected index of 0 or less, the open and copy items stay disabled.
    if (!currentPage() || currentPage()->resultList()->selectedIndex() <= 0)
        return;
    const auto enable = [this](size_t i) {
        m_popupItems[i]->setEnabled(true);
    };
    // The open and copy-file items need a file: they stay off while the page's file label reads
    // None.
    if (currentPage()->fileLabelText() != "None") {
        enable(0); // N2
        enable(1); // N9
        enable(4); // N1
    }
    const int selected = currentPage()->resultList()->selectedIndex();
    // Copy is offered when the selected result row has line text or the file view holds a
    // selection.
    if (!currentPage()->resultModel()->line(selected).empty()
        || currentPage()->fileView()->textCursor().hasSelection())
        enable(3); // N4
}

void TVXMainForm::setStatusPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= int(m_panels.size()))
        return;
    // The panel keeps the translated text, so statusPanelText returns that and not the text passed
    // in.
    const QString shown = vx::enginetexts::shown(text); // the engine's words in the language's
    m_panels[size_t(panel)]->setText(shown);
    if (panel == 0) // the whole text, however narrow the panel
        m_panels[0]->setToolTip(shown);
}

QString TVXMainForm::statusPanelText(int panel) const
{
    // An index out of range gives an empty string.
    return panel >= 0 && panel < int(m_panels.size()) ? m_panels[size_t(panel)]->text() : QString();
}

void TVXMainForm::setSearchButtonCaption(const QString &caption)
{
    m_flatButton2->setText(caption);
}

void TVXMainForm::setApplicationTitle(const QString &title)
{
    m_applicationTitle = title;
}

void TVXMainForm::SetCommandsEnabled(bool enabled)
{
    // FlatButton14 (the quit command, also on Ctrl+Q) is never disabled, so the window can always
    // be left; the search and pause buttons are not touched here.
    for (QToolButton *button : m_toolButtons)
        if (button->objectName() != QLatin1String("FlatButton14"))
            button->setEnabled(enabled);
    m_flatButton15->setEnabled(enabled);
    m_cbxHistory->setEnabled(enabled);
}

void TVXMainForm::SetAllCommandsEnabled(bool enabled)
{
    SetCommandsEnabled(enabled);
    // Adds the search button, which SetCommandsEnabled leaves alone.
    m_flatButton2->setEnabled(enabled);
}

void TVXMainForm::setPageAreaEnabled(bool enabled, bool withHistoryBox)
{
    m_pages.setEnabled(enabled);
    // The history box follows only when asked, so it can stay usable while the pages are disabled.
    if (withHistoryBox)
        m_cbxHistory->setEnabled(enabled);
}

void TVXMainForm::FlatButton2Click()
{
    // One button both starts and stops a search, depending on whether one is running.
    if (isSearching())
        StopSearch();
    else
        ShowSearchDialog();
}

// The stored place when it still lies on a screen; otherwise most of the screen, centred.
void TVXMainForm::placeWindow()
{
    const QRect stored(m_settings.WindowLeft, m_settings.WindowTop, m_settings.WindowWidth,
                       m_settings.WindowHeight);
    // A share of zero or less means none was stored and the splitter keeps its own.
    if (m_settings.FileViewShare > 0)
        m_pages.setFileViewShare(m_settings.FileViewShare);
    // A rectangle with no width or height, as from settings never stored, is invalid and goes
    // straight to the default.
    if (stored.isValid()) {
        for (const QScreen *screen : QGuiApplication::screens()) {
            // Enough of the title bar on a screen to grab it again.
            const QRect visible = screen->availableGeometry().intersected(stored);
            // For example a window stored at x = 3000 on a single screen 1920 wide meets it with
            // zero width, so it is placed anew rather than off screen.
            if (visible.width() >= 100 && visible.height() >= 50) {
                setGeometry(stored); // the inner place, as normalGeometry() gave it
                return;
            }
        }
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For example an available area of 1920 × 1040 gives 1344 × 728, unless the window's minimum
    // size hint is larger.
    resize(std::max(minimumSizeHint().width(), area.width() * FirstWindowShare / 100),
           std::max(minimumSizeHint().height(), area.height() * FirstWindowShare / 100));
    // rect() starts at 0,0, so this shift puts the window's centre on the area's centre.
    move(area.center() - rect().center());
}

void TVXMainForm::keepPlaceInSettings()
{
    // The geometry of the window when not maximized or minimized, so a maximized window stores the
    // place it returns to; while invalid the stored values are kept.
    const QRect normal = normalGeometry();
    if (normal.isValid()) {
        m_settings.WindowLeft = normal.x();
        m_settings.WindowTop = normal.y();
        m_settings.WindowWidth = normal.width();
        m_settings.WindowHeight = normal.height();
    }
    m_settings.FileViewShare = m_pages.fileViewShare();
}

void TVXMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The stored splitter share is applied again each time the window is shown.
    m_pages.applyFileViewShare();
}

void TVXMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The pages are fitted to the new size on every resize.
    m_pages.fitToSize();
}
