/*
 * Turns an .xlsx workbook into the Workbook model by streaming the XML parts that ZipArchive
 * unpacks. The workbook part and its relationships give the sheets' order and places, the shared
 * strings are read once, and each sheet is then parsed against that one list. Missing positions
 * are filled by counting on from the previous row or cell. A file that is no zip archive, a
 * workbook without sheets and malformed sheet XML each end in an Error.
 */
#include "Error.h"
#include "Workbook.h"
#include "ZipArchive.h"

#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace lactora::sheets {

namespace {

QString unreadable(const QString &path) {
    return QStringLiteral("Excel dosyası okunamadı: %1").arg(QFileInfo(path).fileName());
}

// The text of a <si> or <is> element: its <t> runs, without phonetic readings.
QString richText(QXmlStreamReader &x) {
    // The name is copied into a string because the reader's view of it does not outlast the next
    // readNext().
    const QStringView end = x.name();
    const QString endName = end.toString();
    QString text;
    // Counts the open <rPh> elements; a <t> inside one is a reading aid and would otherwise double
    // the text.
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("rPh"))
            ++phonetic;
        else if (x.isEndElement() && x.name() == QLatin1String("rPh"))
            --phonetic;
        else if (x.isStartElement() && x.name() == QLatin1String("t") && phonetic == 0)
            text += x.readElementText();
        else if (x.isEndElement() && x.name() == endName)
            break;
    }
    return text;
}

// Cells refer to these strings by position, so an <si> without text must still add an empty entry.
// A workbook without this part gives an empty list, since the reader stops at once on empty data.
QStringList sharedStrings(const QByteArray &xml) {
    QStringList strings;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si"))
            strings << richText(x);
    }
    return strings;
}

// "BC12" -> column 54 (0-based); -1 without letters.
int columnOf(QStringView ref) {
    int column = 0, letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        // Letters act as base 26 digits counted from 1: for "BC", B gives 2, then C gives 2 * 26 +
        // 3 = 55, and the final subtraction makes it 54.
        column = column * 26 + (u - u'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : -1;
}

// The row number as written, counted from 1: "B7" gives 7. Without a number after the letters the
// result is -1.
int rowOf(QStringView ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    return ok ? r : -1;
}

// Walks the sheet once, keeping the current row and the next free column between elements. Only
// cells that hold something enlarge the sheet, so trailing blanks take no space.
Sheet readSheet(const QByteArray &xml, const QStringList &shared, const QString &name) {
    Sheet sheet;
    sheet.name = name;
    QXmlStreamReader x(xml);
    int rowIndex = -1;
    int nextColumn = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            // The row number may be left out, which toInt() turns into 0; the row then follows the
            // one before it. After row 5, index 4, such a row gets index 5.
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            nextColumn = 0;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = x.attributes();
        const QStringView ref = a.value(QLatin1String("r"));
        int column = ref.isEmpty() ? nextColumn : columnOf(ref);
        if (column < 0)
            column = nextColumn;
        // Reached only when a cell comes before the first <row>: its own reference then has to
        // supply the row.
        if (!ref.isEmpty() && rowIndex < 0)
            rowIndex = rowOf(ref) - 1;
        nextColumn = column + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        QString value;
        bool formula = false, hasValue = false;
        QString inlineText;
        bool hasInline = false;
        // Consumes the cell up to its closing tag, so the outer loop goes on with the next cell or
        // row.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == QLatin1String("c"))
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("f")) {
                // The formula's text is skipped; the cell takes the result stored beside it in <v>
                // and is only marked as calculated.
                formula = true;
                x.skipCurrentElement();
            } else if (x.name() == QLatin1String("v")) {
                value = x.readElementText();
                hasValue = true;
            } else if (x.name() == QLatin1String("is")) {
                inlineText = richText(x);
                hasInline = true;
            }
        }
        Cell cell;
        if (type == QLatin1String("s")) {
            // toInt() also gives 0 for a missing value, so hasValue keeps such a cell from showing
            // the first shared string. An index beyond the list gives empty text.
            const int i = value.toInt();
            cell = Cell::ofText(hasValue && i >= 0 && i < shared.size() ? shared[i] : QString());
        } else if (type == QLatin1String("inlineStr")) {
            cell = Cell::ofText(inlineText);
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            // Results of text formulas and error codes such as #DIV/0! stand in the cell itself,
            // not in the shared list.
            cell = Cell::ofText(value);
        } else if (type == QLatin1String("d")) {
            const QDate d = QDate::fromString(value.left(10), Qt::ISODate);
            cell = d.isValid() ? Cell::ofDate(d) : Cell::ofText(value);
        } else if (hasValue || hasInline) {
            // Cells of no type or of one not named above come here, so a true boolean arrives as
            // the number 1.
            cell = hasInline ? Cell::ofText(inlineText) : Cell::ofNumber(value.trimmed());
        }
        if (cell.kind == Cell::Kind::Empty)
            continue;
        cell.formula = formula;
        if (rowIndex < 0)
            rowIndex = 0;
        // Rows left out of the XML are added as empty ones, which keeps indexes equal to the
        // sheet's own row numbers less one.
        if (sheet.rows.size() <= rowIndex)
            sheet.rows.resize(rowIndex + 1);
        QVector<Cell> &row = sheet.rows[rowIndex];
        if (row.size() <= column)
            row.resize(column + 1);
        row[column] = cell;
    }
    // atEnd() is also true after a parse error, so broken XML ends the loops quietly and has to be
    // asked for here.
    if (x.hasError())
        throw Error(QStringLiteral("Excel sayfası okunamadı: %1").arg(name), x.errorString());
    return sheet;
}

// The sheets in the workbook's order: names and their parts in the archive.
QVector<QPair<QString, QString>> sheetParts(const QByteArray &workbook, const QByteArray &rels) {
    QHash<QString, QString> targets;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            // Relative targets start from the xl folder, absolute ones from the archive's root:
            // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
            // "xl/worksheets/sheet1.xml".
            QString target = r.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/'))
                target = target.mid(1);
            else
                target = QStringLiteral("xl/") + target;
            targets.insert(r.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    QVector<QPair<QString, QString>> parts;
    QXmlStreamReader w(workbook);
    while (!w.atEnd()) {
        w.readNext();
        if (!w.isStartElement() || w.name() != QLatin1String("sheet"))
            continue;
        QString id;
        // name() leaves out the namespace prefix, so r:id is found whatever prefix the file uses;
        // sheetId is a different name and does not match.
        for (const QXmlStreamAttribute &a : w.attributes())
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        // A sheet whose relationship is not found is left out of the list.
        const QString target = targets.value(id);
        if (!target.isEmpty())
            parts << qMakePair(w.attributes().value(QLatin1String("name")).toString(), target);
    }
    return parts;
}

} // namespace

Workbook readXlsx(const QString &path) {
    ZipArchive zip;
    if (!zip.open(path))
        throw Error(unreadable(path), QStringLiteral("Dosya bir zip arşivi olarak açılamadı."));
    const auto parts = sheetParts(zip.part(QStringLiteral("xl/workbook.xml")),
                                  zip.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    if (parts.isEmpty())
        throw Error(unreadable(path), QStringLiteral("Çalışma kitabında sayfa yok."));
    const QStringList shared = sharedStrings(zip.part(QStringLiteral("xl/sharedStrings.xml")));
    Workbook book;
    // A part the archive cannot supply comes back empty, which the XML reader counts as an error,
    // so readSheet throws rather than adding a blank sheet.
    for (const auto &[name, target] : parts)
        book.sheets << readSheet(zip.part(target), shared, name);
    return book;
}

} // namespace lactora::sheets
