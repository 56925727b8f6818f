#pragma once

#include "PreparedReport.h"

#include <vector>

namespace rpt {

// The text of a page as rows of cells, for exports that have no notion of free placement.
struct GridCell {
    PreparedItem item;
    QString oneLine() const; // line breaks as blanks
};

struct GridRow {
    double top = 0;
    std::vector<GridCell> cells; // left to right
};

std::vector<GridRow> pageRows(const PreparedPage &page);

} // namespace rpt
