// The daily purchase totals kept by the database: after any write, folded or not, they
// equal the purchases of accounts summed by date, the account's location and product.
#include "DailyTotals.h"
#include "Decimal.h"
#include "Fb.h"
#include "SmallCompany.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace lactora;

namespace {

// Rows "year-month account product: quantity amount net count", sorted.
QStringList rows(fb::Connection &c, fb::Transaction &tr, const QString &sql) {
    auto st = c.statement(sql, tr);
    st->open(tr);
    QStringList out;
    QVector<QVariant> r;
    while (st->fetch()) {
        st->readRow(r);
        QStringList parts;
        // A null location or product is written as "-", so purchases without one still show up as
        // a group of their own.
        for (const QVariant &v : r)
            parts << (v.isNull()                               ? QStringLiteral("-")
                      : v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString()
                                                               : v.toString());
        out << parts.join(u' ');
    }
    st->closeCursor();
    // Neither query has an order by, so sorting here lets the lists compare equal whatever order
    // the engine returns the groups in.
    out.sort();
    return out;
}

// The inner join leaves out purchases with no account, while one whose account has no location
// stays, grouped under null. The location is the account's present one, so moving an account moves
// its past purchases too. A null quantity or amount adds zero, but its row still counts.
const QString kFromPurchases = QStringLiteral(
    "select a.TARIH, c.CARI_GRUP_ID, a.STOK_KART_ID, cast(sum(coalesce(a.MIKTAR, 0)) as numeric(18,4)), "
    "cast(sum(coalesce(a.TUTAR, 0)) as numeric(18,2)), cast(sum(coalesce(a.GENEL_TOPLAM, 0)) as "
    "numeric(18,2)), "
    "count(*) from ALIS a join CARI_KART c on (c.ID = a.CARI_KART_ID) "
    "where a.ISLEM = 1 and a.TARIH is not null group by 1, 2, 3");
// Folded rows and pending differences are summed together. This must be union all, since union
// would merge two identical differences into one. A group whose sums cancel to zero, as when its
// one purchase moves to another day, is dropped by the having clause, because the purchases give
// no row for it either.
const QString kFromTotals = QStringLiteral(
    "select TARIH, MEVKI_ID, STOK_KART_ID, cast(sum(MIKTAR) as numeric(18,4)), "
    "cast(sum(TUTAR) as numeric(18,2)), cast(sum(GENEL_TOPLAM) as numeric(18,2)), sum(ADET) from ("
    "select * from ALIS_GUNLUK union all select * from ALIS_GUNLUK_FARK) group by 1, 2, 3 "
    "having sum(ADET) <> 0 or sum(MIKTAR) <> 0 or sum(TUTAR) <> 0 or sum(GENEL_TOPLAM) <> 0");

} // namespace

// The tests share one database and run in the order declared, so later ones start from the rows
// earlier ones left. Members are destroyed in reverse order: sql and tx go before conn, and dbs
// goes last.
class TestDailyTotals : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    QString name;
    fb::Connection conn;
    std::unique_ptr<fb::Transaction> tx;
    std::unique_ptr<test::Sql> sql;

    void compareWithPurchases() { compareWithPurchases(conn, *tx); }
    // QCOMPARE returns from this helper alone: a mismatch marks the test as failed, but the caller
    // goes on with its next line.
    static void compareWithPurchases(fb::Connection &c, fb::Transaction &tr) {
        const QStringList expected = rows(c, tr, kFromPurchases);
        const QStringList actual = rows(c, tr, kFromTotals);
        if (actual != expected)
            qWarning().noquote() << "totals:" << actual << "\npurchases:" << expected;
        QCOMPARE(actual, expected);
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        name = test::openSmallCompany(dbs, "GUNLUK", conn, tx, sql);
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, -1, 'Karaağaç')");
        sql->exec("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (2, 'KEÇİ SÜTÜ', 'LT', "
                  "18.75)");
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (10, 1, 'ALİ KAYA')");
        // Accounts 10 and 11 share location 1, so moving purchase 1 between them keeps its day,
        // location, product and quantity; just the amounts can differ.
        sql->exec(
            "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, BAGKUR) values (11, 1, 'AYŞE DEMİR', true)");
        tx->commitRetaining();
    }

    // Each step is one write; the totals are compared after it, then folded and compared
    // again, so that both the differences and the folded rows are checked.
    void everyWriteKeepsTheTotals_data() {
        // The rows build on one another in the order written: purchase 5 is inserted without a
        // date, given one later and then loses it again. Moving or removing a row changes what
        // those after it test.
        QTest::addColumn<QString>("write");
        QTest::newRow("purchase")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (1, 1, '2026-01-31', 10, 1, 100.5)";
        QTest::newRow("second purchase, same month")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (2, 1, '2026-01-01', 10, 1, 20.25)";
        QTest::newRow("collection is no purchase") << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, "
                                                      "TUTAR) values (3, 2, '2026-01-15', 10, 500)";
        QTest::newRow("purchase without a product")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, MIKTAR, BIRIM_FIYAT) "
               "values (4, 1, '2026-02-01', 11, 3, 2.5)";
        QTest::newRow("purchase without a date")
            << "insert into ALIS (ID, ISLEM, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (5, 1, 10, 1, 7)";
        QTest::newRow("quantity changed") << "update ALIS set MIKTAR = 99.9999 where ID = 1";
        QTest::newRow("moved to the next day") << "update ALIS set TARIH = '2026-01-02' where ID = 2";
        QTest::newRow("moved to the next month") << "update ALIS set TARIH = '2026-02-01' where ID = 2";
        QTest::newRow("moved to another year") << "update ALIS set TARIH = '2025-12-31' where ID = 2";
        QTest::newRow("other producer (rates taken again)")
            << "update ALIS set CARI_KART_ID = 11 where ID = 1";
        QTest::newRow("other product") << "update ALIS set STOK_KART_ID = 2 where ID = 1";
        QTest::newRow("purchase becomes a collection") << "update ALIS set ISLEM = 2 where ID = 4";
        QTest::newRow("collection becomes a purchase")
            << "update ALIS set ISLEM = 1, MIKTAR = 4 where ID = 3";
        QTest::newRow("date given") << "update ALIS set TARIH = '2026-03-10' where ID = 5";
        QTest::newRow("date taken away") << "update ALIS set TARIH = null where ID = 5";
        QTest::newRow("purchase without an account")
            << "insert into ALIS (ID, ISLEM, TARIH, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
               "values (7, 1, '2026-01-31', 1, 9, 1)";
        QTest::newRow("account given") << "update ALIS set CARI_KART_ID = 10 where ID = 7";
        // Account 10 now holds the dated purchases 2, 3 and 7. One update of CARI_KART, with no
        // write to ALIS, has to move all three from location 1 to location 2.
        QTest::newRow("account moved to another location")
            << "update CARI_KART set CARI_GRUP_ID = 2 where ID = 10";
        QTest::newRow("account without a location")
            << "update CARI_KART set CARI_GRUP_ID = null where ID = 10";
        QTest::newRow("purchase of an account without a location")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (8, 1, '2026-01-31', 10, 1, 2)";
        QTest::newRow("account back in a location") << "update CARI_KART set CARI_GRUP_ID = 1 where ID = 10";
        QTest::newRow("account's name changed")
            << "update CARI_KART set UNVANI = 'ALİ KAYA (2)' where ID = 10";
        QTest::newRow("nothing counted changed") << "update ALIS set ACIKLAMA = 'not' where ID = 1";
        // Purchase 1 joins purchases 7 and 8 under 2026-01-31, location 1, product 1: 99.9999 + 9
        // + 2 = 110.9999, count 3. Its group under product 2 has to disappear.
        QTest::newRow("product back") << "update ALIS set STOK_KART_ID = 1 where ID = 1";
        QTest::newRow("deleted") << "delete from ALIS where ID = 2";
        QTest::newRow("account taken away") << "update ALIS set CARI_KART_ID = null where ID = 8";
        QTest::newRow("all deleted") << "delete from ALIS";
        QTest::newRow("back again")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (6, 1, '2026-01-31', 10, 1, 1)";
    }
    void everyWriteKeepsTheTotals() {
        QFETCH(QString, write);
        try {
            sql->exec(write);
        } catch (const fb::DbError &e) {
            QFAIL(qPrintable(e.engineText()));
        }
        // The write is committed before folding because fold is given the connection and not tx,
        // and another transaction can't see uncommitted differences.
        tx->commitRetaining();
        compareWithPurchases();
        // The result is the number of differences folded, or -1 when another folding is under way,
        // as foldingAtTheSameTime shows. Zero is accepted because a write that changes nothing
        // counted may leave nothing to fold.
        QVERIFY(daily::fold(conn) >= 0);
        QCOMPARE(sql->scalar("select count(*) from ALIS_GUNLUK_FARK").toInt(), 0);
        // With the difference table empty, this second comparison rests on the folded rows alone.
        compareWithPurchases();
        // One folded row per day, location and product, none left at zero.
        QCOMPARE(sql->scalar("select count(*) from ALIS_GUNLUK where ADET = 0 and MIKTAR = 0").toInt(), 0);
        QCOMPARE(sql->scalar("select count(*) from (select TARIH from ALIS_GUNLUK "
                             "group by TARIH, MEVKI_ID, STOK_KART_ID having count(*) > 1)")
                     .toInt(),
                 0);
    }

    // A write that is rolled back leaves no difference behind.
    void rolledBackWriteLeavesNothing() {
        const int before = sql->scalar("select count(*) from ALIS_GUNLUK_FARK").toInt();
        sql->exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                  "values (50, 1, '2026-05-05', 11, 1, 8)");
        // Undoes the work since the last retaining commit and keeps tx usable for the reads below.
        tx->rollbackRetaining();
        QCOMPARE(sql->scalar("select count(*) from ALIS_GUNLUK_FARK").toInt(), before);
        compareWithPurchases();
    }

    // A database made before the totals existed gets them, filled from its purchases,
    // when the program opens it; opening it again does not fill them again.
    void installedIntoAnOlderDatabase() {
        const QString older = settings::companyDatabaseName(dbs.settings().directory, "ESKI");
        dbs.createCompany("ESKI");
        fb::Connection c;
        c.open(older, dbs.settings().user, dbs.settings().password);
        {
            fb::Transaction tr(c);
            test::Sql s(c, tr);
            test::fillOlderCompany(s, 40, 3);
            tr.commit();
            // Dependents go first, since the engine refuses to drop a table or procedure that a
            // trigger or another procedure still uses. Each drop is committed before the next
            // because Firebird completes such changes at commit.
            for (const char *ddl : {"drop trigger ALIS_GUNLUK_IZLE", "drop trigger CARI_KART_GUNLUK_IZLE",
                                    "drop procedure ALIS_GUNLUK_BIRLESTIR", "drop procedure ALIS_GUNLUK_EKLE",
                                    "drop table ALIS_GUNLUK_FARK", "drop table ALIS_GUNLUK"}) {
                c.executeImmediate(QString::fromLatin1(ddl), tr);
                tr.commit();
            }
        }
        c.close();
        // Another desktop still at work on the purchases while this one installs.
        fb::Connection other;
        other.open(older, dbs.settings().user, dbs.settings().password);
        fb::Transaction otherTr(other);
        test::Sql otherSql(other, otherTr);
        QCOMPARE(otherSql.scalar("select count(*) from ALIS where ISLEM = 1").toInt(), 34);
        // This update stays uncommitted while ensureInstalled runs, so the installation has to
        // succeed beside a transaction that has written to ALIS. It sets a column the totals don't
        // use, so they come out the same with or without it.
        otherSql.exec("update ALIS set ACIKLAMA = 'açık' where ID = 102");
        c.open(older, dbs.settings().user, dbs.settings().password);
        daily::ensureInstalled(c);
        otherTr.commit();
        // Its next purchase is counted.
        otherSql.exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                      "values (300, 1, '2025-11-21', 10, 1, 3)");
        otherTr.commit();
        other.close();
        fb::Transaction tr(c);
        test::Sql s(c, tr);
        // The one difference is purchase 300, written over a connection that was opened before the
        // installation. Filling from the older purchases must leave no differences behind, or the
        // count would be higher.
        QCOMPARE(s.scalar("select count(*) from ALIS_GUNLUK_FARK").toInt(), 1);
        QVERIFY(daily::fold(c) == 1);
        QVERIFY(s.scalar("select count(*) from ALIS_GUNLUK").toInt() > 0);
        QCOMPARE(s.scalar("select count(*) from ALIS_GUNLUK_FARK").toInt(), 0);
        compareWithPurchases(c, tr);
        s.exec("update ALIS set MIKTAR = MIKTAR + 1 where ID = 101");
        tr.commit();
        daily::ensureInstalled(c);
        // One update leaves two differences. Finding both still there shows that the second
        // ensureInstalled neither added to them nor folded them.
        QCOMPARE(s.scalar("select count(*) from ALIS_GUNLUK_FARK").toInt(), 2);
        compareWithPurchases(c, tr);
        tr.commit();
        c.close();
    }

    // Two desktops folding at once: the second gives way, nothing is counted twice, and
    // differences written meanwhile by a third are kept for the next folding.
    void foldingAtTheSameTime() {
        sql->exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                  "values (200, 1, '2026-04-01', 10, 1, 5)");
        sql->exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                  "values (201, 1, '2026-04-02', 11, 2, 6)");
        tx->commitRetaining();
        QCOMPARE(daily::fold(conn), 2);
        sql->exec("update ALIS set MIKTAR = 6.5 where ID = 201");
        tx->commitRetaining();
        fb::Connection other;
        other.open(name, dbs.settings().user, dbs.settings().password);
        fb::Transaction folding(other);
        // The procedure is called directly, not through daily::fold, so that its transaction can
        // be held open with the folding uncommitted.
        auto st = other.statement(QStringLiteral("select FOLDED from ALIS_GUNLUK_BIRLESTIR"), folding);
        st->execute(folding);
        QCOMPARE(st->value(0).toInt(), 2);
        QCOMPARE(daily::fold(conn), -1);
        // This commit has to go through while the other folding is still open: a desktop saving a
        // purchase must not wait for it.
        sql->exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                  "values (202, 1, '2026-04-03', 10, 1, 7)");
        tx->commitRetaining();
        folding.commit();
        compareWithPurchases();
        // Just the difference of purchase 202 is left. A higher number would mean that differences
        // the other connection had folded were still there to be counted again.
        QCOMPARE(daily::fold(conn), 1);
        compareWithPurchases();
        other.close();
    }
};

// The tests need no window, so a core application is enough. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDailyTotals)
#include "tst_daily_totals.moc"
