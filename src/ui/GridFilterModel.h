#pragma once

#include "GridColumn.h"

#include <QSortFilterProxyModel>
#include <vector>

namespace lactora::ui {

// The rows of a data grid: only those that match every column's search text, shown with
// the columns' own display and sorted by the fields' values.
class GridFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    GridFilterModel(const std::vector<GridColumn> &columns, QObject *parent = nullptr);

    void setCaseSensitivity(Qt::CaseSensitivity cs) { caseSensitivity_ = cs; }
    Qt::CaseSensitivity caseSensitivity() const { return caseSensitivity_; }
    // The search texts or the columns changed.
    void refilter() { invalidateRowsFilter(); }
    // The grid column shown in a source column; null when the column is not set up.
    const GridColumn *columnAt(int sourceColumn) const;
    QString displayText(int sourceRow, const GridColumn &column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    const std::vector<GridColumn> &columns_;
    Qt::CaseSensitivity caseSensitivity_ = Qt::CaseInsensitive;
};

} // namespace lactora::ui
