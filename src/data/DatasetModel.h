#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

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
    void resolveFields();
};

} // namespace lactora
