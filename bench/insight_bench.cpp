// The account statement, the charts and the Excel export on the benchmark company.
// - "Hesap Ekstresi" of one producer over three years, against the raw client running
//   the statement's two statements to their last row;
// - each chart of "Grafikler" over a month of about 80,000 purchases: its figures read
//   and the chart drawn, against the raw client reading the same figures;
// - a list of 100,000 purchases written to an .xlsx file: time and rows per second,
//   beside the raw client reading the rows.
#include "AccountStatement.h"
#include "AppContext.h"
#include "BenchCompany.h"
#include "ChartQueries.h"
#include "Conventions.h"
#include "DailyTotals.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Decimal.h"
#include "GridExport.h"
#include "MonthlyTotals.h"
#include "NamedParams.h"
#include "NumberFormat.h"
#include "RawClient.h"
#include "TFrm_DataModule.h"
#include "TFrm_Grafikler.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

using namespace lactora;

namespace {

// The values of a statement's "?" in order, from the values by name.
std::vector<QVariant> values(const QStringList &order, const QVariantMap &byName) {
    // Puts the values in the order of the marks: a name that stands twice in the order is looked
    // up twice and yields its value twice. A name missing from the map yields an invalid QVariant
    // and raises no error, so the map's keys must match the names in the SQL.
    std::vector<QVariant> v;
    for (const QString &n : order)
        v.push_back(byName.value(n));
    return v;
}

// Taken from nanoseconds so that fractions survive: 1,234,567 ns gives 1.234567, where elapsed()
// would give a whole 1. The timer keeps running, so a later call on it measures from the same
// start.
double ms(const QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication is constructed, because Qt picks its platform plugin there.
    // With "offscreen" the windows below are laid out and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    const bench::Args args = bench::parseArgs(argc, argv);
    const QString &dir = args.dir;
    // Further arguments name the parts to run (statement, charts, writes, xlsx); none: all.
    const QStringList &parts = args.rest;
    // Holds a reference to parts, itself a reference into args, so args has to live as long as
    // this is called.
    const auto wanted = [&](const QString &part) { return parts.isEmpty() || parts.contains(part); };
    const DatabaseSettings s = bench::benchCompany(dir);
    TFrm_DataModule dm;
    dm.openCompany(s, "BENCH");
    bench::RawClient raw(settings::companyDatabaseName(s.directory, "BENCH"));
    QElapsedTimer t;

    if (wanted(QStringLiteral("statement"))) {
        // The producer with the most movements among the first hundred.
        const QDate to(2026, 11, 30), from = to.addYears(-3).addDays(1);
        // "group by 1" and "order by 2" refer to the select list's positions: the account and its
        // count. The count covers the account's rows of every date and kind, not just the three
        // years measured.
        auto busiest = dm.Database.statement(
            QStringLiteral("select first 1 cari_kart_id, count(*) from alis where cari_kart_id <= 100 "
                           "group by 1 order by 2 desc"),
            dm.Transaction);
        busiest->execute(dm.Transaction);
        const int account = busiest->value(0).toInt();
        // Both sides run the same SQL: the named parameters become "?" for the raw client, and the
        // names are kept in the order of their marks.
        const fb::PositionalSql openingSql = fb::toPositional(statement::openingSql());
        const fb::PositionalSql movesSql = fb::toPositional(statement::movementsSql());
        // Prepared once, outside the loop, so the raw times hold only execution and fetching.
        auto *opening = raw.prepare(openingSql.sql);
        auto *moves = raw.prepare(movesSql.sql);
        const QStringList &openingOrder = openingSql.names, &movesOrder = movesSql.names;
        // T1 is 2023-12-01: three years back from 2026-11-30 is 2023-11-30, and the added day
        // keeps that date from being counted as a fourth 30 November.
        const QVariantMap params = {
            {QStringLiteral("ACARI"), account}, {QStringLiteral("T1"), from}, {QStringLiteral("T2"), to}};
        const int runs = bench::runs(41, 2);
        QVector<double> rawTimes, ownTimes;
        int rows = 0;
        // The two sides take turns within each run, so a change in the machine's load or the cache
        // falls on both. The raw client goes first and meets the cold cache of the first run; the
        // median keeps that one run from deciding the result.
        for (int i = 0; i < runs; ++i) {
            t.start();
            raw.readAll(opening, values(openingOrder, params));
            // Only the movements are counted. The opening statement's row count is dropped, since
            // the built statement's lines are compared with the movements alone.
            rows = raw.readAll(moves, values(movesOrder, params));
            rawTimes << ms(t);
            t.start();
            const statement::Statement st = statement::build(dm.Database, dm.Transaction, account, from, to);
            ownTimes << ms(t);
            // Checked after the time is taken, so it costs the measurement nothing. Q_ASSERT is
            // compiled out where QT_NO_DEBUG is defined, so only builds with assertions on compare
            // the two row counts.
            Q_ASSERT(st.lines.size() == rows);
        }
        const double r = bench::median(rawTimes), o = bench::median(ownTimes);
        out << "account statement, producer " << account << ", " << from.toString(Qt::ISODate) << " .. "
            << to.toString(Qt::ISODate) << " (" << rows << " movements)\n"
            << "  raw statements: " << r << " ms\n"
            << "  statement with running balance: " << o << " ms, ratio " << o / r << "\n";
    }

    if (wanted(QStringLiteral("charts"))) {
        AppContext context;
        context.dm = &dm;
        const charts::Filter month{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}};
        // March 2026 is written out here and again in the raw query over the purchases below; a
        // change of the filter's month has to be made in those texts too.
        auto count = dm.Database.statement(
            QStringLiteral("select count(*) from alis where islem = 1 and extract(MONTH from tarih) = 3 and "
                           "extract(YEAR from tarih) = 2026"),
            dm.Transaction);
        count->execute(dm.Transaction);
        out << "charts, March 2026 (" << count->value(0).toInt() << " purchases)\n";
        const int runs = bench::runs(5, 1);
        // The window folds the kept totals before it reads them; so does the benchmark, once.
        daily::fold(dm.Database);
        monthly::fold(dm.Database);
        QVector<double> daily, months, producers, window;
        for (int i = 0; i < runs; ++i) {
            t.start();
            // The figures themselves are thrown away in this loop; only the time to read them
            // counts.
            charts::dailyByVillage(dm.Database, dm.Transaction, month);
            daily << ms(t);
            t.start();
            charts::lastTwelveMonths(dm.Database, dm.Transaction, month);
            months << ms(t);
            t.start();
            charts::largestProducers(dm.Database, dm.Transaction, month);
            producers << ms(t);
        }
        out << "  figures: per day by village " << bench::median(daily) << " ms, last 12 months "
            << bench::median(months) << " ms (the same figures feed the average price), 10 largest producers "
            << bench::median(producers) << " ms\n";
        // What the raw client spends on the same figures: summing the daily totals, and
        // summing the purchases themselves (what the charts cost without the totals).
        {
            QVector<double> totals, purchases;
            // The kept totals are the sum of two tables, the folded rows and the differences not
            // folded yet. "union all" is needed: a plain union would merge two equal rows into one
            // and lose an amount. Each half has its own date range, hence four parameters for two
            // dates.
            auto *fromTotals = raw.prepare(QStringLiteral(
                "select extract(YEAR from TARIH), extract(MONTH from TARIH), sum(Q), sum(G), sum(T) from ("
                "select TARIH, MIKTAR Q, GENEL_TOPLAM G, TUTAR T from ALIS_GUNLUK where TARIH between ? and "
                "? "
                "union all select TARIH, MIKTAR, GENEL_TOPLAM, TUTAR from ALIS_GUNLUK_FARK "
                "where TARIH between ? and ?) group by 1, 2"));
            auto *fromPurchases = raw.prepare(QStringLiteral(
                "select extract(YEAR from a.TARIH), extract(MONTH from a.TARIH), sum(a.MIKTAR), "
                "sum(a.GENEL_TOPLAM), sum(a.TUTAR) from ALIS a where a.ISLEM = 1 and a.TARIH between ? and ? "
                "group by 1, 2"));
            // Twelve whole months ending with the filter's month: April 2025 to March 2026.
            const QVariant from = QDate(2025, 4, 1), to = QDate(2026, 3, 31);
            for (int i = 0; i < runs; ++i) {
                t.start();
                raw.readAll(fromTotals, {from, to, from, to});
                totals << ms(t);
                t.start();
                raw.readAll(fromPurchases, {from, to});
                purchases << ms(t);
            }
            const double m = bench::median(months);
            out << "  last 12 months, raw client: over the daily totals " << bench::median(totals)
                << " ms (ratio " << m / bench::median(totals) << "), over the purchases themselves "
                << bench::median(purchases) << " ms\n";
        }
        // The same for the largest producers of the month: over the monthly totals per
        // account, and over the purchases themselves.
        {
            QVector<double> totals, purchases;
            // Ties in quantity are settled by the account number, so the ten rows come out the
            // same in each run. Accounts whose quantities sum to zero or less are left out.
            auto *fromTotals = raw.prepare(QStringLiteral(
                "select first 10 k, sum(q) from (select CARI_KART_ID k, MIKTAR q from ALIS_AYLIK "
                "where AY between ? and ? union all select CARI_KART_ID, MIKTAR from "
                "ALIS_AYLIK_FARK where AY between ? and ?) group by 1 having sum(q) > 0 "
                "order by 2 desc, 1"));
            auto *fromPurchases = raw.prepare(QStringLiteral(
                "select first 10 CARI_KART_ID, sum(MIKTAR) from ALIS where ISLEM = 1 and "
                "extract(YEAR from TARIH) = 2026 and extract(MONTH from TARIH) = 3 and TARIH between ? and ? "
                "and CARI_KART_ID is not null group by 1 having sum(MIKTAR) > 0 order by 2 desc, 1"));
            const QVariant from = month.from, to = month.to;
            for (int i = 0; i < runs; ++i) {
                t.start();
                // The monthly tables are matched on the first day of the month, so both ends of
                // both ranges are 2026-03-01 and exactly one month is read. The purchases below
                // need the real range, up to 31 March.
                raw.readAll(fromTotals, {from, from, from, from});
                totals << ms(t);
                t.start();
                raw.readAll(fromPurchases, {from, to});
                purchases << ms(t);
            }
            out << "  10 largest producers, raw client: over the monthly totals " << bench::median(totals)
                << " ms (ratio " << bench::median(producers) / bench::median(totals)
                << "), over the purchases themselves " << bench::median(purchases) << " ms\n";
        }
        // Whole window: the four charts read, then each tab drawn on its own.
        QVector<QVector<double>> drawn(4);
        // A new window for each run, so no run finds charts already filled by the one before.
        for (int i = 0; i < runs; ++i) {
            TFrm_Grafikler w(context, month.from, month.to);
            w.resize(1200, 700);
            w.show();
            // Lets the showing and first layout happen before the clock starts; otherwise they
            // would be charged to the click.
            QApplication::processEvents();
            t.start();
            w.btnGosterClick();
            // Only the click so far; the four drawings are added below. A click of 40 ms and four
            // drawings of 5 ms make a window of 60 ms.
            double total = ms(t);
            for (int c = 0; c < 4; ++c) {
                QElapsedTimer d;
                d.start();
                // c serves as tab index, as Chart value and as index into the table of names
                // printed below, so all three must keep the same order.
                w.tabs()->setCurrentIndex(c);
                // grab() paints the view into a pixmap before it returns, so the time covers the
                // drawing itself and does not depend on when the event loop would repaint. The
                // picture is discarded.
                w.view(TFrm_Grafikler::Chart(c))->grab();
                drawn[c] << ms(d);
                total += drawn[c].last();
            }
            window << total;
        }
        const double all = bench::median(window);
        out << "  all four charts read and drawn: " << all << " ms\n";
        // The average price has no reading of its own and takes the time of the twelve months,
        // whose figures it shares. "Together" is the sum of two medians, not the median of the
        // sums.
        const std::pair<const char *, double> charts[] = {{"per day by village", bench::median(daily)},
                                                          {"last 12 months", bench::median(months)},
                                                          {"10 largest producers", bench::median(producers)},
                                                          {"average price", bench::median(months)}};
        for (int c = 0; c < 4; ++c)
            out << "  " << charts[c].first << ": figures " << charts[c].second << " ms, drawn "
                << bench::median(drawn[c]) << " ms, together " << charts[c].second + bench::median(drawn[c])
                << " ms\n";
    }

    if (wanted(QStringLiteral("writes"))) {
        // The totals' cost on writes: a day's purchases of a busy collection point saved
        // with the totals' trigger and without it, then folded.
        const int purchases = bench::runs(2600, 50);
        // Firebird's generators stand outside transactions, so the numbers drawn here stay used
        // even after the purchases are deleted.
        auto insert = dm.Database.statement(
            QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                           "values (gen_id(GEN_ALIS_ID, 1), 1, '2026-12-01', :c, 1, :q)"),
            dm.Transaction1);
        // Producers are taken in turn from 1 to bench::producers() and then from 1 again;
        // quantities run from 10 to 59. The commit comes before the clock is read, so the time
        // covers the whole day up to its commit.
        const auto day = [&] {
            t.start();
            for (int i = 0; i < purchases; ++i) {
                insert->setParam(QStringLiteral("c"), 1 + i % bench::producers());
                insert->setParam(QStringLiteral("q"), 10 + i % 50);
                insert->execute(dm.Transaction1);
            }
            dm.Transaction1.commitRetaining();
            return ms(t);
        };
        // Deletes every purchase of 2026-12-01, not only those inserted here, so the benchmark
        // company must hold nothing worth keeping on that day.
        const auto removeDay = [&] {
            dm.Database.executeImmediate(
                QStringLiteral("delete from ALIS where extract(YEAR from TARIH) = 2026 and "
                               "extract(MONTH from TARIH) = 12 and TARIH = '2026-12-01'"),
                dm.Transaction1);
            dm.Transaction1.commitRetaining();
        };
        // Both kept totals of purchases: per day and location, per month and account.
        const auto trigger = [&](bool on) {
            for (const char *name : {"ALIS_GUNLUK_IZLE", "ALIS_AYLIK_IZLE"})
                dm.Database.executeImmediate(QStringLiteral("alter trigger %1 %2")
                                                 .arg(QLatin1String(name), on ? "active" : "inactive"),
                                             dm.Transaction1);
            dm.Transaction1.commitRetaining();
        };
        // The count returned is that of the daily fold; the monthly one's result is not used.
        const auto foldBoth = [&] {
            const int n = daily::fold(dm.Database);
            monthly::fold(dm.Database);
            return n;
        };
        // Clears what an interrupted run may have left on the day, and folds the differences this
        // causes, so that the first round starts like the others.
        removeDay();
        foldBoth();
        // Alternated, so that neither side has the warmer cache.
        QVector<double> withTimes, withoutTimes, foldTimes;
        int folded = 0;
        for (int round = 0; round < 3; ++round) {
            trigger(false);
            withoutTimes << day();
            // Must run while the triggers are still off. These purchases never reached the totals;
            // deleting them with the triggers on would take away amounts that had never been
            // added.
            removeDay();
            // Each round ends with the triggers on, so the loop leaves the database keeping its
            // totals. Swapping the two halves would leave them inactive.
            trigger(true);
            withTimes << day();
            t.start();
            folded = foldBoth();
            foldTimes << ms(t);
            // Here the triggers are on, so the deletion is recorded as the insertion was, and the
            // untimed fold after it leaves no differences waiting for the next round.
            removeDay();
            foldBoth();
        }
        const double with = bench::median(withTimes), without = bench::median(withoutTimes),
                     foldTime = bench::median(foldTimes);
        out << "daily and monthly totals on writes (" << purchases << " purchases of a day)\n"
            << "  saved with the totals' triggers " << with << " ms, without " << without << " ms, ratio "
            << with / without << "\n"
            << "  folding both tables' " << folded << " differences each: " << foldTime << " ms\n";
    }

    if (wanted(QStringLiteral("xlsx"))) {
        // 100,000 purchases in a list as the main window shows them.
        const QStringList sql = {QStringLiteral("select first 100000 GUN, AY, YIL, TARIH, ACIKLAMA, MIKTAR, "
                                                "GENEL_TOPLAM from alis where islem = 1 and yil = 2026")};
        // The list's query is a list of lines; joined, it gives the raw client the same text. Each
        // side reads once, so these two times are single measurements, not medians.
        auto *rawList = raw.prepare(sql.join(u'\n'));
        t.start();
        const int rawRows = raw.readAll(rawList, {});
        const double rawRead = ms(t);
        t.start();
        conventions::runQuery(*dm.Tbl_RU, sql);
        // Brings in the rows to the last one, as readAll does; the time would otherwise not be
        // comparable.
        dm.Tbl_RU->fetchAll();
        const double read = ms(t);
        // Declared before the grid because its columns are given pointers to them: locals are
        // destroyed in reverse order, so the formats outlive the grid.
        NumberFormat qty(2, 4), money(2, 6);
        ui::DataGrid grid;
        // Three columns here and four below make the seven named in the printed line. The captions
        // go through fromUtf8 for their Turkish letters, while the field names are plain ASCII.
        for (const auto &[field, caption] :
             {std::pair{"GUN", "Gün"}, std::pair{"AY", "Ay"}, std::pair{"YIL", "Yıl"}})
            grid.addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 30, ui::GridBand::Left);
        grid.addColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 70, ui::GridBand::Middle,
                       ui::EditorSpec::date());
        grid.addColumn(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 183);
        grid.addColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 70, ui::GridBand::Right,
                       ui::EditorSpec::number(&qty));
        grid.addColumn(QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Toplam"), 70, ui::GridBand::Right,
                       ui::EditorSpec::number(&money));
        grid.setFooter(QStringLiteral("GUN"), ui::GridAggregate::Count);
        grid.setFooter(QStringLiteral("MIKTAR"), ui::GridAggregate::Sum);
        grid.setFooter(QStringLiteral("GENEL_TOPLAM"), ui::GridAggregate::Sum);
        grid.setModel(dm.Ds_RU);
        grid.resize(800, 400);
        grid.show();
        QApplication::processEvents();
        QTemporaryDir tmp;
        QVector<double> times;
        int rows = 0;
        // Each run writes the same path in the temporary directory, which is removed with its
        // contents at the end of this block.
        for (int i = 0; i < 3; ++i) {
            t.start();
            rows = ui::exportGridToXlsx(grid, tmp.filePath(QStringLiteral("liste.xlsx")));
            times << ms(t);
        }
        // Milliseconds are turned into seconds for the rate: 100,000 rows in 2,000 ms are 50,000
        // rows/s.
        const double e = bench::median(times);
        out << "list to .xlsx (" << rows << " rows, 7 columns, footer formulas)\n"
            << "  raw client reads the rows: " << rawRead << " ms (" << rawRows
            << " rows); the list reads them: " << read << " ms\n"
            << "  export: " << e << " ms, " << rows / (e / 1000) << " rows/s, ratio to the raw read "
            << e / rawRead << "\n";
    }
    return 0;
}
