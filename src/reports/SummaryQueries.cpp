/*
 * Builds the SQL and parameters of the summary reports, names their templates and fills the month
 * grid with one column per day. The list and movement queries are returned as text lines with a
 * parameter map for the caller to run. The month grid is filled here: dailySumsSql() yields sums
 * ordered by key and day, fillMonthlyGrid() gathers consecutive rows of the same key in a GridRow,
 * and the names, read by a query of their own, are put beside the ids when the row is finished.
 * The column order of keyColumns(), shownKey() and GridRow::finish() has to stay the same.
 */
#include "SummaryQueries.h"

#include "Dataset.h"
#include "Decimal.h"
#include "Fb.h"

#include <QDateTime>
#include <QHash>
#include <array>
#include <optional>

namespace lactora::summary {

namespace {

// An invalid date becomes null, and a BETWEEN with a null bound matches no row.
QVariant dateTime(const QDate &d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// Two digits with a leading zero: day 5 gives GUN_05 and day 12 gives GUN_12.
QString dayColumn(int day) {
    return QStringLiteral("GUN_%1").arg(day, 2, 10, QChar(u'0'));
}

} // namespace

// Two choices select the movements: the table (alis or satis) and the value of islem (1 or 2).
// Collections, for example, reads alis with islem=2 and Payments reads satis with islem=2. The
// text for the designer has no leading blanks and no ORDER BY; the parameters are the same in
// both.
Query movementsOf(Movements kind, bool forDesign, int account, const QDate &t1, const QDate &t2) {
    const bool purchaseSide = kind == Movements::Purchases || kind == Movements::Collections;
    const bool second = kind == Movements::Collections || kind == Movements::Payments;
    const QString lead = forDesign ? QString() : QStringLiteral(" ");
    Query q;
    q.lines << QStringLiteral("select * ")
            << lead + (purchaseSide ? QStringLiteral("from alis") : QStringLiteral("from satis"))
            << lead + QStringLiteral("where islem=%1 and cari_kart_id=:acari").arg(second ? 2 : 1)
            << lead + QStringLiteral("and TARIH BETWEEN :T1 AND :T2");
    if (!forDesign)
        q.lines << QStringLiteral(" ORDER BY TARIH ");
    q.params = {{QStringLiteral("acari"), account},
                {QStringLiteral("T1"), dateTime(t1)},
                {QStringLiteral("T2"), dateTime(t2)}};
    return q;
}

// Each total is a subquery of its own, so the account's row comes back even without movements,
// with null totals. Joining alis and satis in one query would pair their rows and count amounts
// several times. The alis totals add up genel_toplam, the satis totals tutar.
Query allTimeTotals(int account) {
    Query q;
    q.lines = {
        QStringLiteral("SELECT  "),
        QStringLiteral("T1.id,   "),
        QStringLiteral("(SELECT sum(t2.genel_toplam) FROM alis T2 WHERE T2.cari_kart_id = T1.id and "
                       "t2.islem=1) AS agt, "),
        QStringLiteral("(SELECT sum(t2.genel_toplam) FROM alis T2 WHERE T2.cari_kart_id = T1.id and "
                       "t2.islem=2) AS tgt,   "),
        QStringLiteral("(SELECT sum(t3.tutar) FROM satis T3 WHERE T3.cari_kart_id = T1.id and t3.islem=1) AS "
                       "sgt,   "),
        QStringLiteral("(SELECT sum(t4.tutar) FROM satis T4 WHERE T4.cari_kart_id = T1.id and t4.islem=2) AS "
                       "ogt   "),
        QStringLiteral("FROM cari_kart T1 "),
        QStringLiteral("WHERE T1.id =:acari "),
    };
    q.params = {{QStringLiteral("acari"), account}};
    return q;
}

QString listTemplate(ListKind kind) {
    switch (kind) {
    case ListKind::Accounts:
        return QStringLiteral("2.fr3");
    case ListKind::Balances:
        return QStringLiteral("3.fr3");
    case ListKind::Purchased:
        return QStringLiteral("4.fr3");
    case ListKind::Sold:
        return QStringLiteral("7.fr3");
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}

bool listOffersDates(ListKind kind) {
    return kind != ListKind::Accounts;
}

// A parameter goes into the map under the same condition that puts its name into the text, so the
// two must be changed together. The location is compared for equality, so locations below it are
// not included.
Query accountList(ListKind kind, const ListFilter &filter) {
    const bool located = !filter.location.isNull();
    // Both dates are needed: with only one of them valid the list is made as if no period had been
    // given.
    const bool period = listOffersDates(kind) && filter.t1.isValid() && filter.t2.isValid();
    Query q;
    if (located)
        q.params.insert(QStringLiteral("pmevki"), filter.location.toInt());
    if (kind == ListKind::Accounts) {
        // The inner join leaves out accounts whose location does not exist. The other lists read
        // the location's name in a subquery and keep such accounts, with an empty name.
        q.lines << QStringLiteral("select cari_kart.*,mevki.pr_name ") << QStringLiteral("from cari_kart  ")
                << QStringLiteral("   inner join mevki on (cari_kart.cari_grup_id = mevki.pr_id)");
        if (located)
            q.lines << QStringLiteral("where cari_grup_id=:pmevki  ");
        q.lines << QStringLiteral("order by PR_NAME,Unvani");
        return q;
    }
    if (period) {
        q.params.insert(QStringLiteral("TT1"), dateTime(filter.t1));
        q.params.insert(QStringLiteral("TT2"), dateTime(filter.t2));
    }
    q.lines << QStringLiteral("SELECT  ");
    // Neither sum has a condition on islem, so agt takes in the purchases and the collections of
    // alis together, and sgt both kinds of satis.
    if (kind == ListKind::Balances) {
        q.lines << QStringLiteral("T1.id, T1.Unvani,T1.TEL_NO_1,T1.GSM_NO,T1.CARI_GRUP_ID,  ")
                << QStringLiteral(
                       "(SELECT PR_NAME FROM mevki T5 WHERE T5.PR_ID = T1.CARI_GRUP_ID) AS mevki  ");
        if (period) {
            // The second subquery has a pair of parameters of its own, filled with the same dates
            // as TT1 and TT2.
            q.params.insert(QStringLiteral("TT3"), dateTime(filter.t1));
            q.params.insert(QStringLiteral("TT4"), dateTime(filter.t2));
            q.lines << QStringLiteral(
                           ",(SELECT sum(t2.genel_toplam) FROM alis T2 WHERE T2.cari_kart_id = T1.id "
                           "and T2.TARIH BETWEEN :TT1 AND :TT2 ) AS agt, ")
                    << QStringLiteral("(SELECT sum(t3.tutar) FROM satis T3 WHERE T3.cari_kart_id = T1.id and "
                                      "T3.TARIH BETWEEN :TT3 AND :TT4) AS sgt   ");
        } else {
            // Of all time: the totals the database keeps per account (CARI_BAKIYE), equal to the
            // sums of his movements, empty where he has none.
            q.lines << QStringLiteral(",(SELECT iif(sum(T2.alis_adet) > 0, sum(T2.alis_genel), null) FROM "
                                      "cari_bakiye T2 WHERE T2.cari_kart_id = T1.id) AS agt, ")
                    << QStringLiteral("(SELECT iif(sum(T3.satis_adet) > 0, sum(T3.satis_tutar), null) FROM "
                                      "cari_bakiye T3 WHERE T3.cari_kart_id = T1.id ) AS sgt   ");
        }
    } else {
        // The sum is called agt for purchases and sales alike; only the table differs. The islem=1
        // condition keeps the other kind of movement out of the quantities.
        const QString table = kind == ListKind::Purchased ? QStringLiteral("alis") : QStringLiteral("SATIS");
        q.lines << QStringLiteral("T1.id, T1.Unvani,T1.TEL_NO_1,T1.GSM_NO,T1.CARI_GRUP_ID  ")
                << QStringLiteral(
                       ",(SELECT PR_NAME FROM mevki T5 WHERE T5.PR_ID = T1.CARI_GRUP_ID) AS mevki  ");
        if (period)
            q.lines << QStringLiteral(",(SELECT sum(t2.miktar) FROM %1 T2 WHERE T2.cari_kart_id = T1.id and "
                                      "t2.islem=1 and T2.TARIH BETWEEN :TT1 AND :TT2 ) AS agt ")
                           .arg(table);
        else
            q.lines << QStringLiteral(",(SELECT sum(t2.miktar) FROM %1 T2 WHERE T2.cari_kart_id = T1.id and "
                                      "t2.islem=1) AS agt ")
                           .arg(table);
    }
    q.lines << QStringLiteral("FROM cari_kart T1 ");
    if (located)
        q.lines << QStringLiteral("where T1.cari_grup_id=:pmevki  ");
    // Here mevki is the location name selected above under that alias, so accounts are grouped by
    // location and then sorted by title.
    q.lines << QStringLiteral("order by mevki,Unvani");
    return q;
}

QString monthlyTemplate(MonthlyKind kind) {
    switch (kind) {
    case MonthlyKind::PurchasesByAccount:
        return QStringLiteral("5.fr3");
    case MonthlyKind::PurchasesByProduct:
        return QStringLiteral("6.fr3");
    case MonthlyKind::SalesByProduct:
        return QStringLiteral("8.fr3");
    }
    return {};
}

namespace {

// The id comes first, then its names, then the location id for sales. shownKey() builds its values
// in this order, and they are matched by position.
QStringList keyColumns(MonthlyKind kind) {
    switch (kind) {
    case MonthlyKind::PurchasesByAccount:
        return {QStringLiteral("CARI_KART_ID"), QStringLiteral("UNVANI"), QStringLiteral("PR_NAME")};
    case MonthlyKind::PurchasesByProduct:
        return {QStringLiteral("STOK_KART_ID"), QStringLiteral("STOK_ADI")};
    case MonthlyKind::SalesByProduct:
        return {QStringLiteral("STOK_KART_ID"), QStringLiteral("STOK_ADI"), QStringLiteral("CARI_GRUP_ID")};
    }
    return {};
}

// Sums per row key and day, over key ids only and ordered by them: grouping and sorting
// on names (with the Turkish collation) would cost more than all the rest. The names are
// read apart and put beside the ids.
} // namespace

// The result columns are the key ids, the day and the sum, in that order, and fillMonthlyGrid()
// reads them by position. The ORDER BY is essential: the grid rows are cut where the key changes,
// so an unsorted result would split one key over several rows.
QString dailySumsSql(MonthlyKind kind, bool located, bool product) {
    QStringList l;
    const QString month =
        QStringLiteral("WHERE extract(MONTH from tarih)=:pay AND extract(YEAR from tarih)=:pyil");
    switch (kind) {
    case MonthlyKind::PurchasesByAccount:
        if (located) {
            // As the report's join to the location does: only accounts of an existing location.
            // The location's accounts lead, each with its month through its own index (account,
            // date), instead of every purchase of the month tested against the location.
            l << QStringLiteral("SELECT ALIS.CARI_KART_ID, extract(day from ALIS.TARIH) AS GUN, "
                                "SUM(ALIS.MIKTAR) AS MIKTAR")
              << QStringLiteral("FROM MEVKI m JOIN CARI_KART c ON (c.CARI_GRUP_ID = m.PR_ID)")
              << QStringLiteral("JOIN ALIS ON (ALIS.CARI_KART_ID = c.ID)")
              << QStringLiteral("WHERE m.PR_ID=:pmevki AND ALIS.TARIH BETWEEN :pilk AND :pson");
        } else {
            // Without a location nothing is joined, so purchases whose account no longer exists
            // are still summed; their row is shown without names.
            l << QStringLiteral(
                     "SELECT ALIS.CARI_KART_ID, extract(day from tarih) AS GUN, SUM(MIKTAR) AS MIKTAR")
              << QStringLiteral("FROM ALIS") << month;
        }
        if (product)
            l << QStringLiteral("and ALIS.stok_kart_id=:purun");
        l << QStringLiteral("GROUP BY 1, 2") << QStringLiteral("ORDER BY 1, 2");
        break;
    // Neither `located` nor `product` is looked at here, as this report covers the whole month.
    case MonthlyKind::PurchasesByProduct:
        l << QStringLiteral("SELECT ALIS.stok_kart_id, extract(day from tarih) AS GUN, SUM(MIKTAR) AS MIKTAR")
          << QStringLiteral("FROM ALIS") << month << QStringLiteral("GROUP BY 1, 2")
          << QStringLiteral("ORDER BY 1, 2");
        break;
    case MonthlyKind::SalesByProduct:
        // The outer join keeps sales without an account, under a null location id. A location
        // condition drops them, because null equals no location.
        l << QStringLiteral("SELECT satis.stok_kart_id, cari_kart.CARI_GRUP_ID,")
          << QStringLiteral("extract(day from tarih) AS GUN, SUM(MIKTAR) AS MIKTAR")
          << QStringLiteral("FROM satis")
          << QStringLiteral("left outer join cari_kart on (satis.cari_kart_id = cari_kart.id)") << month;
        if (located)
            l << QStringLiteral("and cari_kart.CARI_GRUP_ID=:pmevki");
        if (product)
            l << QStringLiteral("and satis.stok_kart_id=:purun");
        l << QStringLiteral("GROUP BY 1, 2, 3") << QStringLiteral("ORDER BY 1, 2, 3");
        break;
    }
    return l.join(u'\n');
}

namespace {

// The names shown beside a row's id: the account's name and location, or the product's name.
QString namesSql(MonthlyKind kind) {
    // The outer join keeps an account without a location, with an empty PR_NAME.
    if (kind == MonthlyKind::PurchasesByAccount)
        return QStringLiteral("select c.ID, c.UNVANI, m.PR_NAME from CARI_KART c left outer join MEVKI m on "
                              "(c.CARI_GRUP_ID = m.PR_ID)");
    return QStringLiteral("select ID, STOK_ADI from STOK_KART");
}

using Names = QHash<qint64, QVector<QVariant>>;

// A location's grid needs only its own accounts' names: on a slow line every batch of names
// is a round trip.
Names readNames(fb::Connection &db, fb::Transaction &tr, MonthlyKind kind, const QVariant &location) {
    // Only the grid by account can be narrowed this way. In the sales grid the location belongs to
    // the buyer, while the names are those of products.
    const bool located = kind == MonthlyKind::PurchasesByAccount && !location.isNull();
    auto st = db.statement(
        located ? namesSql(kind) + QStringLiteral(" where c.CARI_GRUP_ID = :pmevki") : namesSql(kind), tr);
    if (located)
        st->setParam(QStringLiteral("pmevki"), location.toInt());
    Names names;
    QVector<QVariant> row;
    st->open(tr);
    while (st->fetch()) {
        st->readRow(row);
        // The id becomes the hash key and is cut off the row. What remains must be as long as the
        // nameCount given to shownKey().
        names.insert(row[0].toLongLong(), row.mid(1));
    }
    return names;
}

// The row's key as the report shows it: the id, its names, and the location id of kind 3.
QVector<QVariant> shownKey(MonthlyKind kind, const QVector<QVariant> &ids, const Names &names,
                           int nameCount) {
    QVector<QVariant> key{ids[0]};
    // A row without an id, or one whose account or product is gone, has no names.
    const auto found = ids[0].isNull() ? names.cend() : names.constFind(ids[0].toLongLong());
    // Missing names are filled up with nulls, so that the sums after them stay in their own
    // columns.
    key << (found != names.cend() ? *found : QVector<QVariant>(nameCount));
    if (kind == MonthlyKind::SalesByProduct)
        key << ids[1];
    return key;
}

// One row of the grid while its days come in.
class GridRow {
public:
    // The zero has the scale of the sum column, so days without movements match the other figures.
    GridRow(QVector<QVariant> key, int scale) : key_(std::move(key)), zero_(0, scale) {}
    const QVector<QVariant> &key() const { return key_; }

    // Called once for each day the query returns for this key, since the sums are grouped by day.
    // A null sum means that no row of that day had a quantity: the day is noted, but the total is
    // left alone. Days with 10.5, null and 4.5 give 15.0; if all of them are null, the total stays
    // null.
    void add(int day, const QVariant &quantity) {
        ++days_;
        lastDay_ = day;
        if (quantity.isNull()) {
            nullDay_[day] = true;
            return;
        }
        const Decimal q = quantity.value<Decimal>();
        sums_[day] = q;
        total_ = total_ ? *total_ + q : q;
    }

    // The shown key, then the sums. Summing a day column in the database gives 0 for
    // every row of other days, and null only when every row of the group lies on that day
    // without a quantity.
    QVector<QVariant> finish(QVector<QVariant> row) const {
        row << (total_ ? QVariant::fromValue(*total_) : QVariant());
        for (int d = 1; d <= 31; ++d) {
            if (sums_[d])
                row << QVariant::fromValue(*sums_[d]);
            else if (days_ == 1 && lastDay_ == d && nullDay_[d])
                row << QVariant();
            else
                row << QVariant::fromValue(zero_);
        }
        return row;
    }

private:
    QVector<QVariant> key_;
    Decimal zero_;
    // 32 entries let the day number from 1 to 31 serve as the index; entry 0 is not used.
    std::array<std::optional<Decimal>, 32> sums_{};
    std::array<bool, 32> nullDay_{};
    std::optional<Decimal> total_;
    int days_ = 0;
    int lastDay_ = 0;
};

// Both keys must have the same number of ids, because the length of the first one sets how many
// are compared.
bool sameKey(const QVector<QVariant> &a, const QVector<QVariant> &b) {
    for (int i = 0; i < a.size(); ++i)
        if (!Dataset::sameValue(a[i], b[i]))
            return false;
    return true;
}

} // namespace

// Names the columns in the order in which finish() lays out the values. There are 31 day columns
// for shorter months too, where the surplus ones hold 0.
QStringList monthlyColumns(MonthlyKind kind) {
    QStringList columns = keyColumns(kind);
    columns << QStringLiteral("TGUN");
    for (int d = 1; d <= 31; ++d)
        columns << dayColumn(d);
    return columns;
}

void fillMonthlyGrid(Dataset &grid, fb::Connection &db, fb::Transaction &tr, MonthlyKind kind,
                     const MonthlyFilter &filter) {
    // The query by product has no location or product parameter, so these filters are ignored for
    // it.
    const bool located = kind != MonthlyKind::PurchasesByProduct && !filter.location.isNull();
    const bool product = kind != MonthlyKind::PurchasesByProduct && !filter.product.isNull();
    auto st = db.statement(dailySumsSql(kind, located, product), tr);
    if (located)
        st->setParam(QStringLiteral("pmevki"), filter.location.toInt());
    if (product)
        st->setParam(QStringLiteral("purun"), filter.product.toInt());
    // The month is given in both forms: the account query with a location uses pilk and pson, the
    // others pay and pyil. Going one month on and one day back finds the last day, 29 for February
    // of a leap year.
    st->setParam(QStringLiteral("pay"), filter.month);
    st->setParam(QStringLiteral("pyil"), filter.year);
    const QDate first(filter.year, filter.month, 1);
    st->setParam(QStringLiteral("pilk"), first);
    st->setParam(QStringLiteral("pson"), first.addMonths(1).addDays(-1));
    // Also the position of the day column, with the sum right after it. For sales, columns 0 and 1
    // are the ids, 2 is the day and 3 the sum; for the other kinds the day is column 1 and the sum
    // 2.
    const int ids = kind == MonthlyKind::SalesByProduct ? 2 : 1;
    const int nameCount = kind == MonthlyKind::PurchasesByAccount ? 2 : 1;
    const int scale = st->columnScale(ids + 1);
    const Names names = readNames(db, tr, kind, located ? filter.location : QVariant());

    QVector<QVector<QVariant>> rows;
    std::optional<GridRow> current;
    QVector<QVariant> fetched;
    st->open(tr);
    while (st->fetch()) {
        st->readRow(fetched);
        const QVector<QVariant> key = fetched.mid(0, ids);
        // A changed key means that the days of the previous row are complete. GridRow keeps the
        // bare ids for this comparison, and the names are added only when it is finished.
        if (current && !sameKey(current->key(), key)) {
            rows << current->finish(shownKey(kind, current->key(), names, nameCount));
            current.reset();
        }
        if (!current)
            current.emplace(key, scale);
        current->add(fetched[ids].toInt(), fetched[ids + 1]);
    }
    // The last row has no successor whose key could close it. Without any fetched row there is
    // nothing to add and the grid opens empty.
    if (current)
        rows << current->finish(shownKey(kind, current->key(), names, nameCount));
    // The grid is touched only after everything has been read, so an error in a query leaves its
    // earlier contents in place.
    grid.close();
    grid.clearSql();
    grid.openLocal(monthlyColumns(kind), rows);
}

} // namespace lactora::summary
