// Backup of the benchmark company through the engine's backup service, beside `gbak -b`
// of the same file in the same run (goal: at most 1.2 times gbak). The verification that
// follows every backup (restore into a scratch database, validation) is timed apart.
// Prints medians and the ratio; asserts nothing.
#include "Backup.h"
#include "BenchCompany.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

using namespace lactora;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const bench::Args args = bench::parseArgs(argc, argv);
    const QString &dir = args.dir;
    const int runs = bench::runs(args.rest.isEmpty() ? 3 : args.rest.first().toInt(), 1);
    const DatabaseSettings s = bench::benchCompany(dir);
    const QString dbName = settings::companyDatabaseName(s.directory, "BENCH");
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty()) {
        out << "gbak bulunamadı (firebird3.0-utils)" << Qt::endl;
        return 1;
    }
    QTemporaryDir work;
    out << "Veri tabanı: " << dbName << " (" << QFileInfo(dbName).size() / (1024 * 1024) << " MB)"
        << Qt::endl;

    QVector<double> gbakTimes, backupTimes, verifyTimes;
    for (int i = 0; i < runs; ++i) {
        // gbak runs in a process of its own: nothing of this one may hold the file then.
        const QString gbakFile = QDir(work.path()).filePath(QStringLiteral("gbak.fbk"));
        QElapsedTimer t;
        t.start();
        const int rc = QProcess::execute(gbak, {QStringLiteral("-b"), QStringLiteral("-user"), s.user,
                                                QStringLiteral("-password"), s.password, dbName, gbakFile});
        gbakTimes << t.elapsed();
        if (rc != 0) {
            out << "gbak -b başarısız: " << rc << Qt::endl;
            return 1;
        }
        const qint64 gbakSize = QFileInfo(gbakFile).size();
        QFile::remove(gbakFile);

        const QString folder = QDir(work.path()).filePath(QStringLiteral("yedek"));
        qint64 written = -1;
        t.start();
        const QString path = backup::make(
            s, QStringLiteral("BENCH"), QStringLiteral("BENCH"), folder, [&](const QString &line) {
                // The backup is written; its verification starts.
                if (written < 0 && line.startsWith(QStringLiteral("Yedek doğrulanıyor")))
                    written = t.elapsed();
            });
        const qint64 total = t.elapsed();
        backupTimes << written;
        verifyTimes << total - written;
        out << "  tur " << i + 1 << ": gbak -b " << gbakTimes.last() / 1000.0 << " sn ("
            << gbakSize / (1024 * 1024) << " MB), yedek " << written / 1000.0 << " sn ("
            << QFileInfo(path).size() / (1024 * 1024) << " MB), doğrulama " << (total - written) / 1000.0
            << " sn" << Qt::endl;
        QFile::remove(path);
    }
    const double g = bench::median(gbakTimes), b = bench::median(backupTimes), v = bench::median(verifyTimes);
    out << "gbak -b:                      " << g / 1000.0 << " sn" << Qt::endl;
    out << "Yedekleme hizmeti (yazma):    " << b / 1000.0 << " sn  oran " << b / g << " (hedef <= 1.2)"
        << Qt::endl;
    out << "Doğrulama (geri yükleme+denetim): " << v / 1000.0 << " sn" << Qt::endl;
    out << "Toplam (yazma+doğrulama):     " << (b + v) / 1000.0 << " sn  oran " << (b + v) / g << Qt::endl;
    return 0;
}
