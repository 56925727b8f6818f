// The ten-year company: made once (how long, how many rows a second, how large the file),
// checked (the generator's columns against the triggers'), and the raw client's reads the
// other benchmarks' "--ten-years" runs are measured against: one producer's ten years, and
// his totals.
#include "BenchCompany.h"
#include "Fb.h"
#include "RawClient.h"
#include "TenYearCompany.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>
#include <random>

using namespace lactora;

namespace {
// Declared ahead so that main can call it; the later unnamed namespace is the same one, so this is
// the function defined there.
int run(int argc, char **argv);
} // namespace

// Database errors are tried first because they also carry the engine's own text. Either handler
// falls through to the exit code 1, while a normal run returns the code from run().
int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const fb::DbError &e) {
        QTextStream(stderr) << e.message() << "\n" << e.engineText() << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
    }
    return 1;
}

namespace {

int run(int argc, char **argv) {
    const bench::Args args = bench::parseArgs(argc, argv);
    QTextStream out(stdout);
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // tenYearCompany fills this in; its made flag tells whether this call created the company, and
    // the writing and index times are printed only then.
    bench::TenYearMaking making;
    const DatabaseSettings s = bench::tenYearCompany(args.dir, &making);
    const QString name = settings::companyDatabaseName(s.directory, QStringLiteral("BENCH"));
    const bench::TenYearShape shape = bench::tenYearShape();
    out << "On yıllık şirket: " << shape.producers << " üretici, " << shape.villages << " köy, "
        << shape.first.toString(QStringLiteral("dd.MM.yyyy")) << " - "
        << shape.last.toString(QStringLiteral("dd.MM.yyyy")) << Qt::endl;
    out << "  dosya: " << tr.toString(making.fileBytes / 1048576.0, 'f', 0) << " MB" << Qt::endl;
    if (making.made) {
        const qint64 rows = making.purchases + making.sales;
        // The floor of 0.001 s keeps the division finite: 10,000 rows in no measurable time print
        // as 10,000,000 a second.
        out << "  " << tr.toString(making.purchases) << " alış, " << tr.toString(making.sales)
            << " satış ve ödeme yazıldı: " << tr.toString(making.writeSeconds, 'f', 1) << " sn, saniyede "
            << tr.toString(qRound64(rows / std::max(making.writeSeconds, 0.001))) << " satır" << Qt::endl;
        // This rate spreads the same rows over writing and indexing together: 1,000,000 rows in 40
        // s plus 10 s give 20,000 a second, against 25,000 for writing alone.
        out << "  indeksler, tetikleyiciler ve günlük toplamlar: " << tr.toString(making.indexSeconds, 'f', 1)
            << " sn; hepsi saniyede "
            << tr.toString(qRound64(rows / std::max(making.writeSeconds + making.indexSeconds, 0.001)))
            << " satır" << Qt::endl;
    }

    fb::Connection db;
    db.open(name, s.user, s.password);
    // The comparison runs for a company just made, or in a smoke run; an existing one otherwise
    // goes straight to the reads. An empty result means the columns agree, and a difference ends
    // the run with 1 before anything is timed.
    if (making.made || bench::smoke()) {
        const QString differs = bench::checkComputedColumns(db);
        if (!differs.isEmpty()) {
            out << "HATA: üretecin yazdığı sütunlar tetikleyicilerinkinden farklı: " << differs << Qt::endl;
            return 1;
        }
        out << "  üretecin yazdığı sütunlar tetikleyicilerin hesapladığına eşit" << Qt::endl;
    }
    db.close();

    // The raw client's best statements for one producer: his ten years, and his totals.
    bench::RawClient raw(name);
    // This reads the account's rows of every ISLEM in date order, whereas the totals below take
    // only ISLEM 1, so the two cover different sets of rows.
    auto *statement = raw.prepare(QStringLiteral("select ID, TARIH, ISLEM, MIKTAR, TUTAR, GENEL_TOPLAM from "
                                                 "ALIS where CARI_KART_ID = ? order by TARIH"));
    auto *totals = raw.prepare(QStringLiteral(
        "select sum(MIKTAR), sum(TUTAR), sum(GENEL_TOPLAM) from ALIS where CARI_KART_ID = ? and ISLEM = 1"));
    // A fixed seed gives the same sequence of accounts on each execution, provided the number of
    // producers is unchanged.
    std::mt19937 rng(7);
    QVector<double> statementMs, totalsMs;
    int rows = 0;
    for (int i = 0; i < bench::runs(9); ++i) {
        const int account = 1 + static_cast<int>(rng() % shape.producers);
        QElapsedTimer t;
        t.start();
        // The count is overwritten in each round, so the one printed belongs to the last account
        // drawn, while the time is the median over all of them.
        rows = raw.readAll(statement, {account});
        statementMs << t.nsecsElapsed() / 1e6;
        // Restarting here keeps the first read out of the totals' time.
        t.restart();
        raw.readAll(totals, {account});
        totalsMs << t.nsecsElapsed() / 1e6;
    }
    out << "Ham istemci, bir üreticinin tüm alışları (" << tr.toString(rows)
        << " satır): " << tr.toString(bench::median(statementMs), 'f', 1) << " ms" << Qt::endl;
    out << "Ham istemci, bir üreticinin alış toplamları: " << tr.toString(bench::median(totalsMs), 'f', 1)
        << " ms" << Qt::endl;
    return 0;
}

} // namespace
