/*
 * Backs the replace preview with a two-level tree over the FilePlan list. File rows sit at the top
 * with internal id 0, and hit rows sit beneath them with id file row + 1, so index() and parent()
 * can find each other without any stored nodes. data() builds the line texts on each request
 * through previewBefore/previewAfter and shown(), so nothing per hit is cached. Check changes go
 * through setData, which writes the hit flags inside m_plans and repaints both the hit and its
 * file row, because the file's check state and count are derived from its hits. The dialog later
 * reads the plans back with those flags.
 */
#include "dialogs/replacepreviewmodel.h"

#include <QPoint>

#include <algorithm>

namespace {

// Takes the bytes as UTF-8 and bounds the length by the string's size rather than by a terminator.
QString decoded(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The text and its mark in characters.
std::pair<QString, QPoint> shown(const vx::MarkedText &marked)
{
    // Splits the bytes at mark and markEnd before decoding, so the mark becomes a count of UTF-16
    // units rather than bytes. For example, for "aé=b" with mark 3 and markEnd 4, "aé" decodes to
    // 2 units and "=" to 1, giving QPoint(2, 3). mark must not exceed the text's size, or substr
    // throws.
    const QString head = decoded(marked.text.substr(0, marked.mark));
    const QString middle = decoded(marked.text.substr(marked.mark, marked.markEnd - marked.mark));
    QString text = head + middle + decoded(marked.text.substr(marked.markEnd));
    // Each tab becomes exactly one space, so the character positions in the mark computed from
    // head and middle stay valid.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return {text, QPoint(int(head.size()), int(head.size() + middle.size()))};
}

} // namespace

ReplacePreviewModel::ReplacePreviewModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_headers{QStringLiteral("Line"), QStringLiteral("Before"), QStringLiteral("After")}
{}

void ReplacePreviewModel::setPlans(std::vector<vx::FilePlan> plans)
{
    // A full reset is used because rows at both levels change, and views must drop every index
    // they hold.
    beginResetModel();
    m_plans = std::move(plans);
    endResetModel();
}

size_t ReplacePreviewModel::checkedHits() const
{
    size_t n = 0;
    for (const vx::FilePlan &plan : m_plans)
        n += plan.problem.empty() ? plan.checkedCount() : 0;
    return n;
}

size_t ReplacePreviewModel::checkedFiles() const
{
    return size_t(std::count_if(m_plans.begin(), m_plans.end(), [](const vx::FilePlan &p) {
        return p.problem.empty() && p.checkedCount() > 0;
    }));
}

void ReplacePreviewModel::setHeaders(const QStringList &headers)
{
    m_headers = headers;
    // Announces the change for every column, whatever length the new list has; headerData covers
    // any shortfall.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QModelIndex ReplacePreviewModel::index(int row, int column, const QModelIndex &parent) const
{
    // Out-of-range rows and columns give an invalid index instead of a dangling one.
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < int(m_plans.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Hit rows have no children, so the tree never goes deeper than two levels.
    if (isHit(parent) || parent.row() >= int(m_plans.size()))
        return {};
    if (row >= int(m_plans[size_t(parent.row())].hits.size()))
        return {};
    // Stores file row + 1 as the id, so that 0 stays free to mark file rows. For example, the hits
    // of file row 2 carry id 3.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ReplacePreviewModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !isHit(child))
        return {};
    // Recovers the file row from the id, and always points to column 0, where the hits hang.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int ReplacePreviewModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_plans.size());
    // Only column 0 of a file row has children, in line with how tree views ask for them.
    if (isHit(parent) || parent.column() != 0)
        return 0;
    return int(m_plans[size_t(parent.row())].hits.size());
}

int ReplacePreviewModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant ReplacePreviewModel::fileData(const vx::FilePlan &plan, int column, int role) const
{
    // For a file, the place column shows the path, and the before column shows either the problem
    // or the checked count out of all hits, e.g. "3 / 5".
    if (role == Qt::DisplayRole) {
        if (column == PlaceColumn)
            return QString::fromStdString(plan.path);
        if (column == BeforeColumn && !plan.problem.empty())
            return QString::fromStdString(plan.problem);
        if (column == BeforeColumn)
            return QStringLiteral("%1 / %2").arg(plan.checkedCount()).arg(plan.hits.size());
        return {};
    }
    // A file with a problem returns no check state, so no box is painted for it; this matches
    // flags().
    if (role == Qt::CheckStateRole && column == PlaceColumn && plan.problem.empty()) {
        const size_t checked = plan.checkedCount();
        // Two of five checked gives PartiallyChecked, none gives Unchecked, and all five give
        // Checked.
        return checked == 0                  ? Qt::Unchecked
               : checked == plan.hits.size() ? Qt::Checked
                                             : Qt::PartiallyChecked;
    }
    // The tooltip is given for every column of the file row and adds the problem after the path.
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(plan.problem.empty() ? plan.path
                                                           : plan.path + ": " + plan.problem);
    return {};
}

QVariant ReplacePreviewModel::hitData(const vx::FilePlan &plan, const vx::PlannedHit &hit,
                                      int column, int role) const
{
    // The place column of a hit carries its line number and its own check box.
    if (column == PlaceColumn) {
        if (role == Qt::DisplayRole)
            return QString::number(hit.line);
        if (role == Qt::CheckStateRole)
            return hit.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != MarkRole)
        return {};
    // The before or after text is made fresh on each call, for the display role and the mark role
    // alike.
    const auto [text, mark] = shown(column == BeforeColumn ? vx::previewBefore(plan, hit)
                                                           : vx::previewAfter(plan, hit));
    return role == MarkRole ? QVariant(mark) : QVariant(text);
}

QVariant ReplacePreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (!isHit(index))
        return fileData(m_plans[size_t(index.row())], index.column(), role);
    const vx::FilePlan &plan = m_plans[size_t(index.internalId() - 1)];
    return hitData(plan, plan.hits[size_t(index.row())], index.column(), role);
}

bool ReplacePreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != PlaceColumn)
        return false;
    // Any state other than Unchecked counts as checked, so a PartiallyChecked value sent for a
    // file checks all its hits.
    const bool checked = value.toInt() != Qt::Unchecked;
    if (isHit(index)) {
        const int file = int(index.internalId() - 1);
        m_plans[size_t(file)].hits[size_t(index.row())].checked = checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        // The file row's box and its "n / m" count depend on this hit, so both of those columns
        // are repainted too.
        const QModelIndex fileIndex = createIndex(file, 0, quintptr(0));
        emit dataChanged(fileIndex, fileIndex.siblingAtColumn(BeforeColumn));
        return true;
    }
    vx::FilePlan &plan = m_plans[size_t(index.row())];
    // A file with a problem is refused here as well, even though flags() gives it no box.
    if (!plan.problem.empty())
        return false;
    for (vx::PlannedHit &hit : plan.hits)
        hit.checked = checked;
    // Repaints the file row first, then the check column of every hit below it; a file with no
    // hits skips the second step.
    emit dataChanged(index, index.siblingAtColumn(BeforeColumn));
    if (!plan.hits.empty())
        emit dataChanged(this->index(0, 0, index), this->index(int(plan.hits.size()) - 1, 0, index),
                         {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ReplacePreviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Hits are always checkable; file rows are checkable only when they have no problem.
    const bool problem = !isHit(index) && !m_plans[size_t(index.row())].problem.empty();
    if (index.column() == PlaceColumn && !problem)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReplacePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A list from setHeaders shorter than ColumnCount leaves the missing sections blank instead of
    // indexing past its end.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_headers.size())
        return {};
    return m_headers[section];
}
