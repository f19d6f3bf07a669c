/*
 * Qt dialog that asks for one path from a list of candidates above an edit line. The mode comes
 * from whether the Select Dir toolbar is hidden: SetCopyDestinations shows it and
 * SetHistoryCandidates hides it, and isCopyMode reads that flag. Choosing a list row copies it
 * into the edit line; in copy mode the file name at the end of the line is kept. In history mode a
 * separate outer scroll bar mirrors the list's own hidden bar, while in copy mode the list shows
 * its own bar. OK, a double click or Enter in the edit line finish with 1, and Cancel rejects.
 */
#include "dialogs/askdirdialog.h"

#include "dialogs/folderpicker.h"
#include "dialogs/recentdirs.h"
#include "dialogs/taborder.h"
#include "platform/pathtext.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

TAskDirDlg::TAskDirDlg(QWidget *parent)
    : ResultDialog(parent)
{
    setObjectName(QStringLiteral("AskDirDlg"));
    setWindowTitle(QStringLiteral("Ask Directory"));
    setupControls();
}

void TAskDirDlg::setupControls()
{
    m_AFlatEdit1 = new QLineEdit(this);
    m_AFlatEdit1->setObjectName(QStringLiteral("AFlatEdit1"));
    // Lets eventFilter see Enter and Escape pressed in the edit line.
    m_AFlatEdit1->installEventFilter(this);

    m_aCopyListBox1 = new QListWidget(this);
    m_aCopyListBox1->setObjectName(QStringLiteral("aCopyListBox1"));
    m_aCopyListBox1->setUniformItemSizes(true);
    m_aCopyListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The list's own bar is hidden and the outer bar shown in its place. Per-item scrolling makes
    // scroll values count rows.
    m_aCopyListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_aFScrollbar1 = new QScrollBar(Qt::Vertical, this);
    m_aFScrollbar1->setObjectName(QStringLiteral("aFScrollbar1"));
    // Stays hidden until followListScroll finds something to scroll.
    m_aFScrollbar1->hide();

    m_FlatButton1 = new QPushButton(QStringLiteral("確定"), this);
    m_FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    m_FlatButton1->setDefault(true);
    m_FlatButton2 = new QPushButton(QStringLiteral("取消"), this);
    m_FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    m_ToolBar_isAskDir = new QWidget(this);
    m_ToolBar_isAskDir->setObjectName(QStringLiteral("ToolBar_isAskDir"));
    m_FlatButton3 = new QPushButton(QStringLiteral("選擇目錄"), m_ToolBar_isAskDir);
    m_FlatButton3->setObjectName(QStringLiteral("FlatButton3"));
    auto *selectRow = new QHBoxLayout(m_ToolBar_isAskDir);
    selectRow->setContentsMargins(0, 0, 0, 0);
    selectRow->addWidget(m_FlatButton3);
    // Hidden means history mode until SetCopyDestinations shows it.
    m_ToolBar_isAskDir->hide();

    auto *listRow = new QHBoxLayout;
    listRow->setSpacing(0);
    listRow->addWidget(m_aCopyListBox1, 1);
    listRow->addWidget(m_aFScrollbar1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ToolBar_isAskDir);
    buttons->addStretch(1);
    buttons->addWidget(m_FlatButton1);
    buttons->addWidget(m_FlatButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(listRow, 1);
    layout->addWidget(m_AFlatEdit1);
    layout->addLayout(buttons);
    resize(480, 300);
    setTabChain({m_aCopyListBox1, m_AFlatEdit1, m_FlatButton3, m_FlatButton1, m_FlatButton2});

    // currentRowChanged also covers keyboard moves; itemClicked catches a click on the row that is
    // already current, which changes no row.
    connect(m_aCopyListBox1, &QListWidget::currentRowChanged, this,
            &TAskDirDlg::aCopyListBox1Click);
    connect(m_aCopyListBox1, &QListWidget::itemClicked, this, &TAskDirDlg::aCopyListBox1Click);
    connect(m_aCopyListBox1, &QListWidget::itemDoubleClicked, this,
            &TAskDirDlg::aCopyListBox1DblClick);
    connect(m_FlatButton1, &QPushButton::clicked, this, &TAskDirDlg::FlatButton1Click);
    connect(m_FlatButton2, &QPushButton::clicked, this, &TAskDirDlg::reject);
    connect(m_FlatButton3, &QPushButton::clicked, this, &TAskDirDlg::FlatButton3Click);

    // The outer scroll bar and the list follow each other (aCopyListBox1TopLineChange,
    // aFScrollbar1Scroll).
    QScrollBar *inner = m_aCopyListBox1->verticalScrollBar();
    // The outer bar is rebuilt whenever the list's content or height changes its range.
    connect(inner, &QScrollBar::rangeChanged, this, &TAskDirDlg::followListScroll);
    connect(inner, &QScrollBar::valueChanged, this, [this](int top) {
        // While the outer slider is being dragged, the list's echo of that drag is not written
        // back to it.
        if (!m_aFScrollbar1->isSliderDown())
            m_aFScrollbar1->setValue(top);
    });
    connect(m_aFScrollbar1, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
}

void TAskDirDlg::SetButtonCaptions(const QString &ok, const QString &cancel,
                                   const QString &selectDir)
{
    m_FlatButton1->setText(ok);
    m_FlatButton2->setText(cancel);
    m_FlatButton3->setText(selectDir);
}

void TAskDirDlg::SetCopyDestinations(std::span<const std::string> recent,
                                     const std::string &fileName)
{
    // Showing the toolbar switches isCopyMode to true; from then on the list's own bar does the
    // scrolling.
    m_ToolBar_isAskDir->show();
    m_aFScrollbar1->hide();
    m_aCopyListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Signals are blocked so that clearing and refilling the list do not fire aCopyListBox1Click
    // and overwrite the edit line.
    const QSignalBlocker blocker(m_aCopyListBox1);
    m_aCopyListBox1->clear();
    for (const std::string &dir : recent) {
        if (!dir.empty())
            m_aCopyListBox1->addItem(pathText(dir));
    }
    const QString first
        = m_aCopyListBox1->count() > 0 ? m_aCopyListBox1->item(0)->text() : QString();
    // The first folder and the file name are joined as they are; with no folders the edit line
    // holds the file name alone.
    m_AFlatEdit1->setText(first + pathText(fileName));
}

void TAskDirDlg::SetHistoryCandidates(const std::vector<std::string> &names)
{
    m_ToolBar_isAskDir->hide();
    m_aCopyListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        const QSignalBlocker blocker(m_aCopyListBox1);
        m_aCopyListBox1->clear();
        for (const std::string &name : names)
            m_aCopyListBox1->addItem(QString::fromStdString(name));
    }
    m_AFlatEdit1->setText(names.empty() ? QString() : QString::fromStdString(names.front()));
    followListScroll();
}

std::string TAskDirDlg::Path() const
{
    return pathBytes(m_AFlatEdit1->text());
}

std::vector<std::string> TAskDirDlg::ListEntries() const
{
    std::vector<std::string> entries;
    for (int i = 0; i < m_aCopyListBox1->count(); ++i)
        entries.push_back(pathBytes(m_aCopyListBox1->item(i)->text()));
    return entries;
}

bool TAskDirDlg::isCopyMode() const
{
    // isHidden, unlike isVisible, gives the mode even before the dialog is shown.
    return !m_ToolBar_isAskDir->isHidden();
}

// Does nothing in copy mode. Otherwise it copies the inner bar's range, page step and value, and
// shows the outer bar only when there is something to scroll.
void TAskDirDlg::followListScroll()
{
    if (isCopyMode())
        return;
    const QScrollBar *inner = m_aCopyListBox1->verticalScrollBar();
    m_aFScrollbar1->setRange(0, inner->maximum());
    m_aFScrollbar1->setPageStep(inner->pageStep());
    m_aFScrollbar1->setValue(inner->value());
    m_aFScrollbar1->setVisible(inner->maximum() > 0);
}

void TAskDirDlg::aCopyListBox1Click()
{
    const QListWidgetItem *item = m_aCopyListBox1->currentItem();
    if (!item)
        return;
    const std::string entry = pathBytes(item->text());
    // Copy mode keeps the file name from the current edit line, so a typed name survives picking
    // another folder.
    if (isCopyMode())
        m_AFlatEdit1->setText(pathText(withTrailingSlash(entry) + fileNamePart(Path())));
    else
        m_AFlatEdit1->setText(QString::fromStdString(entry));
}

void TAskDirDlg::aCopyListBox1DblClick()
{
    // The click handler runs first so the edit line holds the double-clicked entry before
    // accepting.
    aCopyListBox1Click();
    FlatButton1Click();
}

void TAskDirDlg::FlatButton1Click()
{
    finish(1);
}

void TAskDirDlg::FlatButton3Click()
{
    const std::string previous = Path();
    // The picker starts at the folder of the current path; cancelling it changes nothing.
    const auto chosen = PickFolder(this, folderPart(previous));
    if (!chosen)
        return;
    m_AFlatEdit1->setText(pathText(*chosen + fileNamePart(previous)));

    QStringList entries;
    for (int i = 0; i < m_aCopyListBox1->count(); ++i)
        entries << m_aCopyListBox1->item(i)->text();
    entries = AddRecentDir(entries, QString::fromStdString(*chosen));
    {
        // Signals are blocked so that restoring the row does not overwrite the edit line just set.
        // The old row is clamped to the last entry.
        const QSignalBlocker blocker(m_aCopyListBox1);
        const int row = m_aCopyListBox1->currentRow();
        m_aCopyListBox1->clear();
        m_aCopyListBox1->addItems(entries);
        m_aCopyListBox1->setCurrentRow(std::min(row, int(entries.size()) - 1));
    }
    m_AFlatEdit1->setFocus();
}

bool TAskDirDlg::eventFilter(QObject *watched, QEvent *event)
{
    // enterOrEscape is given FlatButton1Click as its action; when it returns true, the event stops
    // here.
    if (watched == m_AFlatEdit1 && enterOrEscape(event, [this] { FlatButton1Click(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
