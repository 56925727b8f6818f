/*
 * Stands between the source model and the grid's view, filtering and sorting rows and answering
 * for captions, display text, alignment and editability. Columns are matched by their source
 * column number. Searching uses the same display text as the cells, while sorting uses the raw
 * edit values. The column list is held by reference: it must outlive the model, and refilter has
 * to be called after a search text in it changes.
 */
#include "GridFilterModel.h"

#include "NumberFormat.h"
#include "TurkishCase.h"

#include <QCollator>
#include <QDate>

namespace lactora::ui {

GridFilterModel::GridFilterModel(const std::vector<GridColumn> &columns, QObject *parent)
    : QSortFilterProxyModel(parent), columns_(columns) {
    setSortRole(Qt::EditRole);
}

const GridColumn *GridFilterModel::columnAt(int sourceColumn) const {
    for (const GridColumn &c : columns_) {
        // The second test keeps a column with a negative source from being found by an equally
        // negative number, such as the -1 of an invalid index.
        if (c.source == sourceColumn && sourceColumn >= 0)
            return &c;
    }
    return nullptr;
}

QString GridFilterModel::displayText(int sourceRow, const GridColumn &column) const {
    const QVariant v = sourceModel()->data(sourceModel()->index(sourceRow, column.source), Qt::EditRole);
    return column.editing.displayText(v);
}

QVariant GridFilterModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const int source = mapToSource(index).column();
    if (const GridColumn *c = columnAt(source)) {
        if (role == Qt::DisplayRole)
            return displayText(mapToSource(index).row(), *c);
        if (role == Qt::TextAlignmentRole)
            return QVariant(c->editing.effectiveAlignment());
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant GridFilterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const GridColumn *c = columnAt(section))
            return c->caption;
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridFilterModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    const GridColumn *c = columnAt(mapToSource(index).column());
    // The flag is only ever taken away here: a column that is not set up cannot be edited either.
    if (!c || c->readOnly)
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool GridFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    for (const GridColumn &c : columns_) {
        // Every search text that is filled in must match. Visibility is not looked at, so a search
        // left in a hidden column still filters.
        if (c.search.isEmpty() || c.source < 0)
            continue;
        if (!turkishContains(displayText(sourceRow, c), c.search, caseSensitivity_))
            return false;
    }
    return true;
}

bool GridFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const {
    const QVariant a = sourceModel()->data(left, Qt::EditRole);
    const QVariant b = sourceModel()->data(right, Qt::EditRole);
    // Nulls sort before all values. Two nulls give false both ways and so count as equal, which
    // the sort needs for a consistent order.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    // Text is kept away from the number comparison: the integers 9 and 10 sort as 9, 10, but the
    // strings "9" and "10" sort as "10", "9".
    const auto x = a.typeId() == QMetaType::QString ? std::nullopt : toDecimal(a);
    const auto y = b.typeId() == QMetaType::QString ? std::nullopt : toDecimal(b);
    if (x && y)
        return *x < *y;
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate();
    // Made once, as lessThan runs for many pairs in a sort. Turkish rules put ç right after c,
    // where plain code order would put it after z.
    static const QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    return collator.compare(a.toString(), b.toString()) < 0;
}

} // namespace lactora::ui
