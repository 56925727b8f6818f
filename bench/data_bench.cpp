// Data access layer against the raw object-API loop on the benchmark company:
//  - opening and fully reading one account's movements for a month through Dataset;
//  - starting, posting and re-reading one new purchase.
// Prints medians and their ratios; asserts nothing.
#include "BenchCompany.h"
#include "Conventions.h"
#include "Dataset.h"
#include "RawClient.h"
#include "TFrm_DataModule.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>
#include <firebird/Interface.h>
#include <random>

using namespace lactora;

namespace {
// Compares two clients in one process on the same database, the data module's datasets and the raw
// client. The list query is written once with named parameters and turned into a positional copy
// for the raw side, so both run the same joins and filter. Accounts are drawn from a generator
// with a fixed seed, which repeats the same sequence on every execution with the same producer
// count. The reading part comes first; the insert part then writes on both sides and rolls back in
// batches. Each ratio is the dataset median over the raw median.
const QStringList kMonthQuery = {"select stok_kart.stok_adi, cari_kart.unvani, alis.*,",
                                 " cari_kart.adres_1, cari_kart.adres_2, mevki.pr_name ",
                                 "from alis ",
                                 "   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id) ",
                                 "   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id) ",
                                 "   inner join mevki on (cari_kart.cari_grup_id = mevki.pr_id) ",
                                 "where cari_kart_id =:id ",
                                 "and  alis.TARIH BETWEEN :T1 AND :T2",
                                 "ORDER BY alis.cari_kart_id,alis.tarih"};

// Plain text replacement, so the raw side must bind in the order the names appear in the query:
// account, first day, last day. A longer name that starts like one of these, such as :T10, would
// be damaged.
QString positional(QString sql) {
    return sql.replace(":id", "?").replace(":T1", "?").replace(":T2", "?");
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const QString &dir = args.dir;
    const DatabaseSettings s = bench::benchCompany(dir);
    const QString dbName = settings::companyDatabaseName(s.directory, "BENCH");
    const int runs = bench::runs(1000, 20);

    TFrm_DataModule dm;
    dm.openCompany(s, "BENCH");
    bench::RawClient raw(dbName);
    // The raw client shares the process: both go through the same embedded engine.

    std::mt19937 rng(7);
    const QDate t1(2026, 3, 1), t2(2026, 3, 31);
    Dataset &list = *dm.Tbl_Alis_Liste;
    // With no master, the account comes from the id parameter set in the loop. T1 and T2 are set
    // once and stay the same for all runs.
    list.setMaster(nullptr);
    list.setSql(kMonthQuery);
    list.setParam("T1", t1);
    list.setParam("T2", t2);
    // The newline is needed: the line ending in :T2 has no trailing space and would otherwise run
    // into ORDER BY.
    Firebird::IStatement *rawSelect = raw.prepare(positional(kMonthQuery.join('\n')));

    QVector<double> dsTimes, rawTimes;
    long rowsSeen = 0;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        // The remainder is 0 to producers - 1, and adding 1 gives keys from 1 to producers. With
        // 200 producers, a draw of 400 gives account 1.
        const int account = 1 + static_cast<int>(rng() % bench::producers());
        // One untimed read brings the account's pages into the cache, so that neither
        // side pays the disk for the other; the order alternates too.
        raw.readAll(rawSelect, {account, t1, t2});
        auto viaDataset = [&] {
            t.start();
            list.setParam("id", account);
            list.open();
            list.fetchAll();
            dsTimes << t.nsecsElapsed() / 1e6;
            // Counted after the time is taken, and on this side only. Divided by the runs it gives
            // the printed average: 62,000 rows in 1,000 runs print as 62,0.
            rowsSeen += list.rowCount();
        };
        auto viaRaw = [&] {
            t.start();
            raw.readAll(rawSelect, {account, t1, t2});
            rawTimes << t.nsecsElapsed() / 1e6;
        };
        if (i % 2) {
            viaDataset();
            viaRaw();
        } else {
            viaRaw();
            viaDataset();
        }
    }
    const double dsMonth = bench::median(dsTimes), rawMonth = bench::median(rawTimes);

    // New purchase: generator key, insert of the written columns, re-read with joins.
    Dataset &entry = *dm.Tbl_Alis;
    entry.setSql(TFrm_DataModule::alisEntrySql());
    entry.openEmpty();
    Firebird::IStatement *rawInsert = raw.prepare("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID) values "
                                                  "(gen_id(GEN_ALIS_ID, 1), 1, ?, ?) returning ID");
    QStringList reread = TFrm_DataModule::alisEntrySql();
    // Added to a local copy of the list. It works only as long as the entry SQL ends before any
    // where clause.
    reread << "where ALIS.ID = ?";
    Firebird::IStatement *rawReread = raw.prepare(reread.join('\n'));
    QVector<double> dsNew, rawNew;
    for (int i = 0; i < runs; ++i) {
        const int account = 1 + static_cast<int>(rng() % bench::producers());
        t.start();
        conventions::startRow(entry,
                              {{"TARIH", QDate(2026, 12, 1)}, {"CARI_KART_ID", account}, {"ISLEM", 1}});
        dsNew << t.nsecsElapsed() / 1e6;
        t.start();
        const int id = raw.executeReturningInt(rawInsert, {QDate(2026, 12, 1), account});
        raw.readAll(rawReread, {QVariant(id)});
        rawNew << t.nsecsElapsed() / 1e6;
        // Every 50th round both transactions are rolled back, outside the timings, so uncommitted
        // rows do not pile up. Each client has its own transaction, hence two calls. The dataset
        // is reopened empty afterwards, since its rows no longer exist in the database.
        if (i % 50 == 49) {
            dm.Transaction1.rollbackRetaining();
            raw.rollbackRetaining();
            entry.openEmpty();
        }
    }
    // Covers the rounds after the last full batch of 50; with 20 runs the loop never reaches its
    // own rollback.
    dm.Transaction1.rollbackRetaining();
    const double dsIns = bench::median(dsNew), rawIns = bench::median(rawNew);

    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    // Written the Turkish way: "4.000" would read as four thousand.
    const QString rowsPerRun =
        QLocale(QLocale::Turkish, QLocale::Turkey).toString(double(rowsSeen) / runs, 'f', 1);
    out << "Bir hesabın bir aylık alışları (ölçüm başına ortalama " << rowsPerRun << " satır), " << runs
        << " ölçüm, ortanca:\n";
    out << "  Dataset aç + hepsini oku : " << dsMonth << " ms\n";
    out << "  ham istemci              : " << rawMonth << " ms\n";
    out << "  oran                     : " << dsMonth / rawMonth << " x   (hedef <= 1.2)\n";
    out << "Yeni alış: başlat + yaz + yeniden oku, ortanca:\n";
    out << "  Dataset                  : " << dsIns << " ms\n";
    out << "  ham insert + select      : " << rawIns << " ms\n";
    out << "  oran                     : " << dsIns / rawIns << " x   (hedef <= 1.5)\n";
    return 0;
}
