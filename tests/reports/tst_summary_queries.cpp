// The statements behind the lists and monthly grids on a small company: which accounts
// and rows come out, in which order, with which sums, and the monthly grid spread in the
// program against summing every day column in the database.
#include "Dataset.h"
#include "Decimal.h"
#include "Fb.h"
#include "MonthlyReference.h"
#include "SummaryQueries.h"
#include "TFrm_DataModule.h"
#include "TestInstallation.h"

#include <QtTest>
#include <algorithm>

using namespace lactora;
using summary::ListKind;
using summary::MonthlyKind;

using test::compareMonthlyGrid;

// The test functions insert no company rows themselves, so their expected figures are worked out
// from the rows of initTestCase. Changing a row there shifts sums in several of the data tables
// below. They also share one installation and the dataset Tbl_RU, so a test closes that dataset
// when it is done.
class TestSummaryQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;

    // The quantity is passed as SQL text, so "null" stores a missing quantity and "5.5" gets into
    // the statement without passing through a double. A null account is likewise written as the
    // word null.
    void purchase(int id, const QString &date, const QVariant &account, int product, const QString &qty) {
        inst->company(
            QString("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
                    "values (%1, 1, '%2', %3, %4, %5, 10)")
                .arg(id)
                .arg(date, account.isNull() ? QString("null") : account.toString())
                .arg(product)
                .arg(qty));
    }
    // The unit price is 2 here and 10 for purchases, so an amount taken from the wrong side shows
    // up in balances().
    void sale(int id, const QString &date, int account, int product, const QString &qty) {
        inst->company(
            QString("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM_FIYAT) "
                    "values (%1, 1, '%2', %3, %4, %5, 2)")
                .arg(id)
                .arg(date)
                .arg(account)
                .arg(product)
                .arg(qty));
    }

    // fetchAll runs before rowCount is read, so that the loop covers the whole result. Null
    // becomes "-", which keeps a missing sum apart from a sum of zero.
    QStringList column(Dataset &d, const QString &field) {
        QStringList out;
        d.fetchAll();
        for (int r = 0; r < d.rowCount(); ++r) {
            const QVariant v = d.value(r, d.fieldIndex(field));
            out << (v.isNull() ? QString("-") : v.toString());
        }
        return out;
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        inst = std::make_unique<test::TestInstallation>();
        // A village with two collection points; accounts sit in the points, one in the
        // village itself and one in a location that no longer exists.
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, 1, 'Nokta A')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, 1, 'Nokta B')");
        // ZEYNEP (1) and AHMET (5) share Nokta A on purpose: ordering by ID would put ZEYNEP
        // first, while the lists expect AHMET first.
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (1, 2, 'ZEYNEP KAYA')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (2, 3, 'ALİ DEMİR')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (3, 1, 'CEM KÖYLÜ')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (4, 99, 'DURSUN YERSİZ')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (5, 2, 'AHMET HAREKETSİZ')");
        inst->company("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'SÜT', 'LT', 10)");
        inst->company("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (2, 'YEM', 'KG', 2)");
        // February of a leap year, with its 29th, both ends of the month and its neighbours.
        purchase(1, "2024-02-01", 1, 1, "10");
        purchase(2, "2024-02-01", 1, 1, "5.5");
        purchase(3, "2024-02-29", 1, 2, "7.25");
        purchase(4, "2024-02-15", 2, 1, "20");
        purchase(5, "2024-02-15", 3, 1, "null"); // a row without a quantity adds nothing
        purchase(6, "2024-02-16", 3, 1, "4");
        // A purchase without an account counts in the monthly total of February but belongs to no
        // line of the account lists.
        purchase(7, "2024-02-10", QVariant(), 1, "3");
        // The large quantities just outside February make a wrong month limit plain: with this
        // row, ZEYNEP's 22.75 would become 122.75.
        purchase(8, "2024-01-31", 1, 1, "100");
        purchase(9, "2024-03-01", 2, 1, "200");
        purchase(10, "2024-03-31", 4, 1, "null"); // the account's only row: no quantity at all
        // Same month, one year earlier: a filter on the month alone would add this 1 to February
        // 2024.
        purchase(11, "2023-02-28", 2, 1, "1");
        sale(1, "2024-02-03", 1, 2, "2");
        sale(2, "2024-02-04", 2, 2, "3");
        // The only row of account 5 is a sale, so its purchase sum is null while its sold quantity
        // is 1.5.
        sale(3, "2024-02-05", 5, 2, "1.5");
        sale(4, "2024-02-05", 1, 1, "9");
        sale(5, "2024-03-05", 2, 2, "50");
        inst->openAll();
    }

    // Ten filters for each of the kinds 1 to 3 make thirty cases. The kind number leads the row
    // name to keep the names distinct. A null location or product means no filter on it.
    void monthlyGridEqualsTheDatabaseDayColumns_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QVariant>("location");
        QTest::addColumn<QVariant>("product");
        for (int kind = 1; kind <= 3; ++kind) {
            const QByteArray k = QByteArray::number(kind);
            QTest::newRow(k + " leap February") << kind << 2024 << 2 << QVariant() << QVariant();
            QTest::newRow(k + " January") << kind << 2024 << 1 << QVariant() << QVariant();
            QTest::newRow(k + " March, a row without quantity")
                << kind << 2024 << 3 << QVariant() << QVariant();
            QTest::newRow(k + " February 2023") << kind << 2023 << 2 << QVariant() << QVariant();
            QTest::newRow(k + " an empty month") << kind << 2024 << 7 << QVariant() << QVariant();
            QTest::newRow(k + " a point") << kind << 2024 << 2 << QVariant(2) << QVariant();
            QTest::newRow(k + " the village") << kind << 2024 << 2 << QVariant(1) << QVariant();
            // March and not February, because account 4, the one account in location 99, has its
            // only row on 31 March.
            QTest::newRow(k + " a location that is gone") << kind << 2024 << 3 << QVariant(99) << QVariant();
            QTest::newRow(k + " a product") << kind << 2024 << 2 << QVariant() << QVariant(2);
            // Of the February rows this leaves purchases 1 and 2 (10 + 5.5) and sale 4 (9).
            // Purchase 3 drops out by its product, purchase 4 by its location.
            QTest::newRow(k + " a point and a product") << kind << 2024 << 2 << QVariant(2) << QVariant(1);
        }
    }
    void monthlyGridEqualsTheDatabaseDayColumns() {
        QFETCH(int, kind);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QVariant, location);
        QFETCH(QVariant, product);
        // The filter takes the month before the year, the reverse of the data columns.
        compareMonthlyGrid(inst->dm(), MonthlyKind(kind), {month, year, location, product});
    }

    // The days February does not have stay 0, and the month total is the sum of the days.
    void monthlyDaysOfFebruary_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("lastDays"); // GUN_28 .. GUN_31
        // 10 + 5.5 + 7.25 + 20 + 4 + 3 = 49.75, where the 3 is the purchase without an account.
        // The 7.25 is the only purchase on the 29th.
        QTest::newRow("leap year") << 2024 << "49.7500"
                                   << QStringList{"0.0000", "7.2500", "0.0000", "0.0000"};
        QTest::newRow("common year") << 2023 << "1.0000"
                                     << QStringList{"1.0000", "0.0000", "0.0000", "0.0000"};
    }
    void monthlyDaysOfFebruary() {
        QFETCH(int, year);
        QFETCH(QString, total);
        QFETCH(QStringList, lastDays);
        Dataset &grid = *inst->dm().Tbl_RU;
        summary::fillMonthlyGrid(grid, inst->dm().Database, inst->dm().Transaction,
                                 MonthlyKind::PurchasesByProduct, {2, year, {}, {}});
        Decimal all;
        QStringList last;
        // All 31 day columns are read whatever the month, so a value in a day that February lacks
        // would also enter the sums. Each row must match its own TGUN before it is added to the
        // grand total.
        for (int r = 0; r < grid.rowCount(); ++r) {
            Decimal days;
            // The day is padded to two digits, so day 1 is read from GUN_01.
            for (int d = 1; d <= 31; ++d) {
                const Decimal v = grid.value(r, grid.fieldIndex(QString("GUN_%1").arg(d, 2, 10, QChar('0'))))
                                      .value<Decimal>();
                days += v;
            }
            QCOMPARE(days.toString(), grid.value(r, grid.fieldIndex("TGUN")).value<Decimal>().toString());
            all += days;
        }
        // Each of the last four day columns is added up over all grid rows. Rescaling to four
        // decimals gives the text a fixed form, so 7.25 compares as "7.2500".
        for (int d = 28; d <= 31; ++d) {
            Decimal sum;
            for (int r = 0; r < grid.rowCount(); ++r)
                sum += grid.value(r, grid.fieldIndex(QString("GUN_%1").arg(d))).value<Decimal>();
            last << sum.rescaled(4)->toString();
        }
        // A failing QCOMPARE returns at once, so the shared dataset is closed before the last two
        // comparisons.
        grid.close();
        QCOMPARE(all.rescaled(4)->toString(), total);
        QCOMPARE(last, lastDays);
    }

    // The kind is cast to ListKind: 1 lists accounts, 3 adds purchased quantities and 4 sold ones.
    // A default QDate stands for a date not given, and an empty agt list makes lists() skip the
    // sums.
    void lists_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("location");
        QTest::addColumn<QDate>("t1");
        QTest::addColumn<QDate>("t2");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("agt");
        const QDate feb1(2024, 2, 1), feb29(2024, 2, 29);
        // Ordered by location name: no location first, then "Nokta A", "Nokta B", "Yeniköy".
        const QStringList all = {"DURSUN YERSİZ", "AHMET HAREKETSİZ", "ZEYNEP KAYA", "ALİ DEMİR",
                                 "CEM KÖYLÜ"};
        // DURSUN is absent: this list leaves out an account whose location is not in MEVKI, while
        // the purchase and sale lists keep it at the top.
        QTest::newRow("accounts, every location")
            << 1 << QVariant() << QDate() << QDate()
            << QStringList{"AHMET HAREKETSİZ", "ZEYNEP KAYA", "ALİ DEMİR", "CEM KÖYLÜ"} << QStringList();
        QTest::newRow("accounts, the village only")
            << 1 << QVariant(1) << QDate() << QDate() << QStringList{"CEM KÖYLÜ"} << QStringList();
        QTest::newRow("accounts never depend on dates")
            << 1 << QVariant(2) << feb1 << feb1 << QStringList{"AHMET HAREKETSİZ", "ZEYNEP KAYA"}
            << QStringList();
        // ZEYNEP has 10 + 5.5 + 7.25 + 100 = 122.75 and ALİ 20 + 200 + 1 = 221. DURSUN, with only
        // a null quantity, and AHMET, with no purchase, both get null and not 0.
        QTest::newRow("purchased, all time") << 3 << QVariant() << QDate() << QDate() << all
                                             << QStringList{"-", "-", "122.7500", "221.0000", "4.0000"};
        QTest::newRow("purchased, both ends of February count")
            << 3 << QVariant() << feb1 << feb29 << all
            << QStringList{"-", "-", "22.7500", "20.0000", "4.0000"};
        // With 1 February alone as the start, the 100 of 31 January is still part of ZEYNEP's
        // 122.75.
        QTest::newRow("purchased, only a start date is all time")
            << 3 << QVariant() << feb1 << QDate() << all
            << QStringList{"-", "-", "122.7500", "221.0000", "4.0000"};
        QTest::newRow("purchased, only an end date is all time")
            << 3 << QVariant() << QDate() << feb29 << all
            << QStringList{"-", "-", "122.7500", "221.0000", "4.0000"};
        // The dates limit the sums and not the accounts: those without a purchase on that day stay
        // in the list with a null sum.
        QTest::newRow("purchased, one day")
            << 3 << QVariant() << feb29 << feb29 << all << QStringList{"-", "-", "7.2500", "-", "-"};
        QTest::newRow("purchased, the village has no sub-locations' accounts")
            << 3 << QVariant(1) << QDate() << QDate() << QStringList{"CEM KÖYLÜ"} << QStringList{"4.0000"};
        // The 3 sold on 4 February counts, the 50 sold on 5 March does not.
        QTest::newRow("sold, a point in February")
            << 4 << QVariant(3) << feb1 << feb29 << QStringList{"ALİ DEMİR"} << QStringList{"3.0000"};
        // ZEYNEP's 11 is 2 + 9 over two products, and ALİ's 53 is 3 + 50.
        QTest::newRow("sold, all time") << 4 << QVariant() << QDate() << QDate() << all
                                        << QStringList{"-", "1.5000", "11.0000", "53.0000", "-"};
    }
    void lists() {
        QFETCH(int, kind);
        QFETCH(QVariant, location);
        QFETCH(QDate, t1);
        QFETCH(QDate, t2);
        QFETCH(QStringList, names);
        QFETCH(QStringList, agt);
        const summary::Query q = summary::accountList(ListKind(kind), {location, t1, t2});
        Dataset &d = *inst->dm().Tbl_RU;
        // A comparison that failed in an earlier case returned before its close, so the shared
        // dataset may still be open here.
        d.close();
        d.setSql(q.lines);
        // The query carries its own parameters, so whichever ones it holds are bound, after the
        // SQL is set and before the dataset is opened.
        for (auto it = q.params.begin(); it != q.params.end(); ++it)
            d.setParam(it.key(), it.value());
        d.open();
        QCOMPARE(column(d, "UNVANI"), names);
        if (!agt.isEmpty())
            QCOMPARE(column(d, "AGT"), agt);
        d.close();
    }

    // The balance list sums the purchase side's net amounts and the sale side's amounts.
    void balances() {
        const summary::Query q =
            summary::accountList(ListKind::Balances, {QVariant(2), QDate(2024, 2, 1), QDate(2024, 2, 29)});
        Dataset &d = *inst->dm().Tbl_RU;
        d.close();
        d.setSql(q.lines);
        for (auto it = q.params.begin(); it != q.params.end(); ++it)
            d.setParam(it.key(), it.value());
        d.open();
        QCOMPARE(column(d, "UNVANI"), (QStringList{"AHMET HAREKETSİZ", "ZEYNEP KAYA"}));
        QCOMPARE(column(d, "MEVKI"), (QStringList{"Nokta A", "Nokta A"}));
        // These are amounts, not quantities: ZEYNEP's 22.75 at 10 gives 227.50, and AHMET has no
        // purchase.
        QCOMPARE(column(d, "AGT"), (QStringList{"-", "227.50"}));
        // AHMET sold 1.5 and ZEYNEP 2 + 9 = 11, each at 2.
        QCOMPARE(column(d, "SGT"), (QStringList{"3.00", "22.00"}));
        d.close();
    }
};

QTEST_MAIN(TestSummaryQueries)
#include "tst_summary_queries.moc"
