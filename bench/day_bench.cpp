// A working day on the server: five desktops open all day on a company, writing the day's
// 2,600 purchases with corrections and deletes among them, a bulk batch an hour, the kept
// totals folded every hour. The day runs twice on a fresh company each time: once with the
// transactions held as they used to be (one read-write read-committed transaction per desktop
// for lists and saves, only ever committed with its context retained), once as the program
// holds them now (lists in a read-only read-committed transaction, saves in `Transaction1`,
// renewed at quiet moments). Every simulated hour it reads the transaction markers (as
// `gstat -h` shows them), the record versions of the purchases and kept totals (as `gstat -r`
// does) and times one account's month read. Needs the test server, else says so and stops.
#include "AccountBalances.h"
#include "BenchCompany.h"
#include "Clock.h"
#include "Conventions.h"
#include "DailyTotals.h"
#include "Dataset.h"
#include "Decimal.h"
#include "Fb.h"
#include "FbService.h"
#include "MonthlyTotals.h"
#include "ServerCompany.h"
#include "TFrm_DataModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <ibase.h>
#include <memory>

using namespace lactora;

namespace {

constexpr int kDesktops = 5;

struct Markers {
    qint64 oldest = 0, oldestActive = 0, oldestSnapshot = 0, next = 0;
};

Markers markers(fb::Connection &db) {
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnlySnapshot);
    auto st =
        db.statement(QStringLiteral("select MON$OLDEST_TRANSACTION, MON$OLDEST_ACTIVE, MON$OLDEST_SNAPSHOT, "
                                    "MON$NEXT_TRANSACTION from MON$DATABASE"),
                     tr);
    st->execute(tr);
    Markers m{st->value(0).toLongLong(), st->value(1).toLongLong(), st->value(2).toLongLong(),
              st->value(3).toLongLong()};
    tr.commit();
    return m;
}

// Record versions kept behind the current ones in a table, as the engine's statistics count
// them ("total versions" of `gstat -r`).
qint64 backVersions(const DatabaseSettings &s, const QString &database, const QString &table) {
    fb::Service svc(database, s.user, s.password);
    fb::ServiceRequest r(isc_action_svc_db_stats);
    r.text(isc_spb_dbname, fb::Service::enginePath(database));
    r.number(isc_spb_options, isc_spb_sts_data_pages | isc_spb_sts_record_versions);
    r.text(isc_spb_command_line, QStringLiteral("-t ") + table);
    svc.start(r);
    qint64 versions = -1;
    bool inTable = false;
    static const QRegularExpression kTotal(QStringLiteral("total versions: (\\d+)"));
    svc.run([&](const QString &line) {
        if (line.startsWith(table + QStringLiteral(" (")))
            inTable = true;
        const auto m = kTotal.match(line);
        if (inTable && m.hasMatch() && versions < 0)
            versions = m.captured(1).toLongLong();
    });
    return versions;
}

// One desktop: the program's data module, and for the earlier arrangement the one
// transaction it held all day.
struct Desktop {
    std::unique_ptr<TFrm_DataModule> dm;
    std::unique_ptr<fb::Transaction> held;
    fb::Transaction &writes() { return held ? *held : dm->Transaction1; }
    fb::Transaction &reads() { return held ? *held : dm->Transaction; }
};

void execute(Desktop &d, const QString &sql, const QVariantList &params) {
    auto st = d.dm->Database.statement(sql, d.writes());
    for (int i = 0; i < params.size(); ++i)
        st->setParam(i, params[i]);
    st->execute(d.writes());
}

// A save, as the program's windows end an entry.
void save(Desktop &d) {
    conventions::confirm(nullptr, d.writes());
}

void runDay(const DatabaseSettings &s, bool asNow, QTextStream &out) {
    const QString company = asNow ? QStringLiteral("GUNYENI") : QStringLiteral("GUNESKI");
    const int producers = bench::smoke() ? 20 : 200;
    bench::makeServerCompany(s, company, producers);
    const QString database = settings::companyDatabaseName(s.directory, company);

    const QDateTime morning(QDate(2026, 11, 30), QTime(8, 0));
    clock::setNow(morning);
    std::vector<Desktop> desktops(kDesktops);
    for (Desktop &d : desktops) {
        d.dm = std::make_unique<TFrm_DataModule>();
        d.dm->openCompany(s, company);
        if (!asNow) {
            d.held = std::make_unique<fb::Transaction>(d.dm->Database);
            d.dm->Transaction1.setRenewAfter(-1);
        }
        // What the main window keeps open all day: the definitions record on the edit
        // transaction, the locations, and the first one's accounts.
        d.dm->Tbl_Tanimlar->open();
        Dataset &locations = *d.dm->Tbl_Mevki_Liste;
        locations.open();
        locations.fetchAll();
        if (asNow) {
            d.dm->Tbl_Cari_Liste->open();
            d.dm->Tbl_Cari_Liste->fetchMore(20);
        }
    }
    fb::Connection monitor;
    monitor.open(database, s.user, s.password);

    const int hours = bench::smoke() ? 2 : 10;
    const int perHour = bench::smoke() ? 20 : 260;
    const int batch = bench::smoke() ? 5 : 40;
    out << (asNow ? "Şimdiki düzen" : "Önceki düzen") << ": " << kDesktops << " masaüstü, saatte " << perHour
        << " alış (düzeltme ve silmeyle) ve " << batch << " alışlık bir toplu giriş\n";
    out << "  saat | en eski etkin | en eski anlık görüntü | sonraki | fark | saat içinde en büyük fark | ay "
           "okuma (ms) | ALIS eski sürüm | CARI_BAKIYE eski sürüm\n";
    const QString insert =
        QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values "
                       "(?, 1, '2026-11-30', ?, (select min(ID) from STOK_KART), ?)");
    const qint64 stepMs = 3600 * 1000 / (perHour + batch);
    qint64 lastTimerMinute = 0;
    int key = 50000000;
    // As the minute timer of every desktop does.
    auto passTime = [&] {
        clock::setNow(clock::now().addMSecs(stepMs));
        const qint64 minute = morning.msecsTo(clock::now()) / 60000;
        if (asNow && minute != lastTimerMinute)
            for (Desktop &d : desktops)
                d.dm->renewTransactions();
        lastTimerMinute = minute;
    };
    for (int hour = 0; hour <= hours; ++hour) {
        qint64 widest = 0; // the gap sampled every tenth save within the hour
        if (hour > 0) {
            for (int i = 0; i < perHour; ++i) {
                Desktop &d = desktops[i % kDesktops];
                execute(d, insert, {++key, 1 + i % producers, 10 + i % 40});
                if (i % 10 == 3) // a corrected quantity
                    execute(d, QStringLiteral("update ALIS set MIKTAR = MIKTAR + 1 where ID = ?"), {key});
                if (i % 25 == 7) // a purchase entered twice, deleted
                    execute(d, QStringLiteral("delete from ALIS where ID = ?"), {key});
                save(d);
                passTime();
                if (i % 10 == 0) {
                    const Markers m = markers(monitor);
                    widest = std::max(widest, m.next - m.oldestSnapshot);
                }
            }
            // A village's bulk entry: one save for the whole batch.
            Desktop &bulk = desktops[hour % kDesktops];
            for (int i = 0; i < batch; ++i) {
                execute(bulk, insert, {++key, 1 + i % producers, 20 + i % 30});
                passTime();
            }
            save(bulk);
            // A report folds the kept totals.
            daily::fold(desktops[0].dm->Database);
            balances::fold(desktops[0].dm->Database);
            monthly::fold(desktops[0].dm->Database);
        }
        // One desktop reads an account's month, as moving to the next account does.
        Desktop &reader = desktops[hour % kDesktops];
        QElapsedTimer t;
        t.start();
        auto read = reader.dm->Database.statement(
            QStringLiteral(
                "select ID, TARIH, MIKTAR, GENEL_TOPLAM from ALIS where CARI_KART_ID = ? and TARIH "
                "between '2026-11-01' and '2026-11-30'"),
            reader.reads());
        read->setParam(0, 1 + hour % producers);
        read->open(reader.reads());
        while (read->fetch()) {
        }
        const double ms = t.nsecsElapsed() / 1e6;
        const Markers m = markers(monitor);
        out << "  " << hour << " | " << m.oldestActive << " | " << m.oldestSnapshot << " | " << m.next
            << " | " << m.next - m.oldestSnapshot << " | " << std::max(widest, m.next - m.oldestSnapshot)
            << " | " << QString::number(ms, 'f', 2) << " | "
            << backVersions(s, database, QStringLiteral("ALIS")) << " | "
            << backVersions(s, database, QStringLiteral("CARI_BAKIYE")) << "\n";
        out.flush();
    }
    // Who holds the oldest snapshot: each open transaction with the oldest it keeps.
    {
        fb::Transaction tr(monitor, fb::Transaction::Kind::ReadOnlySnapshot);
        auto st = monitor.statement(
            QStringLiteral(
                "select MON$TRANSACTION_ID, MON$OLDEST_ACTIVE, MON$ISOLATION_MODE, MON$READ_ONLY, "
                "MON$ATTACHMENT_ID from MON$TRANSACTIONS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                "order by MON$OLDEST_ACTIVE, MON$TRANSACTION_ID"),
            tr);
        st->open(tr);
        out << "  açık işlemler (işlem, tuttuğu en eski, yalıtım, salt okunur, bağlantı):\n";
        while (st->fetch())
            out << "    " << st->value(0).toLongLong() << ", " << st->value(1).toLongLong() << ", "
                << st->value(2).toInt() << ", " << st->value(3).toInt() << ", " << st->value(4).toLongLong()
                << "\n";
        tr.commit();
    }
    out.flush();
    monitor.close();
    for (Desktop &d : desktops)
        d.held.reset();
    desktops.clear();
    clock::setNow({});
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    bench::parseArgs(argc, argv);
    const std::optional<DatabaseSettings> s = bench::serverFolder(QStringLiteral("day_bench"));
    if (!s) {
        out << "Firebird sunucusu verilmedi (LACTORA_TEST_SERVER_HOST, LACTORA_TEST_SERVER_DIR); gün "
               "ölçülmedi."
            << Qt::endl;
        return 0;
    }
    runDay(*s, false, out);
    runDay(*s, true, out);
    return 0;
}
