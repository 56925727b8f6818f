// e-Müstahsil Makbuzu on the benchmark company: a month (November 2026) of its largest
// location issued, one document per producer with purchases, each in a transaction of its
// own with its number, XML and lines; against the raw client reading the same purchases per
// producer, the least any document needs. The documents are cancelled after each run (not
// timed), so that every run issues afresh. Prints medians, the time per document and the
// ratio; asserts nothing.
#include "BenchCompany.h"
#include "EmmSchema.h"
#include "Fb.h"
#include "Issuing.h"
#include "RawClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace lactora;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const DatabaseSettings s = bench::benchCompany(args.dir);
    const int runs = bench::runs(3, 1);
    const QDate from(2026, 11, 1), to(2026, 11, 30);
    const QString name = settings::companyDatabaseName(s.directory, QStringLiteral("BENCH"));

    fb::Connection db;
    db.open(name, s.user, s.password);
    emm::ensureInstalled(db);
    if (emm::series(db).isEmpty())
        emm::setSeries(db, QStringLiteral("BNC"));
    emm::Supplier supplier;
    supplier.vkn = QStringLiteral("4810012343");
    supplier.title = QStringLiteral("Deneme Süt Ltd.");
    supplier.city = QStringLiteral("Bursa");
    supplier.district = QStringLiteral("İnegöl");
    supplier.taxOffice = QStringLiteral("İnegöl");
    emm::Issuer issuer(db, supplier, QStringLiteral("bench"));

    // The location with the most accounts.
    QVariant location;
    {
        fb::Transaction tr(db);
        auto st =
            db.statement(QStringLiteral("select first 1 CARI_GRUP_ID from CARI_KART group by CARI_GRUP_ID "
                                        "order by count(*) desc"),
                         tr);
        st->execute(tr);
        location = st->value(0);
        tr.commit();
    }
    const QVector<QVariant> producers = issuer.producersWithPurchases(location, from, to);

    bench::RawClient raw(name);
    Firebird::IStatement *rawLines = raw.prepare(QStringLiteral(
        "select ID, TARIH, STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, TUTAR, STOPAJ, BORSA, FON, BAGKUR, "
        "SSDF, "
        "DIGER, STOPAJ_ORAN, BORSA_ORAN, FON_ORAN, BAGKUR_ORAN, SSDF_ORAN, DIGER_ORAN, KESINTI_TOPLAM, "
        "GENEL_TOPLAM from ALIS where CARI_KART_ID = ? and ISLEM = 1 and TARIH between ? and ?"));

    QVector<double> issueTimes, rawTimes;
    qint64 lines = 0;
    QElapsedTimer t;
    for (int run = 0; run < runs; ++run) {
        t.start();
        const QVector<emm::Issued> issued = issuer.issueAll(producers, from, to);
        issueTimes << t.nsecsElapsed() / 1e6;
        for (const emm::Issued &d : issued)
            if (!d.existing)
                issuer.cancel(d.id);

        t.start();
        lines = 0;
        for (const QVariant &p : producers)
            lines += raw.readAll(rawLines, {p, from, to});
        rawTimes << t.nsecsElapsed() / 1e6;
        raw.rollbackRetaining();
    }
    const double issue = bench::median(issueTimes), rawMedian = bench::median(rawTimes);
    const int count = std::max<int>(1, static_cast<int>(producers.size()));
    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    out << "e-Müstahsil Makbuzu, " << from.toString(QStringLiteral("MM.yyyy"))
        << ", en büyük mevki: " << producers.size() << " üretici, " << lines << " alış, " << runs
        << " ölçüm, ortanca:\n";
    out << "  makbuzların düzenlenmesi (denetim, kilit, numara, XML, yazma): " << issue
        << " ms, makbuz başına " << issue / count << " ms\n";
    out << "  ham istemci, aynı alışların okunması: " << rawMedian << " ms, üretici başına "
        << rawMedian / count << " ms\n";
    out << "  oran: " << issue / std::max(rawMedian, 0.001) << " x\n";
    return producers.isEmpty() ? 1 : 0;
}
