// The summary reports on the benchmark company: the time from "Raporla" to the first
// preview page, against the raw client running the report's statement to its last row.
// - the monthly grid by account for a month of about 80,000 purchases, against summing
//   every day column in the database;
// - the balance list of 20,000 accounts, against its own statement.
#include "BenchCompany.h"
#include "Conventions.h"
#include "Dataset.h"
#include "Decimal.h"
#include "MonthlyStatement.h"
#include "RawClient.h"
#include "SummaryQueries.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "reportengine/PreviewDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <functional>

using namespace lactora;

namespace {

QString positional(QString sql, const QStringList &names) {
    for (const QString &n : names)
        sql.replace(u':' + n, QStringLiteral("?"));
    return sql;
}

// Runs `fill` and the preview of the template; returns the milliseconds until the
// preview shows its first page, and in `complete` those until its layout is done.
double firstPage(TFrm_DataModule &dm, TFrm_DataModule_Rapor &rapor, const QString &templateName,
                 const std::function<void()> &fill, double *complete) {
    QElapsedTimer t;
    double first = -1;
    auto *poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *p = qobject_cast<rpt::PreviewDialog *>(QApplication::activeModalWidget());
        if (!p || p->pageCount() < 1)
            return;
        if (first < 0)
            first = t.nsecsElapsed() / 1e6;
        if (!p->isComplete())
            return;
        *complete = t.nsecsElapsed() / 1e6;
        poll->stop();
        p->reject();
    });
    poll->start();
    t.start();
    fill();
    rapor.runReport(templateName, TFrm_DataModule_Rapor::Mode::Print, {{QStringLiteral("Fr_RU"), dm.Ds_RU}});
    dm.Tbl_RU->close();
    delete poll;
    return first;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDecimalType();
    QTextStream out(stdout);
    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    const bench::Args args = bench::parseArgs(argc, argv);
    const QString &dir = args.dir;
    const DatabaseSettings s = bench::benchCompany(dir);
    TFrm_DataModule dm;
    dm.openCompany(s, "BENCH");
    // The templates beside the benchmark, as beside the program.
    TFrm_DataModule_Rapor rapor(dm, QCoreApplication::applicationDirPath());
    bench::RawClient raw(settings::companyDatabaseName(s.directory, "BENCH"));
    const int runs = bench::runs(3, 1);

    {
        const summary::MonthlyFilter month{3, 2026, {}, {}};
        const auto kind = summary::MonthlyKind::PurchasesByAccount;
        Firebird::IStatement *reference =
            raw.prepare(positional(test::referenceStatement(kind, false, false), {"pay", "pyil"}));
        QVector<double> rawTimes, first, complete;
        int rows = 0;
        QElapsedTimer t;
        for (int i = 0; i < runs; ++i) {
            t.start();
            rows = raw.readAll(reference, {month.month, month.year});
            rawTimes << t.nsecsElapsed() / 1e6;
            double done = 0;
            first << firstPage(
                dm, rapor, summary::monthlyTemplate(kind),
                [&] { summary::fillMonthlyGrid(*dm.Tbl_RU, dm.Database, dm.Transaction, kind, month); },
                &done);
            complete << done;
        }
        Firebird::IStatement *daily =
            raw.prepare(positional(summary::dailySumsSql(kind, false, false), {"pay", "pyil"}));
        QVector<double> dailyTimes;
        for (int i = 0; i < runs; ++i) {
            t.start();
            raw.readAll(daily, {month.month, month.year});
            dailyTimes << t.nsecsElapsed() / 1e6;
        }
        out << "  raw statement, sums per account and day: " << bench::median(dailyTimes) << " ms\n";
        QVector<double> fills;
        for (int i = 0; i < runs; ++i) {
            t.start();
            summary::fillMonthlyGrid(*dm.Tbl_RU, dm.Database, dm.Transaction, kind, month);
            fills << t.nsecsElapsed() / 1e6;
            dm.Tbl_RU->close();
        }
        const double r = bench::median(rawTimes), f = bench::median(first);
        out << "  grid filled (database sums per account and day, spread here): " << bench::median(fills)
            << " ms\n";
        out << "monthly by account, March 2026 (" << rows << " accounts)\n"
            << "  raw statement, every day column summed: " << r << " ms\n"
            << "  first preview page: " << f << " ms, ratio " << f / r << "\n"
            << "  whole report laid out: " << bench::median(complete) << " ms\n";
    }
    {
        const summary::Query q = summary::accountList(summary::ListKind::Balances, {});
        Firebird::IStatement *statement = raw.prepare(q.lines.join(u'\n'));
        QVector<double> rawTimes, first, complete;
        int rows = 0;
        QElapsedTimer t;
        for (int i = 0; i < runs; ++i) {
            t.start();
            rows = raw.readAll(statement, {});
            rawTimes << t.nsecsElapsed() / 1e6;
            double done = 0;
            first << firstPage(
                dm, rapor, summary::listTemplate(summary::ListKind::Balances),
                [&] { conventions::runQuery(*dm.Tbl_RU, q.lines, q.params); }, &done);
            complete << done;
        }
        const double r = bench::median(rawTimes), f = bench::median(first);
        out << "balance list, every account (" << rows << " rows)\n"
            << "  raw statement: " << r << " ms\n"
            << "  first preview page: " << f << " ms, ratio " << f / r << "\n"
            << "  whole report laid out: " << bench::median(complete) << " ms\n";
    }
    return 0;
}
