#pragma once

#include "Settings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

namespace lactora::bench {

// What a benchmark was asked on its command line: the data directory, its own further
// arguments, and "--smoke" anywhere for a run of seconds on a tiny company. A smoke run
// only shows that the benchmark still works; its figures mean nothing.
struct Args {
    QString dir = QStringLiteral("bench-data");
    QStringList rest;
};
Args parseArgs(int argc, char **argv);
// Whether this is a smoke run.
bool smoke();
// Whether "--ten-years" was given: the benchmark then runs on the ten-year company
// (TenYearCompany.h) instead of the one below.
bool tenYears();
// "--server": the benchmark reaches its company through the Firebird server on this machine
// (LACTORA_TEST_SERVER_PASSWORD), the raw client too; "--line MS": through a slow line to it
// (SlowLine) with that round trip. The company is still made here first.
QString where(); // said in the output
// The company's folder and file opened to the server's own account, with the server's
// administrator password; the directory stays the local path.
DatabaseSettings openedToServer(DatabaseSettings settings, const QString &dataYol);
class SlowLine;
SlowLine *line(); // the line, with "--line"
// `full` repetitions, or `few` in a smoke run; a tenth of `full` (at least `few`) on a slow line.
int runs(int full, int few = 2);

// The benchmark company: 20,000 accounts, 2,000,000 purchases, 500,000 sales and
// payments over two years up to 30.11.2026. Made once in the directory and reused by
// later runs. A smoke run makes a tiny company over the same two years, afresh each time.
// With "--ten-years", the ten-year company.
DatabaseSettings benchCompany(const QString &directory, const QString &dataYol = QStringLiteral("BENCH"));
// The same company, always reached through the embedded engine.
DatabaseSettings localBenchCompany(const QString &directory,
                                   const QString &dataYol = QStringLiteral("BENCH"));
// A company database of that name in the directory, made by `fill` on a new database with
// the default definitions once and reused by later runs (afresh in a smoke run).
DatabaseSettings companyMadeOnce(const QString &directory, const QString &dataYol,
                                 const std::function<void(fb::Connection &)> &fill);
// How many producers the benchmark company has; their keys are 1 to this.
int producers();

// Median of the samples, in milliseconds.
double median(QVector<double> samples);

// The process's resident memory, in megabytes.
double residentMegabytes();

} // namespace lactora::bench
