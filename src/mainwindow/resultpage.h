#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class FileTextView;
class HitMarker;
class QLabel;
class QPlainTextEdit;
class QScrollBar;
class QWidget;
class TResultListModel;
class TResultListView;

// The widgets of one result page n: the upper sheet Tab1Xn (result list FlatListBoxXn with its
// scroll bar FlatScrollbarX1n) and the lower sheet Tab2Xn (file label LabelXn, file view
// FlatMemoXn and its scroll bar FlatScrollbarX2n). The window owns the page; deleting the page
// deletes both sheets and everything on them.
class TResultPage final
{
public:
    TResultPage(int number, const QString &title);
    ~TResultPage();
    TResultPage(const TResultPage &) = delete;
    TResultPage &operator=(const TResultPage &) = delete;

    int number() const { return m_number; }
    // The part of the tab caption after "n.".
    const QString &title() const { return m_title; }
    QString caption() const;

    // The result file of this page, "VX_Empty" until it has one.
    const QString &historyName() const { return m_historyName; }
    void setHistoryName(const QString &name) { m_historyName = name; }

    QWidget *tab1() const { return m_tab1; }
    QWidget *tab2() const { return m_tab2; }
    TResultListView *resultList() const { return m_list; }
    TResultListModel *resultModel() const { return m_model; }
    QScrollBar *listScrollbar() const { return m_scrollbar1; }
    QLabel *fileLabel() const { return m_label; }
    QPlainTextEdit *fileView() const;
    FileTextView *fileTextView() const { return m_memo; }
    QScrollBar *fileViewScrollbar() const { return m_scrollbar2; }

    // The label's caption: the file shown in the file view ("None" at first), as bytes.
    const std::string &fileLabelText() const { return m_labelText; }
    // The label's hint: file path + " /" + line number of the last selection, as bytes.
    const std::string &fileLabelHint() const { return m_labelHint; }
    void setFileLabelHint(const std::string &hint);

    void appendResultLines(const std::vector<std::string> &lines);
    // Progress lines of a search; decoded for the file view.
    void appendFileViewLines(const std::vector<std::string> &lines);
    void setFileLabel(const std::string &text);
    void setFileLabel(const QString &text);

    // The search text the page marks in its hit lines and file view (case and whole word as
    // searched); empty words mark nothing.
    void setSearchWords(const std::string &words, bool caseSensitive, bool wholeWord,
                        bool regex = false);
    const HitMarker *hitMarker() const { return m_marker.get(); }

    // Enables or disables the list, the file view and both scroll bars together.
    void setWidgetsEnabled(bool enabled);

private:
    int m_number;
    QString m_title;
    QString m_historyName = QStringLiteral("VX_Empty");
    std::string m_labelText = "None";
    std::string m_labelHint;
    QPointer<QWidget> m_tab1;
    QPointer<QWidget> m_tab2;
    TResultListView *m_list;
    TResultListModel *m_model;
    QScrollBar *m_scrollbar1;
    QLabel *m_label;
    FileTextView *m_memo;
    std::shared_ptr<const HitMarker> m_marker;
    QScrollBar *m_scrollbar2;
};
