/*
 * Builds a producer's twelve-month series from one grouped query. The months are laid out first,
 * and each result row is placed by its distance from the first one, so a month without a row keeps
 * its defaults.
 */
#include "History.h"

#include "Fb.h"
#include "Pricing.h"

namespace lactora::quality {

namespace {

Decimal dec(const QVariant &v, int scale) {
    return v.isNull() ? Decimal(0, scale) : v.value<Decimal>();
}

// Puts months on one running scale, so that differences work across a year's end: December 2025 is
// 24311 and January 2026 is 24312.
int monthIndex(const Month &m) {
    return m.year * 12 + m.month - 1;
}

} // namespace

QVector<MonthQuality> lastTwelveMonths(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                                       const Month &last) {
    // For March 2026 as the last month, the range starts on 1 April 2025.
    const QDate from = last.first().addMonths(-11);
    QVector<MonthQuality> months(12);
    for (int i = 0; i < 12; ++i)
        months[i].month = Month::of(from.addMonths(i));
    // One grouped read through the account's index; the weighting is the month-end's.
    auto st = db.statement(
        QStringLiteral("select extract(year from a.TARIH), extract(month from a.TARIH), sum(a.MIKTAR), "
                       "sum(case when o.YAG is not null then a.MIKTAR end), sum(a.MIKTAR * o.YAG), "
                       "sum(case when o.PROTEIN is not null then a.MIKTAR end), sum(a.MIKTAR * o.PROTEIN) "
                       "from ALIS a left join KALITE_OLCUM o on o.ALIS_ID = a.ID "
                       "where a.CARI_KART_ID = :C and a.ISLEM = 1 and a.TARIH between :T1 and :T2 "
                       "group by 1, 2"),
        tr);
    st->setParam(QStringLiteral("C"), account);
    st->setParam(QStringLiteral("T1"), from);
    st->setParam(QStringLiteral("T2"), last.last());
    st->open(tr);
    const int first = monthIndex(months.first().month);
    while (st->fetch()) {
        const int i = monthIndex(Month{st->value(0).toInt(), st->value(1).toInt()}) - first;
        if (i < 0 || i >= months.size())
            continue;
        MonthQuality &m = months[i];
        m.quantity = dec(st->value(2), 4);
        // The divisor is the quantity of deliveries that have the measure: 100 at fat 4.0 and 50
        // unmeasured give 400 over 100, not over 150.
        m.fat = weightedAverage(dec(st->value(4), 6), dec(st->value(3), 4));
        m.protein = weightedAverage(dec(st->value(6), 6), dec(st->value(5), 4));
    }
    return months;
}

} // namespace lactora::quality
