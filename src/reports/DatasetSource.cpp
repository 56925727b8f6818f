/*
 * Answers a report's reads from the dataset of the bound model, looked up again at every call. An
 * unbound source, a model that has since been destroyed or one without a dataset therefore reads
 * as empty: no fields, no rows, current row -1, nothing to fetch.
 */
#include "DatasetSource.h"

#include "Dataset.h"
#include "DatasetModel.h"

namespace lactora {

void DatasetSource::bind(DatasetModel *source) {
    source_ = source;
}

Dataset *DatasetSource::dataset() const {
    return source_ ? source_->dataset() : nullptr;
}

QStringList DatasetSource::fieldNames() const {
    Dataset *d = dataset();
    return d ? d->fieldNames() : QStringList();
}

int DatasetSource::rowCount() const {
    Dataset *d = dataset();
    return d ? d->rowCount() : 0;
}

QVariant DatasetSource::value(int row, int field) const {
    Dataset *d = dataset();
    return d ? d->value(row, field) : QVariant();
}

int DatasetSource::currentRow() const {
    Dataset *d = dataset();
    return d ? d->currentRow() : -1;
}

bool DatasetSource::canFetchMore() const {
    Dataset *d = dataset();
    return d && d->canFetchMore();
}

void DatasetSource::fetchMore() {
    if (Dataset *d = dataset())
        d->fetchMore(1024);
}

} // namespace lactora
