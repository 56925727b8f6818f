// Issues the e-Müstahsil Makbuzları of a period from the command line, for month-end jobs:
// one per producer with purchases in it (or the one issued before), each written as
// <number>.xml into a folder, for the integrator that seals and sends them.
#include "EmmSchema.h"
#include "Error.h"
#include "Fb.h"
#include "Issuing.h"
#include "ProgramPaths.h"
#include "Settings.h"

#include "ToolSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

using namespace lactora;
using tools::printError;

namespace {

// The exit statuses a calling script can rely on. Usage is returned for a bad command line and
// also for a company code that is not registered. Refused is returned for a location that is
// missing or not unique, a folder that cannot be created, an emm::Refusal and any other Error.
enum Status { Done = 0, Refused = 1, Usage = 2 };

// Finds the company's database path by its code, with upper() on both sides so that letter case
// does not matter. When several rows match, the one with the lowest ID wins. An unknown code and a
// blank DATA_YOL both give an empty string, which main treats as an unregistered company.
QString companyDataYol(fb::Connection &registry, const QString &code) {
    fb::Transaction tr(registry);
    auto st = registry.statement(
        QStringLiteral("select DATA_YOL from FIRMA_TANIM where upper(FIRMA_KODU) = upper(:K) order by ID"),
        tr);
    st->setParam(QStringLiteral("K"), code);
    st->open(tr);
    const QString dataYol = st->fetch() ? st->value(0).toString().trimmed() : QString();
    st->closeCursor();
    tr.commit();
    return dataYol;
}

// The locations of that name (letter case ignored by Turkish rules is left to the user: the
// name is matched as the tree shows it, without surrounding blanks).
QVector<QVariant> locationsNamed(fb::Connection &company, const QString &name) {
    fb::Transaction tr(company);
    // Both sides are trimmed, the column here and the parameter below, so padding in the stored
    // name or blanks typed by the user do not prevent a match.
    auto st = company.statement(QStringLiteral("select PR_ID from MEVKI where trim(PR_NAME) = :N"), tr);
    st->setParam(QStringLiteral("N"), name.trimmed());
    st->open(tr);
    // Every match is kept, not just the first, because main has to tell no location from several.
    QVector<QVariant> out;
    while (st->fetch())
        out.append(st->value(0));
    tr.commit();
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lactora-emm"));
    registerDecimalType();
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Keta Lactora e-Müstahsil Makbuzu: dönemde alışı olan her üreticinin makbuzunu düzenler (daha önce "
        "düzenlenmişse aynısını verir) ve her makbuzu numarasıyla adlanan bir XML dosyası olarak klasöre "
        "yazar. "
        "Çıkış durumu: 0 tamam, 1 reddedildi, 2 kullanım hatası."));
    p.addHelpOption();
    QCommandLineOption programDir(QStringLiteral("program-dir"),
                                  QStringLiteral("Programın dizini (verilmezse programın kurulumu)."),
                                  QStringLiteral("DIR"));
    QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Şirketin kodu."),
                               QStringLiteral("CODE"));
    QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Dönemin ilk günü."),
                            QStringLiteral("YYYY-MM-DD"));
    QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Dönemin son günü."),
                          QStringLiteral("YYYY-MM-DD"));
    QCommandLineOption location(QStringLiteral("location"),
                                QStringLiteral("Yalnızca bu mevkinin ve altındaki mevkilerin üreticileri."),
                                QStringLiteral("NAME"));
    QCommandLineOption out(QStringLiteral("out"), QStringLiteral("XML dosyalarının yazılacağı klasör."),
                           QStringLiteral("FOLDER"));
    p.addOptions({programDir, company, from, to, location, out});
    // parse() is used because process() would end the program by itself with status 1 on a wrong
    // option, which here means Refused. The price is that --help has to be handled by hand below.
    if (!p.parse(QCoreApplication::arguments())) {
        printError(p.errorText());
        return Usage;
    }
    if (p.isSet(QStringLiteral("help"))) {
        std::printf("%s\n", qPrintable(p.helpText()));
        return Done;
    }
    // An option that was not given has an empty value and so yields an invalid date. The isValid()
    // tests below therefore cover a missing date, a malformed one and an impossible one such as
    // 2024-02-30.
    const QDate t1 = QDate::fromString(p.value(from), Qt::ISODate);
    const QDate t2 = QDate::fromString(p.value(to), Qt::ISODate);
    if (!p.isSet(company) || !p.isSet(out) || !t1.isValid() || !t2.isValid() || t1 > t2 ||
        !p.positionalArguments().isEmpty()) {
        // Only reversed dates get a message of their own; the other mistakes are answered with the
        // help text alone. Equal dates pass, as a period of one day.
        if (p.isSet(from) && p.isSet(to) && t1.isValid() && t2.isValid() && t1 > t2)
            printError(QStringLiteral("Dönemin ilk günü son gününden sonra olamaz."));
        std::fprintf(stderr, "%s\n", qPrintable(p.helpText()));
        return Usage;
    }
    const QString dir =
        p.isSet(programDir)
            ? QDir(p.value(programDir)).absolutePath()
            : settings::locateProgramDir(QCoreApplication::applicationDirPath(), settings::userProgramDir());
    // Declared outside the try block so that the handlers can flush it before they write to
    // stderr.
    QTextStream say(stdout);
    try {
        const DatabaseSettings s = settings::readDatabaseSettings(dir);
        fb::Connection registry;
        registry.open(settings::registryDatabaseName(s.directory), s.user, s.password);
        const QString dataYol = companyDataYol(registry, p.value(company));
        if (dataYol.isEmpty()) {
            printError(QStringLiteral("Kayıtlı böyle bir şirket yok: %1").arg(p.value(company)));
            return Usage;
        }
        // The supplier is read through the registry connection, so this must come before that
        // connection is closed. From here on only the company's database is needed.
        const emm::Supplier supplier = emm::readSupplier(registry, p.value(company));
        registry.close();

        fb::Connection db;
        db.open(settings::companyDatabaseName(s.directory, dataYol), s.user, s.password);
        // Must stay ahead of the Issuer and of storedXml(), which both work on this connection.
        emm::ensureInstalled(db);
        // Stays an invalid QVariant when --location is not given; producersWithPurchases() then
        // receives no location to limit the producers to.
        QVariant root;
        if (p.isSet(location)) {
            const QVector<QVariant> found = locationsNamed(db, p.value(location));
            // Exactly one match is required. With two locations of the same name, picking one
            // could issue documents for the wrong producers, so the user is sent to the program's
            // window to choose.
            if (found.size() != 1) {
                printError(found.isEmpty()
                               ? QStringLiteral("Böyle bir mevki yok: %1").arg(p.value(location))
                               : QStringLiteral("Bu adda birden çok mevki var: %1; makbuzları "
                                                "programdaki \"e-Müstahsil Makbuzları\" penceresinden "
                                                "düzenleyiniz.")
                                     .arg(p.value(location)));
                return Refused;
            }
            root = found.first();
        }
        const QString folder = QDir(p.value(out)).absolutePath();
        // The folder is made before anything is issued, so a path that cannot be created stops the
        // run while the database still has no new documents. mkpath() also succeeds when the
        // folder already exists.
        if (!QDir().mkpath(folder)) {
            printError(QStringLiteral("Klasör oluşturulamadı: %1").arg(QDir::toNativeSeparators(folder)));
            return Refused;
        }
        // The name handed to the Issuer shows both the tool and the account of the operating
        // system, for example "lactora-emm (ayse)". USERNAME is the fallback where USER is not
        // set, as on Windows.
        const QString user = QStringLiteral("lactora-emm (%1)")
                                 .arg(qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME")));
        emm::Issuer issuer(db, supplier, user);
        const QVector<QVariant> producers = issuer.producersWithPurchases(root, t1, t2);
        say << producers.size() << " üretici, dönem " << t1.toString(QStringLiteral("dd.MM.yyyy")) << " - "
            << t2.toString(QStringLiteral("dd.MM.yyyy")) << Qt::endl;
        // The whole list is issued before the first file is written, so a Refusal thrown here
        // leaves the folder untouched. If writing a file fails later, the documents are already
        // issued; running the same period again returns them as existing and writes their files.
        const QVector<emm::Issued> issued = issuer.issueAll(producers, t1, t2);
        int made = 0;
        for (const emm::Issued &d : issued) {
            const QString path = QDir(folder).filePath(d.number + QStringLiteral(".xml"));
            // QSaveFile writes to a temporary file and puts it under the final name only in
            // commit(). A failed write therefore leaves no half-written XML for the integrator to
            // pick up, and an older file of the same number is replaced as a whole.
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(emm::storedXml(db, d.id)) < 0 || !f.commit())
                throw Error(QStringLiteral("Dosya yazılamadı: %1").arg(QDir::toNativeSeparators(path)));
            // Counts only the documents new in this run; the rest is obtained by subtraction in
            // the summary. With 12 documents of which 3 existed, made ends at 9 and the summary
            // reports 9 new, 3 earlier and 12 files.
            made += d.existing ? 0 : 1;
            say << (d.existing ? "Daha önce düzenlenmiş: " : "Düzenlendi: ") << d.number << '\t'
                << QDir::toNativeSeparators(path) << Qt::endl;
        }
        say << made << " makbuz düzenlendi, " << issued.size() - made << " makbuz daha önce düzenlenmişti; "
            << issued.size() << " dosya yazıldı." << Qt::endl;
        return Done;
    } catch (const emm::Refusal &r) {
        say.flush();
        std::fprintf(stderr, "Makbuzlar düzenlenmedi; hiçbir şey yazılmadı:\n");
        // A Refusal can carry several reasons; all are listed, one per line, so that they can be
        // corrected together before the next run.
        for (const QString &reason : r.reasons())
            std::fprintf(stderr, "  %s\n", reason.toUtf8().constData());
        return Refused;
    } catch (const Error &e) {
        say.flush();
        printError(e.message(), e.details());
        return Refused;
    }
}
