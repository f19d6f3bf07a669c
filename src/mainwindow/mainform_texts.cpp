#include "mainwindow/mainform.h"

#include "dialogs/mymsgbox.h"
#include "mainwindow/resulttabbar.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

namespace {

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
    m_flatButton2->setText(Text("btn2"));
    m_flatButton3->setText(Text("btn3"));
    setHint(m_flatButton2, Text("hint02"));
    setHint(m_flatButton3, Text("hint03"));
    setHint(m_cbxHistory, Text("btn1"));
    static const char *const keys[] = {"btn4",  "btn5",  "btn6",  "btn7",  "btn8", "btn9",
                                       "btn10", "btn11", "btn12", "btn13", "btn14"};
    for (size_t i = 0; i < m_toolButtons.size(); ++i)
        setHint(m_toolButtons[i], Text(keys[i]));
    setHint(m_flatButton15, Text("btn15"));
    TMyMsgDlg::setCountdownForm(Text("Mcap00"));
    for (QAction *item : m_popupItems)
        if (!item->isSeparator())
            item->setText(Text(("mnu" + item->objectName()).toLatin1().constData()));
}

void TVXMainForm::ApplyToolTips(bool on)
{
    // The quit and refresh buttons always keep theirs.
    std::vector<QWidget *> switched = {m_cbxHistory, m_flatButton2, m_flatButton3};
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
    m_tabBar1->setUsesScrollButtons(!on);
    m_tabBar1->setElideMode(on ? Qt::ElideRight : Qt::ElideNone);
}

bool TVXMainForm::multiLine() const
{
    return !m_tabBar1->usesScrollButtons();
}
