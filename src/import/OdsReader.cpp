/*
 * Reads an OpenDocument spreadsheet by streaming content.xml out of the zip archive, one sheet for
 * each table element. A single XML reader is passed down from table to row to cell, and each level
 * must consume its own element completely so that the level above continues at the right place.
 * Repeated cells and rows are expanded only where they hold content.
 */
#include "Error.h"
#include "Workbook.h"
#include "ZipArchive.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace lactora::sheets {

namespace {

// Repeats beyond this are the empty rest of a sheet, written as one repeated element.
constexpr int kMaxRepeat = 1000;

// A missing, unreadable or zero count reads as 1, because the element itself stands for one
// occurrence.
int repeatOf(const QXmlStreamAttributes &a, QLatin1String name) {
    const int n = a.value(name).toInt();
    return n > 1 ? n : 1;
}

// The text of a cell: its paragraphs, with their spans and spaces.
QString cellText(QXmlStreamReader &x) {
    QStringList paragraphs;
    QString current;
    // Starts at 1 for the cell element the reader already stands on, so the loop ends exactly on
    // that cell's end tag.
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            // Clearing here discards white space between paragraphs, which also arrives as
            // characters.
            if (x.name() == QLatin1String("p"))
                current.clear();
            else if (x.name() == QLatin1String("s"))
                current += QString(repeatOf(x.attributes(), QLatin1String("text:c")), u' ');
            else if (x.name() == QLatin1String("tab"))
                current += u'\t';
        } else if (x.isEndElement()) {
            --depth;
            if (x.name() == QLatin1String("p"))
                paragraphs << current;
        } else if (x.isCharacters()) {
            current += x.text();
        }
    }
    return paragraphs.join(u'\n');
}

// Every branch moves the reader to the cell's end tag, by skipping or through cellText; readTable
// relies on this to find the next cell. Attributes are copied first, as they are lost once the
// reader advances.
Cell readCell(QXmlStreamReader &x) {
    const QXmlStreamAttributes a = x.attributes();
    const QStringView type = a.value(QLatin1String("office:value-type"));
    const bool formula = a.hasAttribute(QLatin1String("table:formula"));
    Cell cell;
    if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
        type == QLatin1String("currency")) {
        // The stored value is used, not the displayed text, which depends on the cell's format and
        // locale.
        cell = Cell::ofNumber(a.value(QLatin1String("office:value")).toString());
        x.skipCurrentElement();
    } else if (type == QLatin1String("date")) {
        // Only the date part is parsed: "2024-05-01T10:30:00" is cut to "2024-05-01".
        const QDate d =
            QDate::fromString(a.value(QLatin1String("office:date-value")).left(10).toString(), Qt::ISODate);
        // Called even when the date is valid, because it also consumes the element.
        const QString shown = cellText(x);
        cell = d.isValid() ? Cell::ofDate(d) : Cell::ofText(shown);
    } else if (type == QLatin1String("boolean")) {
        cell = Cell::ofNumber(a.value(QLatin1String("office:boolean-value")) == QLatin1String("true")
                                  ? QStringLiteral("1")
                                  : QStringLiteral("0"));
        x.skipCurrentElement();
    } else {
        const QString text = cellText(x);
        if (!text.isEmpty() || !type.isEmpty())
            cell = Cell::ofText(text);
    }
    cell.formula = formula && cell.kind != Cell::Kind::Empty;
    return cell;
}

Sheet readTable(QXmlStreamReader &x) {
    Sheet sheet;
    sheet.name = x.attributes().value(QLatin1String("table:name")).toString();
    int row = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == QLatin1String("table"))
            break;
        // Rows are looked for at any depth, so those wrapped in header or group elements are found
        // too.
        if (!x.isStartElement() || x.name() != QLatin1String("table-row"))
            continue;
        const int rows = repeatOf(x.attributes(), QLatin1String("table:number-rows-repeated"));
        QVector<Cell> cells;
        int column = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == QLatin1String("table-row"))
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() != QLatin1String("table-cell") && x.name() != QLatin1String("covered-table-cell")) {
                x.skipCurrentElement();
                continue;
            }
            const int repeat = repeatOf(x.attributes(), QLatin1String("table:number-columns-repeated"));
            const Cell cell = readCell(x);
            if (cell.kind != Cell::Kind::Empty) {
                const int times = std::min(repeat, kMaxRepeat);
                // Resizing fills skipped columns with empty cells. A value, three empty cells and
                // another value put the second at column 4; trailing empty cells are never stored.
                cells.resize(column + times);
                for (int i = 0; i < times; ++i)
                    cells[column + i] = cell;
            }
            // Advances by the full repeat, not the capped one, so cells after a long run keep
            // their true column.
            column += repeat;
        }
        bool any = false;
        for (const Cell &c : cells)
            any = any || c.kind != Cell::Kind::Empty;
        if (any) {
            // As with columns, a row that has content also fills in the blank rows before it,
            // while blank rows at the end add nothing.
            const int times = std::min(rows, kMaxRepeat);
            sheet.rows.resize(row + times);
            for (int i = 0; i < times; ++i)
                sheet.rows[row + i] = cells;
        }
        row += rows;
    }
    return sheet;
}

} // namespace

Workbook readOds(const QString &path) {
    const QString failed =
        QStringLiteral("OpenDocument tablosu okunamadı: %1").arg(QFileInfo(path).fileName());
    ZipArchive zip;
    if (!zip.open(path))
        throw Error(failed, QStringLiteral("Dosya bir zip arşivi olarak açılamadı."));
    QXmlStreamReader x(zip.part(QStringLiteral("content.xml")));
    Workbook book;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("table"))
            book.sheets << readTable(x);
    }
    // A missing or broken content.xml ends up here, and so does a document without any table.
    if (x.hasError() || book.sheets.isEmpty())
        throw Error(failed, x.errorString());
    return book;
}

} // namespace lactora::sheets
