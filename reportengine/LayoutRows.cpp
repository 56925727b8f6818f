// Data bands filled row by row, with their headers, footers and group bands.
#include "LayoutEngine_p.h"

namespace rpt {

using namespace layout;

bool LayoutEngine::Impl::rowExists(const CBand &b, int row) {
    if (b.ds)
        return b.ds->hasRow(row);
    if (b.hasDataSetName)
        return false; // a dataset the host did not bind has no rows
    return row < b.rowCount;
}

// One value per group header, outermost first. The conditions read fields of the row in force, so
// setRow must have been called before.
QStringList LayoutEngine::Impl::groupValues(const DataGroup &g) {
    QStringList vals;
    for (int gh : g.groupHeaders)
        vals << defaultText(cp->bands[gh].condition.evaluate(*this));
    return vals;
}

void LayoutEngine::Impl::setRow(ReportDataSource *ds, int row) {
    if (ds)
        rowOverride.insert(ds, row);
}

void LayoutEngine::Impl::reportProgress() {
    // Asks the host once every 256 finished rows; a false answer makes the next stepGroup stop.
    if (progress && (rowsDone % 256) == 0 && !progress(rowsDone, rowsExpected, pageNo))
        cancelled = true;
}

// False when the band has no rows: then there is nothing to step or end.
bool LayoutEngine::Impl::beginGroup(int gi, bool topLevel, GroupRun &r) {
    DataGroup &g = cp->groups[gi];
    CBand &band = cp->bands[g.band];
    ReportDataSource *ds = band.ds;
    if (!rowExists(band, 0))
        return false;
    r = GroupRun{};
    r.group = gi;
    r.topLevel = topLevel;
    r.ds = ds;
    // An enclosing group may already have placed this dataset on a row; endGroup puts that row
    // back.
    r.hadOverride = ds && rowOverride.contains(ds);
    r.savedRow = r.hadOverride ? rowOverride.value(ds) : -1;
    resetAggregates(Reset::Group, gi);
    g.line = 0;
    if (topLevel)
        rowsExpected = ds ? ds->rowCount() : band.rowCount;
    printBand(g.header);
    // Pushed after the header is printed, so a page begun during that printing does not print the
    // same header again from newPage.
    active.push_back(gi);
    return true;
}

// Fills one row; false when there are no more rows or the fill was cancelled.
bool LayoutEngine::Impl::stepGroup(GroupRun &r) {
    DataGroup &g = cp->groups[r.group];
    const CBand &band = cp->bands[g.band];
    ReportDataSource *ds = r.ds;
    const int row = r.row;
    if (cancelled || !rowExists(band, row))
        return false;
    const int levels = int(g.groupHeaders.size());
    setRow(ds, row);
    const QStringList vals = groupValues(g);
    int start = 0;
    if (row > 0) {
        // levels means that no value changed. Going from A/x to A/y gives start 1: only the inner
        // footer and header print, while a change of A gives 0 and closes both.
        start = levels;
        for (int l = 0; l < levels; ++l)
            if (vals[l] != r.prev[l]) {
                start = l;
                break;
            }
        if (start < levels) {
            // Footers belong to the group that ends, so they read the previous row, and they close
            // from the innermost level outwards.
            setRow(ds, row - 1);
            for (int l = levels - 1; l >= start; --l)
                printBand(g.groupFooters[l]);
            setRow(ds, row);
        }
    }
    for (int l = start; l < levels; ++l) {
        resetAggregates(Reset::GroupLevel, r.group, l);
        printBand(g.groupHeaders[l]);
    }
    r.prev = vals;
    g.line = row + 1;
    printBand(g.band, true);
    // Each detail group runs from its first row to its last for this one master row.
    for (int d : g.details)
        runGroup(d, false);
    if (r.topLevel) {
        ++rowsDone;
        // The source may report more rows as it is read, so the expected total grows with it.
        if (ds && ds->rowCount() > rowsExpected)
            rowsExpected = ds->rowCount();
        reportProgress();
    }
    ++r.row;
    return true;
}

void LayoutEngine::Impl::endGroup(GroupRun &r) {
    DataGroup &g = cp->groups[r.group];
    ReportDataSource *ds = r.ds;
    // r.row is one past the last row filled; the closing footers must read that last row.
    setRow(ds, r.row - 1);
    for (int l = int(g.groupHeaders.size()) - 1; l >= 0; --l)
        printBand(g.groupFooters[l]);
    // Popped before the group's footer, so a page begun while it prints does not repeat this
    // group's headers.
    active.pop_back();
    printBand(g.footer);
    if (ds) {
        if (r.hadOverride)
            rowOverride.insert(ds, r.savedRow);
        else
            rowOverride.remove(ds);
    }
}

void LayoutEngine::Impl::runGroup(int gi, bool topLevel) {
    GroupRun r;
    if (!beginGroup(gi, topLevel, r))
        return;
    while (stepGroup(r)) {
    }
    endGroup(r);
}

} // namespace rpt
