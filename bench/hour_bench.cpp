// An hour of a clerk at the main window on the benchmark company: 300 producers, one every
// twelve seconds of the program's clock, each moved to, searched for, his "Toplamlar" shown
// and a purchase entered through "Tekli Alış" and saved, as the windows do it. The program's
// resident memory is printed at the start and every ten minutes: the goal is at most 300 MB
// after the hour. The purchases are written and committed like any clerk's.
#include "BenchCompany.h"
#include "Clock.h"
#include "Dataset.h"
#include "Decimal.h"
#include "MainWindowBench.h"
#include "TFrm_Alis.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace lactora;

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const DatabaseSettings s = bench::benchCompany(args.dir);
    const QDate t1(2026, 11, 1), t2(2026, 11, 30);
    const QDateTime start(QDate(2026, 11, 30), QTime(8, 0));
    clock::setNow(start);
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "Bir saatlik kullanım: başlangıçta " << bench::residentMegabytes() << " MB\n";
    bench::MainWindowBench fixture(s, QStringLiteral("BENCH"), t1, t2);
    Dataset *cari = fixture.dm.Tbl_Cari_Liste;
    if (!fixture.chooseLocationWith(2)) {
        out << "Ölçülecek hesap yok." << Qt::endl;
        return 1;
    }
    out << "  ana pencere açık: " << bench::residentMegabytes() << " MB\n";
    const int producers = bench::smoke() ? 12 : 300;
    const qint64 stepMs = 3600 * 1000 / producers;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < producers; ++i) {
        const int row = (i + 1) % cari->rowCount();
        fixture.nextAccount(row);
        const QVariant account = cari->value(QStringLiteral("ID"));
        fixture.searchKey(cari->value(QStringLiteral("UNVANI")).toString().left(2));
        fixture.showTotals(account, t1, t2);
        std::unique_ptr<TFrm_Alis> window = fixture.openPurchase(account);
        fixture.typeQuantity(Decimal(100 + i % 80, 0));
        fixture.save(*window);
        window.reset();
        clock::setNow(start.addMSecs(stepMs * (i + 1)));
        fixture.dm.renewTransactions(); // as the minute timer does
        const qint64 minutes = stepMs * (i + 1) / 60000;
        if (minutes > 0 && minutes % 10 == 0 && (stepMs * i) / 60000 != minutes)
            out << "  " << minutes << ". dakika: " << bench::residentMegabytes() << " MB\n";
    }
    out << "  bir saat sonra: " << bench::residentMegabytes() << " MB (hedef <= 300 MB); " << producers
        << " üretici " << t.elapsed() / 1000.0 << " sn'de\n";
    out.flush();
    clock::setNow({});
    return 0;
}
