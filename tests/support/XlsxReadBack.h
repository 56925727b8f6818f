/*
 * Extracts single parts of the workbook with xlsxPart() and parses them as XML streams. readXlsx()
 * first loads the shared strings and the style formats into lists, because the sheet's cells refer
 * to both by index, and then fills the book from the sheet. evaluateSum() works on the finished
 * book, so a test can set a SUM formula against the values it covers.
 */
#pragma once

// Reads an .xlsx file back for checks: the first sheet's cells (type, value, formula and
// number format) and whether its header row is frozen. The file is opened with `unzip`.
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cmath>

namespace lactora::test {

struct XlsxCell {
    QString type; // "n" number, "s" or "inlineStr" text, "str" formula text
    QString value;
    QString formula; // without "="
    QString numberFormat;
    bool isText() const { return type == QLatin1String("s") || type == QLatin1String("inlineStr"); }
    double number() const { return value.toDouble(); }
};

// When ok is false the rest keeps its defaults. cell() gives an empty string for a reference that
// is not in the sheet, just as for an empty cell.
struct XlsxBook {
    bool ok = false;
    QMap<QString, XlsxCell> cells; // by reference, "B7"
    bool frozenHeader = false;     // exactly the first row
    int frozenRows = 0;
    int lastRow = 0; // 1-based
    QString cell(const QString &ref) const { return cells.value(ref).value; }
};

// The sum a "SUM(B3:B4,B7)" formula gives over the book's number cells (one column per
// range); NaN for another formula.
inline double evaluateSum(const XlsxBook &book, const QString &formula) {
    static const QRegularExpression call(QStringLiteral("^SUM\\((.*)\\)$"));
    // Groups 1 and 2 are the column and row of the first cell, 3 and 4 those of the end cell,
    // empty for a single cell. References with $ or a sheet name do not match.
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)(?::([A-Z]+)(\\d+))?$"));
    const QRegularExpressionMatch m = call.match(formula);
    if (!m.hasMatch())
        return std::nan("");
    double total = 0;
    // "SUM(B3:B4,B7)" is split into "B3:B4" and "B7". With 2, 3 and 5 in those cells the total is
    // 10.
    for (const QString &range : m.captured(1).split(QLatin1Char(','))) {
        const QRegularExpressionMatch r = ref.match(range);
        // A range across columns, such as B3:C4, gives NaN instead of a partial sum.
        if (!r.hasMatch() || (r.capturedLength(3) && r.captured(3) != r.captured(1)))
            return std::nan("");
        // A single cell is a range of one row: B7 gives first = last = 7.
        const int first = r.captured(2).toInt(), last = r.capturedLength(4) ? r.captured(4).toInt() : first;
        for (int row = first; row <= last; ++row) {
            const XlsxCell c = book.cells.value(r.captured(1) + QString::number(row));
            // Text and missing cells add nothing, since a missing one comes back with an empty
            // type. A formula cell counts by its stored value and is not evaluated.
            if (c.type == QLatin1String("n") && !c.value.isEmpty())
                total += c.number();
        }
    }
    return total;
}

// With -p unzip writes the part to standard output, so no file is left behind. The result is empty
// when unzip cannot start, takes over a minute, or finds no such part.
inline QByteArray xlsxPart(const QString &path, const QString &part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    if (!unzip.waitForFinished(60000))
        return {};
    return unzip.readAllStandardOutput();
}

inline XlsxBook readXlsx(const QString &path) {
    XlsxBook book;
    const QByteArray sheet = xlsxPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Without the first sheet there is nothing to check. The other parts may be absent: an empty
    // document ends its parse loop at once and leaves the list empty.
    if (sheet.isEmpty())
        return book;
    book.ok = true;

    QStringList shared;
    {
        QXmlStreamReader x(xlsxPart(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                // Rich text splits one string into several t elements, which are joined here: "Sü"
                // and "t" become "Süt".
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // Appended even when empty, because cells find their string by its position in
                // this list.
                shared << current;
                inSi = false;
            }
        }
    }
    // Number formats of the cell styles; the built-in ones by their number.
    QMap<int, QString> formats = {{0, QString()},
                                  {1, QStringLiteral("0")},
                                  {2, QStringLiteral("0.00")},
                                  {3, QStringLiteral("#,##0")},
                                  {4, QStringLiteral("#,##0.00")}};
    QStringList styleFormats;
    {
        QXmlStreamReader x(xlsxPart(path, QStringLiteral("xl/styles.xml")));
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            // Custom formats stand before cellXfs in the styles part, so they are in the map by
            // the time an xf looks one up.
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                formats.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                               x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                styleFormats << formats.value(x.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }

    QXmlStreamReader x(sheet);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("pane")) {
            // A pane that is merely split is ignored and leaves frozenRows at 0.
            if (x.attributes().value(QLatin1String("state")) == QLatin1String("frozen"))
                book.frozenRows = x.attributes().value(QLatin1String("ySplit")).toInt();
            book.frozenHeader = book.frozenRows == 1;
        } else if (x.name() == QLatin1String("row")) {
            // Rows count by their own number, so gaps do not matter: rows 1, 2 and 9 give 9.
            book.lastRow = std::max(book.lastRow, x.attributes().value(QLatin1String("r")).toInt());
        } else if (x.name() == QLatin1String("c")) {
            XlsxCell c;
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            // The format leaves out the type attribute for numbers, which is why a missing one
            // means "n".
            c.type = x.attributes().hasAttribute(QLatin1String("t"))
                         ? x.attributes().value(QLatin1String("t")).toString()
                         : QStringLiteral("n");
            // A missing style attribute converts to 0, the first style.
            c.numberFormat = styleFormats.value(x.attributes().value(QLatin1String("s")).toInt(), QString());
            // Reads on to the cell's end tag; atEnd() also stops the loop when the XML breaks off
            // inside a cell.
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    c.value = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("f"))
                    c.formula = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("t"))
                    c.value += x.readElementText();
            }
            // Replaces the index by the text: value "2" becomes the third shared string, and an
            // index outside the list an empty one.
            if (c.type == QLatin1String("s"))
                c.value = shared.value(c.value.toInt());
            book.cells.insert(ref, c);
        }
    }
    return book;
}

} // namespace lactora::test
