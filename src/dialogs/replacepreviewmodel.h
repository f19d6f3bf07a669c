#pragma once

#include "replace/filereplace.h"

#include <QAbstractItemModel>

#include <vector>

// The preview of a replace: one row per file (checkable, partly checked when some of its hits
// are), its hits below it (checkable), each with its line number and its line before and after
// the change. A file that cannot be replaced shows why and has no hits. The texts are made
// only for the rows painted, so a preview of many hits costs no widget and no text per hit.
class ReplacePreviewModel final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReplacePreviewModel)

public:
    enum Column { PlaceColumn, BeforeColumn, AfterColumn, ColumnCount };
    // The changed part of the before and after texts, as QPoint(first, end) in characters.
    static constexpr int MarkRole = Qt::UserRole + 1;

    explicit ReplacePreviewModel(QObject *parent = nullptr);

    void setPlans(std::vector<vx::FilePlan> plans);
    const std::vector<vx::FilePlan> &plans() const { return m_plans; }
    size_t checkedHits() const;
    size_t checkedFiles() const;

    void setHeaders(const QStringList &headers);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // A hit row's internal id is its file's row + 1; a file row's is 0.
    static bool isHit(const QModelIndex &index) { return index.internalId() != 0; }
    QVariant fileData(const vx::FilePlan &plan, int column, int role) const;
    QVariant hitData(const vx::FilePlan &plan, const vx::PlannedHit &hit, int column,
                     int role) const;

    std::vector<vx::FilePlan> m_plans;
    QStringList m_headers;
};
