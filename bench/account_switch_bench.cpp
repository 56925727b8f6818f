// Moving from one account to the next in the main window on the benchmark company: the
// time until both movement lists show the new account's month (rows and footers), against
// the raw client running the two statements of the lists.
#include "AppContext.h"
#include "BenchCompany.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "Decimal.h"
#include "Fb.h"
#include "Installation.h"
#include "MainWindowBench.h"
#include "RawClient.h"
#include "SchemaFiles.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_Alis.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_Toplam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>
#include <firebird/Interface.h>

using namespace lactora;

namespace {
QString positional(QString sql) {
    return sql.replace(":id", "?").replace(":T1", "?").replace(":T2", "?");
}
} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const QString &dir = args.dir;
    const DatabaseSettings s = bench::benchCompany(dir);
    const QDate t1(2026, 3, 1), t2(2026, 3, 31);
    bench::MainWindowBench fixture(s, QStringLiteral("BENCH"), t1, t2);
    TFrm_DataModule &dm = fixture.dm;
    AppContext &context = fixture.context;
    TFRMANAFORM &main = *fixture.main;

    bench::RawClient raw(settings::companyDatabaseName(s.directory, "BENCH"));
    Firebird::IStatement *rawAlis = raw.prepare(positional(TFRMANAFORM::alisRangeSql().join('\n')));
    Firebird::IStatement *rawSatis = raw.prepare(positional(TFRMANAFORM::satisRangeSql().join('\n')));

    Dataset *cari = dm.Tbl_Cari_Liste;
    // Villages hold collection points and a producer or two of their own; the first location
    // with a list of accounts to move through is measured.
    fixture.chooseLocationWith(2);
    const int runs = std::min(bench::runs(400, 10), cari->rowCount() - 1);
    if (runs < 1) {
        out << "Ölçülecek hesap yok: hiçbir mevkide birden çok hesap bulunamadı." << Qt::endl;
        return 1;
    }
    QVector<double> window, rawTimes;
    QElapsedTimer t;
    for (int i = 1; i <= runs; ++i) {
        const int account = cari->value(i, cari->fieldIndex("ID")).toInt();
        // Warm the pages for both sides, as a user who browsed there before would have.
        raw.readAll(rawAlis, {account, t1, t2});
        raw.readAll(rawSatis, {account, t1, t2});
        t.start();
        cari->setCurrentRow(i);
        main.alisGrid()->footerText("GUN");
        main.satisGrid()->footerText("GUN");
        QApplication::processEvents();
        window << t.nsecsElapsed() / 1e6;
        t.start();
        raw.readAll(rawAlis, {account, t1, t2});
        raw.readAll(rawSatis, {account, t1, t2});
        rawTimes << t.nsecsElapsed() / 1e6;
    }
    const double w = bench::median(window), r = bench::median(rawTimes);
    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    out << "Ana pencerede bir sonraki hesaba geçiş (" << runs << " ölçüm), ortanca:\n";
    out << "  pencere (iki liste + alt toplamlar) : " << w << " ms   (hedef <= 5 ms)\n";
    out << "  ham istemci (iki sorgu)             : " << r << " ms\n";
    out << "  oran                                : " << w / r << " x\n";

    // "Tamam" of a purchase entered in "Tekli Alış" over the account's list: the save, the
    // list of the period read again and the main window painted, against the raw client's
    // commit and read of the same list after a purchase written untimed.
    Firebird::IStatement *rawInsert =
        raw.prepare(QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                                   "values (gen_id(GEN_ALIS_ID, 1), 1, ?, ?, 1, 12.5) returning ID"));
    QVector<double> saved, savedRaw;
    for (int i = 1; i <= std::min(runs, 50); ++i) {
        fixture.nextAccount(i);
        const QVariant account = cari->value(QStringLiteral("ID"));
        std::unique_ptr<TFrm_Alis> entry = fixture.openPurchase(account);
        fixture.typeQuantity(Decimal(125, 1));
        t.start();
        fixture.save(*entry);
        saved << t.nsecsElapsed() / 1e6;
        entry.reset();
        raw.executeReturningInt(rawInsert, {t1, account});
        t.start();
        raw.commitRetaining();
        raw.readAll(rawAlis, {account, t1, t2});
        savedRaw << t.nsecsElapsed() / 1e6;
    }
    const double sw = bench::median(saved), sr = bench::median(savedRaw);
    out << "\"Tekli Alış\" → \"Tamam\" (" << saved.size() << " ölçüm), ortanca:\n";
    out << "  kaydedildi, liste ve pencere yenilendi: " << sw << " ms   (hedef <= 5 ms)\n";
    out << "  ham istemci (commit + liste)          : " << sr << " ms\n";
    out << "  oran                                  : " << sw / sr << " x\n";
    // "Toplamlar" of the account in view: the eight sums and the window showing them, against
    // one raw statement per table summing the account's whole history and the period at once.
    Firebird::IStatement *rawSums[] = {
        raw.prepare(
            QStringLiteral("select sum(iif(ISLEM = 1, MIKTAR, 0)), sum(iif(ISLEM = 1, GENEL_TOPLAM, 0)), "
                           "sum(iif(ISLEM = 2, TUTAR, 0)), sum(iif(TARIH between ? and ? and ISLEM = 1, "
                           "GENEL_TOPLAM, 0)), sum(iif(TARIH between ? and ? and ISLEM = 2, TUTAR, 0)) "
                           "from ALIS where CARI_KART_ID = ?")),
        raw.prepare(
            QStringLiteral("select sum(iif(ISLEM = 1, TUTAR, 0)), sum(iif(ISLEM = 2, TUTAR, 0)), "
                           "sum(iif(TARIH between ? and ? and ISLEM = 1, TUTAR, 0)), sum(iif(TARIH "
                           "between ? and ? and ISLEM = 2, TUTAR, 0)) from SATIS where CARI_KART_ID = ?"))};
    QVector<double> totalsWindow, totalsRaw;
    for (int i = 1; i <= std::min(runs, 100); ++i) {
        const QVariant account = cari->value(i, cari->fieldIndex("ID"));
        for (auto *st : rawSums)
            raw.readAll(st, {t1, t2, t1, t2, account});
        t.start();
        TFrm_Toplam::runQueries(dm, account, t1, t2);
        {
            TFrm_Toplam totals(context, &main);
            totals.show();
            QApplication::processEvents();
        }
        totalsWindow << t.nsecsElapsed() / 1e6;
        t.start();
        for (auto *st : rawSums)
            raw.readAll(st, {t1, t2, t1, t2, account});
        totalsRaw << t.nsecsElapsed() / 1e6;
    }
    const double tw = bench::median(totalsWindow), tr = bench::median(totalsRaw);
    out << "\"Toplamlar\" (" << totalsWindow.size() << " ölçüm), ortanca:\n";
    out << "  pencere (sekiz toplam, gösterilmiş) : " << tw << " ms   (hedef <= 20 ms)\n";
    out << "  ham istemci (tablo başına bir sorgu) : " << tr << " ms\n";
    out << "  oran                                : " << tw / tr << " x\n";

    // The producer search while typing a name, in the location with the most accounts: the
    // list filtered at each key,
    // against the raw statement finding the same producers.
    int largest = 0, most = 0;
    for (int m = 0; m < dm.Tbl_Mevki_Liste->rowCount(); ++m) {
        dm.Tbl_Mevki_Liste->setCurrentRow(m);
        QApplication::processEvents();
        cari->fetchAll();
        if (cari->rowCount() > most)
            most = cari->rowCount(), largest = m;
    }
    dm.Tbl_Mevki_Liste->setCurrentRow(largest);
    QApplication::processEvents();
    cari->fetchAll();
    const QString typed =
        cari->value(cari->rowCount() / 2, cari->fieldIndex("UNVANI")).toString().left(6).trimmed();
    Firebird::IStatement *rawSearch = raw.prepare(
        QStringLiteral("select ID, UNVANI from CARI_KART where UNVANI containing ? order by UNVANI"));
    QVector<double> keys, keysRaw;
    for (int round = 0; round < bench::runs(5, 1); ++round) {
        for (int n = 1; n <= typed.size(); ++n) {
            t.start();
            main.cariGrid()->setSearchText(QStringLiteral("UNVANI"), typed.left(n));
            QApplication::processEvents();
            main.cariGrid()->visibleRowCount();
            keys << t.nsecsElapsed() / 1e6;
            t.start();
            raw.readAll(rawSearch, {typed.left(n)});
            keysRaw << t.nsecsElapsed() / 1e6;
        }
        main.cariGrid()->setSearchText(QStringLiteral("UNVANI"), QString());
        QApplication::processEvents();
    }
    const double kw = bench::median(keys), kr = bench::median(keysRaw);
    out << "Üretici arama, tuş başına (\"" << typed << "\", " << cari->rowCount() << " hesap), ortanca:\n";
    out << "  liste süzüldü                       : " << kw << " ms   (hedef <= 20 ms)\n";
    out << "  ham istemci (aynı üreticiler)       : " << kr << " ms\n";
    out << "  oran                                : " << kw / kr << " x\n";
    out << "Programın belleği bu işlerden sonra   : " << bench::residentMegabytes() << " MB\n";
    return 0;
}
