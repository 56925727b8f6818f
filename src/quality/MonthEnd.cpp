/*
 * Computes a month's quality price differences for a location's producers, posts them as account
 * movements and takes a posting back. preview and post share previewIn, but post calculates again
 * in its own transaction instead of accepting figures from the caller. A posting is a head row in
 * KALITE_DONEM, a KALITE_FARK row for each producer with purchases and, where the difference is
 * not zero, a movement in ALIS or SATIS. takeBack follows the links in KALITE_FARK to find those
 * movements. A Refusal at any step leaves the database as it was.
 */
#include "MonthEnd.h"

#include "Clock.h"
#include "Fb.h"
#include "LocationTree.h"
#include "Readings.h"
#include "RollbackGuard.h"
#include "Rules.h"

#include <QHash>
#include <QLocale>

namespace lactora::quality {

namespace {

// The location that stands for every location: the parent of the tree's top level.
const int kEveryLocation = -1;

// A database sum is null when it had no values to add; it counts as zero at the scale the caller
// expects.
Decimal dec(const QVariant &v, int scale) {
    return v.isNull() ? Decimal(0, scale) : v.value<Decimal>();
}

// "Every location" is stored as a number because a lookup with MEVKI_ID = :L would not match a
// null.
int locationKey(const QVariant &location) {
    return location.isNull() ? kEveryLocation : location.toInt();
}

// One grouped read: the producers of the location and the locations below it that have
// purchases in the month, with their sums, their laboratory result and whether the month is
// posted for them. The location tree leads, so that each producer's purchases are found
// through the account's index.
QVector<PreviewRow> readRows(fb::Connection &db, fb::Transaction &tr, int location, const Month &month) {
    // ISLEM = 1 matters here: the movements that writeMovement puts into ALIS carry ISLEM 2 and
    // the month's last day, and would otherwise be summed as milk. The inner join on ALIS drops
    // producers without purchases. Grouping by l.ID and f.ID expects at most one laboratory result
    // and one difference for a producer and month; a second would split him into several rows.
    auto st = locationTreeStatement(
        db, tr, location == kEveryLocation ? QVariant() : QVariant(location),
        QStringLiteral("select c.ID, c.UNVANI, sum(a.MIKTAR), sum(a.GENEL_TOPLAM), "
                       "sum(case when o.YAG is not null then a.MIKTAR end), sum(a.MIKTAR * o.YAG), "
                       "sum(case when o.PROTEIN is not null then a.MIKTAR end), sum(a.MIKTAR * o.PROTEIN), "
                       "l.ID, l.BAKTERI, l.SOMATIK, l.ANTIBIYOTIK, f.ID "
                       "from m join CARI_KART c on c.CARI_GRUP_ID = m.PR_ID "
                       "join ALIS a on a.CARI_KART_ID = c.ID and a.ISLEM = 1 and a.TARIH between :T1 and :T2 "
                       "left join KALITE_OLCUM o on o.ALIS_ID = a.ID "
                       "left join KALITE_LAB l on l.CARI_KART_ID = c.ID and l.YIL = :Y and l.AY = :A "
                       "left join KALITE_FARK f on f.CARI_KART_ID = c.ID and f.YIL = :Y and f.AY = :A "
                       "group by c.ID, c.UNVANI, l.ID, l.BAKTERI, l.SOMATIK, l.ANTIBIYOTIK, f.ID "
                       "order by c.UNVANI, c.ID"));
    st->setParam(QStringLiteral("T1"), month.first());
    st->setParam(QStringLiteral("T2"), month.last());
    st->setParam(QStringLiteral("Y"), month.year);
    st->setParam(QStringLiteral("A"), month.month);
    st->open(tr);
    QVector<PreviewRow> rows;
    while (st->fetch()) {
        PreviewRow r;
        r.account = st->value(0);
        r.name = st->value(1).toString();
        // Deliveries is filled by position, so the select list and the struct's fields must change
        // together. Measured quantities are kept apart from the full one: 100 at fat 4.0 and 50
        // without a reading give 150 in all, 100 measured and 400 weighted.
        r.deliveries = {dec(st->value(2), 4), dec(st->value(3), 2), dec(st->value(4), 4),
                        dec(st->value(5), 6), dec(st->value(6), 4), dec(st->value(7), 6)};
        if (!st->value(8).isNull())
            r.lab = labResultFrom(st->value(9), st->value(10), st->value(11));
        r.posted = !st->value(12).isNull();
        rows.push_back(r);
    }
    return rows;
}

Preview previewIn(fb::Connection &db, fb::Transaction &tr, const QVariant &location, const Month &month) {
    if (!month.isValid())
        throw Refusal(QStringLiteral("Geçerli bir ay seçiniz."));
    std::optional<PricingRule> rule = ruleInForce(db, tr, month);
    if (!rule)
        throw Refusal(
            QStringLiteral("%1 için geçerli bir kalite fiyat kuralı yok. \"Kalite Fiyat Kuralları\" "
                           "penceresinde bu aydan ya da daha önceden başlayan bir kural ekleyiniz.")
                .arg(month.title()));
    Preview p;
    p.month = month;
    p.location = location;
    p.rule = *rule;
    p.rows = readRows(db, tr, locationKey(location), month);
    Deliveries all;
    // The location's averages come from summed products, not from the producers' averages: 100 at
    // 4.0 and 300 at 3.6 make 1480 over 400, which is 3.7 and not 3.8. The total adds signed
    // differences, so deductions reduce it.
    for (PreviewRow &r : p.rows) {
        r.difference = priceDifference(p.rule, r.deliveries, r.lab);
        all.quantity += r.deliveries.quantity;
        all.fatQuantity += r.deliveries.fatQuantity;
        all.fatWeighted += r.deliveries.fatWeighted;
        all.proteinQuantity += r.deliveries.proteinQuantity;
        all.proteinWeighted += r.deliveries.proteinWeighted;
        p.total += r.difference.total;
    }
    p.quantity = all.quantity;
    p.fat = weightedAverage(all.fatWeighted, all.fatQuantity);
    p.protein = weightedAverage(all.proteinWeighted, all.proteinQuantity);
    return p;
}

std::optional<PostedMonth> postedIn(fb::Connection &db, fb::Transaction &tr, int location,
                                    const Month &month) {
    // The subquery counts the differences that have a movement; producers whose difference was
    // zero are left out, as they are in the count that post keeps.
    auto st =
        db.statement(QStringLiteral("select d.ID, d.KAYIT_ZAMANI, d.KAYDEDEN, d.TUTAR, "
                                    "(select count(*) from KALITE_FARK f where f.DONEM_ID = d.ID and "
                                    "(f.ALIS_ID is not null or f.SATIS_ID is not null)) "
                                    "from KALITE_DONEM d where d.YIL = :Y and d.AY = :A and d.MEVKI_ID = :L"),
                     tr);
    st->setParam(QStringLiteral("Y"), month.year);
    st->setParam(QStringLiteral("A"), month.month);
    st->setParam(QStringLiteral("L"), location);
    st->open(tr);
    if (!st->fetch())
        return std::nullopt;
    PostedMonth p{st->value(0).toLongLong(), st->value(1).toDateTime(), st->value(2).toString(),
                  dec(st->value(3), 2), st->value(4).toInt()};
    st->closeCursor();
    return p;
}

QString shown(const QDateTime &at) {
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QVariant nextKey(fb::Connection &db, fb::Transaction &tr, const QString &generator) {
    // A generator's name cannot be a parameter, so it is put into the text; the callers pass fixed
    // names. Generators stand outside transactions, so the keys of a posting that is rolled back
    // are skipped, not reused.
    auto st = db.statement(QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(generator), tr);
    st->execute(tr);
    return st->value(0);
}

// The movement of one producer's difference; its key and whether it is a collection.
QVariant writeMovement(fb::Connection &db, fb::Transaction &tr, const PreviewRow &row, const Month &month,
                       bool &collection) {
    // The sign picks the table and its generator, and the amount is stored without it: 120.50 goes
    // to ALIS as 120.50, and -30.00 goes to SATIS as 30.00.
    collection = !row.difference.total.isNegative();
    const QVariant id =
        nextKey(db, tr, collection ? QStringLiteral("GEN_ALIS_ID") : QStringLiteral("GEN_SATIS_ID"));
    auto st = db.statement(QStringLiteral("insert into %1 (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, ACIKLAMA) "
                                          "values (:ID, 2, :T, :C, :TU, :AC)")
                               .arg(collection ? QStringLiteral("ALIS") : QStringLiteral("SATIS")),
                           tr);
    st->setParam(QStringLiteral("ID"), id);
    // inDocuments tests this same day; if one of them changes, the other has to follow.
    st->setParam(QStringLiteral("T"), month.last());
    st->setParam(QStringLiteral("C"), row.account);
    st->setParam(QStringLiteral("TU"), QVariant::fromValue(row.difference.total.abs()));
    st->setParam(QStringLiteral("AC"), differenceDescription(month));
    st->execute(tr);
    return id;
}

// The producers whose valid e-Müstahsil Makbuzu covers the month's last day, the day of the
// difference's movement, as "name (number)". A difference is posted into such a period, or
// taken back out of it, only after the document is cancelled.
QStringList inDocuments(fb::Connection &db, fb::Transaction &tr, const QHash<qint64, QString> &producers,
                        const Month &month) {
    // All active documents over that day are read once and matched with the producers in memory,
    // instead of one query per producer. A producer with two such documents is listed twice, once
    // with each number.
    auto st = db.statement(QStringLiteral("select CARI_KART_ID, BELGE_NO from EMM_BELGE where AKTIF = 1 "
                                          "and TARIH1 <= :G and TARIH2 >= :G order by BELGE_NO"),
                           tr);
    st->setParam(QStringLiteral("G"), month.last());
    st->open(tr);
    QStringList out;
    while (st->fetch())
        if (const auto it = producers.constFind(st->value(0).toLongLong()); it != producers.cend())
            out << QStringLiteral("%1 (%2)").arg(*it, st->value(1).toString().trimmed());
    return out;
}

} // namespace

Preview preview(fb::Connection &db, const QVariant &location, const Month &month) {
    // The rule and the purchases are read by separate statements; one snapshot keeps them
    // consistent while other desktops write.
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnlySnapshot);
    fb::RollbackUnlessCommitted guard{tr};
    Preview p = previewIn(db, tr, location, month);
    tr.commit();
    return p;
}

std::optional<PostedMonth> postedMonth(fb::Connection &db, const QVariant &location, const Month &month) {
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnlySnapshot);
    fb::RollbackUnlessCommitted guard{tr};
    // Finds a posting made for exactly this location. One made for a location above or below it is
    // not found here, and shows in the preview as producers already posted.
    std::optional<PostedMonth> p = postedIn(db, tr, locationKey(location), month);
    tr.commit();
    return p;
}

PostedMonth post(fb::Connection &db, const QVariant &location, const Month &month, const Progress &progress) {
    // The month's last day must have passed: November is refused on 30 November and accepted from
    // 1 December. An invalid month has no last day to compare and is left to the check in
    // previewIn.
    if (month.isValid() && month.last() >= clock::today())
        throw Refusal(QStringLiteral("%1 henüz bitmedi; kalite farkı ayın son gününden sonra kaydedilir.")
                          .arg(month.title()));
    fb::Transaction tr(db);
    fb::RollbackUnlessCommitted guard{tr};
    const int key = locationKey(location);
    // This comes before the producers are checked one by one, because an earlier posting for this
    // same location would also mark them as posted, and the message below would then blame another
    // location.
    if (const auto earlier = postedIn(db, tr, key, month))
        throw Refusal(QStringLiteral("%1 kalite farkı bu mevki için %2 tarihinde kaydedilmiş; ikinci kez "
                                     "kaydedilemez. Yeniden hesaplamak için önce geri alınız.")
                          .arg(month.title(), shown(earlier->postedAt)));
    const Preview p = previewIn(db, tr, location, month);
    if (p.rows.isEmpty())
        throw Refusal(
            QStringLiteral("Bu mevkinin üreticilerinden %1 içinde alış yok; kaydedilecek kalite farkı "
                           "yok.")
                .arg(month.title()));
    // Locations lie inside one another, so a producer may have been posted through a wider or a
    // narrower one, which the lookup by key does not see. A single such producer stops the whole
    // posting.
    QStringList elsewhere;
    for (const PreviewRow &r : p.rows)
        if (r.posted)
            elsewhere << r.name;
    if (!elsewhere.isEmpty())
        throw Refusal(
            QStringLiteral("Şu üreticilerin %1 kalite farkı başka bir mevkiyle kaydedilmiş: %2. Önce o "
                           "kaydı geri alınız.")
                .arg(month.title(), elsewhere.join(QStringLiteral(", "))));

    // A zero difference writes no movement, so a document over the month's last day is no obstacle
    // for that producer.
    QHash<qint64, QString> paid;
    for (const PreviewRow &r : p.rows)
        if (!r.difference.total.isZero())
            paid.insert(r.account.toLongLong(), r.name);
    if (const QStringList documents = inDocuments(db, tr, paid, month); !documents.isEmpty())
        throw Refusal(
            QStringLiteral("Şu üreticilerin %1 sonunu kapsayan e-Müstahsil Makbuzu düzenlenmiş: %2. "
                           "Kalite farkı makbuza eklenemez; önce bu makbuzları \"e-Müstahsil "
                           "Makbuzları\" penceresinde iptal ediniz.")
                .arg(month.title(), documents.join(QStringLiteral(", "))));

    PostedMonth posted;
    posted.id = nextKey(db, tr, QStringLiteral("GEN_KALITE_DONEM_ID")).toLongLong();
    posted.postedAt = clock::now();
    posted.total = p.total;
    // The head goes in before any movement: the figures refer to its key, and a clash with another
    // desktop comes up before the longer work starts.
    try {
        auto head = db.statement(
            QStringLiteral("insert into KALITE_DONEM (ID, YIL, AY, MEVKI_ID, KURAL_ID, TUTAR, KAYIT_ZAMANI, "
                           "KAYDEDEN) values (:ID, :Y, :A, :L, :K, :TU, :Z, "
                           "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'LACTORA_USER'), CURRENT_USER)) "
                           "returning KAYDEDEN"),
            tr);
        head->setParam(QStringLiteral("ID"), posted.id);
        head->setParam(QStringLiteral("Y"), month.year);
        head->setParam(QStringLiteral("A"), month.month);
        head->setParam(QStringLiteral("L"), key);
        head->setParam(QStringLiteral("K"), p.rule.id);
        head->setParam(QStringLiteral("TU"), QVariant::fromValue(p.total));
        head->setParam(QStringLiteral("Z"), posted.postedAt);
        head->execute(tr);
        // The database works out the name, from the session's LACTORA_USER or else the connected
        // user, so it is read back from the insert.
        posted.postedBy = head->value(0).toString();
    } catch (const fb::DbError &e) {
        // Another desktop posted the same month a moment ago.
        if (e.kind() != fb::DbErrorKind::DuplicateKey && e.kind() != fb::DbErrorKind::Conflict)
            throw;
        // The earlier postedIn test cannot see a posting that is not committed yet, so the insert
        // decides between two desktops. Other database errors go on to the caller unchanged.
        throw Refusal(
            QStringLiteral("%1 kalite farkı bu mevki için başka bir bilgisayardan kaydediliyor ya da "
                           "kaydedildi; ikinci kez kaydedilemez.")
                .arg(month.title()));
    }

    auto figures = db.statement(
        QStringLiteral("insert into KALITE_FARK (ID, DONEM_ID, CARI_KART_ID, YIL, AY, MIKTAR, YAG, PROTEIN, "
                       "SINIF, ANTIBIYOTIK, LITRE_FARK, TUTAR, ALIS_ID, SATIS_ID) values "
                       "(gen_id(GEN_KALITE_FARK_ID, 1), :D, :C, :Y, :A, :M, :YAG, :P, :S, :AB, :LF, :TU, "
                       ":AL, :SA)"),
        tr);
    // One prepared statement serves all producers. Each round sets every parameter, the missing
    // values to null, so nothing of the previous producer carries over.
    for (int i = 0; i < p.rows.size(); ++i) {
        const PreviewRow &r = p.rows[i];
        QVariant purchaseSide, saleSide;
        // A producer with a zero difference still gets a figures row, with both links null. That
        // row marks the month as posted for him, which also makes saveLabResults refuse changes to
        // his laboratory results.
        if (!r.difference.total.isZero()) {
            bool collection = false;
            // The movement is written before the figures row because its key goes into that row,
            // as ALIS_ID or SATIS_ID but not both.
            const QVariant id = writeMovement(db, tr, r, month, collection);
            (collection ? purchaseSide : saleSide) = id;
            ++posted.movements;
        }
        figures->setParam(QStringLiteral("D"), posted.id);
        figures->setParam(QStringLiteral("C"), r.account);
        figures->setParam(QStringLiteral("Y"), month.year);
        figures->setParam(QStringLiteral("A"), month.month);
        figures->setParam(QStringLiteral("M"), QVariant::fromValue(r.deliveries.quantity));
        figures->setParam(QStringLiteral("YAG"),
                          r.difference.fat ? QVariant::fromValue(*r.difference.fat) : QVariant());
        figures->setParam(QStringLiteral("P"),
                          r.difference.protein ? QVariant::fromValue(*r.difference.protein) : QVariant());
        figures->setParam(QStringLiteral("S"),
                          r.difference.className.isEmpty() ? QVariant() : QVariant(r.difference.className));
        // Null stands for no laboratory result, which stays distinct from a result that found no
        // antibiotic.
        figures->setParam(QStringLiteral("AB"), r.lab ? QVariant(r.difference.antibiotic) : QVariant());
        figures->setParam(QStringLiteral("LF"), QVariant::fromValue(r.difference.perLitre));
        figures->setParam(QStringLiteral("TU"), QVariant::fromValue(r.difference.total));
        figures->setParam(QStringLiteral("AL"), purchaseSide);
        figures->setParam(QStringLiteral("SA"), saleSide);
        figures->execute(tr);
        // Three producers report 1, 2 and 3 of 3. A false answer, even to the last call, still
        // cancels everything, since the commit comes after the loop.
        if (progress && !progress(i + 1, static_cast<int>(p.rows.size())))
            throw Refusal(QStringLiteral("Kaydetme durduruldu; hiçbir şey yazılmadı."));
    }
    tr.commit();
    return posted;
}

void takeBack(fb::Connection &db, const QVariant &location, const Month &month) {
    fb::Transaction tr(db);
    fb::RollbackUnlessCommitted guard{tr};
    // The location must be the one used for posting: a month posted for every location cannot be
    // taken back through a single one.
    const std::optional<PostedMonth> posted = postedIn(db, tr, locationKey(location), month);
    if (!posted)
        throw Refusal(
            QStringLiteral("%1 kalite farkı bu mevki için kaydedilmemiş; geri alınacak bir şey yok.")
                .arg(month.title()));
    auto links =
        db.statement(QStringLiteral("select f.ALIS_ID, f.SATIS_ID, f.CARI_KART_ID, c.UNVANI, f.TUTAR "
                                    "from KALITE_FARK f join CARI_KART c on c.ID = f.CARI_KART_ID "
                                    "where f.DONEM_ID = :D"),
                     tr);
    links->setParam(QStringLiteral("D"), posted->id);
    links->open(tr);
    // The keys are collected now because the rows that hold them are deleted before the movements.
    QVector<QVariant> purchaseSide, saleSide;
    QHash<qint64, QString> paid;
    while (links->fetch()) {
        if (!links->value(0).isNull())
            purchaseSide << links->value(0);
        if (!links->value(1).isNull())
            saleSide << links->value(1);
        // Judged by the stored amount, not by a new calculation, so a rule changed since the
        // posting has no effect here.
        if (!links->value(4).value<Decimal>().isZero())
            paid.insert(links->value(2).toLongLong(), links->value(3).toString().trimmed());
    }
    if (const QStringList documents = inDocuments(db, tr, paid, month); !documents.isEmpty())
        throw Refusal(QStringLiteral("%1 kalite farkı şu üreticilerin e-Müstahsil Makbuzunda: %2. Geri almak "
                                     "için önce bu makbuzları \"e-Müstahsil Makbuzları\" penceresinde iptal "
                                     "ediniz.")
                          .arg(month.title(), documents.join(QStringLiteral(", "))));
    // The links go first: the movements are protected while they are linked.
    auto figures = db.statement(QStringLiteral("delete from KALITE_FARK where DONEM_ID = :D"), tr);
    figures->setParam(QStringLiteral("D"), posted->id);
    figures->execute(tr);
    // Each key must go to its own table: ALIS and SATIS number their rows from separate
    // generators, so the same number can exist in both and belong to different movements.
    for (const auto &[table, ids] :
         {std::pair{QStringLiteral("ALIS"), &purchaseSide}, std::pair{QStringLiteral("SATIS"), &saleSide}}) {
        auto del = db.statement(QStringLiteral("delete from %1 where ID = :ID").arg(table), tr);
        for (const QVariant &id : *ids) {
            del->setParam(QStringLiteral("ID"), id);
            del->execute(tr);
        }
    }
    // The head goes last, after the figures that refer to it. Once this is committed, postedIn
    // finds nothing and the month can be posted again for the location.
    auto head = db.statement(QStringLiteral("delete from KALITE_DONEM where ID = :D"), tr);
    head->setParam(QStringLiteral("D"), posted->id);
    head->execute(tr);
    tr.commit();
}

} // namespace lactora::quality
