// Export to an Excel workbook (.xlsx): the report's text as rows and columns, numbers as
// numbers in the format they were printed with, dates as dates, printed sums of a column
// as SUM formulas over its cells, the rows above the first group or data row kept in view.
#include "ExportUtil.h"
#include "TextGrid.h"
#include "XlsxSheet.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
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

// Where the numbers of data rows went, so that a printed sum of them can become a formula
// over their cells.
class SumCells {
public:
    void add(const PreparedItem &item, int row, int column) {
        if (!item.column)
            return;
        auto &cells = byMemo_[item.column];
        if (!cells.list.empty() && cells.list.back().dataRow > item.row)
            cells.sorted = false;
        cells.list.push_back({item.row, row, column, item.number});
    }

    // "=SUM(B3:B10,B13:B20)" over the cells the printed sum added up, or nothing when they
    // are not all in the sheet (a row not printed, a value not shown as it was summed).
    QString formula(const PreparedItem &sum) {
        auto it = byMemo_.find(sum.sumOf);
        if (it == byMemo_.end())
            return {};
        Cells &cells = it.value();
        if (!cells.sorted) {
            std::stable_sort(cells.list.begin(), cells.list.end(),
                             [](const Cell &a, const Cell &b) { return a.dataRow < b.dataRow; });
            cells.sorted = true;
        }
        const auto from = std::lower_bound(cells.list.begin(), cells.list.end(), sum.sumFrom,
                                           [](const Cell &c, int row) { return c.dataRow < row; });
        const auto to = std::upper_bound(cells.list.begin(), cells.list.end(), sum.sumTo,
                                         [](int row, const Cell &c) { return row < c.dataRow; });
        if (from >= to)
            return {};
        std::vector<std::pair<int, int>> at; // column, row
        double total = 0;
        for (auto c = from; c != to; ++c) {
            at.emplace_back(c->column, c->row);
            total += c->number;
        }
        if (std::abs(total - sum.number) > 1e-9 * std::max(1.0, std::abs(sum.number)))
            return {};
        std::sort(at.begin(), at.end());
        QStringList ranges;
        for (size_t i = 0; i < at.size();) {
            size_t j = i;
            while (j + 1 < at.size() && at[j + 1].first == at[i].first &&
                   at[j + 1].second <= at[j].second + 1)
                ++j;
            const QString first = XlsxSheet::cellName(at[i].second, at[i].first);
            ranges << (j == i || at[j].second == at[i].second
                           ? first
                           : first + u':' + XlsxSheet::cellName(at[j].second, at[j].first));
            i = j + 1;
        }
        // Long lists of ranges are beyond what a spreadsheet takes in one formula.
        const QString formula = QStringLiteral("=SUM(%1)").arg(ranges.join(u','));
        return formula.size() > 4000 ? QString() : formula;
    }

private:
    struct Cell {
        int dataRow, row, column;
        double number;
    };
    struct Cells {
        std::vector<Cell> list;
        bool sorted = true;
    };
    QHash<int, Cells> byMemo_;
};

} // namespace

bool exportXlsx(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &p) {
    const ColumnGrid grid(r);
    const int n = r.pageCount();

    XlsxSheet sheet(path);
    SumCells sums;
    int rowNo = 0, firstDataRow = -1;
    for (int i = 0; i < n; ++i) {
        for (const GridRow &row : pageTable(r, r.page(i), grid)) {
            for (const GridCell &c : row.cells) {
                if (c.isEmpty())
                    continue;
                const int col = c.column;
                const bool bold = r.style(c.item.style).fontStyle & 1;
                if (c.item.hasNumber && std::isfinite(c.item.number)) {
                    const QString format = numberFormatOf(c.item.text);
                    const QString formula = c.item.sumOf ? sums.formula(c.item) : QString();
                    if (!formula.isEmpty())
                        sheet.writeFormula(rowNo, col, formula, c.item.number, format, bold);
                    else
                        sheet.writeCell(rowNo, col, c.item.number, format, bold);
                    sums.add(c.item, rowNo, col);
                } else if (const QVariant date = dateOf(c.item.text); date.isValid()) {
                    sheet.writeCell(rowNo, col, date, {}, bold);
                } else {
                    sheet.writeCell(rowNo, col, c.oneLine(), {}, bold);
                }
                if (c.item.body && firstDataRow < 0)
                    firstDataRow = rowNo;
            }
            ++rowNo;
        }
        if (!stepProgress(p, i + 1, n, error))
            return false;
    }
    // The title and the column headers above the first group or data row stay in view.
    sheet.freezeRowsAbove(firstDataRow);
    return sheet.close(error);
}

} // namespace rpt
