/*
 * Builds an account's statement from the database and lays it out as flat rows for the report.
 * build runs the two SQL texts in the caller's transaction, first the sums before the period, then
 * the movements, and carries a running balance through the lines. fill turns the finished
 * Statement into rows of an in-memory dataset and needs no database. Values are matched by
 * position twice: the select list with Col, and the rows of fill with columns().
 */
#include "AccountStatement.h"

#include "Dataset.h"
#include "Fb.h"

#include <QDateTime>

namespace lactora::statement {

namespace {

// The day at midnight. An invalid date becomes null, and a comparison with null matches no row in
// SQL.
QVariant dateTime(const QDate &d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// A sum over no rows is null, so null has to count as 0.00 for the additions in build to work.
Decimal money(const QVariant &v) {
    return v.isNull() || !v.canConvert<Decimal>() ? Decimal(0, 2) : v.value<Decimal>();
}

// Column positions of movementsSql().
enum Col {
    // The order is that of the select lists in both halves of the union; a column put in or moved
    // there must be put in or moved here too.
    Side,
    Id,
    Islem,
    Tarih,
    Saat,
    EvrakNo,
    Aciklama,
    StokAdi,
    Miktar,
    BirimFiyat,
    Tutar,
    Kesinti,
    Net
};

} // namespace

QString kindText(Kind kind) {
    switch (kind) {
    case Kind::BroughtForward:
        return QStringLiteral("Devreden Bakiye");
    case Kind::Purchase:
        return QStringLiteral("Alış");
    case Kind::Collection:
        return QStringLiteral("Tahsilat");
    case Kind::Sale:
        return QStringLiteral("Satış");
    case Kind::Payment:
        return QStringLiteral("Ödeme");
    }
    return {};
}

// One row with four sums: purchases, collections, sales, payments. The comparison with T1 is
// strict, so a movement on the first day belongs to the period and is not counted twice.
QString openingSql() {
    // The same sums as "Toplamlar", over the days before the period.
    return QStringLiteral(
        "select "
        "(select sum(genel_toplam) from alis where islem=1 and cari_kart_id=:acari and tarih < :T1), "
        "(select sum(tutar) from alis where islem=2 and cari_kart_id=:acari and tarih < :T1), "
        "(select sum(tutar) from satis where islem=1 and cari_kart_id=:acari and tarih < :T1), "
        "(select sum(tutar) from satis where islem=2 and cari_kart_id=:acari and tarih < :T1) "
        "from rdb$database");
}

// The leading 1 or 2 tells build which table a row came from. Sales have no deductions, so a typed
// null fills that column and the halves of the union match. Sorting by date, time, side and key
// gives rows of the same moment a fixed order, without which the running balances could differ
// from one run to the next.
QString movementsSql() {
    // The net amount of a purchase is what is left after the deductions; collections,
    // sales and payments count with their amount.
    return QStringLiteral(
        "select 1, a.id, a.islem, a.tarih, a.saat, a.evrak_no, a.aciklama, s.stok_adi, a.miktar, "
        "a.birim_fiyat, a.tutar, a.kesinti_toplam, "
        "case a.islem when 1 then a.genel_toplam else a.tutar end "
        "from alis a left outer join stok_kart s on (a.stok_kart_id = s.id) "
        "where a.cari_kart_id=:acari and a.islem in (1, 2) and a.tarih between :T1 and :T2 "
        "union all "
        "select 2, b.id, b.islem, b.tarih, b.saat, b.evrak_no, b.aciklama, s.stok_adi, b.miktar, "
        "b.birim_fiyat, b.tutar, cast(null as numeric(18,2)), b.tutar "
        "from satis b left outer join stok_kart s on (b.stok_kart_id = s.id) "
        "where b.cari_kart_id=:acari and b.islem in (1, 2) and b.tarih between :T1 and :T2 "
        "order by 4, 5, 1, 2");
}

Statement build(fb::Connection &db, fb::Transaction &tr, const QVariant &account, const QDate &from,
                const QDate &to) {
    Statement s;
    s.account = account;
    s.from = from;
    s.to = to;
    s.opening = Decimal(0, 2);
    const int id = account.toInt();
    auto opening = db.statement(openingSql(), tr);
    opening->setParam(QStringLiteral("acari"), id);
    opening->setParam(QStringLiteral("T1"), dateTime(from));
    opening->execute(tr);
    // Purchases and collections add, sales and payments subtract: 1000 + 200 - 300 - 100 brings
    // forward 800.
    s.opening = money(opening->value(0)) + money(opening->value(1)) - money(opening->value(2)) -
                money(opening->value(3));

    auto moves = db.statement(movementsSql(), tr);
    moves->setParam(QStringLiteral("acari"), id);
    moves->setParam(QStringLiteral("T1"), dateTime(from));
    moves->setParam(QStringLiteral("T2"), dateTime(to));
    Decimal balance = s.opening;
    Decimal total(0, 2);
    QVector<QVariant> row;
    moves->open(tr);
    while (moves->fetch()) {
        moves->readRow(row);
        Line l;
        // Side and islem together give the kind, as islem alone means different things in the two
        // tables: 2 is a collection on the purchase side and a payment on the sales side.
        const bool purchaseSide = row[Side].toInt() == 1;
        const bool second = row[Islem].toInt() == 2;
        l.kind = purchaseSide ? (second ? Kind::Collection : Kind::Purchase)
                              : (second ? Kind::Payment : Kind::Sale);
        l.id = row[Id].toLongLong();
        l.date = row[Tarih].toDate();
        l.time = row[Saat].toTime();
        l.documentNo = row[EvrakNo];
        l.description = row[Aciklama];
        l.product = row[StokAdi];
        l.quantity = row[Miktar];
        l.unitPrice = row[BirimFiyat];
        l.amount = row[Tutar];
        l.deductions = row[Kesinti];
        const Decimal amount = money(row[Net]);
        // The query returns the amounts of both sides unsigned by side; the sign is given here, so
        // that the sums below need only add.
        l.net = purchaseSide ? amount : Decimal(0, 2) - amount;
        total += l.net;
        // After an opening of 800.00, a sale of 150.00 has net -150.00 and leaves a balance of
        // 650.00.
        balance += l.net;
        l.balance = balance;
        s.lines << l;
    }
    // total and balance took the same nets, so closing equals opening plus periodTotal.
    s.periodTotal = total;
    s.closing = balance;
    return s;
}

// Sixteen columns of the line itself, then five that fill repeats from its tail. Both row layouts
// in fill must keep this order.
QStringList columns() {
    return {QStringLiteral("ISLEM"),       QStringLiteral("ISLEM_ADI"), QStringLiteral("ID"),
            QStringLiteral("TARIH"),       QStringLiteral("SAAT"),      QStringLiteral("EVRAK_NO"),
            QStringLiteral("ACIKLAMA"),    QStringLiteral("STOK_ADI"),  QStringLiteral("MIKTAR"),
            QStringLiteral("BIRIM_FIYAT"), QStringLiteral("TUTAR"),     QStringLiteral("KESINTI"),
            QStringLiteral("ALACAK"),      QStringLiteral("BORC"),      QStringLiteral("NET"),
            QStringLiteral("BAKIYE"),      QStringLiteral("DEVREDEN"),  QStringLiteral("DONEM_TOPLAM"),
            QStringLiteral("KAPANIS"),     QStringLiteral("BASLANGIC"), QStringLiteral("BITIS")};
}

void fill(Dataset &rows, const Statement &s) {
    const auto dec = [](const Decimal &d) { return QVariant::fromValue(d); };
    // The statement's totals and period go on every row, so the report can read them from
    // whichever row it stands on.
    const QVector<QVariant> tail = {dec(s.opening), dec(s.periodTotal), dec(s.closing),
                                    s.from.isValid() ? QVariant(s.from) : QVariant(),
                                    s.to.isValid() ? QVariant(s.to) : QVariant()};
    QVector<QVector<QVariant>> data;
    data.reserve(s.lines.size() + 1);
    // This row is written even when the period has no movements, so the report still has the
    // totals to show. Its amount columns stay null, and the opening appears as the balance alone.
    QVector<QVariant> first = {0,          kindText(Kind::BroughtForward),
                               QVariant(), s.from.isValid() ? QVariant(s.from) : QVariant(),
                               QVariant(), QVariant(),
                               QVariant(), QVariant(),
                               QVariant(), QVariant(),
                               QVariant(), QVariant(),
                               QVariant(), QVariant(),
                               QVariant(), dec(s.opening)};
    data << (first << tail);
    for (const Line &l : s.lines) {
        // The net fills one of two columns by its sign: -150.00 goes to BORC as 150.00 with ALACAK
        // null, while zero or more goes to ALACAK. NET keeps the sign.
        QVector<QVariant> r = {static_cast<int>(l.kind),
                               kindText(l.kind),
                               l.id,
                               l.date.isValid() ? QVariant(l.date) : QVariant(),
                               l.time.isValid() ? QVariant(l.time) : QVariant(),
                               l.documentNo,
                               l.description,
                               l.product,
                               l.quantity,
                               l.unitPrice,
                               l.amount,
                               l.deductions,
                               l.net.isNegative() ? QVariant() : dec(l.net),
                               l.net.isNegative() ? dec(l.net.abs()) : QVariant(),
                               dec(l.net),
                               dec(l.balance)};
        data << (r << tail);
    }
    rows.close();
    rows.clearSql();
    rows.openLocal(columns(), data);
}

} // namespace lactora::statement
