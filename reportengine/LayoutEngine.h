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

    // The same fill a few rows at a time, for callers that keep their event loop running meanwhile.
    // start() compiles the template (false with a message when it cannot be filled); step() fills about
    // rowBudget rows of the top-level data bands and returns true once the fill has ended; finished()
    // tells whether it ended well. With keepDraft, the counting pass of a report that prints the page
    // total lays its pages out too, with a mark in place of the total, so that they can be shown early.
    bool start(PreparedReport &out, bool keepDraft, QString *error = nullptr);
    bool step(int rowBudget);
    // Stops an unfinished fill; the report is left without pages.
    void cancel();
    bool isDone() const;
    bool finished(QString *error = nullptr) const;
    // While the counting pass runs, the pages in out are not final yet: they come from the next pass.
    bool isCounting() const;
    // The number of pages once known (0 before), taken from the counting pass while the last one runs.
    int pageTotal() const;
    int rowsDone() const;
    // Pages of the counting pass while the fill runs with keepDraft, else null.
    const PreparedReport *draft() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rpt
