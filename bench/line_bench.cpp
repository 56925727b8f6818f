// A clerk at a collection point reaching the office's Firebird server over a slow line: the
// main window and "Tekli Alış" on a small company on the server, reached through a relay
// that holds every packet back for half the round trip each way (SlowLine). For each action
// a clerk does per producer, the round trips it makes and its time at 0, 20 and 50 ms.
// Needs the test server (LACTORA_TEST_SERVER_HOST, _DIR, _PASSWORD, as ./test.sh starts it);
// without it, says so and stops.
#include "BenchCompany.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Decimal.h"
#include "Fb.h"
#include "MainWindowBench.h"
#include "NamedParams.h"
#include "RawClient.h"
#include "ServerCompany.h"
#include "SlowLine.h"
#include "TFRMANAFORM.h"
#include "TFrm_Alis.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>
#include <functional>
#include <map>

using namespace lactora;

namespace {

struct Measured {
    QVector<double> ms;
    QVector<double> trips;
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    std::optional<DatabaseSettings> direct = bench::serverFolder(QStringLiteral("line_bench"));
    if (!direct) {
        out << "Firebird sunucusu verilmedi (LACTORA_TEST_SERVER_HOST, LACTORA_TEST_SERVER_DIR); yavaş hat "
               "ölçülmedi."
            << Qt::endl;
        return 0;
    }
    // A small company made on the server, or with "--ten-years DIR" the ten-year company
    // made here and opened by the server.
    QString company = QStringLiteral("LINE");
    if (bench::tenYears()) {
        company = QStringLiteral("BENCH");
        const DatabaseSettings local = bench::openedToServer(bench::localBenchCompany(args.dir), company);
        direct->directory = direct->directory.left(direct->directory.indexOf(u':') + 1) + local.directory;
    } else {
        bench::makeServerCompany(*direct, company, bench::smoke() ? 20 : 200);
    }
    const QString folder = direct->directory.mid(direct->directory.indexOf(u':') + 1);

    bench::SlowLine line(QStringLiteral("127.0.0.1"), 3050, 0);
    DatabaseSettings s = *direct;
    s.directory = QStringLiteral("127.0.0.1/%1:%2").arg(line.port()).arg(folder);
    const QDate t1(2026, 11, 1), t2(2026, 11, 30);
    bench::MainWindowBench fixture(s, company, t1, t2);
    TFrm_DataModule &dm = fixture.dm;
    TFRMANAFORM &main = *fixture.main;
    Dataset *cari = dm.Tbl_Cari_Liste;
    if (!fixture.chooseLocationWith(3)) {
        out << "Ölçülecek hesap yok." << Qt::endl;
        return 1;
    }
    dm.Tbl_Tanimlar->open();
    // The raw client through the same line: what "Tamam" asks of the server (the commit and
    // the account's list of the period read again), after a purchase written untimed.
    bench::RawClient raw(settings::companyDatabaseName(s.directory, company));
    Firebird::IStatement *rawInsert =
        raw.prepare(QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                                   "values (gen_id(GEN_ALIS_ID, 1), 1, ?, ?, 1, 12.5) returning ID"));
    Firebird::IStatement *rawList =
        raw.prepare(fb::toPositional(TFRMANAFORM::alisRangeSql().join(u'\n')).sql);
    std::map<int, QVector<double>> rawSave, rawCommit;

    const int runs = bench::runs(8, 2);
    const QVector<int> lines = bench::smoke() ? QVector<int>{0, 20} : QVector<int>{0, 20, 50};
    const QStringList actions = {QStringLiteral("sonraki hesap (iki liste, alt toplamlar)"),
                                 QStringLiteral("üretici arama, bir tuş"),
                                 QStringLiteral("\"Toplamlar\""),
                                 QStringLiteral("\"Tekli Alış\" açılışı"),
                                 QStringLiteral("miktar yazıldı"),
                                 QStringLiteral("\"Tamam\" (kaydet)")};
    std::map<int, std::map<QString, Measured>> results;
    QElapsedTimer t;
    const auto measure = [&](int rtt, const QString &action, const std::function<void()> &step) {
        line.resetCounters();
        t.start();
        step();
        Measured &m = results[rtt][action];
        m.ms << t.nsecsElapsed() / 1e6;
        m.trips << double(line.roundTrips());
    };
    int row = 0;
    for (const int rtt : lines) {
        line.setRoundTrip(rtt);
        for (int i = 0; i < runs; ++i) {
            row = (row + 1) % cari->rowCount();
            measure(rtt, actions[0], [&] { fixture.nextAccount(row); });
            const QString name = cari->value(QStringLiteral("UNVANI")).toString();
            measure(rtt, actions[1], [&] {
                main.cariGrid()->setSearchText(QStringLiteral("UNVANI"), name.left(2));
                QApplication::processEvents();
            });
            main.cariGrid()->setSearchText(QStringLiteral("UNVANI"), QString());
            QApplication::processEvents();
            cari->setCurrentRow(row);
            const QVariant account = cari->value(QStringLiteral("ID"));
            measure(rtt, actions[2], [&] { fixture.showTotals(account, t1, t2); });
            std::unique_ptr<TFrm_Alis> window;
            measure(rtt, actions[3], [&] { window = fixture.openPurchase(account); });
            measure(rtt, actions[4], [&] { fixture.typeQuantity(Decimal(125, 1)); });
            measure(rtt, actions[5], [&] { fixture.save(*window); });
            window.reset();
            raw.executeReturningInt(rawInsert, {t1, account});
            t.start();
            raw.commitRetaining();
            rawCommit[rtt] << t.nsecsElapsed() / 1e6;
            raw.readAll(rawList, {account, t1, t2});
            rawSave[rtt] << t.nsecsElapsed() / 1e6;
        }
    }

    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "Yavaş hat: sunucuya bir aktarıcı üzerinden (" << runs << " ölçüm, ortanca)\n";
    out << "  iş; gidiş-dönüş sayısı; süre (ms) her hatta:";
    for (const int rtt : lines)
        out << "  " << rtt << " ms";
    out << "\n";
    for (const QString &action : actions) {
        out << "  " << action << ": " << bench::median(results[lines.last()][action].trips)
            << " gidiş-dönüş;";
        for (const int rtt : lines)
            out << "  " << bench::median(results[rtt][action].ms);
        out << "\n";
    }
    out << "  ham istemci, \"Tamam\"ın işi (commit retaining + hesabın listesi):";
    for (const int rtt : lines)
        out << "  " << bench::median(rawSave[rtt]);
    out << "\n  bunun commit retaining kısmı:";
    for (const int rtt : lines)
        out << "  " << bench::median(rawCommit[rtt]);
    out << "\n";
    out << "  (hedef: üretici başına her iş en çok 3 gidiş-dönüş, 50 ms hatta 150 ms altında)" << Qt::endl;
    return 0;
}
