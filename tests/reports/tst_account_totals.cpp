// The account totals window on real data: the eight sums over all time and over the
// period, and the two balances.
#include "Dataset.h"
#include "NumberFormat.h"
#include "TFrm_DataModule.h"
#include "TFrm_Toplam.h"
#include "TestInstallation.h"

#include <QLineEdit>
#include <QtTest>

using namespace lactora;

namespace {
// First and last day of the period used by both tests. Movements on either day belong to it.
const QDate kT1(2026, 3, 1), kT2(2026, 3, 31);

// A date as a quoted ISO literal for the SQL text, for example '2026-03-15'.
QString d(const QDate &date) {
    return QStringLiteral("'%1'").arg(date.toString(Qt::ISODate));
}
} // namespace

// All tests share one installation with two accounts. Movements go to account 1, and account 2
// stays without any. Since movements() empties both tables before filling them, no test or data
// row depends on what an earlier one left behind.
class TestAccountTotals : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;

    // One movement of each kind: a purchase netting 1000, a collection of 200, a sale of
    // 300 and a payment of 400, on the given dates.
    void movements(const QDate &purchase, const QDate &collection, const QDate &sale, const QDate &payment) {
        // The inserts below use the fixed IDs 1 to 4 again for every data row, so the old rows
        // have to go first.
        inst->company("delete from ALIS");
        inst->company("delete from SATIS");
        // No amount is given for the purchase or the sale; the sums expect it from quantity and
        // price, 100 * 10 = 1000 and 3 * 100 = 300.
        inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
                      "values (1, 1, " +
                      d(purchase) + ", 1, 1, 100, 10)");
        inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (2, 2, " +
                      d(collection) + ", 1, 200)");
        inst->company("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
                      "values (3, 1, " +
                      d(sale) + ", 1, 1, 3, 100)");
        inst->company("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (4, 2, " +
                      d(payment) + ", 1, 400)");
    }

private slots:
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (1, 1, 'HATİCE ŞAHİN')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (2, 1, 'OSMAN ÖZTÜRK')");
        inst->company(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 10)");
        inst->openAll();
        // Two decimals for money and none for quantities, which is why the expected texts read
        // "1.000,00 " and "100 ".
        inst->dm().para_ondalik_format->apply(2);
        inst->dm().miktar_ondalik_format->apply(0);
    }

    void sumsAndBalances_data() {
        QTest::addColumn<QList<QDate>>("dates"); // purchase, collection, sale, payment
        QTest::addColumn<int>("account");
        QTest::addColumn<QStringList>("overall"); // Toplam, Tahsilat, Satış Tutar, Ödeme Tutar, Bakiye
        QTest::addColumn<QStringList>("period");
        const QDate mid(2026, 3, 15);
        // Purchases and collections add to the balance, sales and payments reduce it: 1000 + 200 -
        // 300 - 400 = 500.
        QTest::newRow("balance example")
            << QList<QDate>{mid, mid, mid, mid} << 1
            << QStringList{"1.000,00 ", "200,00 ", "300,00 ", "400,00 ", "500,00 "}
            << QStringList{"1.000,00 ", "200,00 ", "300,00 ", "400,00 ", "500,00 "};
        // The purchase falls on the first day and the collection on the last, so the period holds
        // 1000 + 200 = 1200. The sale one day after and the payment one day before count only in
        // the overall figures. A sum without movements shows a bare "0", whereas a balance keeps
        // its decimals.
        QTest::newRow("both ends count")
            << QList<QDate>{kT1, kT2, kT2.addDays(1), kT1.addDays(-1)} << 1
            << QStringList{"1.000,00 ", "200,00 ", "300,00 ", "400,00 ", "500,00 "}
            << QStringList{"1.000,00 ", "200,00 ", "0", "0", "1.200,00 "};
        QTest::newRow("account without movements")
            << QList<QDate>{mid, mid, mid, mid} << 2 << QStringList{"0", "0", "0", "0", "0,00 "}
            << QStringList{"0", "0", "0", "0", "0,00 "};
        // No card has the ID 0, so the queries match nothing and the window must still show zeros.
        QTest::newRow("no account") << QList<QDate>{mid, mid, mid, mid} << 0
                                    << QStringList{"0", "0", "0", "0", "0,00 "}
                                    << QStringList{"0", "0", "0", "0", "0,00 "};
    }
    void sumsAndBalances() {
        QFETCH(QList<QDate>, dates);
        QFETCH(int, account);
        QFETCH(QStringList, overall);
        QFETCH(QStringList, period);
        movements(dates[0], dates[1], dates[2], dates[3]);
        // The queries run before the window is built, because it shows the results they leave in
        // the data module.
        TFrm_Toplam::runQueries(inst->dm(), account, kT1, kT2);
        TFrm_Toplam w(inst->context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Toplamlar"));
        // Collects five texts in the column order of the data rows. Purchases are read from
        // ATOPLAM, the amount after deductions, and sales and payments share a field name but come
        // from different tables.
        auto texts = [&](const char *purchases, const char *collections, const char *sales,
                         const char *payments, QLineEdit *balance) {
            return QStringList{w.figure(purchases, "ATOPLAM")->text(),
                               w.figure(collections, "ATUTAR")->text(), w.figure(sales, "STUTAR")->text(),
                               w.figure(payments, "STUTAR")->text(), balance->text()};
        };
        QCOMPARE(texts("Tbl_Toplam1", "Tbl_Toplam11", "Tbl_Toplam3", "Tbl_Toplam4", w.overallBalanceField()),
                 overall);
        QCOMPARE(texts("Tbl_Toplam2", "Tbl_Toplam22", "Tbl_Toplam5", "Tbl_Toplam6", w.periodBalanceField()),
                 period);
        QVERIFY(w.overallBalanceField()->font().bold());
    }

    // Quantities, gross amounts and deductions of purchases, and sold quantities.
    void quantitiesAndDeductions() {
        // The deduction rate is only in place while the purchase is inserted: 2 percent of 1000 is
        // 20, leaving 980. With the rates deleted again before the queries run, the 20 must come
        // from what was stored with the purchase.
        inst->company("insert into TANIMLAR (ID, STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER) values (1, 2, 0, "
                      "0, 0, 0, 0)");
        const QDate mid(2026, 3, 15);
        // The sale is dated the day after the period, so its quantity of 3 shows up overall but
        // not in the period.
        movements(mid, mid, kT2.addDays(1), mid);
        inst->company("delete from TANIMLAR");
        TFrm_Toplam::runQueries(inst->dm(), 1, kT1, kT2);
        TFrm_Toplam w(inst->context());
        w.show();
        QCOMPARE(w.figure("Tbl_Toplam1", "AMIKTAR")->text(), QString("100 "));
        QCOMPARE(w.figure("Tbl_Toplam1", "ATUTAR")->text(), QString("1.000,00 "));
        QCOMPARE(w.figure("Tbl_Toplam1", "AKESINTI")->text(), QString("20,00 "));
        QCOMPARE(w.figure("Tbl_Toplam1", "ATOPLAM")->text(), QString("980,00 "));
        QCOMPARE(w.figure("Tbl_Toplam2", "AKESINTI")->text(), QString("20,00 "));
        QCOMPARE(w.figure("Tbl_Toplam3", "SMIKTAR")->text(), QString("3 "));
        QCOMPARE(w.figure("Tbl_Toplam5", "SMIKTAR")->text(), QString("0"));
        // 980 + 200 - 300 - 400 = 480, given as 48000 with two decimal places.
        QCOMPARE(w.overallBalance(), Decimal(48000, 2));
    }

    void cleanupTestCase() { inst.reset(); }
};

QTEST_MAIN(TestAccountTotals)
#include "tst_account_totals.moc"
