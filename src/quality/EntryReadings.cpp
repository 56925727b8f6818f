/*
 * Adds each delivery's fat and protein to the purchase entry query, writes typed values back to
 * the reading, and computes the recent averages they are compared with. withReadings names the two
 * columns through fatField and proteinField, and saveTypedReading finds them in the dataset by the
 * same names. The two usual-reading queries share one SQL text and one reader and differ in the
 * condition on the account.
 */
#include "EntryReadings.h"

#include "Dataset.h"
#include "Fb.h"
#include "NumberFormat.h"
#include "Readings.h"

#include <cmath>

namespace lactora::quality {

namespace {

// Readings of deliveries up to a day, the last ten of each producer, newest first; a
// condition on the producer's account, fixed per caller.
QString usualSql(const QString &accounts) {
    // avg and count skip nulls, so the two measures have counts of their own: ten readings of
    // which three lack protein give 10 and 7. The ID breaks ties between deliveries of one day.
    return QStringLiteral(
               "select CARI_KART_ID, avg(YAG), count(YAG), avg(PROTEIN), count(PROTEIN) from ("
               "  select a.CARI_KART_ID, o.YAG, o.PROTEIN,"
               "    row_number() over (partition by a.CARI_KART_ID order by a.TARIH desc, a.ID desc) as RN"
               "  from ALIS a join KALITE_OLCUM o on o.ALIS_ID = a.ID"
               "  where %1 and a.ISLEM = 1 and a.TARIH <= :T)"
               " where RN <= 10 group by CARI_KART_ID")
        .arg(accounts);
}

QHash<int, UsualReading> readUsual(fb::Statement &st, fb::Transaction &tr) {
    st.open(tr);
    QHash<int, UsualReading> out;
    // An average over no values is null and becomes 0; the count of 0 beside it tells that from a
    // real average.
    const auto number = [](const QVariant &v) {
        const auto d = toDecimal(v);
        return d ? d->toDouble() : 0.0;
    };
    while (st.fetch())
        out.insert(st.value(0).toInt(),
                   {number(st.value(1)), st.value(2).toInt(), number(st.value(3)), st.value(4).toInt()});
    return out;
}

std::optional<Decimal> typed(const Dataset &entry, const QString &field) {
    const QVariant v = entry.value(field);
    return v.isNull() ? std::nullopt : toDecimal(v);
}

} // namespace

QString fatField() {
    return QStringLiteral("KALITE_YAG");
}

QString proteinField() {
    return QStringLiteral("KALITE_PROTEIN");
}

bool isReadingField(const QString &field) {
    return field.compare(fatField(), Qt::CaseInsensitive) == 0 ||
           field.compare(proteinField(), Qt::CaseInsensitive) == 0;
}

QStringList withReadings(const QStringList &entrySql) {
    // The entry query becomes a derived table, so it must yield ID. The outer join keeps purchases
    // without a reading, with both fields null.
    QStringList lines{
        QStringLiteral("select e.*, o.YAG as %1, o.PROTEIN as %2 from (").arg(fatField(), proteinField())};
    lines << entrySql;
    lines << QStringLiteral(") e left outer join KALITE_OLCUM o on (o.ALIS_ID = e.ID)");
    return lines;
}

void saveTypedReading(fb::Connection &db, Dataset &entry) {
    const QVariant id = entry.value(QStringLiteral("ID"));
    // Starting from the stored reading hands its other measures back to saveReading unchanged.
    Reading reading = readingOf(db, entry.transaction(), id);
    const Reading stored = reading;
    reading.fat = typed(entry, fatField());
    reading.protein = typed(entry, proteinField());
    try {
        saveReading(db, entry.transaction(), id, reading);
    } catch (...) {
        // Only the two fields changed; the purchase's own columns are as written.
        entry.setValue(fatField(), stored.fat ? QVariant::fromValue(*stored.fat) : QVariant());
        entry.setValue(proteinField(), stored.protein ? QVariant::fromValue(*stored.protein) : QVariant());
        entry.post();
        throw;
    }
}

QHash<int, UsualReading> usualReadingsOfLocation(fb::Connection &db, fb::Transaction &tr,
                                                 const QVariant &location, const QDate &upTo) {
    auto st = db.statement(
        usualSql(QStringLiteral("a.CARI_KART_ID in (select ID from CARI_KART where CARI_GRUP_ID = :L)")), tr);
    st->setParam(QStringLiteral("L"), location);
    st->setParam(QStringLiteral("T"), upTo);
    return readUsual(*st, tr);
}

UsualReading usualReadingOf(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                            const QDate &upTo) {
    auto st = db.statement(usualSql(QStringLiteral("a.CARI_KART_ID = :C")), tr);
    st->setParam(QStringLiteral("C"), account);
    st->setParam(QStringLiteral("T"), upTo);
    // The query gives at most one group. Without one, value() returns a default UsualReading,
    // whose zero counts make isFarFromUsual answer false.
    return readUsual(*st, tr).value(account.toInt());
}

bool isFarFromUsual(const QVariant &reading, double usual, int count) {
    const auto value = toDecimal(reading);
    if (!value || count == 0 || usual <= 0)
        return false;
    // The limit is relative and works both ways: for a usual 4.0 it is 0.6, so 4.5 passes while
    // 4.7 and 3.3 are far.
    return std::abs(value->toDouble() - usual) > 0.15 * usual;
}

} // namespace lactora::quality
