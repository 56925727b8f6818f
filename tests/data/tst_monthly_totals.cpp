// The purchases per month and account kept by the database: after any write, folded or
// not, the largest producers of a period read through them are those the purchases
// themselves give, whole months, the days at a period's ends, a product and a location alike.
#include "ChartQueries.h"
#include "Decimal.h"
#include "Fb.h"
#include "MonthlyTotals.h"
#include "SmallCompany.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace lactora;

namespace {

// Both dates belong to the period. A null location or product means no restriction, which an int
// key could not express without reserving a value.
struct Period {
    const char *name;
    QDate from, to;
    QVariant location, product;
};

// The bounds are set against the delivery dates of initTestCase. From 2025-12-15 to 2026-02-10,
// January is whole and December and February are partial. From 2025-12-02 to 2026-03-30, the
// deliveries of 2025-12-01 and 2026-03-31 fall one day outside, so counting either end month as
// whole would show at once.
const Period kPeriods[] = {
    {"a whole month", {2026, 1, 1}, {2026, 1, 31}, {}, {}},
    {"two whole months of two years", {2025, 12, 1}, {2026, 1, 31}, {}, {}},
    {"days at both ends across a year", {2025, 12, 15}, {2026, 2, 10}, {}, {}},
    {"a whole month and days after it", {2026, 1, 1}, {2026, 2, 15}, {}, {}},
    {"a whole month and the next one's first day", {2026, 1, 1}, {2026, 2, 1}, {}, {}},
    {"days before a whole month", {2025, 12, 31}, {2026, 1, 31}, {}, {}},
    {"one day", {2026, 1, 31}, {2026, 1, 31}, {}, {}},
    {"days of two months, no whole one", {2026, 1, 20}, {2026, 2, 5}, {}, {}},
    {"two years", {2025, 1, 1}, {2026, 12, 31}, {}, {}},
    {"a product", {2025, 12, 1}, {2026, 3, 31}, {}, 1},
    {"a product, days at the ends", {2025, 12, 2}, {2026, 3, 30}, {}, 2},
    {"a village and its point", {2025, 12, 1}, {2026, 3, 31}, 1, {}},
    {"a point, days at the ends", {2025, 12, 2}, {2026, 3, 30}, 3, {}},
};

// "account quantity" of every producer with purchases in the period, largest first.
QStringList expected(fb::Connection &c, fb::Transaction &tr, const Period &p) {
    // This reads ALIS alone, independently of the kept totals. The inner join drops purchases
    // without an account, and between drops those without a date. The left join keeps accounts
    // that have no location.
    QString sql =
        QStringLiteral(
            "select a.CARI_KART_ID, cast(sum(a.MIKTAR) as numeric(18,4)) from ALIS a join CARI_KART c on "
            "(c.ID = a.CARI_KART_ID) left join MEVKI m on (m.PR_ID = c.CARI_GRUP_ID) where a.ISLEM = 1 and "
            "a.TARIH between '%1' and '%2'")
            .arg(p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate));
    if (!p.product.isNull())
        sql += QStringLiteral(" and a.STOK_KART_ID = %1").arg(p.product.toInt());
    // A location takes in its own accounts and those one level below it: location 1 finds account
    // 10 directly and account 11 through point 3, whose parent is 1.
    if (!p.location.isNull())
        sql += QStringLiteral(" and (c.CARI_GRUP_ID = %1 or m.PR_PARENT = %1)").arg(p.location.toInt());
    // Producers whose sum is zero, negative or null are left out. Equal quantities are ordered by
    // the account's key, and the rows are not sorted afterwards because their order is part of
    // what is compared.
    sql += QStringLiteral(" group by 1 having sum(a.MIKTAR) > 0 order by 2 desc, 1");
    auto st = c.statement(sql, tr);
    st->open(tr);
    QStringList out;
    while (st->fetch())
        out << QStringLiteral("%1 %2").arg(st->value(0).toString(), st->value(1).value<Decimal>().toString());
    return out;
}

QStringList largest(fb::Connection &c, fb::Transaction &tr, const Period &p) {
    QStringList out;
    // The chart gives quantities as double, so they are brought back to four decimals to read the
    // same as the numeric(18,4) text of expected().
    for (const charts::Producer &producer :
         charts::largestProducers(c, tr, {p.from, p.to, p.location, p.product}, 1000))
        out << QStringLiteral("%1 %2")
                   .arg(producer.id)
                   .arg(Decimal::fromDouble(producer.quantity, 4).toString());
    return out;
}

} // namespace

class TestMonthlyTotals : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    QString name;
    fb::Connection conn;
    std::unique_ptr<fb::Transaction> tx;
    std::unique_ptr<test::Sql> sql;

    // The first period that differs ends this function, so later periods and the checks of the
    // kept rows are then not reached.
    static void compareWithPurchases(fb::Connection &c, fb::Transaction &tr) {
        for (const Period &p : kPeriods) {
            const QStringList want = expected(c, tr, p), got = largest(c, tr, p);
            if (got != want)
                qWarning().noquote() << p.name << "\n  totals:" << got << "\n  purchases:" << want;
            QCOMPARE(got, want);
        }
        // The kept rows themselves: no month, account and product twice once folded, none
        // left at zero.
        test::Sql s(c, tr);
        QCOMPARE(s.scalar("select count(*) from (select AY from ALIS_AYLIK group by AY, CARI_KART_ID, "
                          "STOK_KART_ID having count(*) > 1)")
                     .toInt(),
                 0);
        QCOMPARE(s.scalar("select count(*) from ALIS_AYLIK where ADET = 0 and MIKTAR = 0").toInt(), 0);
    }

    // The row is left uncommitted; the caller commits it or rolls it back. The quantity is
    // formatted with a decimal point whatever the system's locale, as SQL needs.
    void insertPurchase(test::Sql &s, int id, const char *date, int account, int product, double quantity) {
        s.exec(QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                              "values (%1, 1, '%2', %3, %4, %5)")
                   .arg(id)
                   .arg(QLatin1String(date))
                   .arg(account)
                   .arg(product)
                   .arg(quantity));
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        name = test::openSmallCompany(dbs, "AYLIK", conn, tx, sql);
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, -1, 'Karaağaç')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, 1, 'Yeniköy Toplama Noktası')");
        sql->exec("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (2, 'KEÇİ SÜTÜ', 'LT', "
                  "18.75)");
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (10, 1, 'ALİ KAYA')");
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (11, 3, 'AYŞE DEMİR')");
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (12, 2, 'VELİ ÇELİK')");
        // A month's deliveries of each, on its first and last days and between.
        int id = 1000;
        for (const char *date : {"2025-12-01", "2025-12-31", "2026-01-01", "2026-01-15", "2026-01-31",
                                 "2026-02-01", "2026-02-10", "2026-02-28", "2026-03-31"})
            for (int account = 10; account <= 12; ++account) {
                ++id;
                // The ids run from 1001 to 1027. Id 1001 is account 10, product 2, quantity 10 + 0
                // + 2.5 = 12.5; id 1002 is account 11, product 1, quantity 10 + 1 + 2.75 = 13.75.
                // With three accounts per date, an account's product alternates from one date to
                // the next. Quarters are exact both as double and in four decimals.
                insertPurchase(*sql, id, date, account, 1 + id % 2, 10 + id % 7 + account / 4.0);
            }
        tx->commitRetaining();
        // A failure here stops the run, since Qt Test skips the test functions when initTestCase
        // fails.
        compareWithPurchases(conn, *tx);
    }

    // Each step is one write; the chart is compared after it, then the totals are folded and
    // it is compared again, so that both the differences and the folded rows are read.
    void everyWriteKeepsTheTotals_data() {
        // As the rows share one database, their order matters: purchases 1 to 7 are inserted first
        // and changed by the rows that follow.
        QTest::addColumn<QString>("write");
        QTest::newRow("purchase on a month's last day")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (1, 1, '2026-01-31', 10, 1, 100.5)";
        QTest::newRow("purchase on a month's first day")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (2, 1, '2026-02-01', 11, 1, 20.25)";
        QTest::newRow("collection is no purchase") << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, "
                                                      "TUTAR) values (3, 2, '2026-01-15', 10, 500)";
        QTest::newRow("purchase without a product")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, MIKTAR, BIRIM_FIYAT) "
               "values (4, 1, '2026-01-10', 12, 3, 2.5)";
        // The sum skips a null quantity, yet the purchase exists. A kept row with quantity 0 is
        // therefore allowed as long as its ADET is not 0, which is why the check for empty rows
        // asks for both.
        QTest::newRow("purchase without a quantity") << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, "
                                                        "STOK_KART_ID) values (5, 1, '2026-01-10', 12, 1)";
        QTest::newRow("purchase without a date")
            << "insert into ALIS (ID, ISLEM, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (6, 1, 10, 1, 7)";
        QTest::newRow("purchase without an account")
            << "insert into ALIS (ID, ISLEM, TARIH, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
               "values (7, 1, '2026-01-31', 1, 9, 1)";
        QTest::newRow("quantity changed") << "update ALIS set MIKTAR = 99.9999 where ID = 1";
        // January's total stays the same, but the one-day period of 2026-01-31 and the one
        // starting on 2026-01-20 lose this purchase. A difference recorded by month alone can't
        // show that.
        QTest::newRow("moved within the month") << "update ALIS set TARIH = '2026-01-02' where ID = 1";
        QTest::newRow("moved to the next month") << "update ALIS set TARIH = '2026-02-01' where ID = 1";
        QTest::newRow("moved to the year before") << "update ALIS set TARIH = '2025-12-31' where ID = 1";
        QTest::newRow("other producer") << "update ALIS set CARI_KART_ID = 11 where ID = 1";
        QTest::newRow("other product") << "update ALIS set STOK_KART_ID = 2 where ID = 1";
        QTest::newRow("product taken away") << "update ALIS set STOK_KART_ID = null where ID = 2";
        QTest::newRow("quantity taken away") << "update ALIS set MIKTAR = null where ID = 2";
        QTest::newRow("purchase becomes a collection") << "update ALIS set ISLEM = 2 where ID = 4";
        QTest::newRow("collection becomes a purchase")
            << "update ALIS set ISLEM = 1, MIKTAR = 4 where ID = 3";
        QTest::newRow("date given") << "update ALIS set TARIH = '2026-03-10' where ID = 6";
        QTest::newRow("date taken away") << "update ALIS set TARIH = null where ID = 6";
        QTest::newRow("account given") << "update ALIS set CARI_KART_ID = 12 where ID = 7";
        QTest::newRow("account taken away") << "update ALIS set CARI_KART_ID = null where ID = 7";
        // The kept rows are keyed by month, account and product, without a location. Moving the
        // account therefore has to change what the location periods return with no purchase
        // written: village 1 loses account 11 and point 3 has no producer left.
        QTest::newRow("account moved to another village")
            << "update CARI_KART set CARI_GRUP_ID = 2 where ID = 11";
        QTest::newRow("account back at the point") << "update CARI_KART set CARI_GRUP_ID = 3 where ID = 11";
        QTest::newRow("nothing counted changed") << "update ALIS set ACIKLAMA = 'not' where ID = 1";
        // There is no condition on ISLEM, so this also removes row 4, which became a collection
        // earlier and must not be subtracted a second time.
        QTest::newRow("a month's purchases of one producer deleted")
            << "delete from ALIS where CARI_KART_ID = 12 and TARIH between '2026-01-01' and '2026-01-31'";
        // On 2026-01-31 accounts 10 and 11 now have 10 each, so account 10 must come first. Over
        // the whole of January they still differ, 40 against 30, because account 10 also has
        // purchase 3.
        QTest::newRow("quantities equal: the smaller key first")
            << "update ALIS set MIKTAR = 10 where CARI_KART_ID in (10, 11) and TARIH between '2026-01-01' "
               "and "
               "'2026-01-31'";
        // Account 10 falls to 40 - 500 = -460 for January and must drop out of that list, while on
        // 2026-01-31 alone it still has 10.
        QTest::newRow("a negative correction")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, "
               "STOK_KART_ID, MIKTAR) values (8, 1, '2026-01-20', 10, 1, -500)";
        QTest::newRow("all deleted") << "delete from ALIS";
        QTest::newRow("back again")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (9, 1, '2026-01-31', 10, 1, 1)";
    }
    void everyWriteKeepsTheTotals() {
        QFETCH(QString, write);
        try {
            sql->exec(write);
        } catch (const fb::DbError &e) {
            QFAIL(qPrintable(e.engineText()));
        }
        tx->commitRetaining();
        compareWithPurchases(conn, *tx);
        QVERIFY(monthly::fold(conn) >= 0);
        QCOMPARE(sql->scalar("select count(*) from ALIS_AYLIK_FARK").toInt(), 0);
        compareWithPurchases(conn, *tx);
    }

    // A write rolled back leaves no difference behind.
    void rolledBackWriteLeavesNothing() {
        insertPurchase(*sql, 50, "2026-01-05", 11, 1, 8);
        tx->rollbackRetaining();
        // Zero can be expected outright because everyWriteKeepsTheTotals, which runs before this,
        // ends with a folding.
        QCOMPARE(sql->scalar("select count(*) from ALIS_AYLIK_FARK").toInt(), 0);
        compareWithPurchases(conn, *tx);
    }

    // A database made before the totals existed gets them, filled from its purchases, when
    // the program opens it; a desktop saving meanwhile is counted once.
    void installedIntoAnOlderDatabase() {
        const QString older = settings::companyDatabaseName(dbs.settings().directory, "ESKI");
        dbs.createCompany("ESKI");
        fb::Connection c;
        c.open(older, dbs.settings().user, dbs.settings().password);
        {
            fb::Transaction tr(c);
            test::Sql s(c, tr);
            test::fillOlderCompany(s, 60, 1);
            tr.commit();
            // The trigger goes before the procedures and the procedures before the tables, so that
            // nothing is dropped while something still depends on it.
            for (const char *ddl :
                 {"drop trigger ALIS_AYLIK_IZLE", "drop procedure ALIS_AYLIK_BIRLESTIR",
                  "drop procedure ALIS_AYLIK_EKLE", "drop table ALIS_AYLIK_FARK", "drop table ALIS_AYLIK"}) {
                c.executeImmediate(QString::fromLatin1(ddl), tr);
                tr.commit();
            }
        }
        c.close();
        c.open(older, dbs.settings().user, dbs.settings().password);
        monthly::ensureInstalled(c);
        {
            fb::Transaction tr(c);
            test::Sql s(c, tr);
            // The older purchases must not be left behind as differences, so that the next check
            // can attribute the one it finds to purchase 300.
            QCOMPARE(s.scalar("select count(*) from ALIS_AYLIK_FARK").toInt(), 0);
            insertPurchase(s, 300, "2025-11-21", 10, 1, 3);
            tr.commit();
            compareWithPurchases(c, tr);
            // Opened again: nothing filled twice.
            monthly::ensureInstalled(c);
            QCOMPARE(s.scalar("select count(*) from ALIS_AYLIK_FARK").toInt(), 1);
            compareWithPurchases(c, tr);
            tr.commit();
        }
        c.close();
    }

    // Two desktops folding at once: the second gives way, nothing is counted twice, and a
    // difference written meanwhile is kept for the next folding.
    void foldingAtTheSameTime() {
        insertPurchase(*sql, 200, "2026-04-01", 10, 1, 5);
        insertPurchase(*sql, 201, "2026-04-02", 11, 2, 6);
        tx->commitRetaining();
        fb::Connection other;
        other.open(name, dbs.settings().user, dbs.settings().password);
        fb::Transaction folding(other);
        // Calling the procedure in a transaction of its own keeps the folding uncommitted until
        // folding.commit(), which is the state monthly::fold has to meet below.
        auto st = other.statement(QStringLiteral("select FOLDED from ALIS_AYLIK_BIRLESTIR"), folding);
        st->execute(folding);
        QCOMPARE(st->value(0).toInt(), 2);
        QCOMPARE(monthly::fold(conn), -1);
        // Purchases 200 and 202 share month, account and product, so this adds to a row the open
        // folding is writing, and it still has to be saved without waiting.
        insertPurchase(*sql, 202, "2026-04-03", 10, 1, 7);
        tx->commitRetaining();
        folding.commit();
        // In the two-year period account 10 must show 1 + 5 + 7 = 13: purchases 9 and 200 come
        // from folded rows and 202 from its pending difference. Counting 200 in both places would
        // give 18.
        compareWithPurchases(conn, *tx);
        QCOMPARE(monthly::fold(conn), 1);
        compareWithPurchases(conn, *tx);
        other.close();
    }
};

QTEST_GUILESS_MAIN(TestMonthlyTotals)
#include "tst_monthly_totals.moc"
