/*
 * Loads an old binary Excel workbook through FreeXL into the Workbook model. One handle is opened,
 * then each sheet in turn is made the active one, measured and read cell by cell through cellOf.
 * Failure to open the file, count its sheets, or select or measure one ends the reading with an
 * Error, while a single cell that cannot be read is passed over.
 */
#include "Error.h"
#include "Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace lactora::sheets {

namespace {

// Closes the handle however the reading ends.
struct Handle {
    const void *h = nullptr;
    ~Handle() {
        if (h)
            freexl_close(h);
    }
};

Cell cellOf(const FreeXL_CellValue &v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return Cell::ofNumber(QString::number(v.value.int_value));
    case FREEXL_CELL_DOUBLE:
        return Cell::ofDouble(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return Cell::ofText(QString::fromUtf8(v.value.text_value));
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: {
        // FreeXL hands dates over as text, with the ISO day in the first ten characters:
        // "2024-03-05 14:30:00" keeps only its day. Text that gives no valid day stays text, so
        // nothing is lost.
        const QString text = QString::fromUtf8(v.value.text_value);
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? Cell::ofDate(d) : Cell::ofText(text);
    }
    default:
        return {};
    }
}

} // namespace

Workbook readXls(const QString &path) {
    const QString failed =
        QStringLiteral("Excel 97-2003 dosyası okunamadı: %1").arg(QFileInfo(path).fileName());
    Handle x;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &x.h);
    if (opened != FREEXL_OK)
        throw Error(failed, QStringLiteral("freexl: %1").arg(opened));
    unsigned int count = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw Error(failed);
    Workbook book;
    for (unsigned short s = 0; s < count; ++s) {
        Sheet sheet;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(x.h, s, &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // Dimensions and cell values are asked of the active sheet, so the selection has to come
        // first.
        if (freexl_select_active_worksheet(x.h, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(x.h, &rows, &columns) != FREEXL_OK)
            throw Error(failed, QStringLiteral("Sayfa: %1").arg(sheet.name));
        // Each row exists from the start, so a blank row keeps its place and later rows their
        // numbers.
        sheet.rows.resize(int(rows));
        for (unsigned int r = 0; r < rows; ++r) {
            QVector<Cell> &row = sheet.rows[int(r)];
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                    continue;
                const Cell cell = cellOf(v);
                if (cell.kind == Cell::Kind::Empty)
                    continue;
                // A row reaches only to its last filled cell: a first value in column 3 makes four
                // cells, the three before it default ones.
                if (row.size() <= c)
                    row.resize(c + 1);
                row[c] = cell;
            }
        }
        book.sheets << sheet;
    }
    return book;
}

} // namespace lactora::sheets
