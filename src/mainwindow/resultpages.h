#pragma once

#include "common/resultlines.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPoint;
class QSplitter;
class QTabWidget;
class QWidget;
class TResultPage;
class TResultTabBar;

// The window's result pages: the upper page control (result lists), the lower one (file views)
// and the splitter between them, which page is current, the scroll bars and the enabling of
// the page area. Pages are numbered in the order they were made; a number is never reused.
// Before the first page exists the current page is an empty placeholder, so commands find
// their components; current() is null only after forgetCurrent() at the window's end.
class ResultPages final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultPages)

public:
    ResultPages();
    ~ResultPages() override;
    // Makes the widgets, as children of parent; before it the pages have no widgets at all.
    void setup(QWidget *parent);

    QSplitter *splitter() const { return m_splitter1; }
    QTabWidget *upperControl() const { return m_pageControl1; }
    QTabWidget *lowerControl() const { return m_pageControl2; }
    TResultTabBar *tabBar() const { return m_tabBar1; }

    TResultPage *current() const { return m_current; }
    // Read by callers that keep the current page as a field of their own.
    // A page made by add(), not the placeholder.
    bool hasShownPage() const;
    bool isPlaceholder(const TResultPage *page) const { return page == m_placeholder.get(); }
    TResultPage *page(int number) const;
    // The page of the upper control's current sheet, if any.
    TResultPage *shownInUpperControl() const;
    int count() const { return int(m_pages.size()); }
    const std::vector<std::unique_ptr<TResultPage>> &pages() const { return m_pages; }

    // A new page after the others, made current; its list shows legacy-encoded lines as
    // `legacyEncoding` says.
    TResultPage *add(const QString &title, const std::string &legacyEncoding);
    // Removes the current page; its left neighbour (or the first page) becomes current.
    void removeCurrent();
    void removeAll();
    void forgetCurrent() { m_current = nullptr; }
    // Makes page `number` current in both controls and gives its list the focus.
    void showPage(int number);
    void focusCurrentList();

    void updateListScrollbar();
    void updateFileViewScrollbar();
    // The current page's list, file view and scroll bars, the splitter and both page controls.
    void setEnabled(bool enabled);

    // The file view's share of the pages' height, in thousandths.
    int fileViewShare() const { return m_fileViewShare; }
    void setFileViewShare(int share) { m_fileViewShare = share; }
    // Lays the splitter out to the share and fits the scroll bars to the new height.
    void fitToSize();
    void applyFileViewShare();

    // The file and line of the current page's chosen result line.
    std::optional<vx::HitPlace> selectedHit() const;
    // Shows the file view's line `line` at the top, marked, at occurrence `ordinal` of the
    // search text on it.
    void markHitInFileView(int line, int ordinal);
    // After a click on a hit: the file view's scroll bar follows the hit's line.
    void followHitLine(int line);

signals:
    // A line of the current page's list was clicked, or chosen with the keys.
    void lineClicked();
    void lineDoubleClicked();
    // A context menu asked for at position on owner.
    void menuRequested(QWidget *owner, const QPoint &position);
    // The user changed the current page.
    void currentChanged();

private:
    void setupPageListButton();
    void connectPage(TResultPage *page);
    void releaseCurrentPage();
    void removePage(TResultPage *page);
    void PageControl1Change(int index);
    void SelFlatListBox1TopLineChange(int topLine);
    void SelFlatListBox1KeyDown(int key);
    void SelFlatScrollbar1Scroll(int position);
    void SelFlatMemoXTopLineChange(int topLine);
    void SelFlatScrollbar2Scroll(int position);
    void Splitter1Moved();

    QSplitter *m_splitter1 = nullptr;
    QTabWidget *m_pageControl1 = nullptr;
    TResultTabBar *m_tabBar1 = nullptr;
    QTabWidget *m_pageControl2 = nullptr;
    int m_pageCounter = 0;
    std::vector<std::unique_ptr<TResultPage>> m_pages; // in tab order
    std::unique_ptr<TResultPage> m_placeholder;
    TResultPage *m_current = nullptr;
    int m_lastListPosition = -1;
    int m_lastFileViewPosition = -1;
    int m_fileViewShare; // thousandths of the pages' height for the file view
};
