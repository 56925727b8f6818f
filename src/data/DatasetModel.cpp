/*
 * Presents the rows of a Dataset as a Qt table, with computed columns placed after the dataset's
 * fields. The dataset's signals are relayed as begin and end notifications, while reads by the
 * view go through one lookup that tells fields from computed columns by their position. Formats
 * and captions are kept by upper-case field name and translated to column numbers at each reset,
 * so they can be set before the dataset knows its fields. Edits go back through the dataset's
 * current row.
 */
#include "DatasetModel.h"

#include "Dataset.h"
#include "Decimal.h"
#include "NumberFormat.h"

#include <QDate>
#include <QTime>

namespace lactora {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent), dataset_(dataset) {
    connect(dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    // The fields may differ after a reset, so names are resolved before endResetModel, which makes
    // views read headers and cells again at once.
    connect(dataset, &Dataset::resetDone, this, [this] {
        resolveFields();
        endResetModel();
    });
    connect(dataset, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(dataset, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    // A negative row stands for no row and is dropped. Otherwise the whole row is repainted, since
    // computed columns may depend on the field that changed.
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    resolveFields();
}

// Rebuilds both lookup maps from the pending ones. A name without a matching field is skipped here
// but stays pending, so it takes effect if a later reset brings that field.
void DatasetModel::resolveFields() {
    formats_.clear();
    headers_.clear();
    if (!dataset_)
        return;
    for (auto it = pendingFormats_.cbegin(); it != pendingFormats_.cend(); ++it) {
        const int f = dataset_->fieldIndex(it.key());
        if (f >= 0)
            formats_.insert(f, it.value());
    }
    for (auto it = pendingHeaders_.cbegin(); it != pendingHeaders_.cend(); ++it) {
        const int f = dataset_->fieldIndex(it.key());
        if (f >= 0)
            headers_.insert(f, it.value());
    }
}

// The model keeps only the pointer and reads it whenever a cell is painted, so the format must
// live as long as the model uses it.
void DatasetModel::setFieldFormat(const QString &field, const NumberFormat *format) {
    pendingFormats_.insert(field.toUpper(), format);
    connect(format, &NumberFormat::changed, this, [this] {
        // An empty model has no last row to name, so nothing is emitted.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    resolveFields();
}

void DatasetModel::setHeader(const QString &field, const QString &caption) {
    pendingHeaders_.insert(field.toUpper(), caption);
    resolveFields();
}

void DatasetModel::addComputedColumn(const QString &name, std::function<QVariant(int)> value) {
    // The column count and positions can both change, so the views get a full reset. A replaced
    // column moves to the end, because the old entry is removed and the new one appended.
    beginResetModel();
    for (qsizetype i = 0; i < computed_.size(); ++i) {
        // Stepping back after the removal keeps the entry that slid into this place from being
        // skipped.
        if (computed_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            computed_.removeAt(i--);
    }
    computed_.append({name.toUpper(), std::move(value)});
    endResetModel();
}

void DatasetModel::clearComputedColumns() {
    if (computed_.isEmpty())
        return;
    beginResetModel();
    computed_.clear();
    endResetModel();
}

// Zero when the dataset has been destroyed, since the QPointer then reads as null.
int DatasetModel::fieldCount() const {
    return dataset_ ? static_cast<int>(dataset_->fieldNames().size()) : 0;
}

int DatasetModel::columnOf(const QString &name) const {
    if (!dataset_)
        return -1;
    // Fields are searched first, so a field hides a computed column of the same name. With 5
    // fields, the second computed column is model column 6.
    const int f = dataset_->fieldIndex(name);
    if (f >= 0)
        return f;
    for (qsizetype i = 0; i < computed_.size(); ++i) {
        if (computed_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return fieldCount() + static_cast<int>(i);
    }
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !dataset_ ? 0 : dataset_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const {
    // Computed columns follow the fields once the dataset knows them.
    return parent.isValid() || !dataset_ || fieldCount() == 0
               ? 0
               : fieldCount() + static_cast<int>(computed_.size());
}

QVariant DatasetModel::valueAt(int row, int column) const {
    // With 5 fields, column 6 gives 1 and selects the second computed column, while column 4 gives
    // -1 and is read from the dataset.
    const int extra = column - fieldCount();
    if (extra >= 0)
        return extra < computed_.size() ? computed_[extra].second(row) : QVariant();
    return dataset_->value(row, column);
}

QString DatasetModel::displayText(int row, int column) const {
    const QVariant v = valueAt(row, column);
    if (v.isNull())
        return {};
    // A shared format takes precedence over the type. Without one, a Decimal shows as many
    // decimals as its own scale.
    if (const NumberFormat *f = formats_.value(column, nullptr))
        return f->format(v);
    // Decimal is a registered type whose id is only known at run time, so it cannot be a case of
    // the switch below.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return NumberFormat::formatWithPattern(v.value<Decimal>(), {}, v.value<Decimal>().scale(),
                                               NumberFormat::turkish());
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    default:
        return v.toString();
    }
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const {
    if (!dataset_ || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return valueAt(index.row(), index.column());
    case Qt::BackgroundRole:
        return cellBackground_ ? cellBackground_(index.row(), index.column()) : QVariant();
    case Qt::TextAlignmentRole: {
        // Alignment follows the value in the cell and not the column, so each request reads the
        // value again.
        const QVariant v = valueAt(index.row(), index.column());
        const bool numeric = v.metaType() == QMetaType::fromType<Decimal>() || v.typeId() == QMetaType::Int ||
                             v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || !dataset_)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // A section past the last computed column yields an empty pair, and so an empty caption.
    if (section >= fieldCount())
        return computed_.value(section - fieldCount()).first;
    return headers_.value(section, dataset_->fieldNames().value(section));
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!dataset_ || !index.isValid() || role != Qt::EditRole || !editable_ || index.column() >= fieldCount())
        return false;
    // setValue is given a column but no row and writes to the current one, so the current row has
    // to be moved first. This leaves the dataset positioned on the edited row.
    dataset_->setCurrentRow(index.row());
    dataset_->setValue(index.column(), value);
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Computed columns stay read-only whatever the cell rule says, and the rule is asked only
    // about field columns of an editable model.
    if (editable_ && index.column() < fieldCount() &&
        (!cellEditable_ || cellEditable_(index.row(), index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const {
    // Rows have no children, so only the root can ask for more.
    return !parent.isValid() && dataset_ && dataset_->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent) {
    if (!parent.isValid() && dataset_)
        dataset_->fetchMore(256);
}

} // namespace lactora
