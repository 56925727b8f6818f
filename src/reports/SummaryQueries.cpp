#include "SummaryQueries.h"

#include "Dataset.h"
#include "Decimal.h"
#include "Fb.h"

#include <QDateTime>
#include <array>
#include <optional>

namespace lactora::summary {

namespace {

QVariant dateTime(const QDate &d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

QString dayColumn(int day) {
    return QStringLiteral("GUN_%1").arg(day, 2, 10, QChar(u'0'));
}

} // namespace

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
    return {};
}

bool listOffersDates(ListKind kind) {
    return kind != ListKind::Accounts;
}

Query accountList(ListKind kind, const ListFilter &filter) {
    const bool located = !filter.location.isNull();
    const bool period = listOffersDates(kind) && filter.t1.isValid() && filter.t2.isValid();
    Query q;
    if (located)
        q.params.insert(QStringLiteral("pmevki"), filter.location.toInt());
    if (kind == ListKind::Accounts) {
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
    if (kind == ListKind::Balances) {
        q.lines << QStringLiteral("T1.id, T1.Unvani,T1.TEL_NO_1,T1.GSM_NO,T1.CARI_GRUP_ID,  ")
                << QStringLiteral(
                       "(SELECT PR_NAME FROM mevki T5 WHERE T5.PR_ID = T1.CARI_GRUP_ID) AS mevki  ");
        if (period) {
            q.params.insert(QStringLiteral("TT3"), dateTime(filter.t1));
            q.params.insert(QStringLiteral("TT4"), dateTime(filter.t2));
            q.lines << QStringLiteral(
                           ",(SELECT sum(t2.genel_toplam) FROM alis T2 WHERE T2.cari_kart_id = T1.id "
                           "and T2.TARIH BETWEEN :TT1 AND :TT2 ) AS agt, ")
                    << QStringLiteral("(SELECT sum(t3.tutar) FROM satis T3 WHERE T3.cari_kart_id = T1.id and "
                                      "T3.TARIH BETWEEN :TT3 AND :TT4) AS sgt   ");
        } else {
            q.lines
                << QStringLiteral(
                       ",(SELECT sum(t2.genel_toplam) FROM alis T2 WHERE T2.cari_kart_id = T1.id) AS agt, ")
                << QStringLiteral(
                       "(SELECT sum(t3.tutar) FROM satis T3 WHERE T3.cari_kart_id = T1.id ) AS sgt   ");
        }
    } else {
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

// Sums per row key and day, ordered so that each key's days follow each other, in the
// key order the report prints.
QString dailySumsSql(MonthlyKind kind, bool located, bool product) {
    QStringList l;
    const QString month =
        QStringLiteral("WHERE extract(MONTH from tarih)=:pay AND extract(YEAR from tarih)=:pyil");
    switch (kind) {
    case MonthlyKind::PurchasesByAccount:
        l << QStringLiteral("SELECT ALIS.CARI_KART_ID, cari_kart.unvani, mevki.pr_name,")
          << QStringLiteral("extract(day from tarih) AS GUN, SUM(MIKTAR) AS MIKTAR")
          << QStringLiteral("FROM ALIS")
          << QStringLiteral("left outer join cari_kart on (alis.cari_kart_id = cari_kart.id)")
          << QStringLiteral("left outer join mevki on (cari_kart.cari_grup_id = mevki.pr_id)") << month;
        if (located)
            l << QStringLiteral("and mevki.pr_id=:pmevki");
        if (product)
            l << QStringLiteral("and stok_kart_id=:purun");
        l << QStringLiteral(
                 "GROUP BY ALIS.CARI_KART_ID, cari_kart.unvani, mevki.pr_name, extract(day from tarih)")
          << QStringLiteral("ORDER BY ALIS.CARI_KART_ID, 4");
        break;
    case MonthlyKind::PurchasesByProduct:
        l << QStringLiteral("SELECT ALIS.stok_kart_id, stok_kart.stok_adi,")
          << QStringLiteral("extract(day from tarih) AS GUN, SUM(MIKTAR) AS MIKTAR")
          << QStringLiteral("FROM ALIS")
          << QStringLiteral("left outer join stok_kart on (alis.stok_kart_id = stok_kart.id)") << month
          << QStringLiteral("GROUP BY ALIS.stok_KART_ID, stok_kart.stok_adi, extract(day from tarih)")
          << QStringLiteral("ORDER BY ALIS.stok_KART_ID, 3");
        break;
    case MonthlyKind::SalesByProduct:
        l << QStringLiteral("SELECT satis.stok_kart_id, stok_kart.stok_adi, cari_kart.CARI_GRUP_ID,")
          << QStringLiteral("extract(day from tarih) AS GUN, SUM(MIKTAR) AS MIKTAR")
          << QStringLiteral("FROM satis")
          << QStringLiteral("left outer join stok_kart on (satis.stok_kart_id = stok_kart.id)")
          << QStringLiteral("left outer join cari_kart on (satis.cari_kart_id = cari_kart.id)") << month;
        if (located)
            l << QStringLiteral("and cari_kart.CARI_GRUP_ID=:pmevki");
        if (product)
            l << QStringLiteral("and satis.stok_kart_id=:purun");
        l << QStringLiteral("GROUP BY satis.stok_KART_ID, stok_kart.stok_adi, cari_kart.CARI_GRUP_ID, "
                            "extract(day from tarih)")
          << QStringLiteral("ORDER BY satis.stok_KART_ID, 3, 4");
        break;
    }
    return l.join(u'\n');
}

// One row of the grid while its days come in.
class GridRow {
public:
    GridRow(QVector<QVariant> key, int scale) : key_(std::move(key)), zero_(0, scale) {}
    const QVector<QVariant> &key() const { return key_; }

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

    // Summing a day column in the database gives 0 for every row of other days, and null
    // only when every row of the group lies on that day without a quantity.
    QVector<QVariant> finish() const {
        QVector<QVariant> row = key_;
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
    std::array<std::optional<Decimal>, 32> sums_{};
    std::array<bool, 32> nullDay_{};
    std::optional<Decimal> total_;
    int days_ = 0;
    int lastDay_ = 0;
};

bool sameKey(const QVector<QVariant> &a, const QVector<QVariant> &b) {
    for (int i = 0; i < a.size(); ++i)
        if (!Dataset::sameValue(a[i], b[i]))
            return false;
    return true;
}

} // namespace

QStringList monthlyColumns(MonthlyKind kind) {
    QStringList columns = keyColumns(kind);
    columns << QStringLiteral("TGUN");
    for (int d = 1; d <= 31; ++d)
        columns << dayColumn(d);
    return columns;
}

void fillMonthlyGrid(Dataset &grid, fb::Connection &db, fb::Transaction &tr, MonthlyKind kind,
                     const MonthlyFilter &filter) {
    const bool located = kind != MonthlyKind::PurchasesByProduct && !filter.location.isNull();
    const bool product = kind != MonthlyKind::PurchasesByProduct && !filter.product.isNull();
    auto st = db.statement(dailySumsSql(kind, located, product), tr);
    if (located)
        st->setParam(QStringLiteral("pmevki"), filter.location.toInt());
    if (product)
        st->setParam(QStringLiteral("purun"), filter.product.toInt());
    st->setParam(QStringLiteral("pay"), filter.month);
    st->setParam(QStringLiteral("pyil"), filter.year);
    const int keys = static_cast<int>(keyColumns(kind).size());
    const int scale = st->columnScale(keys + 1);

    QVector<QVector<QVariant>> rows;
    std::optional<GridRow> current;
    QVector<QVariant> fetched;
    st->open(tr);
    while (st->fetch()) {
        st->readRow(fetched);
        const QVector<QVariant> key = fetched.mid(0, keys);
        if (current && !sameKey(current->key(), key)) {
            rows << current->finish();
            current.reset();
        }
        if (!current)
            current.emplace(key, scale);
        current->add(fetched[keys].toInt(), fetched[keys + 1]);
    }
    if (current)
        rows << current->finish();
    grid.close();
    grid.clearSql();
    grid.openLocal(monthlyColumns(kind), rows);
}

} // namespace lactora::summary
