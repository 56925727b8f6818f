// The company database computes amounts, deductions and date parts on every write.
#include "Decimal.h"
#include "Fb.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace lactora;

namespace {
// Keeps the scale of the column in the text, so that \"2.0000\" and \"2.00\" are different
// results. A null is spelled out, because converting it would give a default Decimal and hide that
// the column is empty.
QString money(const QVariant &v) {
    return v.isNull() ? QStringLiteral("null") : v.value<Decimal>().toString();
}
} // namespace

// The tests run in the order they are declared and share one transaction, so the rows of one are
// visible to those after it. Hence the separate ID ranges, and hence a test that changes a rate
// has to put it back.
class TestSchema : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    fb::Connection conn;
    // A pointer, because the transaction can only be started once initTestCase has opened conn.
    // sql works on this same transaction, so what it writes is read back before any commit.
    std::unique_ptr<fb::Transaction> tx;
    std::unique_ptr<test::Sql> sql;

private slots:
    void initTestCase() {
        // Through the real script, like every installation.
        const QString name = settings::companyDatabaseName(dbs.settings().directory, "COMPANY");
        dbs.createCompany("COMPANY");
        conn.open(name, dbs.settings().user, dbs.settings().password);
        tx = std::make_unique<fb::Transaction>(conn);
        sql = std::make_unique<test::Sql>(conn, *tx);
        // The rates are percentages: STOPAJ 1, BAGKUR 2, BORSA 0.2 and FON 0.5. The expected
        // amounts in the tests below are worked out from them.
        sql->exec("insert into TANIMLAR (ID, STOPAJ, BAGKUR, BORSA, FON, SSDF, DIGER) values (1, 1, 2, 0.2, "
                  "0.5, 0, 0)");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, -1, 'Karaağaç')");
        sql->exec(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 14.5)");
        sql->exec(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (2, 'KEÇİ SÜTÜ', 'LT', 18.75)");
        sql->exec("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (3, 'YEM', 'KG', 9.8)");
        // 10: plain; 11: Bağkur; 12: own price for cow's milk; 13: in the location with a special price.
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (10, 1, 'ALİ KAYA')");
        sql->exec(
            "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, BAGKUR) values (11, 1, 'AYŞE DEMİR', true)");
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, STOK_ID, STOK_FIYAT) values (12, 1, 'X', "
                  "1, 15.4)");
        // The second value, CARI_GRUP_ID, is the account's location: 2 refers to the MEVKI row
        // that gets the special prices below, while accounts 10 to 12 are in location 1, which has
        // none.
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (13, 2, 'Y')");
        // Two prices for the same location and product, on purpose: the lower ID, 5, has to win
        // with 15.1 over the 16.0 of ID 6.
        sql->exec("insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (5, 2, 1, 15.1)");
        sql->exec("insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (6, 2, 1, 16.0)");
        // Makes the seed rows permanent but keeps the transaction usable, as sql is bound to it.
        // The final rollback therefore undoes only what the tests wrote.
        tx->commitRetaining();
    }

    void purchaseIsComputedInTheSameTransaction() {
        // Neither price nor unit is given, so BIRIM and BIRIM_FIYAT have to come from product 1.
        // Account 11 is the one with the Bağkur flag.
        sql->exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                  "values (100, 1, '2024-02-29', 11, 1, 100.5)");
        QVariantMap r = sql->row("select * from ALIS where ID = 100");
        QCOMPARE(r["BIRIM"].toString(), QString("LT"));
        QCOMPARE(money(r["BIRIM_FIYAT"]), QString("14.500000"));
        QCOMPARE(money(r["TUTAR"]), QString("1457.25")); // 100.5 x 14.5
        QCOMPARE(money(r["STOPAJ"]), QString("14.57"));  // 1 %
        // 2 % of 1457.25 is 29.145, exactly half a unit of the last place, and goes up to 29.15.
        QCOMPARE(money(r["BAGKUR"]), QString("29.15"));  // 2 %, the account has Bağkur
        QCOMPARE(money(r["BORSA"]), QString("2.91"));    // 0.2 %
        QCOMPARE(money(r["FON"]), QString("7.29"));      // 0.5 %
        // The sum of the four rounded deductions, 14.57 + 29.15 + 2.91 + 7.29. The next line
        // subtracts it: 1457.25 - 53.92 is 1403.33.
        QCOMPARE(money(r["KESINTI_TOPLAM"]), QString("53.92"));
        QCOMPARE(money(r["GENEL_TOPLAM"]), QString("1403.33"));
        QCOMPARE(money(r["BAGKUR_ORAN"]), QString("2.0000"));
        QCOMPARE(r["GUN"].toInt(), 29);
        QCOMPARE(r["AY"].toInt(), 2);
        QCOMPARE(r["YIL"].toInt(), 2024);

        // A changed quantity recomputes every amount; a changed date its parts.
        sql->exec("update ALIS set MIKTAR = 200, TARIH = '2025-12-31' where ID = 100");
        r = sql->row("select * from ALIS where ID = 100");
        QCOMPARE(money(r["TUTAR"]), QString("2900.00"));
        QCOMPARE(money(r["STOPAJ"]), QString("29.00"));
        // 200 x 14.5 is 2900, and the deductions are 29.00 + 58.00 + 5.80 + 14.50. The price and
        // the rates are those of the insert.
        QCOMPARE(money(r["KESINTI_TOPLAM"]), QString("107.30"));
        QCOMPARE(money(r["GENEL_TOPLAM"]), QString("2792.70"));
        QCOMPARE(r["GUN"].toInt(), 31);
        QCOMPARE(r["YIL"].toInt(), 2025);
        // Clearing the date has to clear its parts as well; a day left over from the old date
        // would put the row in the wrong period.
        sql->exec("update ALIS set TARIH = null where ID = 100");
        QVERIFY(sql->row("select GUN, AY, YIL from ALIS where ID = 100")["GUN"].isNull());
    }

    void bagkurRateOnlyForFlaggedAccounts() {
        sql->exec(
            "insert into ALIS (ID, ISLEM, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (101, 1, 10, 1, 10)");
        const QVariantMap r = sql->row("select * from ALIS where ID = 101");
        // The rate itself is stored as zero, not just the amount, although TANIMLAR says 2:
        // account 10 has no Bağkur flag.
        QCOMPARE(money(r["BAGKUR_ORAN"]), QString("0.0000"));
        QCOMPARE(money(r["BAGKUR"]), QString("0.00"));
    }

    void priceComesFromAccountThenLocationThenProduct_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("price");
        // Accounts are listed so that each source of the price is reached once: 12 has its own
        // price, but for product 1 only, 13 gets its location's, and 10 has neither and falls
        // through to the product.
        QTest::newRow("account's own price") << 12 << 1 << "15.400000";
        QTest::newRow("own price is for another product") << 12 << 2 << "18.750000";
        QTest::newRow("location special price, lowest ID") << 13 << 1 << "15.100000";
        QTest::newRow("product price") << 10 << 1 << "14.500000";
    }
    void priceComesFromAccountThenLocationThenProduct() {
        QFETCH(int, account);
        QFETCH(int, product);
        QFETCH(QString, price);
        // The slot runs once per table row, and all rows share the transaction. The static counter
        // gives them the IDs 201 to 204, which no other test uses.
        static int id = 200;
        ++id;
        sql->exec(
            "insert into ALIS (ID, ISLEM, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (:ID, 1, :C, :S, 1)",
            {{"ID", id}, {"C", account}, {"S", product}});
        QCOMPARE(money(sql->scalar("select BIRIM_FIYAT from ALIS where ID = :ID", {{"ID", id}})), price);
    }

    void typedPriceIsKeptUntilTheProductChanges() {
        sql->exec("insert into ALIS (ID, ISLEM, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
                  "values (102, 1, 10, 1, 10, 13.25)");
        // A price given in the insert is not replaced by the product's 14.5: 10 x 13.25 is 132.50.
        QCOMPARE(money(sql->scalar("select TUTAR from ALIS where ID = 102")), QString("132.50"));
        // The program writes every column back: same price, new product -> product's price.
        sql->exec("update ALIS set STOK_KART_ID = 2, BIRIM_FIYAT = 13.25 where ID = 102");
        // An unchanged price cannot be told from one merely written back, so with a new product it
        // counts as not typed.
        QCOMPARE(money(sql->scalar("select BIRIM_FIYAT from ALIS where ID = 102")), QString("18.750000"));
        // A new price typed with the product change wins.
        sql->exec("update ALIS set STOK_KART_ID = 1, BIRIM_FIYAT = 12 where ID = 102");
        // The 12 differs from the stored 18.75, so it counts as typed and survives the change of
        // product: 10 x 12 is 120.
        QCOMPARE(money(sql->scalar("select TUTAR from ALIS where ID = 102")), QString("120.00"));
    }

    void ratesAreKeptFromTheEarlierWrite() {
        sql->exec(
            "insert into ALIS (ID, ISLEM, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (103, 1, 10, 1, 100)");
        sql->exec("update TANIMLAR set STOPAJ = 5");
        // STOPAJ_ORAN = 99 has to be ignored, and so does the new 5 in TANIMLAR: the purchase
        // keeps the 1 it was written with.
        sql->exec("update ALIS set MIKTAR = 100, STOPAJ_ORAN = 99 where ID = 103");
        QCOMPARE(money(sql->scalar("select STOPAJ_ORAN from ALIS where ID = 103")), QString("1.0000"));
        // A new account takes the current rates.
        sql->exec("update ALIS set CARI_KART_ID = 11 where ID = 103");
        const QVariantMap r = sql->row("select * from ALIS where ID = 103");
        QCOMPARE(money(r["STOPAJ_ORAN"]), QString("5.0000"));
        // Account 11 has the flag, so the Bağkur rate turns from 0 into 2 in the same update.
        QCOMPARE(money(r["BAGKUR_ORAN"]), QString("2.0000"));
        // The rates are shared by the whole transaction; partialRowsAreAccepted later expects 1
        // again for a row that takes its rates then.
        sql->exec("update TANIMLAR set STOPAJ = 1");
    }

    void collectionKeepsItsAmount() {
        // With ISLEM 2 there is no product and no quantity to multiply, so the given TUTAR has to
        // stand. Nothing is deducted, and the total equals it.
        sql->exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (104, 2, '2024-03-01', "
                  "10, 750.40)");
        const QVariantMap r = sql->row("select * from ALIS where ID = 104");
        QCOMPARE(money(r["TUTAR"]), QString("750.40"));
        QCOMPARE(money(r["GENEL_TOPLAM"]), QString("750.40"));
        QCOMPARE(money(r["KESINTI_TOPLAM"]), QString("0.00"));
        QVERIFY(r["STOK_KART_ID"].isNull());
    }

    void saleAndPayment() {
        sql->exec("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                  "values (1, 1, '2024-03-02', 10, 3, 25)");
        QVariantMap r = sql->row("select * from SATIS where ID = 1");
        // 25 x 9.8, the price of product 3; the unit KG comes from the same product.
        QCOMPARE(money(r["TUTAR"]), QString("245.00"));
        QCOMPARE(r["BIRIM"].toString(), QString("KG"));
        QCOMPARE(r["GUN"].toInt(), 2);
        sql->exec("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (2, 2, '2024-03-03', 10, "
                  "1000)");
        QCOMPARE(money(sql->scalar("select TUTAR from SATIS where ID = 2")), QString("1000.00"));
    }

    void partialRowsAreAccepted() {
        // Rows written before anything is typed into them.
        sql->exec("insert into ALIS (ID, STOK_KART_ID) values (105, -1)");
        sql->exec("insert into ALIS (ID, ISLEM, STOK_KART_ID, TARIH) values (106, 1, -1, '2024-01-05')");
        // Product -1 yields no amount, and TUTAR stays null instead of becoming zero. The date
        // parts do not depend on it and are computed all the same.
        QVERIFY(sql->row("select TUTAR from ALIS where ID = 106")["TUTAR"].isNull());
        QCOMPARE(sql->scalar("select GUN from ALIS where ID = 106").toInt(), 5);
        sql->exec("insert into ALIS (ID, ISLEM) values (107, 1)");
        sql->exec("insert into SATIS (ID) values (3)");
        sql->exec("insert into SATIS (ID, ISLEM, SAAT) values (4, 2, '10:15:00')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT) values (3, 1)");
        sql->exec("insert into CARI_KART (ID) values (14)");
        sql->exec("insert into STOK_KART (ID) values (4)");
        sql->exec("insert into OZEL_FIYAT (ID) values (7)");
        // The bulk purchase turns the first kind of row into a purchase afterwards.
        sql->exec(
            "update ALIS set ISLEM = 1, STOK_KART_ID = 1, CARI_KART_ID = 10, MIKTAR = 2 where ID = 105");
        // 2 x 14.5. The price and the rates are fetched in this update, since the insert had
        // neither account nor a real product to take them from.
        QCOMPARE(money(sql->scalar("select TUTAR from ALIS where ID = 105")), QString("29.00"));
        QCOMPARE(money(sql->scalar("select STOPAJ_ORAN from ALIS where ID = 105")), QString("1.0000"));
    }

    void largeAmountsStayExact() {
        sql->exec("insert into ALIS (ID, ISLEM, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
                  "values (108, 1, 10, 1, 99999999, 999.999999)");
        // The exact product is 99999998900.000001, so only the last six decimals may be lost in
        // rounding to two.
        QCOMPARE(money(sql->scalar("select TUTAR from ALIS where ID = 108")), QString("99999998900.00"));
        sql->exec("update ALIS set MIKTAR = 0.0001, BIRIM_FIYAT = 0.005 where ID = 108");
        // 0.0001 x 0.005 is 0.0000005, far below half a unit of the second decimal. With quantity
        // 1, below, the product is exactly half of it and becomes 0.01.
        QCOMPARE(money(sql->scalar("select TUTAR from ALIS where ID = 108")), QString("0.00"));
        sql->exec("update ALIS set MIKTAR = 1, BIRIM_FIYAT = 0.005 where ID = 108");
        QCOMPARE(money(sql->scalar("select TUTAR from ALIS where ID = 108")), QString("0.01"));
    }

    void turkishSortOrder() {
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (50, -1, 'Çamlıca')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (51, -1, 'Cumalı')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (52, -1, 'Işıklar')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (53, -1, 'İnönü')");
        // The lower limit of 50 keeps out the locations that earlier tests and the seed have
        // added.
        auto st = std::make_shared<fb::Statement>(
            conn, *tx, "select PR_NAME from MEVKI where PR_ID >= 50 order by PR_NAME");
        st->open(*tx);
        QStringList names;
        while (st->fetch())
            names << st->value(0).toString();
        QCOMPARE(names, (QStringList{"Cumalı", "Çamlıca", "Işıklar", "İnönü"}));
    }

    void cleanupTestCase() {
        // The transaction is ended and destroyed before its connection is closed. The rollback
        // discards what was written since the seed was committed.
        tx->rollback();
        tx.reset();
        conn.close();
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
