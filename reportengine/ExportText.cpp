// Exports that keep only the text: CSV, plain text and RTF.
#include "ExportUtil.h"
#include "TextGrid.h"

#include <QStringEncoder>
#include <cmath>

namespace rpt {

namespace {
// Average character width of 10 pt text; plain text places cells on this grid.
constexpr double kCharWidthPx = 7.0;

// Quotes a field only if it holds the separator, a quote or a line break, and doubles the quotes
// inside: 5" boru becomes "5"" boru".
QString csvField(const QString &s) {
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Uses the encoding of the system's locale, so the bytes of CSV and text files depend on the
// machine. reportToCsv and reportToText return the QString without this step.
QByteArray encodeSystem(const QString &text) {
    QStringEncoder enc(QStringConverter::System);
    return enc.encode(text);
}

// Rebuilds the page's layout with spaces. Positions are measured from the leftmost cell of the
// page, which drops the left margin but keeps rows aligned with each other: with minX 38, a cell
// at 87 px starts in column 7.
QString pageText(const PreparedReport &r, const PreparedPage &page) {
    const std::vector<GridRow> rows = pageRows(page);
    double minX = 1e9;
    for (const GridRow &row : rows)
        for (const GridCell &c : row.cells)
            minX = std::min(minX, c.item.rect.left());
    QStringList out;
    for (const GridRow &row : rows) {
        QStringList lines;
        for (const GridCell &c : row.cells) {
            const QStringList parts = c.item.text.split(QLatin1Char('\n'));
            const bool right = r.style(c.item.style).align & Qt::AlignRight;
            const int leftCol = int(std::lround((c.item.rect.left() - minX) / kCharWidthPx));
            const int rightCol = int(std::lround((c.item.rect.right() - minX) / kCharWidthPx));
            // A cell with several lines adds to lines as needed, so a row takes as many output
            // lines as its tallest cell.
            for (int i = 0; i < parts.size(); ++i) {
                if (lines.size() <= i)
                    lines << QString();
                QString &line = lines[i];
                // Trimmed before it is measured, as the length decides the start: with the right
                // edge at column 20, an 8-character amount starts at 12. Text longer than its box
                // starts at leftCol instead.
                const QString part = parts[i].trimmed();
                // Right-aligned values end at their memo's right edge so that amounts line up.
                const int col = right ? std::max(leftCol, rightCol - int(part.size())) : leftCol;
                // Pads up to the cell's column. If earlier text already reaches it, one space
                // separates the two and the cell moves right; nothing is cut off.
                if (line.size() < col)
                    line = line.leftJustified(col);
                else if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += part;
            }
        }
        for (const QString &l : lines)
            out << l;
    }
    return out.join(QLatin1Char('\n'));
}

// A field for every column up to the row's last cell, empty ones too, so that each value stays
// under its column's header.
QString pageCsv(const PreparedReport &r, const PreparedPage &page, const ColumnGrid &grid) {
    QString out;
    for (const GridRow &row : pageTable(r, page, grid)) {
        // Needs at least one cell in the row, with the highest column in the last one. A last cell
        // in column 4 gives five fields, and those without a cell stay empty.
        QStringList fields(row.cells.back().column + 1);
        for (const GridCell &c : row.cells)
            fields[c.column] = csvField(c.oneLine().trimmed());
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out;
}

QString rtfEscape(const QString &s) {
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\line ");
        else if (u < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(short(u));
    }
    return out;
}

// An inch is 1440 twips or 96 pixels, hence 15 twips to the pixel; 10 mm comes to 567.
int twips(double px) {
    return int(std::lround(px * 15.0));
}
} // namespace

QString reportToCsv(const PreparedReport &r) {
    // The grid covers the whole report, so a value's column does not shift from page to page.
    const ColumnGrid grid(r);
    QString out;
    for (int i = 0; i < r.pageCount(); ++i)
        out += pageCsv(r, r.page(i), grid);
    return out;
}

QString reportToText(const PreparedReport &r) {
    QStringList pages;
    for (int i = 0; i < r.pageCount(); ++i)
        pages << pageText(r, r.page(i));
    // A form feed on a line of its own separates the pages. An empty report gives a single line
    // break.
    return pages.join(QStringLiteral("\n\f\n")) + QLatin1Char('\n');
}

bool exportCsv(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &p) {
    const ColumnGrid grid(r);
    QString out;
    const int n = r.pageCount();
    for (int i = 0; i < n; ++i) {
        out += pageCsv(r, r.page(i), grid);
        if (!stepProgress(p, i + 1, n, error))
            return false;
    }
    // The file is written once, after the last page, so a cancelled export does not touch path.
    return writeWholeFile(path, encodeSystem(out), error);
}

bool exportText(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &p) {
    QStringList pages;
    const int n = r.pageCount();
    for (int i = 0; i < n; ++i) {
        pages << pageText(r, r.page(i));
        if (!stepProgress(p, i + 1, n, error))
            return false;
    }
    return writeWholeFile(path, encodeSystem(pages.join(QStringLiteral("\n\f\n")) + QLatin1Char('\n')),
                          error);
}

// Each row becomes one paragraph whose cells are placed by tab stops. The body is built before the
// header because the font table stands first in the file but is known only once all cells have
// been seen.
bool exportRtf(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &p) {
    QString out;
    // Fonts are collected as styles are met.
    QStringList fonts;
    QString body;
    const int n = r.pageCount();
    for (int i = 0; i < n; ++i) {
        const PreparedPage &page = r.page(i);
        if (i > 0)
            body += QStringLiteral("\\page\n");
        // Text starts below the 10 mm top margin, so the first row's gap is measured from there. A
        // row 20 px below the previous bottom gets \sb300; overlapping rows get 0.
        double lastBottom = mmToPx(10);
        for (const GridRow &row : pageRows(page)) {
            // Clears the tab stops and formatting of the previous paragraph, which would otherwise
            // carry over.
            body += QStringLiteral("\\pard\\plain");
            const double gap = std::max(0.0, row.top - lastBottom);
            body += QStringLiteral("\\sb%1").arg(twips(gap));
            double bottom = row.top;
            for (const GridCell &c : row.cells) {
                const ItemStyle &s = r.style(c.item.style);
                // Tab stops count from the left margin, so its 10 mm are taken off. Right-aligned
                // cells get a stop at their right edge, centred ones at their middle.
                const int left = twips(c.item.rect.left() - mmToPx(10));
                if (s.align & Qt::AlignRight)
                    body += QStringLiteral("\\tqr\\tx%1").arg(twips(c.item.rect.right() - mmToPx(10)));
                else if (s.align & Qt::AlignHCenter)
                    body += QStringLiteral("\\tqc\\tx%1").arg(twips(c.item.rect.center().x() - mmToPx(10)));
                else if (left > 0)
                    body += QStringLiteral("\\tx%1").arg(left);
                bottom = std::max(bottom, c.item.rect.bottom());
            }
            body += QLatin1Char(' ');
            for (const GridCell &c : row.cells) {
                const ItemStyle &s = r.style(c.item.style);
                // A font's place in the list is its \f number, so entries must not be reordered
                // later.
                int fi = int(fonts.indexOf(s.fontFamily));
                if (fi < 0) {
                    fonts << s.fontFamily;
                    fi = int(fonts.size()) - 1;
                }
                // A left-aligned cell within half a pixel of the margin needs no tab. Other cells
                // step to the stops declared above, in the same cell order.
                const bool tab = !(c.item.rect.left() <= mmToPx(10) + 0.5 &&
                                   !(s.align & (Qt::AlignRight | Qt::AlignHCenter)));
                // The braces confine font, bold and italic to this cell. \fs counts half points,
                // so 10 pt is \fs20.
                body += QStringLiteral("%1{\\f%2\\fs%3%4%5 %6}")
                            .arg(tab ? QStringLiteral("\\tab") : QString())
                            .arg(fi)
                            .arg(int(std::lround(s.fontSize * 2)))
                            .arg(s.fontStyle & 1 ? QStringLiteral("\\b") : QString())
                            .arg(s.fontStyle & 2 ? QStringLiteral("\\i") : QString())
                            .arg(rtfEscape(c.oneLine()));
            }
            body += QStringLiteral("\\par\n");
            lastBottom = bottom;
        }
        if (!stepProgress(p, i + 1, n, error))
            return false;
    }
    // The first page's paper size applies to the whole document.
    const QSizeF paper = n ? r.page(0).paperMm() : QSizeF(210, 297);
    out += QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl");
    // \deff0 refers to font 0, so the table needs an entry even if no text was found.
    if (fonts.isEmpty())
        fonts << QStringLiteral("Arial");
    for (int i = 0; i < fonts.size(); ++i)
        out += QStringLiteral("{\\f%1 %2;}").arg(i).arg(rtfEscape(fonts[i]));
    out += QStringLiteral("}\n\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%3\\margb%3\n")
               .arg(twips(mmToPx(paper.width())))
               .arg(twips(mmToPx(paper.height())))
               .arg(twips(mmToPx(10)));
    out += body + QStringLiteral("}\n");
    return writeWholeFile(path, out.toLatin1(), error);
}

} // namespace rpt
