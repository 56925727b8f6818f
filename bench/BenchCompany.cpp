/*
 * Turns the command line into switches held for the whole process and, from them, decides which
 * company a benchmark measures and how it is reached. parseArgs has to run first, because nearly
 * everything else here reads those switches. A company is made once on the local path and marked
 * finished by a file beside it; benchCompany then rewrites the directory in its settings so that
 * the same file is opened through the server or the slow line. The rest are small helpers for
 * repetition counts, medians and memory use.
 */
#include "BenchCompany.h"

#include "DemoData.h"
#include "Fb.h"
#include "Installation.h"
#include "SchemaFiles.h"
#include "SlowLine.h"
#include "TenYearCompany.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace lactora::bench {

namespace {
// Set by parseArgs and only read afterwards. In lineMs, -1 means that no line was asked for, while
// 0 still goes through the relay and so still counts round trips, but adds no delay.
bool smokeRun = false;
bool tenYearsRun = false;
bool serverRun = false;
int lineMs = -1;
std::unique_ptr<SlowLine> slowLine;

// The company made here, reached through the Firebird server on this machine, or through
// a slow line to it.
DatabaseSettings throughServer(DatabaseSettings s, const QString &dataYol) {
    if (!serverRun)
        return s;
    // This comes before the host is put in front of the directory, because changing permissions
    // needs the plain local path.
    s = openedToServer(s, dataYol);
    if (lineMs < 0) {
        s.directory = QStringLiteral("localhost:") + s.directory;
        return s;
    }
    // One relay serves the whole process: later calls reuse it, so its port and its counters stay
    // the same.
    if (!slowLine)
        slowLine = std::make_unique<SlowLine>(QStringLiteral("127.0.0.1"), 3050, lineMs);
    s.directory = QStringLiteral("127.0.0.1/%1:%2").arg(slowLine->port()).arg(s.directory);
    return s;
}
} // namespace

Args parseArgs(int argc, char **argv) {
    Args a;
    bool dirGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--smoke"))
            smokeRun = true;
        else if (arg == QLatin1String("--ten-years"))
            tenYearsRun = true;
        else if (arg == QLatin1String("--server"))
            serverRun = true;
        else if (arg == QLatin1String("--line") && i + 1 < argc)
            serverRun = true, lineMs = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (!dirGiven)
            a.dir = arg, dirGiven = true;
        else
            a.rest << arg;
    }
    return a;
}

bool smoke() {
    return smokeRun;
}

bool tenYears() {
    return tenYearsRun;
}

DatabaseSettings openedToServer(DatabaseSettings s, const QString &dataYol) {
    const QString name = settings::companyDatabaseName(s.directory, dataYol);
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                    QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    const auto exe = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The server runs under an account of its own, which needs the execute bits to enter the
    // folder and write access to create files in it.
    QFile::setPermissions(s.directory, rw | exe);
    QFile::setPermissions(name, rw);
    // The registry the main window's benchmarks make beside the company, when made here.
    QFile::setPermissions(settings::registryDatabaseName(s.directory), rw);
    // The password in the settings stays when the variable is not set.
    s.password = qEnvironmentVariable("LACTORA_TEST_SERVER_PASSWORD", s.password);
    return s;
}

QString where() {
    if (!serverRun)
        return QStringLiteral("gömülü motor");
    if (lineMs < 0)
        return QStringLiteral("sunucu (yerel ağ)");
    return QStringLiteral("sunucu, %1 ms gidiş-dönüşlü hat").arg(lineMs);
}

SlowLine *line() {
    return slowLine.get();
}

int runs(int full, int few) {
    if (smokeRun)
        return std::min(full, few);
    // Every round trip waits on a slow line: a tenth of the repetitions is enough for a median.
    if (lineMs > 0)
        return std::max(std::min(full, few), full / 10);
    return full;
}

int producers() {
    // Asked before the smoke switch, because the ten-year shape has a smoke size of its own.
    if (tenYearsRun)
        return tenYearShape().producers;
    return smokeRun ? 40 : 20000;
}

DatabaseSettings companyMadeOnce(const QString &directory, const QString &dataYol,
                                 const std::function<void(fb::Connection &)> &fill) {
    DatabaseSettings s;
    // A smoke run makes its tiny company in a folder of its own: given the directory of a
    // real benchmark company, it must not replace what took minutes to make.
    s.directory = QDir(directory).absoluteFilePath(smokeRun ? QStringLiteral("smoke") : QStringLiteral("."));
    s.directory = QDir::cleanPath(s.directory);
    QDir().mkpath(s.directory);
    const QString name = settings::companyDatabaseName(s.directory, dataYol);
    const QString ready = name + QStringLiteral(".ready");
    if (smokeRun)
        QFile::remove(ready); // a tiny company is quicker made than checked for a changed schema
    if (QFileInfo::exists(ready))
        return s;
    // A database without its marker comes from a making that did not finish, so it is thrown away
    // and not continued.
    QFile::remove(name);
    QTextStream out(stdout);
    out << "Kıyas şirketi oluşturuluyor (bir kez): " << name << Qt::endl;
    QElapsedTimer t;
    t.start();
    schema::createCompanyDatabase(name, s.user, s.password);
    fb::Connection c;
    c.open(name, s.user, s.password);
    installation::writeDefaultDefinitions(c);
    fill(c);
    c.close();
    // Written last, after the connection is closed: if `fill` throws, there is no marker and the
    // next run starts again.
    QFile f(ready);
    f.open(QIODevice::WriteOnly);
    out << "  " << t.elapsed() / 1000 << " sn" << Qt::endl;
    return s;
}

DatabaseSettings benchCompany(const QString &directory, const QString &dataYol) {
    QTextStream(stdout) << "Ölçülen yer: " << where() << Qt::endl;
    // The ten-year company is made under the name BENCH whatever dataYol says, so the same name
    // must be opened to the server.
    return throughServer(localBenchCompany(directory, dataYol),
                         tenYearsRun ? QStringLiteral("BENCH") : dataYol);
}

DatabaseSettings localBenchCompany(const QString &directory, const QString &dataYol) {
    if (tenYearsRun)
        return tenYearCompany(directory);
    return companyMadeOnce(directory, dataYol, [](fb::Connection &c) {
        QTextStream out(stdout);
        DemoOptions o;
        o.producers = producers();
        // A smoke run asks for 40 producers with 30 purchases each, 1,200 in all.
        o.purchasesPerProducer = smokeRun ? 30 : 100;
        o.salesPerProducer = smokeRun ? 8 : 25;
        o.months = 24;
        o.lastDay = QDate(2026, 11, 30);
        fillDemoCompany(c, o, [&](const QString &m) { out << "  " << m << Qt::endl; });
    });
}

double median(QVector<double> samples) {
    if (samples.isEmpty())
        return 0;
    // Sorts its own copy, so the caller's samples keep their order. For 3, 1, 2, 10 the middle
    // pair is 2 and 3, and the result 2.5.
    std::sort(samples.begin(), samples.end());
    const qsizetype n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double residentMegabytes() {
    // Linux gives the figure in kB, so a line "VmRSS: 51200 kB" becomes 50. Where the file or the
    // line is missing the result is 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

} // namespace lactora::bench
