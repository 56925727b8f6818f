#pragma once

#include "DataSource.h"
#include "PreparedReport.h"
#include "TemplateModel.h"

#include <QHash>
#include <functional>
#include <memory>

namespace rpt {

// The host answers variables the report cannot resolve itself; false leaves the name unanswered.
using VariableCallback = std::function<bool(const QString &name, QVariant &value)>;
// Called now and then while a report is filled; returning false cancels.
using ProgressCallback = std::function<bool(int rowsDone, int rowsExpected, int pages)>;
// Bound data sources by name, keys in lower case.
using DataSourceMap = QHash<QString, ReportDataSource *>;

class LayoutEngine {
public:
    LayoutEngine(const ReportTemplate &tmpl, const DataSourceMap &sources, VariableCallback variables = {},
                 ProgressCallback progress = {});
    ~LayoutEngine();

    // Fills the template into pages; false with a message when the template cannot be filled or the
    // run was cancelled.
    bool run(PreparedReport &out, QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rpt
