#pragma once

#include "PreparedReport.h"

#include <vector>

namespace rpt {

// The text of a page as rows of cells, for exports that have no notion of free placement.
struct GridCell {
    PreparedItem item;
    int column = 0;          // in the report's ColumnGrid; 0 for rows without a grid
    QString oneLine() const; // line breaks as blanks
    bool isEmpty() const;    // no text but blanks: an empty memo printed for its frame or fill
};

struct GridRow {
    double top = 0;
    std::vector<GridCell> cells; // left to right
};

// The columns of a whole report, shared by every page, so that a column of the report stays one
// column of a sheet and one field of a CSV row whatever cells are empty. The memos of the data rows
// and group headers set the columns (the header memos share their left edges); the memos of titles,
// headers and footers add a column only where no such column lies, so that a date or a page number
// printed at the right of a title does not split a column of the table.
class ColumnGrid {
public:
    explicit ColumnGrid(const PreparedReport &r);
    // The column an item starts on, or else the one its text is aligned to: the right end of
    // right-aligned text, the middle of centred text.
    int columnOf(const PreparedItem &item, Qt::Alignment align) const;

private:
    struct Column {
        double left, right;
    };
    std::vector<Column> columns_; // by left edge
};

// Every non-empty text of the page, each item its own cell, for exports that place text where it
// was printed.
std::vector<GridRow> pageRows(const PreparedPage &page);

// The page as rows of the grid's columns: one cell per column a row uses, in column order. Empty
// memos that were printed (framed or filled) keep their column as empty cells; texts that meet in
// one column share its cell. Rows without any text are left out.
std::vector<GridRow> pageTable(const PreparedReport &r, const PreparedPage &page, const ColumnGrid &grid);

} // namespace rpt
