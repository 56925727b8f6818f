/*
 * Produces the monthly grid twice in the same connection and transaction and compares the results:
 * referenceRows() runs the reference statement, while compareMonthlyGrid() lets
 * summary::fillMonthlyGrid() fill Tbl_RU and then walks both cell by cell. The first difference
 * ends the comparison through a QtTest macro, which returns from this helper only, so the calling
 * test carries on after it with the failure recorded.
 */
#pragma once

// The month summed in 31 day columns by the database itself, as the reference the grid
// spread in the program must equal: rows, order, columns, types and numbers.
#include "Dataset.h"
#include "Decimal.h"
#include "Fb.h"
#include "MonthlyStatement.h"
#include "SummaryQueries.h"
#include "TFrm_DataModule.h"

#include <QtTest>
#include <algorithm>

namespace lactora::test {

using Rows = QVector<QVector<QVariant>>;

inline Rows referenceRows(TFrm_DataModule &dm, summary::MonthlyKind kind, const summary::MonthlyFilter &f,
                          QStringList *columns) {
    // The purchases-by-product statement has neither :pmevki nor :purun, so a location or product
    // in the filter is ignored for that kind. For the other kinds a condition and its parameter
    // must come and go together.
    const bool located = kind != summary::MonthlyKind::PurchasesByProduct && !f.location.isNull();
    const bool product = kind != summary::MonthlyKind::PurchasesByProduct && !f.product.isNull();
    auto st = dm.Database.statement(referenceStatement(kind, located, product), dm.Transaction);
    if (located)
        st->setParam("pmevki", f.location);
    if (product)
        st->setParam("purun", f.product);
    st->setParam("pay", f.month);
    st->setParam("pyil", f.year);
    *columns = st->columnNames();
    Rows rows;
    QVector<QVariant> row;
    st->open(dm.Transaction);
    while (st->fetch()) {
        st->readRow(row);
        rows << row;
    }
    return rows;
}

// Type name and text together, as "int:12" against "QString:12", so that a mismatch of type alone
// can be read in the failure message.
inline QString show(const QVariant &v) {
    if (v.isNull())
        return "null";
    return QString("%1:%2").arg(v.typeName(), v.toString());
}

// Compares the grid the program spreads with the database's own day columns.
inline void compareMonthlyGrid(TFrm_DataModule &dm, summary::MonthlyKind kind,
                               const summary::MonthlyFilter &f) {
    QStringList expectedColumns;
    Rows expected = referenceRows(dm, kind, f, &expectedColumns);
    summary::fillMonthlyGrid(*dm.Tbl_RU, dm.Database, dm.Transaction, kind, f);
    Dataset &grid = *dm.Tbl_RU;
    // Equal column lists also let one index c serve both sides further down.
    QCOMPARE(grid.fieldNames(), expectedColumns);
    Rows actual;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < grid.fieldNames().size(); ++c)
            row << grid.value(r, c);
        actual << row;
    }
    grid.close();
    if (kind == summary::MonthlyKind::SalesByProduct) {
        // A product's rows of several locations come in no fixed order among themselves.
        auto byKey = [](const QVector<QVariant> &a, const QVector<QVariant> &b) {
            return std::pair(a[0].toLongLong(), a[2].toLongLong()) <
                   std::pair(b[0].toLongLong(), b[2].toLongLong());
        };
        // Only the reference is sorted, by product id and then location id (a null counts as 0);
        // the grid must already come in that order. Reference rows of product 7 at locations 3 and
        // 1 become 1, 3.
        std::stable_sort(expected.begin(), expected.end(), byKey);
    }
    // Checked before the loop, which indexes expected by the rows of actual.
    QCOMPARE(actual.size(), expected.size());
    for (int r = 0; r < actual.size(); ++r)
        for (int c = 0; c < expectedColumns.size(); ++c) {
            const QVariant &a = actual[r][c], &e = expected[r][c];
            // Null state, type and value must all agree, and for a Decimal the scale too, so 1.5
            // and 1.50 count as different.
            const bool same = a.isNull() == e.isNull() && a.userType() == e.userType() &&
                              Dataset::sameValue(a, e) &&
                              (a.userType() != qMetaTypeId<Decimal>() ||
                               a.value<Decimal>().scale() == e.value<Decimal>().scale());
            QVERIFY2(
                same,
                qPrintable(
                    QString("row %1 %2: %3, expected %4").arg(r).arg(expectedColumns[c], show(a), show(e))));
        }
}

} // namespace lactora::test
