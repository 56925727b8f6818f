// A business moving in: 10,000 producers with villages, collection points, phones and
// opening balances read from an .xlsx list, checked and written in one transaction,
// against the same inserts through the raw client in the same run. Prints medians and
// their ratio; asserts nothing.
#include "BenchCompany.h"
#include "ChangeHistory.h"
#include "Fb.h"
#include "Installation.h"
#include "ProducerImport.h"
#include "RawClient.h"
#include "SchemaFiles.h"
#include "TcKimlikNo.h"
#include "Workbook.h"
#include "reportengine/XlsxSheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace lactora;

namespace {

// One generated producer, as text the way a clerk would type it into the list. The sign of the
// balance picks the table of the opening entry: zero or more goes to ALIS, less than zero to
// SATIS.
struct Row {
    QString name, tc, village, point, gsm;
    double balance;
};

// Producers spread over 50 villages with 4 collection points each.
QVector<Row> makeRows(int count) {
    static const QStringList first = {"Ayşe",   "Mehmet",  "Fatma",  "Ali",
                                      "Hatice", "Hüseyin", "Zeynep", "İsmail"};
    static const QStringList last = {"Yılmaz", "Kaya", "Demir", "Çelik", "Şahin", "Öztürk", "Aydın", "Kılıç"};
    QVector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row r;
        // The running number keeps the names distinct, since the two lists give only 64 pairs. Row
        // 9 (i = 9) becomes "Mehmet Kaya 10".
        r.name = QStringLiteral("%1 %2 %3").arg(first[i % 8], last[(i / 8) % 8]).arg(i + 1);
        // Steps of 7 from a nine-digit base give each row its own stem, and it stays nine digits
        // long at 10,000 rows (the last is 100069993).
        r.tc = tckimlik::complete(QString::number(100000000 + i * 7));
        r.village = QStringLiteral("Köy %1").arg(i % 50 + 1);
        r.point = QStringLiteral("Nokta %1").arg(i % 4 + 1);
        // The offsets 100 and 10 keep the groups at three, two and two digits without padding;
        // gsmOf cuts the number by position and relies on that.
        r.gsm = QStringLiteral("0532 %1 %2 %3").arg(100 + i % 900).arg(10 + i % 90).arg(10 + (i / 90) % 90);
        // Every third row owes: i = 0 gives -100.25, i = 1 gives 137.25. The amount is at least
        // 100.25, so no row has a zero balance, and a quarter is exact in a double.
        r.balance = (i % 3 == 0 ? -1 : 1) * (100 + (i * 37) % 5000 + 0.25);
        rows << r;
    }
    return rows;
}

// The cells of addRow must stay in the order of the headers, because nothing else ties a value to
// its column. The file is closed here, before the timed rounds read it back.
void writeList(const QString &path, const QVector<Row> &rows) {
    rpt::XlsxSheet sheet(path, QStringLiteral("Üreticiler"));
    QVector<rpt::XlsxSheet::Column> columns;
    for (const char *header :
         {"Adı Soyadı", "T.C. Kimlik No", "Köy", "Toplama Noktası", "Cep Telefonu", "Devir Bakiyesi"}) {
        rpt::XlsxSheet::Column c;
        c.header = QString::fromUtf8(header);
        columns << c;
    }
    sheet.setColumns(columns);
    for (const Row &r : rows)
        sheet.addRow({r.name, r.tc, r.village, r.point, r.gsm, r.balance});
    sheet.close();
}

// Rewrites a number from the list for the raw insert: "0532 100 10 10" loses its spaces and
// leading zero and becomes "(532)100-1010". It expects the eleven digits makeRows produces and
// checks nothing.
QString gsmOf(const QString &written) {
    QString d = written;
    d.remove(u' ');
    d.remove(0, 1);
    return QStringLiteral("(%1)%2-%3").arg(d.left(3), d.mid(3, 3), d.mid(6));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    bench::parseArgs(argc, argv);
    // Declared before both connections, so it is destroyed after them and the folder is removed
    // only once the database is closed.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("IMPORT.FDB"));
    const QString user = QStringLiteral("SYSDBA"), password = QStringLiteral("pinewoods");
    schema::createCompanyDatabase(db, user, password);
    fb::Connection conn;
    conn.open(db, user, password);
    installation::writeDefaultDefinitions(conn);
    history::ensureInstalled(conn);

    const int count = bench::runs(10000, 200);
    const QVector<Row> rows = makeRows(count);
    const QString list = dir.filePath(QStringLiteral("ureticiler.xlsx"));
    writeList(list, rows);

    // A second connection to the same database file, so both sides insert into the same tables.
    bench::RawClient raw(db);
    auto *location = raw.prepare(QStringLiteral("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values "
                                                "(gen_id(GEN_MEVKI_ID, 1), ?, ?) returning PR_ID"));
    // The statement the import writes accounts with, the empty fields bound as nulls.
    auto *account = raw.prepare(QStringLiteral(
        "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TC_NO, GSM_NO, TEL_NO_1, BABA_ADI, "
        "DOGUM_YERI, DOGUM_TARIHI, BAGKUR, BAGKUR_NO, VERGI_DAIRESI, VERGI_NO, ADRES_1, ADRES_2, "
        "NOTLAR) values (gen_id(GEN_CARI_KART_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "returning ID"));
    // An invalid QVariant, bound for each of the eleven account columns the list does not fill.
    const QVariant none;
    auto *credit =
        raw.prepare(QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, ACIKLAMA) "
                                   "values (gen_id(GEN_ALIS_ID, 1), 2, ?, ?, ?, 'Devir') returning ID"));
    auto *debit =
        raw.prepare(QStringLiteral("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, ACIKLAMA) "
                                   "values (gen_id(GEN_SATIS_ID, 1), 2, ?, ?, ?, 'Devir') returning ID"));
    const QDate day(2025, 12, 31);
    QElapsedTimer t;
    QVector<double> ours, plain;
    int written = 0, locations = 0;
    // The same inserts without reading or checking a file. The statements are prepared once
    // outside the timing, and the maps are new in each round because the rollback takes the
    // locations away.
    const auto rawRound = [&] {
        t.start();
        QHash<QString, int> villages, points;
        for (const Row &r : rows) {
            // value() gives 0 for a village not met yet, so 0 stands for "not created"; the insert
            // then stores the new id for the rows that follow.
            int v = villages.value(r.village);
            if (!v)
                villages.insert(r.village, v = raw.executeReturningInt(location, {-1, r.village}));
            // The village is part of the key, since "Nokta 1" occurs in many villages and each
            // needs its own record under its own parent.
            const QString pointKey = r.village + u'/' + r.point;
            int p = points.value(pointKey);
            if (!p)
                points.insert(pointKey, p = raw.executeReturningInt(location, {v, r.point}));
            const int id = raw.executeReturningInt(account, {p, r.name, r.tc, gsmOf(r.gsm), none, none, none,
                                                             none, none, none, none, none, none, none, none});
            // The amount is stored without its sign: -100.25 becomes a SATIS row of 100.25, 137.25
            // an ALIS row of 137.25.
            raw.executeReturningInt(r.balance >= 0 ? credit : debit, {day, id, std::abs(r.balance)});
        }
        plain << t.nsecsElapsed() / 1e6;
        // Undone after the time is taken, so the rollback is not counted and the next round meets
        // none of these rows.
        raw.rollbackRetaining();
    };
    // Times the whole import: reading the workbook, finding the columns, checking and writing.
    // Both rounds share the timer t, so they must run one after the other.
    const auto ourRound = [&] {
        t.start();
        const sheets::Workbook book = sheets::readWorkbook(list);
        const producers::Layout layout = producers::findLayout(book.sheets[0]);
        fb::Transaction tr(conn);
        // The numbers already in the database are read in the transaction that writes, and the
        // cost of that query counts as part of the check.
        const producers::CheckedRows checked =
            producers::checkRows(book.sheets[0], layout, producers::existingTcNos(conn, tr), false);
        const producers::WriteSummary summary =
            producers::writeProducers(conn, tr, checked.producers, {{}, day});
        written = summary.accounts;
        locations = summary.locationsCreated;
        ours << t.nsecsElapsed() / 1e6;
        // Without this the next round would find the same T.C. numbers already in the database.
        tr.rollback();
    };
    for (int round = 0; round < bench::runs(5, 1); ++round) {
        // Alternating which goes first evens out the machine's warm-up and noise.
        if (round % 2) {
            rawRound();
            ourRound();
        } else {
            ourRound();
            rawRound();
        }
    }
    const double o = bench::median(ours), p = bench::median(plain);
    out << QStringLiteral("Hesap aktarımı: %1 üretici, %2 mevki, devir bakiyeleriyle (medyan)\n")
               .arg(count)
               .arg(locations);
    out << QStringLiteral("  .xlsx okuma, denetim, yazım: %1 ms (%2 hesap)\n").arg(o, 0, 'f', 0).arg(written);
    out << QStringLiteral("  aynı eklemeler ham istemciyle: %1 ms\n").arg(p, 0, 'f', 0);
    // Our time over the raw time: 1.20 means the import took a fifth longer than the bare inserts.
    out << QStringLiteral("  oran: %1 (hedef <= 1.5; toplam hedef <= 10 s)\n").arg(o / p, 0, 'f', 2);
    conn.close();
    // Fails when the last round wrote fewer or more accounts than the list has rows, as the times
    // would then compare unequal work.
    return written == count ? 0 : 1;
}
