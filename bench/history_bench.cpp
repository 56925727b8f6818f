// Writing purchases with the history of changes in place, against the same writes in a
// database without its triggers, in the same run through the raw client. Prints medians
// and their ratio; asserts nothing.
#include "AppContext.h"
#include "BenchCompany.h"
#include "ChangeHistory.h"
#include "Conventions.h"
#include "Dataset.h"
#include "Fb.h"
#include "Installation.h"
#include "MovementCommands.h"
#include "RawClient.h"
#include "SchemaFiles.h"
#include "Settings.h"
#include "TFrm_DataModule.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace lactora;

namespace {

// Builds two company databases in a temporary folder, alike except that one has its history
// triggers switched off, and times the same purchases in both. The first part inserts single rows
// through raw clients and rolls each round back; the second goes through the data module and
// confirms every purchase. Times are microseconds per purchase, and each ratio divides the median
// with history by the one without. The median sorts its own copy of the times, takes the upper
// middle value for an even count and gives 0 for an empty list.
double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The fixed keys matter to the callers: location 1, product 1 and accounts 1 to 500 are what the
// timed purchases refer to.
void makeCompany(const QString &name, bool withHistory) {
    schema::createCompanyDatabase(name, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    fb::Connection c;
    c.open(name, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    installation::writeDefaultDefinitions(c);
    fb::Transaction t(c);
    c.executeImmediate(QStringLiteral("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'KÖY')"),
                       t);
    c.executeImmediate(
        QStringLiteral(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 14.5)"),
        t);
    // The system table is joined with itself only to have enough rows to number; its contents are
    // not used. The first row becomes account 1, named 'ÜRETİCİ 1'.
    c.executeImmediate(
        QStringLiteral("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, BAGKUR) select first 500 "
                       "row_number() over (), 1, 'ÜRETİCİ ' || row_number() over (), false "
                       "from rdb$types a cross join rdb$types b"),
        t);
    t.commit();
    if (!withHistory) {
        // Inactive rather than dropped: the program's own check then leaves them so.
        for (const QString &table : history::trackedTables())
            c.executeImmediate(QStringLiteral("alter trigger %1_HISTORY inactive").arg(table), t);
        // The trigger changes take effect with this commit, so it has to come before the
        // connection is closed.
        t.commit();
    }
    c.close();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    bench::parseArgs(argc, argv);
    // Declared before the clients, so it is destroyed after them; the folder is deleted only once
    // their connections are gone.
    QTemporaryDir dir;
    const QString with = dir.filePath(QStringLiteral("WITH.FDB"));
    const QString without = dir.filePath(QStringLiteral("WITHOUT.FDB"));
    try {
        makeCompany(with, true);
        makeCompany(without, false);
    } catch (const fb::DbError &e) {
        out << e.message() << "\n" << e.engineText() << Qt::endl;
        return 1;
    }
    const QString insertSql = QStringLiteral(
        "insert into ALIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, MIKTAR, ACIKLAMA) values "
        "(gen_id(GEN_ALIS_ID, 1), 1, ?, '06:30', ?, 1, ?, 'sabah sütü') returning ID");
    bench::RawClient a(with), b(without);
    auto *insertA = a.prepare(insertSql);
    auto *insertB = b.prepare(insertSql);
    const int rounds = bench::runs(9, 1);
    const int rows = bench::runs(2000, 50);
    QVector<double> timesWith, timesWithout;
    QElapsedTimer t;
    // Nanoseconds become microseconds per row: 40,000,000 ns for 2,000 rows give 20. The rollback
    // follows the measurement, so it is not counted and the next round starts without these rows.
    const auto round = [&](bench::RawClient &client, Firebird::IStatement *st, QVector<double> &times) {
        t.start();
        // Days stay within 1 to 28, accounts within 1 to 500 and quantities within 10 to 99. Row
        // 530 gets 27 December, account 31 and quantity 90.
        for (int i = 0; i < rows; ++i)
            client.executeReturningInt(st, {QDate(2026, 12, 1 + i % 28), 1 + i % 500, 10 + i % 90});
        times << t.nsecsElapsed() / 1e3 / rows;
        client.rollbackRetaining();
    };
    for (int r = 0; r < rounds; ++r) {
        // Alternating which goes first evens out the machine's warm-up and noise.
        if (r % 2) {
            round(a, insertA, timesWith);
            round(b, insertB, timesWithout);
        } else {
            round(b, insertB, timesWithout);
            round(a, insertA, timesWith);
        }
    }
    const double w = median(timesWith), wo = median(timesWithout);
    out << "Alış yazımı (" << rows << " satır x " << rounds << " tur, medyan)\n";
    out << QStringLiteral("  geçmiş tetikleyicileriyle:   %1 µs/satır\n").arg(w, 0, 'f', 1);
    out << QStringLiteral("  geçmiş tetikleyicileri yok:  %1 µs/satır\n").arg(wo, 0, 'f', 1);
    out << QStringLiteral("  oran: %1 (hedef <= 1.3)\n").arg(w / wo, 0, 'f', 2);

    // The program's own way: "Tekli Alış" starts the row with its default product, the
    // quantity is typed, "Tamam" confirms.
    DatabaseSettings settings;
    settings.directory = dir.path();
    // Each call opens its own data module on WITH.FDB or WITHOUT.FDB, named by dataYol without the
    // extension. Opening the company and the definitions happens before the timer starts. Unlike
    // the raw rounds nothing is rolled back here, so both files grow by the same purchases from
    // round to round.
    const auto programRound = [&](const QString &dataYol, QVector<double> &times) {
        TFrm_DataModule dm;
        dm.openCompany(settings, dataYol, QStringLiteral("KIYAS"));
        dm.Tbl_Tanimlar->open();
        AppContext context;
        context.dm = &dm;
        const int purchases = bench::runs(300, 10);
        t.start();
        for (int i = 0; i < purchases; ++i) {
            movements::startMovement(context, movements::Kind::Purchase, 1 + i % 500);
            // The order matters: the quantity goes into the row startMovement has just begun, and
            // it must be there before the refresh and the confirmation.
            dm.Tbl_Alis->setValue(QStringLiteral("MIKTAR"), 10 + i % 90);
            conventions::refreshAfterChange(*dm.Tbl_Alis);
            conventions::confirm(dm.Tbl_Alis, dm.Transaction1);
        }
        times << t.nsecsElapsed() / 1e3 / purchases;
    };
    QVector<double> programWith, programWithout;
    for (int r = 0; r < bench::runs(5, 1); ++r) {
        programRound(QStringLiteral("WITH"), programWith);
        programRound(QStringLiteral("WITHOUT"), programWithout);
    }
    const double pw = median(programWith), pwo = median(programWithout);
    out << "Programın alış kaydı (başlat, miktar, Tamam; medyan)\n";
    out << QStringLiteral("  geçmişle:   %1 µs/alış\n").arg(pw, 0, 'f', 1);
    out << QStringLiteral("  geçmişsiz:  %1 µs/alış\n").arg(pwo, 0, 'f', 1);
    out << QStringLiteral("  oran: %1 (hedef <= 1.3)\n").arg(pw / pwo, 0, 'f', 2);
    return 0;
}
