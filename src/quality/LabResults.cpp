/*
 * Lists a location's producers with their laboratory results of a month, checks typed counts and
 * stores the edited results. parseCount turns text into a number and leaves the limits to
 * checkCount, so typed text and ready numbers meet the same rule. Saving first looks for posted
 * producers among all the changes, and only then writes or deletes, in the same transaction.
 */
#include "LabResults.h"

#include "Error.h"
#include "Fb.h"
#include "LocationTree.h"
#include "Readings.h"
#include "RollbackGuard.h"

namespace lactora::quality {

namespace {

// Counts are stored as INTEGER; a laboratory's figures stay far below this.
const qint64 kMaxCount = 999'999'999;

} // namespace

QVector<LabRow> labRows(fb::Connection &db, const QVariant &location, const Month &month) {
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnlySnapshot);
    fb::RollbackUnlessCommitted guard{tr};
    // The outer join keeps producers who have no result yet. Posted differences are counted in a
    // subquery, so they cannot repeat a producer's row.
    auto st = locationTreeStatement(
        db, tr, location,
        QStringLiteral("select c.ID, c.UNVANI, l.ID, l.BAKTERI, l.SOMATIK, l.ANTIBIYOTIK, "
                       "(select count(*) from KALITE_FARK f where f.CARI_KART_ID = c.ID "
                       "and f.YIL = :Y and f.AY = :A) "
                       "from m join CARI_KART c on c.CARI_GRUP_ID = m.PR_ID "
                       "left join KALITE_LAB l on l.CARI_KART_ID = c.ID and l.YIL = :Y and l.AY = :A "
                       "order by c.UNVANI, c.ID"));
    st->setParam(QStringLiteral("Y"), month.year);
    st->setParam(QStringLiteral("A"), month.month);
    st->open(tr);
    QVector<LabRow> rows;
    while (st->fetch()) {
        LabRow r;
        r.account = st->value(0);
        r.name = st->value(1).toString();
        // The ID of the joined row tells a missing result from a stored one whose counts are null.
        if (!st->value(2).isNull())
            r.lab = labResultFrom(st->value(3), st->value(4), st->value(5));
        r.posted = st->value(6).toInt() > 0;
        rows.push_back(r);
    }
    tr.commit();
    return rows;
}

QString parseCount(const QString &what, const QString &text, std::optional<qint64> &value) {
    // Blank text is valid and clears the value; an empty return means success. When a message is
    // returned, the value keeps what it held before.
    if (text.trimmed().isEmpty()) {
        value.reset();
        return {};
    }
    const std::optional<Decimal> typed = Decimal::parseInput(text);
    if (!typed)
        return QStringLiteral("%1 bir sayı olmalıdır (örnek: 150.000).").arg(what);
    return checkCount(what, typed, value);
}

QString checkCount(const QString &what, const std::optional<Decimal> &number, std::optional<qint64> &value) {
    if (!number) {
        value.reset();
        return {};
    }
    const std::optional<Decimal> whole = number->rescaled(0);
    // A fraction is found by comparison with the number at scale 0: 12.5 has no equal there. The
    // test for none comes first because the later ones read the value of `whole`.
    if (!whole || *whole != *number || number->isNegative() || whole->integerPart() > kMaxCount)
        return QStringLiteral("%1 0 ile 999.999.999 arasında bir tam sayı olmalıdır.").arg(what);
    value = whole->integerPart();
    return {};
}

bool isEmptyResult(const LabResult &lab) {
    return !lab.bacteria && !lab.somatic && !lab.antibiotic;
}

void saveLabResults(fb::Connection &db, const Month &month, const QVector<LabChange> &changes) {
    fb::Transaction tr(db);
    fb::RollbackUnlessCommitted guard{tr};
    // Checked here so that the user reads every producer concerned at once; the database's
    // trigger stays the last word against another desktop posting meanwhile.
    auto posted = db.statement(QStringLiteral("select count(*) from KALITE_FARK where CARI_KART_ID = :C "
                                              "and YIL = :Y and AY = :A"),
                               tr);
    // Names are gathered over all the changes before anything is written, so one refusal can list
    // every producer whose month is posted.
    QStringList locked;
    for (const LabChange &c : changes) {
        posted->setParam(QStringLiteral("C"), c.account);
        posted->setParam(QStringLiteral("Y"), month.year);
        posted->setParam(QStringLiteral("A"), month.month);
        posted->open(tr);
        if (posted->fetch() && posted->value(0).toInt() > 0)
            locked << c.name;
        // The statement is opened again for the next producer, so its cursor is closed first.
        posted->closeCursor();
    }
    if (!locked.isEmpty())
        throw Error(QStringLiteral("%1 kalite farkı şu üreticiler için kaydedilmiş; laboratuvar sonuçları "
                                   "değiştirilemez: %2. Önce ayı \"Kalite Farkı\" penceresinde geri alınız. "
                                   "Hiçbir sonuç kaydedilmedi.")
                        .arg(month.title(), locked.join(QStringLiteral(", "))));
    auto remove = db.statement(QStringLiteral("delete from KALITE_LAB where CARI_KART_ID = :C and YIL = :Y "
                                              "and AY = :A"),
                               tr);
    for (const LabChange &c : changes) {
        // A delete that finds no row is not an error, so an empty result for a producer who had
        // none passes quietly.
        if (isEmptyResult(c.lab)) {
            remove->setParam(QStringLiteral("C"), c.account);
            remove->setParam(QStringLiteral("Y"), month.year);
            remove->setParam(QStringLiteral("A"), month.month);
            remove->execute(tr);
        } else {
            saveLabResult(db, tr, c.account, month, c.lab);
        }
    }
    // If any change throws, this is not reached and the guard rolls back the changes before it.
    tr.commit();
}

} // namespace lactora::quality
