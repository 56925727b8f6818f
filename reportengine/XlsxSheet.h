#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace rpt {

// One worksheet written straight into an .xlsx file, row after row (nothing is kept in
// memory but the current row): Turkish texts, numbers as numbers in a number format,
// dates as dates, bold where asked, and an optional frozen header row.
class XlsxSheet {
public:
    struct Column {
        QString header;
        double width = 12; // characters
        // Number format of the column's numbers ("#,##0.00"); empty: "General".
        QString numberFormat;
    };
    enum class Footer { None, Sum, Count };

    XlsxSheet(const QString &path, const QString &sheetName = QStringLiteral("Rapor"));
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    // Sets the columns and writes their headers (bold) as the first row, kept in view.
    void setColumns(const QVector<Column> &columns, bool freezeHeader = true);
    // A value per column: numbers (Decimal, integers, doubles) as numbers in the column's
    // format, QDate and QDateTime as dates, QTime as a time, the rest as text.
    void addRow(const QVector<QVariant> &values, bool bold = false);
    // A cell of the current row position, for sheets without fixed columns: a number in
    // `numberFormat`, dates and times in their own formats.
    void writeCell(int row, int column, const QVariant &value, const QString &numberFormat = {},
                   bool bold = false);
    // Under the data rows: the sum (or the count of non-empty cells) of each column given,
    // as formulas over the rows written, with `label` in the first column.
    void addFooter(const QVector<Footer> &footers, const QString &label = {});
    // A formula ("=SUM(B2:B9)") with the value it gives, for readers that do not calculate.
    void writeFormula(int row, int column, const QString &formula, double value,
                      const QString &numberFormat = {}, bool bold = false);
    // Keeps the rows above `row` in view while scrolling.
    void freezeRowsAbove(int row);
    int rowsWritten() const { return row_; }

    // Writes the file; false with the reason when it could not be written.
    bool close(QString *error = nullptr);

    // A cell reference such as "C7" (0-based row and column).
    static QString cellName(int row, int column);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int row_ = 0;
};

} // namespace rpt
