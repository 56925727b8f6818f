#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <functional>

#include "Dataset.h"

namespace lactora {

class NumberFormat;

// A table model over a Dataset for every grid and tree: one column per field, rows read
// from the dataset as the view scrolls, numbers shown in the shared formats.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return dataset_; }
    // Shows the field in a shared number format, following its changes.
    void setFieldFormat(const QString &field, const NumberFormat *format);
    void setHeader(const QString &field, const QString &caption);
    void setEditable(bool editable) { editable_ = editable; }
    // Narrows editing to the cells for which `editable` holds (row and column of the
    // dataset); none: every cell of an editable model.
    void setCellEditable(std::function<bool(int row, int column)> editable) {
        cellEditable_ = std::move(editable);
    }

    // A read-only column after the dataset's fields that no statement reads: its value
    // on a row of the dataset comes from `value`. Replaces one of the same name.
    void addComputedColumn(const QString &name, std::function<QVariant(int row)> value);
    void clearComputedColumns();
    // The model column of a field or a computed column; -1 when there is none.
    int columnOf(const QString &name) const;
    // The background of a cell (row and column of the model); an invalid value leaves the
    // view's own. None: every cell has the view's own.
    void setCellBackground(std::function<QVariant(int row, int column)> background) {
        cellBackground_ = std::move(background);
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The display text of a cell, as the view shows it.
    QString displayText(int row, int column) const;

private:
    QPointer<Dataset> dataset_;
    QHash<int, const NumberFormat *> formats_;
    QHash<int, QString> headers_;
    QHash<QString, const NumberFormat *> pendingFormats_;
    QHash<QString, QString> pendingHeaders_;
    bool editable_ = false;
    std::function<bool(int, int)> cellEditable_;
    std::function<QVariant(int, int)> cellBackground_;
    QList<QPair<QString, std::function<QVariant(int)>>> computed_;
    int fieldCount() const;
    QVariant valueAt(int row, int column) const;
    void resolveFields();
};

} // namespace lactora
