/*
 * Writes one worksheet to an .xlsx file through libxlsxwriter, row by row from the top. The
 * constructor opens the workbook, setColumns writes the header and fixes the column formats,
 * addRow appends data, addFooter puts total formulas under it, and close finishes the file. The
 * next free row and the running sums and counts are shared by these steps, so they must be called
 * in that order. If the workbook or sheet cannot be created, the write methods skip their cells
 * and close reports the error.
 */
#include "XlsxSheet.h"

#include "Format.h"
#include <QDateTime>
#include <QHash>

#include <xlsxwriter.h>

namespace rpt {

namespace {

// An invalid date or time leaves its fields at zero, so a date alone becomes midnight of that day.
// Milliseconds go into the fractional seconds.
lxw_datetime toLxw(const QDate &d, const QTime &t) {
    lxw_datetime x{};
    if (d.isValid()) {
        x.year = d.year();
        x.month = d.month();
        x.day = d.day();
    }
    if (t.isValid()) {
        x.hour = t.hour();
        x.min = t.minute();
        x.sec = t.second() + t.msec() / 1000.0;
    }
    return x;
}

} // namespace

struct XlsxSheet::Impl {
    // What a cell is written with under one number format, bold or not: resolved once,
    // not per cell. Dates and times keep their own formats whatever the number format.
    struct CellFormats {
        lxw_format *number = nullptr, *date = nullptr, *time = nullptr, *dateTime = nullptr, *text = nullptr;
    };

    QString path;
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    QVector<Column> columns;
    // Running totals per set column, filled by put; addFooter stores them as the results of its
    // formulas.
    QVector<double> sums;
    QVector<int> counts;
    QHash<QString, lxw_format *> formats;
    QHash<QString, CellFormats> cellFormats;
    QVector<CellFormats> columnFormats; // of the set columns, not bold
    // The row just below the header, where the footer ranges begin.
    int firstDataRow = 0;
    // Set once by the constructor; the write methods test it before they touch the sheet.
    bool failed = false;

    // Returns null, the library's default format, when there is nothing to set. Otherwise each
    // combination is created once per workbook and shared; the key for bold "0.00" is "0.00|b".
    // The workbook owns the formats, so the pointers end with close.
    lxw_format *format(const QString &numberFormat, bool bold) {
        if (numberFormat.isEmpty() && !bold)
            return nullptr;
        const QString key = numberFormat + (bold ? QStringLiteral("|b") : QStringLiteral("|"));
        auto it = formats.constFind(key);
        if (it != formats.cend())
            return *it;
        lxw_format *f = workbook_add_format(book);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        formats.insert(key, f);
        return f;
    }

    // The reference points into the hash and may be lost at the next insertion, so use it at once
    // or copy it, as setColumns does.
    const CellFormats &formatsFor(const QString &numberFormat, bool bold) {
        const QString key = numberFormat + (bold ? QStringLiteral("|b") : QStringLiteral("|"));
        auto it = cellFormats.constFind(key);
        if (it == cellFormats.cend())
            it = cellFormats.insert(key,
                                    {format(numberFormat, bold), format(QStringLiteral("dd.mm.yyyy"), bold),
                                     format(QStringLiteral("hh:mm"), bold),
                                     format(QStringLiteral("dd.mm.yyyy hh:mm"), bold), format({}, bold)});
        return *it;
    }

    // Numbers (and their sums and counts for the footer), dates, times and text; nothing
    // for an empty value.
    void put(int row, int column, const QVariant &v, const CellFormats &f) {
        if (!v.isValid() || v.isNull())
            return;
        // Columns beyond those given to setColumns are written but not totalled.
        const bool counted = column < counts.size();
        switch (v.userType()) {
        case QMetaType::QDate: {
            lxw_datetime x = toLxw(v.toDate(), QTime());
            worksheet_write_datetime(sheet, row, column, &x, f.date);
            break;
        }
        case QMetaType::QTime:
            // A time is stored as a fraction of a day: 06:00 is 21600000 / 86400000 = 0.25.
            worksheet_write_number(sheet, row, column, v.toTime().msecsSinceStartOfDay() / 86400000.0,
                                   f.time);
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            lxw_datetime x = toLxw(dt.date(), dt.time());
            worksheet_write_datetime(sheet, row, column, &x, f.dateTime);
            break;
        }
        default:
            if (isNumberValue(v)) {
                const double n = v.toDouble();
                worksheet_write_number(sheet, row, column, n, f.number);
                if (counted)
                    sums[column] += n;
            } else {
                const QString text = v.userType() == QMetaType::Bool
                                         ? (v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır"))
                                         : v.toString();
                // Leaves before the count below, in step with COUNTA, which skips cells that were
                // never written.
                if (text.isEmpty())
                    return;
                // Excel allows at most 32767 characters in a cell; longer text is cut.
                const QByteArray utf8 = (text.size() > 32767 ? text.left(32767) : text).toUtf8();
                worksheet_write_string(sheet, row, column, utf8.constData(), f.text);
            }
        }
        if (counted)
            ++counts[column];
    }
};

XlsxSheet::XlsxSheet(const QString &path, const QString &sheetName) : d(std::make_unique<Impl>()) {
    d->path = path;
    // Rows go straight to the file: a sheet of any length costs one row of memory.
    lxw_workbook_options options{};
    // In this mode the library flushes a row once a later one is begun, so rows must be written in
    // ascending order; cells of an earlier row can no longer be added.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_FALSE;
    d->book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    // Excel limits sheet names to 31 characters. The library returns null for a name it rejects,
    // which counts as a failure below.
    if (d->book)
        d->sheet = workbook_add_worksheet(d->book, sheetName.left(31).toUtf8().constData());
    d->failed = !d->book || !d->sheet;
}

// Finishes the file if close was not called, but an error is then lost; call close to learn the
// result.
XlsxSheet::~XlsxSheet() {
    if (d->book)
        close();
}

// Takes zero-based indexes. Column letters have no zero digit, hence the c - 1 in each step: for
// column 27, c is 28 and gives B, then 1 gives A, so row 4 makes "AB5".
QString XlsxSheet::cellName(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// Writes the header at the current row and resets the totals, so it belongs before the first data
// row.
void XlsxSheet::setColumns(const QVector<Column> &columns, bool freezeHeader) {
    d->columns = columns;
    d->sums = QVector<double>(columns.size(), 0.0);
    d->counts = QVector<int>(columns.size(), 0);
    if (d->failed)
        return;
    d->columnFormats.clear();
    for (const Column &c : columns)
        d->columnFormats << d->formatsFor(c.numberFormat, false);
    lxw_format *bold = d->format({}, true);
    for (int c = 0; c < columns.size(); ++c) {
        worksheet_set_column(d->sheet, c, c, columns[c].width, nullptr);
        worksheet_write_string(d->sheet, row_, c, columns[c].header.toUtf8().constData(), bold);
    }
    // The split lies below the header, so the header and any rows above it stay in view.
    if (freezeHeader)
        worksheet_freeze_panes(d->sheet, row_ + 1, 0);
    ++row_;
    d->firstDataRow = row_;
}

// Does not move the next free row. A value under a set column also enters that column's sum and
// count.
void XlsxSheet::writeCell(int row, int column, const QVariant &v, const QString &numberFormat, bool bold) {
    if (d->failed)
        return;
    d->put(row, column, v, d->formatsFor(numberFormat, bold));
}

// Columns past the set ones get no number format. Bold rows are totalled like the others, and an
// empty value leaves its cell out while the row still advances.
void XlsxSheet::addRow(const QVector<QVariant> &values, bool bold) {
    for (int c = 0; !d->failed && c < values.size(); ++c) {
        const bool set = c < d->columnFormats.size();
        d->put(row_, c, values[c],
               set && !bold ? d->columnFormats[c]
                            : d->formatsFor(set ? d->columns[c].numberFormat : QString(), bold));
    }
    ++row_;
}

// The value is stored as the formula's result; the running sums and counts are left alone.
void XlsxSheet::writeFormula(int row, int column, const QString &formula, double value,
                             const QString &numberFormat, bool bold) {
    if (d->failed)
        return;
    worksheet_write_formula_num(d->sheet, row, column, formula.toUtf8().constData(),
                                d->format(numberFormat, bold), value);
}

// The argument is the number of rows kept in view: 3 freezes rows 0 to 2, and 0 does nothing.
void XlsxSheet::freezeRowsAbove(int row) {
    if (!d->failed && row > 0)
        worksheet_freeze_panes(d->sheet, row, 0);
}

void XlsxSheet::addFooter(const QVector<Footer> &footers, const QString &label) {
    if (d->failed)
        return;
    const int first = d->firstDataRow, last = row_ - 1;
    bool labelled = label.isEmpty();
    for (int c = 0; c < footers.size(); ++c) {
        if (footers[c] == Footer::None)
            continue;
        // With the header in row 0 and data in rows 1 to 3, column 1 gives "B2:B4".
        const QString range = cellName(first, c) + u':' + cellName(std::max(first, last), c);
        const bool sum = footers[c] == Footer::Sum;
        const QString formula = (sum ? QStringLiteral("=SUM(%1)") : QStringLiteral("=COUNTA(%1)")).arg(range);
        // A count is not in the column's unit, so it gets no number format, only bold.
        const QString format = sum && c < d->columns.size() ? d->columns[c].numberFormat : QString();
        // The value is stored beside the formula, for readers that do not calculate.
        const double value = last < first ? 0 : sum ? d->sums.value(c) : d->counts.value(c);
        worksheet_write_formula_num(d->sheet, row_, c, formula.toUtf8().constData(), d->format(format, true),
                                    value);
        // Column 0 holds a total of its own, which the label must not overwrite.
        if (c == 0)
            labelled = true;
    }
    if (!labelled)
        worksheet_write_string(d->sheet, row_, 0, label.toUtf8().constData(), d->format({}, true));
    ++row_;
}

bool XlsxSheet::close(QString *error) {
    if (!d->book) {
        if (error)
            *error = QStringLiteral("Dosya oluşturulamadı: %1").arg(d->path);
        return false;
    }
    const bool noSheet = !d->sheet;
    // Closing also frees the workbook, even on failure or without a sheet. The pointers are
    // cleared so that the destructor does not close it again.
    const lxw_error result = workbook_close(d->book);
    d->book = nullptr;
    d->sheet = nullptr;
    if (noSheet) {
        if (error)
            *error = QStringLiteral("Dosya oluşturulamadı: %1").arg(d->path);
        return false;
    }
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("Dosya yazılamadı: %1 (%2)")
                         .arg(d->path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace rpt
