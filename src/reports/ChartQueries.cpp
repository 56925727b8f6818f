#include "ChartQueries.h"

#include "Fb.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <functional>

namespace lactora::charts {

namespace {

struct Location {
    QVariant parent;
    QString name;
};
using Locations = QHash<qint64, Location>;

Locations readLocations(fb::Connection &db, fb::Transaction &tr) {
    auto st = db.statement(QStringLiteral("select PR_ID, PR_PARENT, PR_NAME from MEVKI"), tr);
    Locations out;
    QVector<QVariant> row;
    st->open(tr);
    while (st->fetch()) {
        st->readRow(row);
        out.insert(row[0].toLongLong(), {row[1], row[2].toString()});
    }
    return out;
}

// The village of a location: its ancestor at the top of the tree (itself when it is one).
qint64 villageOf(const Locations &all, qint64 id) {
    // The limit of 64 steps ends the climb even if the parents form a loop.
    for (int guard = 0; guard < 64; ++guard) {
        const auto it = all.constFind(id);
        // The climb stops at a location that is unknown, has a null or -1 parent, or names a
        // parent that is not in the table. With 7 under 3 and 3 under -1, the village of 7 is 3.
        if (it == all.cend() || it->parent.isNull() || it->parent.toLongLong() == -1 ||
            !all.contains(it->parent.toLongLong()))
            return id;
        id = it->parent.toLongLong();
    }
    return id;
}

QVariantList under(const Locations &all, qint64 root) {
    QVariantList out{root};
    // The list grows while it is walked, hence the index and the size read anew each time. Root 1
    // first brings in its children 2 and 3, then the children of those. The contains test enters
    // an id once, which also ends the walk if parents form a loop.
    for (qsizetype i = 0; i < out.size(); ++i)
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (!it->parent.isNull() && it->parent.toLongLong() == out[i].toLongLong() && it.key() != root &&
                !out.contains(QVariant(it.key())))
                out << it.key();
    return out;
}

// The filter's locations as a list for "in (...)"; empty for all. The keys are the
// program's own numbers, never typed text.
QString locationList(fb::Connection &db, fb::Transaction &tr, const Filter &f) {
    QStringList ids;
    for (const QVariant &id : locationsUnder(db, tr, f.location))
        ids << QString::number(id.toLongLong());
    return ids.join(QStringLiteral(", "));
}

// The statement's conditions on purchases `a` (joined to accounts `c`) of the days from..to
// with the filter's product and locations; parameter names end in `tag`.
struct Conditions {
    QStringList lines;
    QVariantMap params;
};

Conditions purchaseConditions(const QDate &from, const QDate &to, const Filter &f, const QString &locations,
                              const QString &tag) {
    Conditions c;
    const auto param = [&](const char *name, const QVariant &value) {
        const QString key = QLatin1String(name) + tag;
        c.params.insert(key, value);
        return u':' + key;
    };
    c.lines << QStringLiteral("where a.islem = 1");
    // The year and month indexes find the period's rows; the dates cut it exactly.
    if (from.year() == to.year())
        c.lines << QStringLiteral("and extract(YEAR from a.tarih) = %1").arg(param("py", from.year()))
                << QStringLiteral("and extract(MONTH from a.tarih) between %1 and %2")
                       .arg(param("pm1", from.month()), param("pm2", to.month()));
    else
        c.lines << QStringLiteral("and extract(YEAR from a.tarih) between %1 and %2")
                       .arg(param("py1", from.year()), param("py2", to.year()));
    c.lines << QStringLiteral("and a.tarih between %1 and %2").arg(param("t1", from), param("t2", to));
    if (!f.product.isNull())
        c.lines << QStringLiteral("and a.stok_kart_id = %1").arg(param("pu", f.product.toInt()));
    if (!locations.isEmpty())
        c.lines << QStringLiteral("and c.cari_grup_id in (%1)").arg(locations);
    return c;
}

// The whole months inside a period, read from the monthly totals, and the days at its ends
// outside them, read from the purchases themselves.
struct PeriodParts {
    QDate firstMonth, lastMonth; // first days of the months; null without a whole month
    QVector<QPair<QDate, QDate>> days;
};

PeriodParts periodParts(const QDate &from, const QDate &to) {
    QDate first(from.year(), from.month(), 1);
    if (from.day() != 1)
        first = first.addMonths(1);
    QDate last(to.year(), to.month(), 1);
    if (to.day() != to.daysInMonth())
        last = last.addMonths(-1);
    if (first > last)
        return {QDate(), QDate(), {{from, to}}};
    PeriodParts p{first, last, {}};
    if (from < first)
        p.days.push_back({from, first.addDays(-1)});
    if (to >= last.addMonths(1))
        p.days.push_back({last.addMonths(1), to});
    return p;
}

std::shared_ptr<fb::Statement> open(fb::Connection &db, fb::Transaction &tr, const QStringList &lines,
                                    const QVariantMap &params) {
    auto st = db.statement(lines.join(u'\n'), tr);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st->setParam(it.key(), it.value());
    st->open(tr);
    return st;
}

double number(const QVariant &v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

// Reads `columns`, grouped by the first two, over the daily totals of the days from..to
// with the filter's location and product. Months of a busy collection point hold a
// million purchases; the totals hold one row per day, location and product.
void readTotals(fb::Connection &db, fb::Transaction &tr, const QString &columns, const QDate &from,
                const QDate &to, const Filter &filter,
                const std::function<void(const QVector<QVariant> &)> &row) {
    // The days come from the parameters, not from the filter's own dates: the callers widen them
    // to whole months.
    QStringList where = {QStringLiteral("where t.TARIH between :t1 and :t2")};
    QVariantMap params = {{QStringLiteral("t1"), from}, {QStringLiteral("t2"), to}};
    if (!filter.product.isNull()) {
        where << QStringLiteral("and t.STOK_KART_ID = :pu");
        params.insert(QStringLiteral("pu"), filter.product.toInt());
    }
    if (!filter.location.isNull()) {
        QStringList ids;
        for (const QVariant &id : locationsUnder(db, tr, filter.location))
            ids << QString::number(id.toLongLong());
        where << QStringLiteral("and t.MEVKI_ID in (%1)").arg(ids.join(QStringLiteral(", ")));
    }
    // Summed by the database, exactly, over both tables.
    QStringList lines = {QStringLiteral("select %1 from (").arg(columns)};
    // Both halves get the same conditions. The parameters are named, so setting one value serves
    // both places.
    for (const QString &table : {QStringLiteral("ALIS_GUNLUK"), QStringLiteral("ALIS_GUNLUK_FARK")}) {
        if (table != QLatin1String("ALIS_GUNLUK"))
            lines << QStringLiteral("union all");
        lines << QStringLiteral(
                     "select t.TARIH, t.MEVKI_ID, t.MIKTAR Q, t.GENEL_TOPLAM G, t.TUTAR T from %1 t")
                     .arg(table)
              << where;
    }
    // The grouping is by position, so `columns` must begin with two plain expressions and hold
    // just aggregates after them.
    lines << QStringLiteral(") group by 1, 2");
    // Both tables read as of one moment: another desktop's folding moves amounts from one
    // to the other when it commits.
    fb::Transaction snapshot(db, fb::Transaction::Kind::ReadOnlySnapshot);
    // The figures are read in the snapshot, while the location ids above came through the caller's
    // `tr`.
    auto st = open(db, snapshot, lines, params);
    QVector<QVariant> values;
    while (st->fetch()) {
        st->readRow(values);
        row(values);
    }
    st->closeCursor();
    snapshot.commit();
}

} // namespace

double DailyByVillage::total() const {
    double t = 0;
    for (const auto &v : quantities)
        for (double q : v)
            t += q;
    return t;
}

// An empty list here means that no location was given, not that nothing matches; the callers above
// test for null before using it.
QVariantList locationsUnder(fb::Connection &db, fb::Transaction &tr, const QVariant &location) {
    if (location.isNull())
        return {};
    return under(readLocations(db, tr), location.toLongLong());
}

DailyByVillage dailyByVillage(fb::Connection &db, fb::Transaction &tr, const Filter &filter) {
    DailyByVillage out;
    // The month of filter.from alone decides the chart; its day and filter.to play no part.
    const QDate first(filter.from.year(), filter.from.month(), 1);
    out.year = first.year();
    out.month = first.month();
    out.days = first.daysInMonth();
    const Locations all = readLocations(db, tr);
    QHash<qint64, QVector<double>> byVillage;
    readTotals(db, tr, QStringLiteral("MEVKI_ID, extract(DAY from TARIH), sum(Q)"), first,
               first.addDays(out.days - 1), filter, [&](const QVector<QVariant> &row) {
                   // Accounts of a location that no longer exists count under no village.
                   const qint64 village = row[0].isNull() ? -1 : villageOf(all, row[0].toLongLong());
                   auto &days = byVillage[village];
                   // The first row of a village lays out the whole month with zeros, so days
                   // without a purchase show 0.
                   if (days.isEmpty())
                       days.resize(out.days);
                   const int day = row[1].toInt();
                   // Added, not assigned: rows come per location, and several locations can share
                   // a village and a day.
                   if (day >= 1 && day <= out.days)
                       days[day - 1] += number(row[2]);
               });
    QVector<QPair<QString, qint64>> names;
    for (auto it = byVillage.cbegin(); it != byVillage.cend(); ++it) {
        const auto loc = all.constFind(it.key());
        names << qMakePair(loc != all.cend() ? loc->name : QStringLiteral("(Mevkisiz)"), it.key());
    }
    // Names sort by the Turkish alphabet. Equal names fall back to the id, since the hash they
    // come from has no fixed order.
    QCollator turkish{QLocale(QLocale::Turkish)};
    std::sort(names.begin(), names.end(), [&](const auto &a, const auto &b) {
        const int c = turkish.compare(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (const auto &[name, id] : names) {
        // villages and quantities are filled side by side; the same index means the same village
        // in both.
        out.villages << name;
        out.quantities << byVillage.value(id);
    }
    return out;
}

QVector<MonthFigures> lastTwelveMonths(fb::Connection &db, fb::Transaction &tr, const Filter &filter) {
    const QDate last(filter.to.year(), filter.to.month(), 1);
    // Eleven months back from the month of filter.to, which is itself the twelfth; filter.from is
    // not used.
    const QDate first = last.addMonths(-11);
    QVector<MonthFigures> out(12);
    // All twelve months are labelled beforehand, so one without purchases keeps its place in the
    // chart.
    for (int i = 0; i < 12; ++i) {
        const QDate m = first.addMonths(i);
        out[i].year = m.year();
        out[i].month = m.month();
    }
    readTotals(db, tr,
               QStringLiteral("extract(YEAR from TARIH), extract(MONTH from TARIH), sum(Q), sum(G), sum(T)"),
               first, last.addDays(last.daysInMonth() - 1), filter, [&](const QVector<QVariant> &row) {
                   // Months counted from the first one: with first in April 2023, a row for
                   // February 2024 gives 12 + 2 - 4 = 10.
                   const int index = (row[0].toInt() - first.year()) * 12 + row[1].toInt() - first.month();
                   if (index < 0 || index >= 12)
                       return;
                   // Assigned, as the grouping by year and month returns one row for a month.
                   out[index].quantity = number(row[2]);
                   out[index].amount = number(row[3]);
                   out[index].gross = number(row[4]);
               });
    return out;
}

QVector<Producer> largestProducers(fb::Connection &db, fb::Transaction &tr, const Filter &filter, int count) {
    const QString locations = locationList(db, tr, filter);
    const auto join = [&](QChar table) {
        return locations.isEmpty()
                   ? QString()
                   : QStringLiteral(" join cari_kart c on (c.id = %1.cari_kart_id)").arg(table);
    };
    const PeriodParts parts = periodParts(filter.from, filter.to);
    QStringList branches;
    QVariantMap params;
    if (parts.firstMonth.isValid()) {
        params.insert(QStringLiteral("m1"), parts.firstMonth);
        params.insert(QStringLiteral("m2"), parts.lastMonth);
        if (!filter.product.isNull())
            params.insert(QStringLiteral("pu"), filter.product.toInt());
        for (const char *table : {"alis_aylik", "alis_aylik_fark"}) {
            QString b = QStringLiteral(
                            "select t.cari_kart_id k, t.miktar q from %1 t%2 where t.ay between :m1 and :m2")
                            .arg(QLatin1String(table), join(u't'));
            if (!filter.product.isNull())
                b += QStringLiteral(" and t.stok_kart_id = :pu");
            if (!locations.isEmpty())
                b += QStringLiteral(" and c.cari_grup_id in (%1)").arg(locations);
            branches << b;
        }
    }
    for (int i = 0; i < parts.days.size(); ++i) {
        const Conditions c = purchaseConditions(parts.days[i].first, parts.days[i].second, filter, locations,
                                                QString::number(i));
        branches << QStringLiteral("select a.cari_kart_id k, a.miktar q from alis a%1\n").arg(join(u'a')) +
                        c.lines.join(u'\n') + QStringLiteral("\nand a.cari_kart_id is not null");
        params.insert(c.params);
    }
    // The names in the same statement: one round trip fewer on a slow line.
    const QStringList lines = {
        QStringLiteral("select x.k, c.unvani, x.q from (select first %1 k, sum(q) q from (").arg(count),
        branches.join(QStringLiteral("\nunion all\n")),
        QStringLiteral(") group by 1 having sum(q) > 0 order by 2 desc, 1) x"),
        QStringLiteral("left join cari_kart c on (c.id = x.k) order by x.q desc, x.k")};
    QVector<Producer> out;
    QVector<QVariant> row;
    // The totals read as of one moment: another desktop's folding moves quantities from one
    // table to the other when it commits.
    fb::Transaction snapshot(db, fb::Transaction::Kind::ReadOnlySnapshot);
    auto st = open(db, snapshot, lines, params);
    while (st->fetch()) {
        st->readRow(row);
        out.push_back({row[0].toLongLong(), row[1].toString(), number(row[2])});
    }
    st->closeCursor();
    snapshot.commit();
    return out;
}

} // namespace lactora::charts
