/*
 * Builds the widgets of one numbered result page and feeds them text. The constructor makes two
 * sheets: the upper holds the result list beside a narrow scroll bar of its own, and the lower
 * holds a bold label above the read-only file view and its scroll bar. Both views have their
 * built-in vertical bars switched off, so the outer bars stand in for them. Each widget name ends
 * in the page number, and each sheet carries that number as its "tag" property. Path lines get
 * their line index prepared only if setSearchWords has already set a non-empty marker when
 * appendResultLines runs.
 */
#include "mainwindow/resultpage.h"

#include "engine/hitmarker.h"
#include "mainwindow/enginetexts.h"
#include "mainwindow/filetextsource.h"
#include "mainwindow/filetextview.h"
#include "mainwindow/painttext.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultlistview.h"
#include "mainwindow/windowfonts.h"
#include "platform/pathtext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The bar starts hidden with an empty range and takes no focus, so keys stay with the list or the
// file view; its range is set from outside once the line count is known.
QScrollBar *makePageScrollbar(const QString &name, QWidget *parent)
{
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setFixedWidth(10);
    bar->setRange(0, 0);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: rgb(235,234,225); width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgb(190,184,170); min-height: 12px; }"
        "QScrollBar::handle:vertical:pressed { background: rgb(247,222,156); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
        " { height: 0; border: none; background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
        " { background: rgb(235,234,225); }"));
    bar->hide();
    return bar;
}

} // namespace

TResultPage::TResultPage(int number, const QString &title)
    : m_number(number)
    , m_title(title)
{
    const QString n = QString::number(number);
    const QFont pageFont = courierFont(8);

    // Both sheets are made without a parent and are deleted by the destructor; the "tag" property
    // holds the page number, by which the owner finds the page from a sheet.
    m_tab1 = new QWidget;
    m_tab1->setObjectName(QStringLiteral("Tab1X") + n);
    m_tab1->setProperty("tag", number);
    m_tab1->setFont(pageFont);
    m_tab2 = new QWidget;
    m_tab2->setObjectName(QStringLiteral("Tab2X") + n);
    m_tab2->setProperty("tag", number);
    m_tab2->setFont(pageFont);

    m_scrollbar1 = makePageScrollbar(QStringLiteral("FlatScrollbarX1") + n, m_tab1);
    m_list = new TResultListView(m_tab1);
    m_list->setObjectName(QStringLiteral("FlatListBoxX") + n);
    m_list->setFont(pageFont);
    m_list->setItemHeight(20);
    // The list's own vertical bar is off; m_scrollbar1 beside it takes its place.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model is a child of the list, so it is deleted with the list and the upper sheet.
    m_model = new TResultListModel(m_list);
    m_list->setResultModel(m_model);
    auto *upper = new QHBoxLayout(m_tab1);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(0);
    upper->addWidget(m_list, 1);
    upper->addWidget(m_scrollbar1);

    // The label starts as "None", which matches the initial m_labelText.
    m_label = new QLabel(vx::enginetexts::shown(QStringLiteral("None")), m_tab2);
    m_label->setObjectName(QStringLiteral("LabelX") + n);
    QFont labelFont = pageFont;
    labelFont.setBold(true);
    labelFont.setItalic(true);
    m_label->setFont(labelFont);
    m_label->setStyleSheet(QStringLiteral("color: rgb(2,48,160);"));
    // Plain text, so a file name is never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    // An ignored horizontal size hint stops a long path from widening the sheet.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_scrollbar2 = makePageScrollbar(QStringLiteral("FlatScrollbarX2") + n, m_tab2);
    m_memo = new FileTextView(m_tab2);
    m_memo->setObjectName(QStringLiteral("FlatMemoX") + n);
    m_memo->setFont(pageFont);
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setTabChangesFocus(true);
    m_memo->setUndoRedoEnabled(false);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setContextMenuPolicy(Qt::CustomContextMenu);
    m_memo->clear();
    auto *lower = new QVBoxLayout(m_tab2);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(1);
    lower->addWidget(m_label);
    auto *viewRow = new QHBoxLayout;
    viewRow->setSpacing(0);
    viewRow->addWidget(m_memo, 1);
    viewRow->addWidget(m_scrollbar2);
    lower->addLayout(viewRow, 1);
}

TResultPage::~TResultPage()
{
    // If a sheet was already deleted elsewhere, its QPointer reads null and deleting null does
    // nothing.
    delete m_tab1.data();
    delete m_tab2.data();
}

QString TResultPage::caption() const
{
    // For example, number 3 with title "foo" gives "3.foo".
    return QString::number(m_number) + QLatin1Char('.') + m_title;
}

QPlainTextEdit *TResultPage::fileView() const
{
    return m_memo;
}

void TResultPage::setSearchWords(const std::string &words, bool caseSensitive, bool wholeWord,
                                 bool regex)
{
    // A marker built from empty words marks nothing, so it is dropped: hitMarker() then returns
    // null and appendResultLines skips its scan for path lines.
    m_marker = std::make_shared<const HitMarker>(words, caseSensitive, wholeWord, regex);
    if (m_marker->empty())
        m_marker.reset();
    m_list->setHitMarker(m_marker);
}

void TResultPage::setFileLabelHint(const std::string &hint)
{
    m_labelHint = hint;
    // The tooltip shows the hint as a displayable path; the raw bytes stay in m_labelHint.
    m_label->setToolTip(shownPath(hint));
}

void TResultPage::appendResultLines(const std::vector<std::string> &lines)
{
    m_model->appendLines(lines);
    // The path lines of a content search's blocks: a large file gets its line index in the
    // background, so a click on its hits need not wait for it.
    if (m_marker)
        for (const std::string &line : lines)
            if (!line.empty() && line.front() == '/')
                LineIndexCache::instance().prepare(line);
}

void TResultPage::appendFileViewLines(const std::vector<std::string> &lines)
{
    if (lines.empty())
        return;
    // The lines are joined with newlines and added in one append, so {"a","b"} becomes "a\nb" and
    // lands as two lines of the view.
    QString text;
    for (const std::string &line : lines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += withPlaceholders(decodeLineForPaint(vx::enginetexts::shown(line)));
    }
    m_memo->appendPlainText(text);
}

void TResultPage::setFileLabel(const std::string &text)
{
    // The raw bytes are kept for fileLabelText, while the label shows the converted path.
    m_labelText = text;
    m_label->setText(shownPath(vx::enginetexts::shown(text)));
}

void TResultPage::setFileLabel(const QString &text)
{
    // The QString form is converted with toStdString (UTF-8) and goes through the byte form.
    setFileLabel(text.toStdString());
}

void TResultPage::setWidgetsEnabled(bool enabled)
{
    // The casts give the initializer list a single element type. The label is not part of the set.
    for (QWidget *widget :
         {static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_memo),
          static_cast<QWidget *>(m_scrollbar1), static_cast<QWidget *>(m_scrollbar2)})
        widget->setEnabled(enabled);
}
