/*
 * Puts together SQL text and runs nothing; whoever runs it must set :pay and :pyil, plus :pmevki
 * when located and :purun when product was asked for, except for purchases by product, which has
 * neither. The sum expressions are built once and placed after the key and name columns of the
 * statement that the kind selects.
 */
#pragma once

// The monthly grid as one statement that sums every day column in the database: the
// reference the grid spread in the program is compared with, in tests and benchmarks.
#include "SummaryQueries.h"

#include <QStringList>

namespace lactora::test {

inline QString referenceStatement(summary::MonthlyKind kind, bool located, bool product) {
    QStringList days;
    days << QStringLiteral("SUM(MIKTAR) AS TGUN,  ");
    // There are 31 day columns whatever the month; in a shorter one the surplus days match no row
    // and sum to 0.
    for (int d = 1; d <= 31; ++d) {
        // The last day gets no comma, because FROM follows it.
        const QString sep = d == 1   ? QStringLiteral(",  ")
                            : d == 2 ? QStringLiteral(",   ")
                            : d < 31 ? QStringLiteral(",    ")
                                     : QStringLiteral("    ");
        // For d = 7 this reads "= 7" and GUN_07: the comparison takes the plain number, the column
        // name two digits.
        days << QStringLiteral("SUM(CASE WHEN extract(day from tarih) = %1 THEN MIKTAR ELSE 0 END) AS GUN_%2")
                        .arg(d)
                        .arg(d, 2, 10, QChar('0')) +
                    sep;
    }
    QStringList l;
    if (kind == summary::MonthlyKind::PurchasesByAccount) {
        l << "SELECT ALIS.CARI_KART_ID, "
          << " cari_kart.unvani, mevki.pr_name," << days << "FROM ALIS    "
          << "   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id) "
          << "   left outer join mevki on (cari_kart.cari_grup_id = mevki.pr_id)  "
          << "WHERE extract(MONTH from tarih)=:pay AND extract(YEAR from tarih)=:pyil ";
        // The outer joins keep a purchase whose account has no location, with a null name; this
        // condition drops it, since null equals nothing.
        if (located)
            l << " and  mevki.pr_id=:pmevki ";
        if (product)
            l << " and  stok_kart_id=:purun ";
        l << "GROUP BY ALIS.CARI_KART_ID,cari_kart.unvani, mevki.pr_name  "
          << "ORDER BY ALIS.CARI_KART_ID  ";
    } else if (kind == summary::MonthlyKind::PurchasesByProduct) {
        l << "SELECT ALIS.stok_kart_id, "
          << " stok_kart.stok_adi," << days << "FROM ALIS    "
          << "   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id) "
          << "WHERE extract(MONTH from tarih)=:pay AND extract(YEAR from tarih)=:pyil "
          << "GROUP BY ALIS.stok_KART_ID,stok_kart.stok_adi  "
          << "ORDER BY ALIS.stok_KART_ID  ";
    } else {
        l << "SELECT satis.stok_kart_id, "
          << " stok_kart.stok_adi,cari_kart.CARI_GRUP_ID," << days << "FROM satis    "
          << "   left outer join stok_kart on (satis.stok_kart_id = stok_kart.id) "
          << "   left outer join cari_kart on (satis.cari_kart_id = cari_kart.id) "
          << "WHERE extract(MONTH from tarih)=:pay AND extract(YEAR from tarih)=:pyil ";
        if (located)
            l << " and  cari_kart.CARI_GRUP_ID=:pmevki ";
        if (product)
            l << " and  satis.stok_kart_id=:purun ";
        // Grouping by location as well can give one product several rows, while the ordering looks
        // at the product alone.
        l << "GROUP BY satis.stok_KART_ID,stok_kart.stok_adi,cari_kart.CARI_GRUP_ID  "
          << "ORDER BY satis.stok_KART_ID  ";
    }
    return l.join('\n');
}

} // namespace lactora::test
