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
#include "NamedParams.h"
#include "RawClient.h"
#include "SummaryQueries.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "TenYearCompany.h"
#include "reportengine/PreviewDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <functional>

using namespace lactora;

namespace {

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

    // The monthly grid by account for March 2026: of every account, and on the ten-year
    // company also of its largest village (a location and the points under it).
    const auto monthly = [&](const summary::MonthlyFilter &month, const QString &title) {
        const auto kind = summary::MonthlyKind::PurchasesByAccount;
        const bool located = !month.location.isNull();
        const QVariantMap values = {
            {QStringLiteral("PAY"), month.month},
            {QStringLiteral("PYIL"), month.year},
            {QStringLiteral("PMEVKI"), month.location},
            {QStringLiteral("PILK"), QDate(month.year, month.month, 1)},
            {QStringLiteral("PSON"), QDate(month.year, month.month, 1).addMonths(1).addDays(-1)}};
        // The raw client takes "?" in the order the names stand in the statement.
        const auto prepared = [&](const QString &sql, std::vector<QVariant> &params) {
            const fb::PositionalSql p = fb::toPositional(sql);
            params.clear();
            for (const QString &n : p.names)
                params.push_back(values.value(n));
            return raw.prepare(p.sql);
        };
        std::vector<QVariant> referenceParams, dailyParams;
        Firebird::IStatement *reference =
            prepared(test::referenceStatement(kind, located, false), referenceParams);
        QVector<double> rawTimes, first, complete;
        int rows = 0;
        QElapsedTimer t;
        for (int i = 0; i < runs; ++i) {
            t.start();
            rows = raw.readAll(reference, referenceParams);
            rawTimes << t.nsecsElapsed() / 1e6;
            double done = 0;
            first << firstPage(
                dm, rapor, summary::monthlyTemplate(kind),
                [&] { summary::fillMonthlyGrid(*dm.Tbl_RU, dm.Database, dm.Transaction, kind, month); },
                &done);
            complete << done;
        }
        Firebird::IStatement *daily = prepared(summary::dailySumsSql(kind, located, false), dailyParams);
        QVector<double> dailyTimes;
        for (int i = 0; i < runs; ++i) {
            t.start();
            raw.readAll(daily, dailyParams);
            dailyTimes << t.nsecsElapsed() / 1e6;
        }
        QVector<double> fills;
        for (int i = 0; i < runs; ++i) {
            t.start();
            summary::fillMonthlyGrid(*dm.Tbl_RU, dm.Database, dm.Transaction, kind, month);
            fills << t.nsecsElapsed() / 1e6;
            dm.Tbl_RU->close();
        }
        const double r = bench::median(rawTimes), f = bench::median(first);
        out << title << " (" << rows << " accounts)\n"
            << "  raw statement, sums per account and day: " << bench::median(dailyTimes) << " ms\n"
            << "  grid filled (database sums per account and day, spread here): " << bench::median(fills)
            << " ms\n"
            << "  raw statement, every day column summed: " << r << " ms\n"
            << "  first preview page: " << f << " ms, ratio " << f / r << " (goal <= 500 ms)\n"
            << "  whole report laid out: " << bench::median(complete) << " ms\n";
    };
    monthly({3, 2026, {}, {}}, QStringLiteral("monthly by account, March 2026"));
    if (bench::tenYears())
        monthly({3, 2026, bench::largestVillage() + 1, {}},
                QStringLiteral("monthly by account, March 2026, a collection point of the largest village"));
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
