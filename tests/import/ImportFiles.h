/*
 * Turns rows of QVariant cells into files on disk, so that one list can be tried as an Excel
 * workbook, an OpenDocument spreadsheet or delimited text. The type held in each variant decides
 * how its cell is written, and empty cells keep their column in all three formats. The spreadsheet
 * writers take named sheets, the text writer a single list of rows. writeOds builds its XML as a
 * string and packs it with storedZip; writeCsv joins lines from csvLine and, on request, encodes
 * them with toWindows1254.
 */
#pragma once

// Producers' lists as a business keeps them, written by the tests themselves: Excel
// workbooks through libxlsxwriter, text files in UTF-8 and Windows-1254.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <xlsxwriter.h>
#include <zlib.h>

namespace lactora::test {

using SheetRows = QVector<QVariantList>;

// A workbook with the given sheets, in order. QString cells become shared strings,
// numbers numbers, QDate a date cell; a QString starting with "=" is a formula.
inline bool writeXlsx(const QString &path, const QVector<QPair<QString, SheetRows>> &sheets) {
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_format *date = workbook_add_format(book);
    // A workbook stores a date as a plain number; only this format lets a reader tell it from a
    // quantity.
    format_set_num_format(date, "dd.mm.yyyy");
    for (const auto &[name, rows] : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(book, name.toUtf8().constData());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant &v = rows[r][c];
                // Nothing is written, but the column index still advances: a row of "A", null, 5
                // fills columns 0 and 2.
                if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    continue;
                if (v.typeId() == QMetaType::QDate) {
                    const QDate d = v.toDate();
                    lxw_datetime x{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, r, c, &x, date);
                } else if (v.typeId() == QMetaType::QString && v.toString().startsWith(u'=')) {
                    // The library does not calculate; it stores the given 3 as the result. A
                    // reader that trusts stored results sees 3 whatever the formula says, so =1+2
                    // is consistent and =2+2 is not.
                    worksheet_write_formula_num(ws, r, c, v.toString().toUtf8().constData(), nullptr, 3);
                } else if (v.typeId() == QMetaType::QString) {
                    worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
                } else {
                    worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
                }
            }
        }
    }
    // The file is produced here, and the workbook is freed together with its sheets and format, so
    // none of them may be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

inline QString csvLine(const QVariantList &cells, QChar sep) {
    QStringList out;
    for (const QVariant &v : cells) {
        QString t =
            v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd.MM.yyyy")) : v.toString();
        // With a semicolon as separator, the cell A "B"; C becomes "A ""B""; C". Inner quotes are
        // doubled before the outer pair is added, otherwise the outer pair would be doubled too.
        if (t.contains(sep) || t.contains(u'"'))
            t = u'"' + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        out << t;
    }
    return out.join(sep);
}

// The Turkish letters of Windows-1254; the rest of the tests' texts is ASCII.
inline QByteArray toWindows1254(const QString &text) {
    QByteArray out;
    for (const QChar c : text) {
        // The two tables are parallel: ğ is at index 6 and takes bytes[6], 0xF0. A letter added to
        // one needs its byte at the same place in the other. Other characters outside ASCII become
        // a question mark.
        static const QString letters = QStringLiteral("çÇöÖüÜğĞıİşŞ");
        static const char bytes[] = "\xE7\xC7\xF6\xD6\xFC\xDC\xF0\xD0\xFD\xDD\xFE\xDE";
        const qsizetype i = letters.indexOf(c);
        out += i >= 0 ? bytes[i] : char(c.unicode() < 128 ? c.unicode() : '?');
    }
    return out;
}

inline bool writeCsv(const QString &path, const SheetRows &rows, QChar sep, bool windows1254) {
    QString text;
    for (const QVariantList &r : rows)
        text += csvLine(r, sep) + QStringLiteral("\r\n");
    // Opened without the text flag, so the line ends written above stay as they are on every
    // platform.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The byte order mark belongs to the UTF-8 branch alone, since + binds tighter than the
    // conditional.
    f.write(windows1254 ? toWindows1254(text) : QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    return true;
}

// A zip archive of stored (uncompressed) parts, in the given order.
inline QByteArray storedZip(const QVector<QPair<QString, QByteArray>> &parts) {
    // The central directory repeats each part's header data and adds its offset, so it is
    // collected alongside and appended once all parts are written.
    QByteArray out, directory;
    // Appends the low byte first, as zip requires: 0x0102 in two bytes gives 02 01.
    const auto le = [](QByteArray &b, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    for (const auto &[name, data] : parts) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
        // Taken before the header is added, so it points at the header itself. In writeOds the
        // first part has offset 0 and the second 84: 30 bytes of header, 8 of name and 46 of data.
        const quint32 offset = quint32(out.size());
        le(out, 0x04034b50, 4);
        // Method 0 means stored. The fixed date 0x21 is 1 January 1980, so equal input gives equal
        // bytes.
        le(out, 20, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0x21, 2);
        // The size appears twice, as compressed and as original size, which are equal for stored
        // data.
        le(out, crc, 4), le(out, quint32(data.size()), 4), le(out, quint32(data.size()), 4);
        le(out, quint32(n.size()), 2), le(out, 0, 2);
        out += n + data;
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2), le(directory, 20, 2), le(directory, 0, 2), le(directory, 0, 2);
        le(directory, 0, 2), le(directory, 0x21, 2);
        le(directory, crc, 4), le(directory, quint32(data.size()), 4), le(directory, quint32(data.size()), 4);
        le(directory, quint32(n.size()), 2), le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 2);
        le(directory, 0, 2), le(directory, 0, 4), le(directory, offset, 4);
        directory += n;
    }
    // The end record needs the place where the directory starts, so it is noted before the
    // directory is appended.
    const quint32 at = quint32(out.size());
    out += directory;
    le(out, 0x06054b50, 4), le(out, 0, 2), le(out, 0, 2);
    le(out, quint32(parts.size()), 2), le(out, quint32(parts.size()), 2);
    le(out, quint32(directory.size()), 4), le(out, at, 4), le(out, 0, 2);
    return out;
}

// An OpenDocument spreadsheet as an office suite writes one: typed cells, a formula, and
// the empty rest of the sheet as one repeated row.
inline bool writeOds(const QString &path, const QVector<QPair<QString, SheetRows>> &sheets) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                 "office:version=\"1.2\"><office:body><office:spreadsheet>");
    for (const auto &[name, rows] : sheets) {
        xml += QStringLiteral("<table:table table:name=\"%1\">").arg(name.toHtmlEscaped());
        for (const QVariantList &row : rows) {
            xml += QStringLiteral("<table:table-row>");
            for (const QVariant &v : row) {
                // Escaped once for all branches, so a formula containing < or & also stays valid
                // inside its attribute.
                const QString t = v.toString().toHtmlEscaped();
                // Cells here have no coordinates, only their order, so an empty one must still be
                // written or those after it would move left.
                if (v.isNull() || t.isEmpty())
                    xml += QStringLiteral("<table:table-cell/>");
                else if (v.typeId() == QMetaType::QDate)
                    xml += QStringLiteral(
                               "<table:table-cell office:value-type=\"date\" office:date-value=\"%1\">"
                               "<text:p>%2</text:p></table:table-cell>")
                               .arg(v.toDate().toString(Qt::ISODate), v.toDate().toString("dd.MM.yyyy"));
                else if (v.typeId() == QMetaType::QString && t.startsWith(u'='))
                    xml += QStringLiteral(
                               "<table:table-cell table:formula=\"of:%1\" office:value-type=\"float\" "
                               "office:value=\"3\"><text:p>3</text:p></table:table-cell>")
                               .arg(t);
                else if (v.typeId() == QMetaType::QString)
                    xml += QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                                          "</table:table-cell>")
                               .arg(t);
                else
                    xml += QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\">"
                                          "<text:p>%1</text:p></table:table-cell>")
                               .arg(t);
            }
            xml += QStringLiteral("</table:table-row>");
        }
        // A reader that expanded the repeats literally would create 1,073,152,000 empty cells for
        // each sheet.
        xml += QStringLiteral("<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
                              "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>");
    }
    xml += QStringLiteral("</office:spreadsheet></office:body></office:document-content>");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The mimetype part has to come first and uncompressed, so that programs can recognise the
    // format from the first bytes of the file.
    f.write(storedZip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                       {QStringLiteral("content.xml"), xml.toUtf8()}}));
    return true;
}

} // namespace lactora::test
