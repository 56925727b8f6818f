// "Tekli Alış" on the benchmark company (2,000,000 purchases): from the menu item to the
// purchase window shown and ready for typing, against the raw client's insert and re-read
// of one row. Prints medians and their ratio; asserts nothing.
#include "AppContext.h"
#include "BenchCompany.h"
#include "Dataset.h"
#include "MovementCommands.h"
#include "RawClient.h"
#include "TFrm_Alis.h"
#include "TFrm_DataModule.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>
#include <random>

using namespace lactora;

// Each run times two paths for the same random account: the application's startMovement followed
// by a shown TFrm_Alis, then the raw client's insert and re-read. Both raw statements are prepared
// before the loop, so preparing them is in no measurement, and both paths are undone within the
// run before the next one starts.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const QString &dir = args.dir;
    const DatabaseSettings s = bench::benchCompany(dir);
    const QString dbName = settings::companyDatabaseName(s.directory, "BENCH");
    const int runs = bench::runs(300, 5);

    TFrm_DataModule dm;
    dm.openCompany(s, "BENCH");
    dm.Tbl_Tanimlar->open();
    AppContext context;
    context.dm = &dm;
    bench::RawClient raw(dbName);
    // The two placeholders are the date and the account, in that order, while ISLEM is fixed at 1.
    // The key comes from the generator inside the statement, so "returning ID" is how the re-read
    // learns which row to fetch.
    Firebird::IStatement *rawInsert = raw.prepare("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID) values "
                                                  "(gen_id(GEN_ALIS_ID, 1), 1, ?, ?) returning ID");
    // The re-read borrows the data module's own entry query and narrows it to one ID, so both
    // sides read the same columns and joins.
    QStringList reread = TFrm_DataModule::alisEntrySql();
    reread << "where ALIS.ID = ?";
    Firebird::IStatement *rawReread = raw.prepare(reread.join('\n'));

    // The fixed seed draws the same accounts in the same order on every execution.
    std::mt19937 rng(11);
    QVector<double> windowTimes, dataTimes, rawTimes;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        const int account = 1 + static_cast<int>(rng() % bench::producers());
        t.start();
        movements::startMovement(context, movements::Kind::Purchase, account);
        // The timer keeps running after this reading, so the window time below includes the data
        // part: 4 ms here and 30 ms there mean 26 ms for the window.
        dataTimes << t.nsecsElapsed() / 1e6;
        auto window = std::make_unique<TFrm_Alis>(context);
        window->show();
        // Showing only queues work, so the pending events are handled before the window counts as
        // ready.
        QApplication::processEvents();
        windowTimes << t.nsecsElapsed() / 1e6;
        window->btnIptalClick();
        window.reset();

        t.start();
        const int id = raw.executeReturningInt(rawInsert, {QDate::currentDate(), account});
        raw.readAll(rawReread, {QVariant(id)});
        rawTimes << t.nsecsElapsed() / 1e6;
        // Undoing the insert keeps the table from growing between runs. Generators stand outside
        // transactions in Firebird, so the next run still gets a new ID.
        raw.rollbackRetaining();
    }
    const double win = bench::median(windowTimes), rawIns = bench::median(rawTimes);
    const double data = bench::median(dataTimes);

    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    out << "Tekli Alış: yeni satır + ürün + pencere hazır, " << runs << " ölçüm, ortanca:\n";
    out << "  Tekli Alış → pencere hazır : " << win << " ms\n";
    out << "  bunun veri kısmı           : " << data << " ms   (satır, ürün, yeniden okuma)\n";
    out << "  ham insert + select        : " << rawIns << " ms\n";
    out << "  oran (pencere hazır / ham) : " << win / rawIns << " x\n";
    out << "  oran (veri kısmı / ham)    : " << data / rawIns << " x\n";
    return 0;
}
