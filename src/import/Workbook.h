#pragma once

#include "Decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// A spreadsheet read into memory, whatever file it came from: sheets of rows of cells.
namespace lactora::sheets {

struct Cell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text;         // Text: as written; Number: the exact digits ("1250.5"); Date: ISO
    bool formula = false; // the value a formula gave (totals under an exported list)

    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty()); }
    // The number of a Number cell, exactly as the file keeps it.
    std::optional<Decimal> number() const;
    // The cell as a person reads it: text, the number without a float's tail, the date.
    QString display() const;

    static Cell ofText(const QString &t) { return {Kind::Text, t, false}; }
    static Cell ofNumber(const QString &digits) { return {Kind::Number, digits, false}; }
    static Cell ofDouble(double v);
    static Cell ofDate(const QDate &d) { return {Kind::Date, d.toString(Qt::ISODate), false}; }
};

struct Sheet {
    QString name;
    // rows[i] is the file's row i + 1; a row holds cells up to its last one written.
    QVector<QVector<Cell>> rows;
    Cell cell(int row, int column) const {
        return row < rows.size() && column < rows[row].size() ? rows[row][column] : Cell();
    }
};

struct Workbook {
    QVector<Sheet> sheets;
    QStringList sheetNames() const;
};

// Reads an .xlsx, .ods, .xls or .csv file (by its content, whatever its name). Throws
// lactora::Error with a Turkish message when the file cannot be read.
Workbook readWorkbook(const QString &path);

// The readers behind readWorkbook.
Workbook readXlsx(const QString &path);
Workbook readXls(const QString &path);
Workbook readOds(const QString &path);
// UTF-8 (with or without its mark) or, when the bytes are not UTF-8, Windows-1254; the
// separator is ";" or "," as the first line shows. One sheet named after the file.
Workbook readCsv(const QString &path);
Sheet parseCsv(const QByteArray &bytes, const QString &name);

// The date of a spreadsheet day number (1 = 1 January 1900, with its leap-year quirk).
QDate dateOfSerial(double serial);

} // namespace lactora::sheets
