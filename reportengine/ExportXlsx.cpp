// Export to an Excel workbook (.xlsx): the report's text as rows and columns, numbers as
// numbers in the format they were printed with, dates as dates.
#include "ExportUtil.h"
#include "TextGrid.h"
#include "XlsxSheet.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

namespace rpt {

namespace {

// "#,##0.00" for a number printed as "1.234,50": as many decimals as it was printed with.
QString numberFormatOf(const QString &printed) {
    static const QRegularExpression decimals(QStringLiteral("[,.](\\d+)\\D*$"));
    const QString t = printed.trimmed();
    int n = 0;
    const QRegularExpressionMatch m = decimals.match(t);
    // "1.234" groups thousands the Turkish way; a comma marks the decimals.
    if (m.hasMatch() && t.at(m.capturedStart()) == u',')
        n = int(m.captured(1).size());
    return n > 0 ? QStringLiteral("#,##0.") + QString(n, u'0') : QStringLiteral("#,##0");
}

QVariant dateOf(const QString &printed) {
    static const QRegularExpression date(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{4})$"));
    const QRegularExpressionMatch m = date.match(printed.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace

bool exportXlsx(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &p) {
    // Columns are the distinct left edges of all text cells, as in the XML export, so that a
    // column of the report stays one column of the sheet across pages.
    const int n = r.pageCount();
    QMap<int, int> columns;
    for (int i = 0; i < n; ++i)
        for (const GridRow &row : pageRows(r.page(i)))
            for (const GridCell &c : row.cells)
                columns.insert(int(std::lround(c.item.rect.left() / 4.0)), 0);
    int idx = 0;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        it.value() = idx++;

    XlsxSheet sheet(path);
    int rowNo = 0;
    for (int i = 0; i < n; ++i) {
        for (const GridRow &row : pageRows(r.page(i))) {
            int lastCol = -1;
            for (const GridCell &c : row.cells) {
                int col = columns.value(int(std::lround(c.item.rect.left() / 4.0)));
                if (col <= lastCol)
                    col = lastCol + 1;
                const bool bold = r.style(c.item.style).fontStyle & 1;
                if (c.item.hasNumber && std::isfinite(c.item.number)) {
                    sheet.writeCell(rowNo, col, c.item.number, numberFormatOf(c.item.text), bold);
                } else if (const QVariant date = dateOf(c.item.text); date.isValid()) {
                    sheet.writeCell(rowNo, col, date, {}, bold);
                } else {
                    sheet.writeCell(rowNo, col, c.oneLine(), {}, bold);
                }
                lastCol = col;
            }
            ++rowNo;
        }
        if (!stepProgress(p, i + 1, n, error))
            return false;
    }
    return sheet.close(error);
}

} // namespace rpt
