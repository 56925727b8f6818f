// "Toplu Alış" on the benchmark company: generating the batch of its largest collection
// point (2,000 accounts), against the raw client running the same statements per row
// (the key, the insert, the re-read, the update, the re-read); then typing one quantity
// into the batch of that size and leaving the cell (write, re-read, footer sums). Prints
// medians and the ratio; asserts nothing.
#include "AppContext.h"
#include "BenchCompany.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "RawClient.h"
#include "TFrm_DataModule.h"
#include "TFrm_Toplu_Alis.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>
#include <memory>

using namespace lactora;

// Times the batch window and a raw client on the same accounts, in one process and on one
// database. The largest point and its account keys are read once, before timing starts. Each run
// then drives the window, cancels it, and repeats the writes through the raw client, which rolls
// them back. The raw loop writes the product found in the data module's lookup table during the
// window's turn, so the window goes first. Typing is measured in the last run alone, on the batch
// grid before it is cancelled.
int main(int argc, char **argv) {
    // Must be set before QApplication is constructed, which picks the platform plugin; the windows
    // then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const QString &dir = args.dir;
    const DatabaseSettings s = bench::benchCompany(dir);
    const int runs = bench::runs(5, 1);
    const int typings = bench::runs(200, 5);

    TFrm_DataModule dm;
    dm.openCompany(s, "BENCH");
    AppContext context;
    context.dm = &dm;
    context.database = s;
    ui::MessageBox::setTestHandler([](const ui::MessageBox::Shown &) { return QMessageBox::Ok; });

    // The collection point with the most accounts, and the first product.
    Dataset probe(QStringLiteral("probe"), dm.Transaction);
    // "order by 2" sorts on the second column, the count, so the first row is the fullest group.
    // CARI_KART needs at least one row, or there is no point to measure.
    probe.setSql({QStringLiteral("select first 1 CARI_GRUP_ID, count(*) as N from CARI_KART "
                                 "group by CARI_GRUP_ID order by 2 desc")});
    probe.open();
    const QVariant point = probe.value(QStringLiteral("CARI_GRUP_ID"));
    const int accounts = probe.value(QStringLiteral("N")).toInt();
    probe.close();

    bench::RawClient raw(settings::companyDatabaseName(s.directory, "BENCH"));
    Firebird::IStatement *rawAccounts =
        raw.prepare(QStringLiteral("Select * from cari_kart where  CARI_GRUP_ID=? ORDER BY YETKILI DESC"));
    Firebird::IStatement *rawInsert =
        raw.prepare(QStringLiteral("insert into ALIS (ID, CARI_KART_ID, TARIH, STOK_KART_ID) values "
                                   "(gen_id(GEN_ALIS_ID, 1), ?, ?, -1) returning ID"));
    Firebird::IStatement *rawUpdate =
        raw.prepare(QStringLiteral("update ALIS set ISLEM = 1, STOK_KART_ID = ? where ID = ? returning ID"));
    // The first re-read runs while the row still has product -1. The left joins return it even if
    // no product has that ID; an inner join would drop it.
    Firebird::IStatement *rawReread =
        raw.prepare(QStringLiteral("select cari_kart.unvani, stok_kart.stok_adi, alis.*\nfrom alis\n"
                                   "   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id)\n"
                                   "   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id)\n"
                                   "where ALIS.ID = ?"));

    // The keys the raw loop writes for; the raw client itself keeps no rows.
    std::vector<int> ids;
    {
        Dataset keys(QStringLiteral("keys"), dm.Transaction);
        keys.setSql(
            {QStringLiteral("Select ID from cari_kart where  CARI_GRUP_ID=:p ORDER BY YETKILI DESC")});
        keys.setParam(QStringLiteral("p"), point);
        keys.open();
        keys.fetchAll();
        for (int r = 0; r < keys.rowCount(); ++r)
            ids.push_back(keys.value(r, 0).toInt());
    }

    QVector<double> wizardTimes, rawTimes, typingTimes;
    QElapsedTimer t;
    for (int run = 0; run < runs; ++run) {
        auto w = std::make_unique<TFrm_Toplu_Alis>(context);
        w->show();
        QApplication::processEvents();
        dm.Tbl_Mevkiler->locate(QStringLiteral("PR_ID"), point);
        const QVariant product = dm.Tbl_Stok_lkp->value(QStringLiteral("ID"));
        t.start();
        w->btnIleriClick();
        QApplication::processEvents();
        wizardTimes << t.nsecsElapsed() / 1e6;

        if (run == runs - 1) {
            ui::DataGrid *g = w->batchGrid();
            for (int i = 0; i < typings; ++i) {
                // Steps seven rows at a time so that successive edits land apart: rows 0, 7, 14
                // and so on. With 2,000 rows, 200 edits end at row 1393 without wrapping. The
                // batch must show at least one row, as the count is the divisor.
                const int row = (i * 7) % g->visibleRowCount();
                g->focusCell(row, QStringLiteral("MIKTAR"));
                auto *editor = qobject_cast<QLineEdit *>(g->cellEditor());
                if (!editor)
                    break;
                editor->setText(QString::number(100 + i));
                t.start();
                g->commitEditor();
                // The returned text is not used; the call puts the cost of the footer sum inside
                // the timing.
                g->footerText(QStringLiteral("MIKTAR"));
                typingTimes << t.nsecsElapsed() / 1e6;
            }
        }
        // Cancelled and destroyed before the raw clock starts, so closing the window counts for
        // neither side.
        w->btnIptalClick();
        w.reset();

        t.start();
        raw.readAll(rawAccounts, {point});
        // Saved before the timer restarts, then added to the loop's time below: 4 ms of reading
        // and 900 ms of writing give 904 ms.
        const double keysTime = t.nsecsElapsed() / 1e6;
        t.start();
        for (int id : ids) {
            const int row = raw.executeReturningInt(rawInsert, {QVariant(id), QDate::currentDate()});
            raw.readAll(rawReread, {QVariant(row)});
            raw.executeReturningInt(rawUpdate, {product, QVariant(row)});
            raw.readAll(rawReread, {QVariant(row)});
        }
        rawTimes << t.nsecsElapsed() / 1e6 + keysTime;
        // Drops this run's rows but keeps the transaction going for the prepared statements.
        // Generators are not rolled back, so the next run gets new keys.
        raw.rollbackRetaining();
    }
    const double wiz = bench::median(wizardTimes), rawMedian = bench::median(rawTimes);

    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    out << "Toplu Alış, " << accounts << " hesaplı mevki, " << runs << " ölçüm, ortanca:\n";
    out << "  toplu alış oluşturma        : " << wiz << " ms\n";
    out << "  ham (anahtar, insert, oku, update, oku): " << rawMedian << " ms\n";
    out << "  oran                        : " << wiz / rawMedian << " x\n";
    // Prints the number of edits really timed, which is lower than asked for if the loop stopped
    // at a cell without a line editor.
    out << "Bir miktar yazıp hücreden çıkma (" << typingTimes.size()
        << " ölçüm), ortanca: " << bench::median(typingTimes) << " ms\n";
    return 0;
}
