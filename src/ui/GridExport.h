#pragma once

#include <QString>

namespace lactora::ui {

class DataGrid;

// A grid's rows as an Excel workbook (.xlsx): the shown columns with their captions, the
// rows that pass the search row, in the grid's order; numbers as numbers in the column's
// format, dates as dates, the footer's sums and counts as formulas, the header row kept
// in view. Returns the rows written, or -1 with the reason in `error`.
int exportGridToXlsx(DataGrid &grid, const QString &path, QString *error = nullptr);

// The Excel number format of a number with that many decimals ("#,##0.00").
QString excelNumberFormat(int decimals);

} // namespace lactora::ui
