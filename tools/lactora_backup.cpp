// Backs companies up from the command line, for scheduled jobs: the same verified backup
// and rotation as the program's own, into the folder of Ayarlar/Yedek.ini or another.
#include "Backup.h"
#include "Clock.h"
#include "Error.h"
#include "Fb.h"
#include "Settings.h"
#include "ToolSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace lactora;
using tools::printError;

// Returns 0 when all went well, 1 when at least one backup or rotation failed, and 2 when the work
// could not begin because of wrong options, an unknown company or an unreadable registry. A
// scheduled job can tell the cases apart by this.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lactora-backup"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Keta Lactora yedekleme: şirketlerin veri tabanlarını çalışır durumdayken yedekler, her yedeği geri "
        "yükleyip doğruladıktan sonra klasöre koyar ve eski yedekleri ayarlara göre siler."));
    p.addHelpOption();
    QCommandLineOption programDir(QStringLiteral("program-dir"), QStringLiteral("Programın dizini."),
                                  QStringLiteral("DIR"));
    QCommandLineOption company(QStringLiteral("company"),
                               QStringLiteral("Yedeklenecek şirketin kodu (birden çok verilebilir)."),
                               QStringLiteral("CODE"));
    QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Kayıtlı bütün şirketleri yedekler."));
    QCommandLineOption folder(QStringLiteral("folder"),
                              QStringLiteral("Yedek klasörü (verilmezse Ayarlar/Yedek.ini'deki klasör)."),
                              QStringLiteral("DIR"));
    QCommandLineOption noRotate(QStringLiteral("no-rotate"), QStringLiteral("Eski yedekleri silmez."));
    QCommandLineOption list(QStringLiteral("list"),
                            QStringLiteral("Klasördeki tamamlanmış yedekleri listeler."));
    QCommandLineOption verbose(QStringLiteral("verbose"),
                               QStringLiteral("Veri tabanı hizmetinin çıktısını yazar."));
    p.addOptions({programDir, company, all, folder, noRotate, list, verbose});
    // process() ends the program by itself for --help and for unknown options, so the code below
    // sees only options that parsed.
    p.process(app);
    // The program directory is always needed, together with at least one of --list, --company and
    // --all.
    if (!p.isSet(programDir) || (!p.isSet(list) && !p.isSet(company) && !p.isSet(all))) {
        std::fprintf(stderr, "%s\n", qPrintable(p.helpText()));
        return 2;
    }
    QTextStream out(stdout);
    const QString dir = QDir(p.value(programDir)).absolutePath();
    const backup::Policy policy = backup::readPolicy(dir);
    // A folder given on the command line replaces the configured one, but the rotation below still
    // follows the policy read from the program directory.
    const QString target =
        p.isSet(folder) ? QDir(p.value(folder)).absolutePath() : backup::folderOf(dir, policy);

    // Listing ends here, before the settings and the registry are read, so it works from the
    // folder alone and needs no database.
    if (p.isSet(list)) {
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        // Only the first --company is passed on as the filter; further ones are ignored when
        // listing.
        for (const backup::Entry &e : backup::list(target, p.values(company).value(0)))
            out << e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) << '\t' << e.company << '\t'
                << tr.formattedDataSize(e.size, 1) << '\t' << QDir::toNativeSeparators(e.path) << Qt::endl;
        return 0;
    }

    DatabaseSettings s;
    QList<tools::RegisteredCompany> companies;
    // All codes are resolved before the first backup starts. One mistyped code therefore ends the
    // run with 2 and leaves no half-finished round, even if the codes before it were right.
    try {
        s = settings::readDatabaseSettings(dir);
        const QList<tools::RegisteredCompany> registered = tools::registeredCompanies(s);
        // --all wins when --company is given as well, and the codes are then not looked up.
        if (p.isSet(all)) {
            companies = registered;
        } else {
            for (const QString &code : p.values(company)) {
                const auto found = tools::findCompany(registered, code);
                if (!found) {
                    printError(QStringLiteral("Kayıtlı böyle bir şirket yok: %1").arg(code), {});
                    return 2;
                }
                companies << *found;
            }
        }
    } catch (const Error &e) {
        printError(e.message(), e.details());
        return 2;
    }

    int status = 0;
    for (const tools::RegisteredCompany &c : companies) {
        // The try block is inside the loop, so a company that fails is reported and the next one
        // still gets its backup.
        try {
            // make() hands over its output line by line, and the lines are dropped unless
            // --verbose is set.
            const QString path = backup::make(s, c.dataYol, c.code, target, [&](const QString &line) {
                if (p.isSet(verbose))
                    out << line.trimmed() << Qt::endl;
            });
            out << "Yedek alındı ve doğrulandı: " << QDir::toNativeSeparators(path) << Qt::endl;
            // Old backups are removed only after make() has returned. If it throws, control goes
            // straight to the handler and no old backup of this company is deleted.
            if (!p.isSet(noRotate)) {
                for (const QString &removed : backup::rotate(target, c.code, policy))
                    out << "Eski yedek silindi: " << QDir::toNativeSeparators(removed) << Qt::endl;
            }
        } catch (const Error &e) {
            // The stream on standard output is buffered, so it is flushed first to keep the error
            // message after the lines that were written before it.
            out.flush();
            printError(QStringLiteral("%1: %2").arg(c.code, e.message()), e.details());
            // The program tells of it at its next start, as of its own automatic backups.
            backup::writeFailure(
                dir,
                QStringLiteral("%1, %2: %3")
                    .arg(c.code, clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm")), e.message()));
            // Remembered rather than returned, because the other companies and the installation
            // backup still have to run.
            status = 1;
        }
    }
    // The users and the list of companies go with them, so that the folder alone builds the
    // installation again.
    try {
        // Made on each run that gets this far, whatever companies were chosen and even if some of
        // them failed. It has its own rotation, which is skipped with --no-rotate like the other.
        const QString path = backup::makeInstallation(s, target, [&](const QString &line) {
            if (p.isSet(verbose))
                out << line.trimmed() << Qt::endl;
        });
        out << "Kurulum yedeği alındı ve doğrulandı: " << QDir::toNativeSeparators(path) << Qt::endl;
        if (!p.isSet(noRotate)) {
            for (const QString &removed : backup::rotateInstallation(target, policy))
                out << "Eski kurulum yedeği silindi: " << QDir::toNativeSeparators(removed) << Qt::endl;
        }
    } catch (const Error &e) {
        out.flush();
        printError(QStringLiteral("Kurulum yedeği: %1").arg(e.message()), e.details());
        // Recorded like a company's failure, with the installation's name in place of the company
        // code.
        backup::writeFailure(
            dir, QStringLiteral("Kurulum yedeği, %1: %2")
                     .arg(clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm")), e.message()));
        status = 1;
    }
    return status;
}
