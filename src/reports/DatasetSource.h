#pragma once

#include "DatasetModel.h"
#include "reportengine/DataSource.h"

#include <QPointer>

namespace lactora {

class Dataset;

// A report dataset: the engine's named view of a data source of the data modules. It
// reads the rows the dataset has and asks it for more as the report runs on.
class DatasetSource : public rpt::ReportDataSource {
public:
    void bind(DatasetModel *source);
    DatasetModel *source() const { return source_; }
    Dataset *dataset() const;

    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    int currentRow() const override;
    bool canFetchMore() const override;
    void fetchMore() override;

private:
    QPointer<DatasetModel> source_;
};

} // namespace lactora
