// The figures of "Grafikler" on the demo company, checked against the statements of the
// reports: the monthly grid by account, the purchase totals list and the account totals.
#include "ChartQueries.h"
#include "Conventions.h"
#include "Dataset.h"
#include "DemoData.h"
#include "SummaryQueries.h"
#include "TFrm_DataModule.h"
#include "TFrm_Toplam.h"
#include "TestInstallation.h"

#include <QtTest>
#include <algorithm>

using namespace lactora;

namespace {
// The demo movements end on this day, and the expected month counts below rest on it: 14 months
// back from June 2026 reach May 2025. Moving it means working out the rows of
// lastTwelveMonths_data() again.
const QDate kLastDemoDay(2026, 6, 30);

// A null column counts as zero, so an empty sum can be added like any other. Other values become
// double, which is why amounts are compared within 1e-6 further down.
double dec(const QVariant &v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
} // namespace

// Each test asks a chart function for its figures and makes the same figures again from the report
// queries. Both helpers and dailyByVillage() borrow the one dataset Tbl_RU and close it before
// anyone else fills it; a new helper has to do the same.
class TestCharts : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // Ids picked from the demo data. The point lies directly below the village, so the village's
    // accounts include the point's. A null QVariant in their place means no restriction.
    QVariant village, point, product;

    TFrm_DataModule &dm() { return inst->dm(); }

    // The accounts of a location and the locations below it, as the test reads the tree.
    QList<int> accountsUnder(const QVariant &location) {
        QList<int> out;
        Dataset &d = *dm().Tbl_RU;
        // The left join keeps accounts whose location has no row in MEVKI; they are still listed
        // when no location is asked for.
        conventions::runQuery(d, {"select c.ID, c.CARI_GRUP_ID, m.PR_PARENT from CARI_KART c "
                                  "left join MEVKI m on (m.PR_ID = c.CARI_GRUP_ID)"});
        d.fetchAll();
        for (int r = 0; r < d.rowCount(); ++r) {
            // An account belongs to the location when it sits on it or one level below. For a
            // village this takes in its points; for a point, just its own accounts. Deeper levels
            // would not be found.
            const QVariant group = d.value(r, 1), parent = d.value(r, 2);
            if (location.isNull() || group == location || parent == location)
                out << d.value(r, 0).toInt();
        }
        d.close();
        return out;
    }

    // The quantity of the purchase totals report ("Alış Toplam") over the listed accounts.
    double purchasedQuantity(const QDate &from, const QDate &to, const QList<int> &accounts,
                             QHash<int, double> *perAccount = nullptr) {
        Dataset &d = *dm().Tbl_RU;
        // The query gets no location, so it returns accounts from everywhere; the list of accounts
        // passed in does the narrowing.
        const summary::Query q = summary::accountList(summary::ListKind::Purchased, {QVariant(), from, to});
        conventions::runQuery(d, q.lines, q.params);
        d.fetchAll();
        double sum = 0;
        for (int r = 0; r < d.rowCount(); ++r) {
            const int id = d.value(r, d.fieldIndex("ID")).toInt();
            const double agt = dec(d.value(r, d.fieldIndex("AGT")));
            if (!accounts.contains(id))
                continue;
            // The sum takes every listed account, but the map takes only those with a quantity
            // above zero, so accounts without purchases never enter the expected ranking. insert()
            // replaces an earlier value, which relies on one row per account.
            sum += agt;
            if (perAccount && agt > 0)
                perAccount->insert(id, agt);
        }
        d.close();
        return sum;
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into TANIMLAR (ID, STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER) "
                      "values (1, 1, 0.2, 0, 2, 0, 0)");
        DemoOptions o;
        o.producers = 30;
        o.months = 14;
        o.lastDay = kLastDemoDay;
        inst->fillDemo(o);
        village = inst->companyScalar("select min(PR_ID) from MEVKI where PR_PARENT = -1");
        point = inst->companyScalar(
            QString("select min(PR_ID) from MEVKI where PR_PARENT = %1").arg(village.toInt()));
        // Taken from a purchase and not from the product table, so the product is sure to have
        // been bought at least once.
        product = inst->companyScalar("select min(STOK_KART_ID) from ALIS where STOK_KART_ID is not null");
        inst->openAll();
    }

    // Each day of the chart is the day column of the monthly report by account, summed
    // over the accounts of the village (or of all villages).
    void dailyByVillage_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("location"); // "", "village" or "point"
        QTest::addColumn<bool>("byProduct");
        QTest::newRow("May, every location") << 5 << "" << false;
        QTest::newRow("May, a village") << 5 << "village" << false;
        QTest::newRow("February, a point") << 2 << "point" << false;
        QTest::newRow("June, a product") << 6 << "" << true;
        QTest::newRow("a month without purchases") << 9 << "" << false;
    }
    void dailyByVillage() {
        QFETCH(int, month);
        QFETCH(QString, location);
        QFETCH(bool, byProduct);
        // Any text other than the two known words, here the empty one, leaves the location null,
        // meaning every location.
        const QVariant loc = location == "village" ? village : location == "point" ? point : QVariant();
        const QVariant prod = byProduct ? product : QVariant();
        // The period runs only from the 10th to the 20th, yet the chart is expected to cover the
        // whole month: for May, 31 days and not 11.
        const charts::DailyByVillage chart = charts::dailyByVillage(
            dm().Database, dm().Transaction, {QDate(2026, month, 10), QDate(2026, month, 20), loc, prod});
        QCOMPARE(chart.days, QDate(2026, month, 1).daysInMonth());
        // A point's purchases count under a single village too. The check allows zero because a
        // location may have no purchases in the month.
        if (!loc.isNull())
            QVERIFY(chart.villages.size() <= 1);

        // The report, for the point itself or for every location; rows of other villages
        // are left out by their accounts.
        const QList<int> accounts = accountsUnder(loc);
        // The accounts had to be read before this, since accountsUnder() uses and closes the same
        // dataset.
        Dataset &grid = *dm().Tbl_RU;
        summary::fillMonthlyGrid(grid, dm().Database, dm().Transaction,
                                 summary::MonthlyKind::PurchasesByAccount,
                                 {month, 2026, location == "point" ? loc : QVariant(), prod});
        QVector<double> reportDays(chart.days, 0.0);
        for (int r = 0; r < grid.rowCount(); ++r) {
            if (!accounts.contains(grid.value(r, grid.fieldIndex("CARI_KART_ID")).toInt()))
                continue;
            // Day columns are numbered from 1 with two digits, the vector from 0: day 7 is read
            // from GUN_07 and added to reportDays[6].
            for (int d = 1; d <= chart.days; ++d)
                reportDays[d - 1] +=
                    dec(grid.value(r, grid.fieldIndex(QString("GUN_%1").arg(d, 2, 10, QChar('0')))));
        }
        grid.close();
        double reportTotal = 0;
        for (int d = 0; d < chart.days; ++d) {
            // The chart holds one row of days per village; adding them up gives the day over all
            // villages, which is what the filtered report rows sum to.
            double chartDay = 0;
            for (const auto &v : chart.quantities)
                chartDay += v[d];
            QVERIFY2(
                qAbs(chartDay - reportDays[d]) < 1e-6,
                qPrintable(QString("day %1: %2 against %3").arg(d + 1).arg(chartDay).arg(reportDays[d])));
            reportTotal += reportDays[d];
        }
        // Only whether there is anything at all is compared here, as the amounts have already been
        // matched day by day.
        QCOMPARE(chart.total() > 0, reportTotal > 0);
        if (month == 9)
            QVERIFY(chart.villages.isEmpty());
    }

    // Quantities against the purchase totals list of each month, net and gross amounts
    // against "Toplamlar" of every account over the month.
    // The year's window ends in the month of `to`; in January it begins in the February
    // of the year before. The demo's purchases begin in May 2025.
    void lastTwelveMonths_data() {
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("firstYear");
        QTest::addColumn<int>("firstMonth");
        QTest::addColumn<int>("monthsWithPurchases");
        // The last column counts the months from May 2025 on within the window. July 2025 to June
        // 2026 gives 12; February 2025 to January 2026 gives May to December and January, 9;
        // January to December 2025 gives 8.
        QTest::newRow("June") << kLastDemoDay << 2025 << 7 << 12;
        QTest::newRow("January") << QDate(2026, 1, 1) << 2025 << 2 << 9;
        QTest::newRow("December") << QDate(2025, 12, 31) << 2025 << 1 << 8;
    }
    void lastTwelveMonths() {
        QFETCH(QDate, to);
        QFETCH(int, firstYear);
        QFETCH(int, firstMonth);
        QFETCH(int, monthsWithPurchases);
        const QVariant loc = village;
        // The request covers just the month of the end date; the eleven months before it have to
        // come from the function itself.
        const QVector<charts::MonthFigures> months = charts::lastTwelveMonths(
            dm().Database, dm().Transaction, {QDate(to.year(), to.month(), 1), to, loc, {}});
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.first().year, firstYear);
        QCOMPARE(months.first().month, firstMonth);
        QCOMPARE(months.last().year, to.year());
        QCOMPARE(months.last().month, to.month());
        const QList<int> accounts = accountsUnder(loc);
        int withPurchases = 0;
        for (const charts::MonthFigures &m : months) {
            // This `to` hides the fetched one and is the last day of the month. Each month is
            // therefore checked in full, even January, whose request ends on the 1st.
            const QDate from(m.year, m.month, 1), to = from.addDays(from.daysInMonth() - 1);
            QVERIFY(qAbs(m.quantity - purchasedQuantity(from, to, accounts)) < 1e-6);
            double net = 0, gross = 0;
            // "Toplamlar" works for one account at a time, so its result is read from Tbl_Toplam2
            // before the next account's run.
            for (int account : accounts) {
                TFrm_Toplam::runQueries(dm(), account, from, to);
                net += dec(dm().Tbl_Toplam2->value("ATOPLAM"));
                gross += dec(dm().Tbl_Toplam2->value("ATUTAR"));
            }
            QVERIFY2(qAbs(m.amount - net) < 1e-6,
                     qPrintable(QString("%1 against %2").arg(m.amount).arg(net)));
            QVERIFY(qAbs(m.gross - gross) < 1e-6);
            // The average is the gross amount per unit, not the net one, and 0 in a month without
            // purchases, where the division is not made.
            QCOMPARE(m.averagePrice(), m.quantity > 0 ? gross / m.quantity : 0.0);
            withPurchases += m.quantity > 0;
        }
        QCOMPARE(withPurchases, monthsWithPurchases);
    }

    // February of a leap year has a 29th day of its own in the daily chart and in its
    // month of the year's chart; a common February has 28 days.
    void leapDayInTheCharts() {
        const int account = inst->companyScalar("select min(ID) from CARI_KART").toInt();
        // The demo data ends in 2026, so this is the only purchase in the periods asked for below.
        inst->company(QString("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                              "values (990001, 1, '2028-02-29', %1, %2, 12.5)")
                          .arg(account)
                          .arg(product.toInt()));
        const charts::DailyByVillage leap = charts::dailyByVillage(
            dm().Database, dm().Transaction, {QDate(2028, 2, 1), QDate(2028, 2, 29), {}, {}});
        const charts::DailyByVillage common = charts::dailyByVillage(
            dm().Database, dm().Transaction, {QDate(2027, 2, 1), QDate(2027, 2, 28), {}, {}});
        const QVector<charts::MonthFigures> year = charts::lastTwelveMonths(
            dm().Database, dm().Transaction, {QDate(2028, 3, 1), QDate(2028, 3, 1), {}, {}});
        // Deleted before the first check, because a failing QCOMPARE leaves the function at once
        // and the row would stay for the tests that follow.
        inst->company("delete from ALIS where ID = 990001");
        QCOMPARE(leap.days, 29);
        QCOMPARE(common.days, 28);
        QCOMPARE(leap.villages.size(), 1);
        QCOMPARE(leap.quantities.first().size(), 29);
        QCOMPARE(leap.quantities.first().last(), 12.5);
        // The window ends in March 2028 at index 11 and begins in April 2027 at index 0, which
        // puts February 2028 at index 10.
        QCOMPARE(year.at(10).month, 2);
        QCOMPARE(year.at(10).quantity, 12.5);
    }

    // The ten largest of the purchase totals list for the period, largest first.
    void largestProducers_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("inVillage");
        QTest::newRow("a month") << QDate(2026, 5, 1) << QDate(2026, 5, 31) << false;
        QTest::newRow("two years, a village") << QDate(2025, 1, 1) << QDate(2026, 12, 31) << true;
        QTest::newRow("a day in the middle") << QDate(2026, 3, 14) << QDate(2026, 3, 14) << false;
        // March is the only whole month here, with part of February before it and part of April
        // after it. The next row has a single day, 30 November, ahead of seven whole months.
        QTest::newRow("days at both ends of whole months")
            << QDate(2026, 2, 10) << QDate(2026, 4, 20) << false;
        QTest::newRow("days before whole months, a village")
            << QDate(2025, 11, 30) << QDate(2026, 6, 30) << true;
    }
    void largestProducers() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, inVillage);
        const QVariant loc = inVillage ? village : QVariant();
        const QVector<charts::Producer> top =
            charts::largestProducers(dm().Database, dm().Transaction, {from, to, loc, {}});
        QHash<int, double> perAccount;
        purchasedQuantity(from, to, accountsUnder(loc), &perAccount);
        // Quantities are stored negated so that an ascending sort puts the largest first and, on
        // equal quantities, the lower id. Account 9 with 55 and accounts 7 and 3 with 40 each
        // become (-55, 9), (-40, 3), (-40, 7).
        QVector<QPair<double, int>> expected;
        for (auto it = perAccount.cbegin(); it != perAccount.cend(); ++it)
            expected << qMakePair(-it.value(), it.key());
        std::sort(expected.begin(), expected.end());
        // Fewer than ten are expected when fewer accounts bought anything in the period, as can
        // happen on a single day.
        QCOMPARE(top.size(), std::min<qsizetype>(10, expected.size()));
        for (int i = 0; i < top.size(); ++i) {
            QCOMPARE(int(top[i].id), expected[i].second);
            // The expected quantity is negative, so adding it gives the difference.
            QVERIFY(qAbs(top[i].quantity + expected[i].first) < 1e-6);
            QCOMPARE(top[i].name,
                     inst->companyScalar(QString("select UNVANI from CARI_KART where ID = %1").arg(top[i].id))
                         .toString());
        }
    }

    // Ends the installation while the test run is still going on, not later in the destructor of
    // the test object.
    void cleanupTestCase() { inst.reset(); }
};

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
