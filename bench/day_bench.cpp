// A working day on the server: five desktops open all day on a company, as the program holds
// them (each its read-write read-committed transaction, committed with its context retained
// after every save), writing the day's 2,600 purchases with edits and deletes among them.
// Every simulated hour it reads the database's transaction markers (as `gstat -h` shows them)
// and times one account's month read by a desktop, to see whether the oldest active
// transaction is held back and reads slow down. Needs the test server, else says so and stops.
#include "BenchCompany.h"
#include "Dataset.h"
#include "Decimal.h"
#include "Fb.h"
#include "ServerCompany.h"
#include "TFrm_DataModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

using namespace lactora;

namespace {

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

// Back versions of purchases met by reads since the attachment began.
qint64 backVersionReads(fb::Connection &db) {
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnlySnapshot);
    auto st = db.statement(
        QStringLiteral("select coalesce(sum(r.MON$BACKVERSION_READS), 0) from MON$RECORD_STATS r "
                       "join MON$ATTACHMENTS a on a.MON$STAT_ID = r.MON$STAT_ID"),
        tr);
    st->execute(tr);
    const qint64 n = st->value(0).toLongLong();
    tr.commit();
    return n;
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
    const int producers = bench::smoke() ? 20 : 200;
    bench::makeServerCompany(*s, QStringLiteral("GUN"), producers);

    constexpr int kDesktops = 5;
    std::vector<std::unique_ptr<TFrm_DataModule>> desktops;
    for (int d = 0; d < kDesktops; ++d) {
        desktops.push_back(std::make_unique<TFrm_DataModule>());
        desktops.back()->openCompany(*s, QStringLiteral("GUN"));
        // The lists a desktop shows all day, read in its transaction.
        desktops.back()->Tbl_Mevki_Liste->open();
        desktops.back()->Tbl_Mevki_Liste->fetchAll();
    }
    fb::Connection monitor;
    monitor.open(settings::companyDatabaseName(s->directory, QStringLiteral("GUN")), s->user, s->password);

    const int hours = bench::smoke() ? 2 : 10;
    const int perHour = bench::smoke() ? 20 : 260;
    out << "Sunucuda bir gün: " << kDesktops << " masaüstü, saatte " << perHour
        << " alış (düzeltme ve silmeyle)\n";
    out << "  saat | en eski etkin | sonraki | fark | en eski anlık görüntü | ay okuma (ms) | eski sürüm "
           "okuma\n";
    int key = 50000000;
    for (int hour = 0; hour <= hours; ++hour) {
        if (hour > 0) {
            for (int i = 0; i < perHour; ++i) {
                TFrm_DataModule &dm = *desktops[i % kDesktops];
                auto insert = dm.Database.statement(
                    QStringLiteral(
                        "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values "
                        "(?, 1, '2026-11-30', ?, (select min(ID) from STOK_KART), ?)"),
                    dm.Transaction);
                insert->setParam(0, ++key);
                insert->setParam(1, 1 + i % producers);
                insert->setParam(2, 10 + i % 40);
                insert->execute(dm.Transaction);
                if (i % 10 == 3) { // a corrected quantity
                    auto edit = dm.Database.statement(
                        QStringLiteral("update ALIS set MIKTAR = MIKTAR + 1 where ID = ?"), dm.Transaction);
                    edit->setParam(0, key);
                    edit->execute(dm.Transaction);
                }
                if (i % 25 == 7) { // a purchase entered twice, deleted
                    auto del = dm.Database.statement(QStringLiteral("delete from ALIS where ID = ?"),
                                                     dm.Transaction);
                    del->setParam(0, key);
                    del->execute(dm.Transaction);
                }
                dm.Transaction.commitRetaining(); // as the program saves
            }
        }
        // One desktop reads an account's month, as moving to the next account does.
        TFrm_DataModule &reader = *desktops[hour % kDesktops];
        QElapsedTimer t;
        t.start();
        auto read = reader.Database.statement(
            QStringLiteral(
                "select ID, TARIH, MIKTAR, GENEL_TOPLAM from ALIS where CARI_KART_ID = ? and TARIH "
                "between '2026-11-01' and '2026-11-30'"),
            reader.Transaction);
        read->setParam(0, 1 + hour % producers);
        read->open(reader.Transaction);
        while (read->fetch()) {
        }
        const double ms = t.nsecsElapsed() / 1e6;
        const Markers m = markers(monitor);
        out << "  " << hour << " | " << m.oldestActive << " | " << m.next << " | " << m.next - m.oldestActive
            << " | " << m.oldestSnapshot << " | " << QString::number(ms, 'f', 2) << " | "
            << backVersionReads(monitor) << "\n";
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
    return 0;
}
