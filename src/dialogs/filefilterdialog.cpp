/*
 * Edits a TOption3 through three groups, each a mode list with its fields: a name text, two masked
 * date fields and two size fields. SetFilterOption copies an option into the controls,
 * FilterOption reads them back, and applyEnabling runs on every mode change and after each load,
 * enabling only the fields the chosen modes use. OK refuses an empty name, trims the size texts
 * and calls finish(1). Keys reaching the lists and fields pass through eventFilter, where
 * enterOrEscape may run the OK handler. The constructor creates the controls before LoadTexts,
 * because the texts are written into list entries that must already exist.
 */
#include "dialogs/filefilterdialog.h"

#include "common/bytes.h"
#include "common/languagekeys.h"
#include "common/languagetexts.h"
#include "dialogs/sizespinedit.h"
#include "dialogs/taborder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keeps the first 10 characters, the length of the masked "9999/00/00" form; a shorter text is
// taken whole because substr stops at its end.
QString dateText(const std::string &text)
{
    return QString::fromStdString(text.substr(0, 10));
}

// Cuts a size text after the second digit behind its first "." (no rounding).
void cutToTwoDecimals(SizeSpinEdit *field)
{
    // For "12.345" the point is at index 2, and left(5) gives "12.34"; "12" has no point and stays
    // as it is.
    const QString text = field->text();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        field->setText(text.left(point + 3));
}

// Adds blank entries only; LoadTexts later fills their captions by index.
QComboBox *modeList(const char *name, int entries, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (int i = 0; i < entries; ++i)
        box->addItem(QString());
    return box;
}

} // namespace

TFileFilterDlg::TFileFilterDlg(QWidget *parent)
    : ResultDialog(parent)
{
    setObjectName(QStringLiteral("FileFilterDlg"));
    setupControls();
    // Must follow setupControls, which creates every group box, list and button that LoadTexts
    // writes into.
    LoadTexts(std::string());
    // Each list sits at index 0 here, so every field starts disabled.
    applyEnabling();
}

void TFileFilterDlg::setupControls()
{
    m_FilterCBx1 = modeList("FilterCBx1", 2, this);
    m_FilterCBx2 = modeList("FilterCBx2", 5, this);
    m_FilterCBx3 = modeList("FilterCBx3", 5, this);

    m_FilterEdit1 = new QLineEdit(this);
    m_FilterEdit1->setObjectName(QStringLiteral("FilterEdit1"));
    auto dateField = [this](const char *name) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        // Four digits required, month and day optional, "_" for empty places.
        field->setInputMask(QStringLiteral("9999/00/00;_"));
        field->setText(QStringLiteral("0000/00/00"));
        return field;
    };
    m_FilterFileDate1 = dateField("FilterFileDate1");
    m_FilterFileDate2 = dateField("FilterFileDate2");
    m_FilterEdit2 = new SizeSpinEdit(this);
    m_FilterEdit2->setObjectName(QStringLiteral("FilterEdit2"));
    m_FilterEdit3 = new SizeSpinEdit(this);
    m_FilterEdit3->setObjectName(QStringLiteral("FilterEdit3"));

    // The mode list and each field get stretch 1, so they share the row's width evenly.
    auto group = [this](const char *name, QComboBox *mode, QList<QWidget *> fields) {
        auto *box = new QGroupBox(this);
        box->setObjectName(QLatin1String(name));
        auto *row = new QHBoxLayout(box);
        row->addWidget(mode, 1);
        for (QWidget *field : fields)
            row->addWidget(field, 1);
        return box;
    };

    m_FilterButton1 = new QPushButton(this);
    m_FilterButton1->setObjectName(QStringLiteral("FilterButton1"));
    m_FilterButton1->setDefault(true);
    m_FilterButton2 = new QPushButton(this);
    m_FilterButton2->setObjectName(QStringLiteral("FilterButton2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_FilterButton1);
    buttons->addWidget(m_FilterButton2);

    auto *layout = new QVBoxLayout(this);
    m_FlatGroupBox1 = group("FlatGroupBox1", m_FilterCBx1, {m_FilterEdit1});
    m_FlatGroupBox2 = group("FlatGroupBox2", m_FilterCBx2, {m_FilterFileDate1, m_FilterFileDate2});
    m_FlatGroupBox3 = group("FlatGroupBox3", m_FilterCBx3, {m_FilterEdit2, m_FilterEdit3});
    for (QGroupBox *box : {m_FlatGroupBox1, m_FlatGroupBox2, m_FlatGroupBox3})
        layout->addWidget(box);
    layout->addLayout(buttons);
    // The tab order runs group by group, each list followed by its fields, and ends with the two
    // buttons.
    setTabChain({m_FilterCBx1, m_FilterEdit1, m_FilterCBx2, m_FilterFileDate1, m_FilterFileDate2,
                 m_FilterCBx3, m_FilterEdit2, m_FilterEdit3, m_FilterButton1, m_FilterButton2});

    // Every mode change re-runs applyEnabling, so the fields follow the lists at once.
    for (QComboBox *list : {m_FilterCBx1, m_FilterCBx2, m_FilterCBx3})
        connect(list, &QComboBox::currentIndexChanged, this, &TFileFilterDlg::applyEnabling);
    // Only the lists and fields are watched; the two buttons are not.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_FilterCBx1, m_FilterCBx2, m_FilterCBx3, m_FilterEdit1, m_FilterFileDate1,
             m_FilterFileDate2, m_FilterEdit2, m_FilterEdit3})
        w->installEventFilter(this);
    connect(m_FilterButton1, &QPushButton::clicked, this, &TFileFilterDlg::FilterButton1Click);
    // Cancel rejects directly, without the checks that OK makes.
    connect(m_FilterButton2, &QPushButton::clicked, this, &TFileFilterDlg::reject);
}

void TFileFilterDlg::LoadTexts(const std::string &languageFile)
{
    const LanguageTexts texts = languageFile.empty()
                                    ? LanguageTexts(vx::filterDialogKeys())
                                    : LanguageTexts::load(languageFile, vx::filterDialogKeys());
    const auto text = [&texts](const std::string &key) {
        return QString::fromStdString(texts[key]);
    };
    setWindowTitle(text("Fcap00"));
    m_emptyNameText = text("Fmsg00");
    m_FlatGroupBox1->setTitle(text("Fgbox00"));
    m_FlatGroupBox2->setTitle(text("Fgbox01"));
    m_FlatGroupBox3->setTitle(text("Fgbox02"));
    // Each list starts with "not used"; the modes follow in the order of the Fcbx keys.
    int mode = 1;
    // The mode counter carries on across the lists: the name list takes Fcbx01, the date list
    // Fcbx02 to Fcbx05, and the size list Fcbx06 to Fcbx09, while all three share Fcbx00 at index
    // 0.
    for (QComboBox *list : {m_FilterCBx1, m_FilterCBx2, m_FilterCBx3}) {
        list->setItemText(0, text("Fcbx00"));
        for (int i = 1; i < list->count(); ++i)
            list->setItemText(i, text("Fcbx0" + std::to_string(mode++)));
    }
    m_FilterButton1->setText(text("btn0"));
    m_FilterButton2->setText(text("btn0-1"));
}

void TFileFilterDlg::SetFilterOption(const TOption3 &option)
{
    m_FilterCBx1->setCurrentIndex(option.OutFiles);
    m_FilterCBx2->setCurrentIndex(option.FDate);
    m_FilterCBx3->setCurrentIndex(option.FSize);
    m_FilterEdit1->setText(QString::fromStdString(option.OutFilesStr));
    m_FilterEdit2->setValue(option.FSizeStr1);
    m_FilterEdit3->setValue(option.FSizeStr2);
    // Only the first 10 characters of each stored date reach its masked field.
    m_FilterFileDate1->setText(dateText(option.FDateStr1));
    m_FilterFileDate2->setText(dateText(option.FDateStr2));
    // Called again because currentIndexChanged does not fire when a list keeps the index it
    // already had.
    applyEnabling();
}

TOption3 TFileFilterDlg::FilterOption() const
{
    TOption3 option;
    option.OutFiles = m_FilterCBx1->currentIndex();
    option.FDate = m_FilterCBx2->currentIndex();
    option.FSize = m_FilterCBx3->currentIndex();
    option.OutFilesStr = m_FilterEdit1->text().toStdString();
    // The spin values are narrowed to float to fit TOption3's size fields.
    option.FSizeStr1 = float(m_FilterEdit2->value());
    option.FSizeStr2 = float(m_FilterEdit3->value());
    option.FDateStr1 = m_FilterFileDate1->text().left(10).toStdString();
    option.FDateStr2 = m_FilterFileDate2->text().left(10).toStdString();
    return option;
}

// Name mode 1 enables the name text. Date and size modes 1 to 4 enable the first field, and only
// mode 4 enables the second, so mode 4 is the one that uses two values. Mode 0 disables every
// field of its group.
void TFileFilterDlg::applyEnabling()
{
    const int name = m_FilterCBx1->currentIndex();
    const int date = m_FilterCBx2->currentIndex();
    const int size = m_FilterCBx3->currentIndex();
    m_FilterEdit1->setEnabled(name > 0);
    m_FilterFileDate1->setEnabled(date >= 1 && date <= 4);
    m_FilterFileDate2->setEnabled(date == 4);
    m_FilterEdit2->setEnabled(size >= 1 && size <= 4);
    m_FilterEdit3->setEnabled(size == 4);
}

void TFileFilterDlg::FilterButton1Click()
{
    // With a name mode chosen, a name that vx::trimControl reduces to nothing keeps the dialog
    // open and shows the Fmsg00 text in the title bar instead of a message box.
    if (m_FilterCBx1->currentIndex() != 0
        && vx::trimControl(m_FilterEdit1->text().toStdString()).empty()) {
        setWindowTitle(m_emptyNameText);
        return;
    }
    // The sizes are cut only when a size mode is in use; otherwise the size texts are left alone.
    if (m_FilterCBx3->currentIndex() != 0) {
        cutToTwoDecimals(m_FilterEdit2);
        cutToTwoDecimals(m_FilterEdit3);
    }
    // Result code 1 marks a successful OK.
    finish(1);
}

bool TFileFilterDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The event is consumed when enterOrEscape handles it; any other event goes on to normal
    // filtering.
    if (enterOrEscape(event, [this] { FilterButton1Click(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
