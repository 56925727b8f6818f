// The month's quality difference of a large location: 2,000 producers with 120,000
// deliveries in November 2026, every one with fat and protein, and each producer's laboratory
// result. Times the month-end preview (every producer's weighted fat and protein, class and
// difference) against the raw client reading the same deliveries with their readings, the
// least the figures need; then posting the month once (2,000 movements), taken back untimed.
// Prints medians and the ratio; asserts nothing. The company is made once in the directory.
#include "BenchCompany.h"
#include "Error.h"
#include "Fb.h"
#include "MonthEnd.h"
#include "RawClient.h"
#include "Rules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace lactora;

namespace {

const quality::Month kMonth{2026, 11};
const int kLocation = 1;

// Two deliveries a day, every day of the month, each with its reading; readings and
// laboratory results vary by producer and day so that every class and both sides of the
// bases occur.
void fill(fb::Connection &c, int producers, int days) {
    fb::Transaction tr(c);
    auto exec = [&](const QString &sql) {
        auto st = c.statement(sql, tr);
        st->execute(tr);
    };
    exec(QStringLiteral("update or insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) "
                        "values (1, 'SÜT', 'LT', 15) matching (ID)"));
    exec(QStringLiteral("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (%1, -1, 'BÜYÜK KÖY')")
             .arg(kLocation));
    // Run as it is written: its variables are not parameters.
    c.executeImmediate(
        QStringLiteral(
            "execute block as declare p integer = 1; declare d integer; declare k integer; "
            "declare id integer = 0; begin "
            "while (p <= %1) do begin "
            "  insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (:p, %2, 'ÜRETİCİ ' || lpad(:p, 5, "
            "'0')); "
            "  insert into KALITE_LAB (ID, CARI_KART_ID, YIL, AY, BAKTERI, SOMATIK, ANTIBIYOTIK) values "
            "    (:p, :p, %3, %4, mod(:p * 37, 9) * 60000, mod(:p * 11, 7) * 90000, iif(mod(:p, 97) = 0, "
            "true, false)); "
            "  d = 1; "
            "  while (d <= %5) do begin "
            "    k = 0; "
            "    while (k < 2) do begin "
            "      id = id + 1; "
            "      insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM, "
            "BIRIM_FIYAT) "
            "        values (:id, 1, dateadd(:d - 1 day to date '%6'), :p, 1, 20 + mod(:p * 3 + :d + :k, "
            "40), "
            "        'LT', 15); "
            "      insert into KALITE_OLCUM (ALIS_ID, YAG, PROTEIN) values (:id, "
            "        3.20 + mod(:p * 7 + :d * 3 + :k, 15) / 10.0, 3.00 + mod(:p * 5 + :d + :k, 8) / 10.0); "
            "      k = k + 1; "
            "    end "
            "    d = d + 1; "
            "  end "
            "  p = p + 1; "
            "end "
            "end")
            .arg(producers)
            .arg(kLocation)
            .arg(kMonth.year)
            .arg(kMonth.month)
            .arg(days)
            .arg(kMonth.first().toString(Qt::ISODate)),
        tr);
    // The posted differences take their keys after the deliveries'.
    exec(QStringLiteral("select gen_id(GEN_ALIS_ID, %1) from rdb$database").arg(producers * days * 2));
    quality::PricingRule rule;
    rule.from = QDate(2026, 1, 1);
    rule.fatAbove = Decimal(500, 4);
    rule.fatBelow = Decimal(800, 4);
    rule.proteinAbove = Decimal(400, 4);
    rule.proteinBelow = Decimal(600, 4);
    rule.antibiotic = quality::AntibioticPolicy::Penalty;
    rule.antibioticPenalty = Decimal(5000, 4);
    rule.classes = {{QStringLiteral("1. Sınıf"), 100000, 400000, Decimal(1500, 4)},
                    {QStringLiteral("2. Sınıf"), 300000, 500000, Decimal(0, 4)},
                    {QStringLiteral("3. Sınıf"), std::nullopt, std::nullopt, Decimal(-2000, 4)}};
    quality::addRule(c, tr, rule);
    tr.commit();
}

} // namespace

int run(int argc, char **argv);

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const Error &e) {
        QTextStream(stderr) << e.message() << '\n' << e.details() << Qt::endl;
        return 1;
    }
}

int run(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const DatabaseSettings s =
        bench::companyMadeOnce(args.dir, QStringLiteral("KALITE"),
                               [](fb::Connection &c) { fill(c, bench::smoke() ? 20 : 2000, 30); });
    const QString name = settings::companyDatabaseName(s.directory, QStringLiteral("KALITE"));
    const int runs = bench::runs(5, 1);

    fb::Connection db;
    db.open(name, s.user, s.password);
    bench::RawClient raw(name);
    Firebird::IStatement *rawRows = raw.prepare(
        QStringLiteral("select a.CARI_KART_ID, a.MIKTAR, a.GENEL_TOPLAM, o.YAG, o.PROTEIN from CARI_KART c "
                       "join ALIS a on a.CARI_KART_ID = c.ID and a.ISLEM = 1 and a.TARIH between ? and ? "
                       "left join KALITE_OLCUM o on o.ALIS_ID = a.ID where c.CARI_GRUP_ID = ?"));

    QVector<double> previewTimes, rawTimes;
    int producers = 0, rows = 0;
    QString total;
    QElapsedTimer t;
    for (int run = 0; run < runs; ++run) {
        t.start();
        const quality::Preview p = quality::preview(db, kLocation, kMonth);
        previewTimes << t.nsecsElapsed() / 1e6;
        producers = static_cast<int>(p.rows.size());
        total = p.total.toString();

        t.start();
        rows = raw.readAll(rawRows, {kMonth.first(), kMonth.last(), kLocation});
        rawTimes << t.nsecsElapsed() / 1e6;
        raw.rollbackRetaining();
    }
    t.start();
    const quality::PostedMonth posted = quality::post(db, kLocation, kMonth);
    const double post = t.nsecsElapsed() / 1e6;
    quality::takeBack(db, kLocation, kMonth);

    const double preview = bench::median(previewTimes), rawMedian = bench::median(rawTimes);
    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    out << "Kalite farkı, " << kMonth.title() << ", bir mevki: " << producers << " üretici, " << rows
        << " ölçümlü alış, toplam fark " << total << ", " << runs << " ölçüm, ortanca:\n";
    out << "  ay sonu hesabı (önizleme: ağırlıklı yağ ve protein, sınıf, fark): " << preview << " ms\n";
    out << "  ham istemci, aynı alışların ölçümleriyle okunması: " << rawMedian << " ms\n";
    out << "  oran: " << preview / std::max(rawMedian, 0.001) << " x\n";
    out << "  kaydetme (tek ölçüm, " << posted.movements << " hareket): " << post << " ms\n";
    return producers == 0 ? 1 : 0;
}
