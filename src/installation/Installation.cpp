/*
 * Sets up an installation: the registry of companies and users, the template for company
 * databases, the connection settings and, if asked for, a first company and a demo company.
 * install() runs these steps in that order, and the later ones need what the earlier ones made.
 * Databases lie either in a local folder, where files can be looked up and copied, or on a server,
 * where opening a database is the only test and each one is built anew. The smaller functions open
 * their own connections or commit their own transactions, so a failure leaves the finished steps
 * in place and a new run skips most of them.
 */
#include "Installation.h"

#include "Clock.h"
#include "DemoData.h"
#include "Error.h"
#include "Fb.h"
#include "PasswordHash.h"
#include "SchemaFiles.h"
#include "Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <ibase.h>

namespace lactora {

namespace installation {

// Adds the one row of definitions that a company works with. It inserts without looking, so it
// belongs right after a database is created; a file copied from the template already has the row.
void writeDefaultDefinitions(fb::Connection &company) {
    fb::Transaction tr(company);
    auto st = company.statement(
        QStringLiteral("insert into TANIMLAR (ID, STOPAJ, BAGKUR, BORSA, FON, SSDF, DIGER, PARA_ONDALIK, "
                       "MIKTAR_ONDALIK) values (gen_id(GEN_TANIMLAR_ID, 1), 1, 2, 0.2, 0, 0, 0, 2, 2)"),
        tr);
    st->execute(tr);
    tr.commit();
}

namespace {
// Companies and users share one generator, so that their keys never repeat each other.
int nextRegistryKey(fb::Connection &registry, fb::Transaction &tr) {
    // A generator does not go back when a transaction fails, so keys may have gaps but are not
    // handed out twice.
    auto gen =
        registry.statement(QStringLiteral("select gen_id(GEN_FIRMA_TANIM_ID, 1) from rdb$database"), tr);
    gen->execute(tr);
    return gen->value(0).toInt();
}
} // namespace

// Adds a user with all five rights and returns the key. Only the hash of the password is stored.
// Whether the name is taken is not asked here; the caller can find out with userExists.
int addUser(fb::Connection &registry, const QString &name, const QString &password, const QString &fullName) {
    fb::Transaction tr(registry);
    const int id = nextRegistryKey(registry, tr);
    auto st = registry.statement(
        QStringLiteral(
            "insert into KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR, INCELE, YONETICI, "
            "ADI_SOYADI) values (:ID, :AD, :SIFRE, true, true, true, true, true, :ADI_SOYADI)"),
        tr);
    st->setParam(QStringLiteral("ID"), id);
    st->setParam(QStringLiteral("AD"), name);
    st->setParam(QStringLiteral("SIFRE"), hashPassword(password));
    st->setParam(QStringLiteral("ADI_SOYADI"), fullName);
    st->execute(tr);
    tr.commit();
    return id;
}

// Registers a company along with a fixed set of sample contact and tax details, as the demo
// company needs them. For a real company use addNamedCompany, which leaves those columns out.
// dataYol is the short name from which the database's full name is formed, not a path.
int addCompany(fb::Connection &registry, const QString &code, const QString &title, const QString &dataYol) {
    fb::Transaction tr(registry);
    const int id = nextRegistryKey(registry, tr);
    auto st = registry.statement(
        QStringLiteral(
            "insert into FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, ADRES_1, ADRES_2, POSTA_KODU, ILCE, IL, "
            "TELEFON_1, VERGI_DAIRESI, VERGI_NO, DATA_YOL) values (:ID, :KOD, :UNVAN, :A1, :A2, :PK, "
            ":ILCE, :IL, :TEL, :VD, :VN, :YOL)"),
        tr);
    st->setParam(QStringLiteral("ID"), id);
    st->setParam(QStringLiteral("KOD"), code);
    st->setParam(QStringLiteral("UNVAN"), title);
    st->setParam(QStringLiteral("A1"), QStringLiteral("Cumhuriyet Mah. Süt Yolu Cad. No: 12"));
    st->setParam(QStringLiteral("A2"), QStringLiteral("Organize Sanayi Yanı"));
    st->setParam(QStringLiteral("PK"), QStringLiteral("16400"));
    st->setParam(QStringLiteral("ILCE"), QStringLiteral("İnegöl"));
    st->setParam(QStringLiteral("IL"), QStringLiteral("Bursa"));
    st->setParam(QStringLiteral("TEL"), QStringLiteral("(224) 711 22 33"));
    st->setParam(QStringLiteral("VD"), QStringLiteral("İnegöl"));
    st->setParam(QStringLiteral("VN"), QStringLiteral("4810012343"));
    st->setParam(QStringLiteral("YOL"), dataYol);
    st->execute(tr);
    tr.commit();
    return id;
}

// Registers a company by code, title and data name alone; address and tax columns are not
// mentioned and so get the table's defaults.
int addNamedCompany(fb::Connection &registry, const QString &code, const QString &title,
                    const QString &dataYol) {
    fb::Transaction tr(registry);
    const int id = nextRegistryKey(registry, tr);
    auto st = registry.statement(QStringLiteral("insert into FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                                                "values (:ID, :KOD, :UNVAN, :YOL)"),
                                 tr);
    st->setParam(QStringLiteral("ID"), id);
    st->setParam(QStringLiteral("KOD"), code);
    st->setParam(QStringLiteral("UNVAN"), title);
    st->setParam(QStringLiteral("YOL"), dataYol);
    st->execute(tr);
    tr.commit();
    return id;
}

namespace {
// Errors that any database on the same server would give: no connection, or an account that is
// refused. They say nothing about whether one particular database is there.
bool refusesEveryDatabase(const fb::DbError &e) {
    return e.kind() == fb::DbErrorKind::ServerUnreachable || e.kind() == fb::DbErrorKind::ConnectionLost ||
           e.hasCode(isc_login);
}
} // namespace

// A local name is looked up as a file, without a connection. On a server the database is opened to
// find out, so the account matters there, and an unreachable server or a refused login is thrown
// instead of being taken for "not there".
bool databaseExists(const QString &name, const QString &user, const QString &password) {
    if (!settings::isServerPath(name))
        return QFileInfo::exists(name);
    try {
        fb::Connection c;
        c.open(name, user, password);
        return true;
    } catch (const fb::DbError &e) {
        // Only an answer about this database means that it is not there.
        if (refusesEveryDatabase(e))
            throw;
        // Any other database error counts as absence, so false means that the database could not
        // be opened under this name.
        return false;
    } catch (const fb::Error &) {
        return false;
    }
}

// Needs a registry that can be opened; a failure to connect is thrown, not answered with false.
bool userExists(const QString &registry, const QString &dbUser, const QString &dbPassword,
                const QString &name) {
    fb::Connection reg;
    reg.open(registry, dbUser, dbPassword);
    fb::Transaction tr(reg);
    auto st = reg.statement(QStringLiteral("select count(*) from KULLANICI where KULLANICI_ADI = :NAME"), tr);
    st->setParam(QStringLiteral("NAME"), name);
    st->execute(tr);
    // count(*) gives one row even for an unknown name, so the value can be read without checking
    // for a row.
    return st->value(0).toInt() > 0;
}

// Either database is enough, so an installation that stopped halfway is found too. The second is
// looked for only when the first is missing.
bool hasInstallation(const QString &dbDir, const QString &dbUser, const QString &dbPassword) {
    return databaseExists(settings::registryDatabaseName(dbDir), dbUser, dbPassword) ||
           databaseExists(settings::templateDatabaseName(dbDir), dbUser, dbPassword);
}

// Creates the folder if it is missing, and leaves it there. The reason is written only on refusal
// and may be null.
bool canWriteDirectory(const QString &dbDir, QString *reason) {
    const auto refuse = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (dbDir.isEmpty())
        return refuse(QStringLiteral("Veri klasörü seçilmedi."));
    if (!QDir().mkpath(dbDir))
        return refuse(QStringLiteral("Veri klasörü oluşturulamadı: %1").arg(QDir::toNativeSeparators(dbDir)));
    // Creating a real file is the test, since access rights alone do not tell whether writing
    // works. Qt puts random characters in place of the X's, so no existing file is touched, and
    // removes the file when probe goes out of scope.
    QTemporaryFile probe(QDir(dbDir).filePath(QStringLiteral("yazma_denemesi_XXXXXX")));
    if (!probe.open())
        return refuse(QStringLiteral("Veri klasörüne yazılamıyor: %1 (%2)")
                          .arg(QDir::toNativeSeparators(dbDir), probe.errorString()));
    return true;
}

namespace {
// The part before the first colon, with a port if one is given: "sunucu/3051:/veri" gives
// "sunucu/3051".
QString serverHost(const QString &dbDir) {
    return dbDir.left(dbDir.indexOf(u':'));
}

// The server's refusals that concern no database in particular, in words that say what to
// check; any other error as it is.
[[noreturn]] void throwServerError(const fb::DbError &e, const QString &dbDir, const QString &dbUser) {
    // The original error's details travel along in both messages, so the technical cause stays
    // available behind the plain words.
    if (e.kind() == fb::DbErrorKind::ServerUnreachable)
        throw Error(QStringLiteral("Veri tabanı sunucusuna (%1) bağlanılamadı. Sunucu çalışıyor mu, adı ve "
                                   "kapı numarası doğru mu, ağ bağlantıya izin veriyor mu?")
                        .arg(serverHost(dbDir)),
                    e.details());
    if (e.hasCode(isc_login))
        throw Error(QStringLiteral("Veri tabanı sunucusu (%1) %2 hesabını kabul etmedi: kullanıcı adı ya da "
                                   "şifre yanlış.")
                        .arg(serverHost(dbDir), dbUser),
                    e.details());
    throw e;
}
} // namespace

// Asks for the registry only, unlike hasInstallation, and puts a server's refusal into readable
// words. The catch needs no return because throwServerError never comes back.
bool serverHasInstallation(const QString &dbDir, const QString &dbUser, const QString &dbPassword) {
    try {
        return databaseExists(settings::registryDatabaseName(dbDir), dbUser, dbPassword);
    } catch (const fb::DbError &e) {
        throwServerError(e, dbDir, dbUser);
    }
}

// Builds the empty company database and gives it its definitions row, so that each file copied
// from it is ready to use.
void createTemplateDatabase(const QString &dbDir, const QString &dbUser, const QString &dbPassword) {
    const QString templ = settings::templateDatabaseName(dbDir);
    try {
        schema::createCompanyDatabase(templ, dbUser, dbPassword);
    } catch (const Error &e) {
        // The hint about the folder is only for servers: a local folder is created by the
        // installer itself, whereas one on a server has to be there already.
        if (!settings::isServerPath(dbDir))
            throw;
        throw Error(QStringLiteral("%1\nSunucudaki Bos_Data dizini var ve sunucu oraya yazabiliyor mu?")
                        .arg(e.message()),
                    e.details());
    }
    fb::Connection c;
    c.open(templ, dbUser, dbPassword);
    writeDefaultDefinitions(c);
}

} // namespace installation

namespace {
// A company database made from the template: a file copy here, built again on a server,
// whose files cannot be copied from here.
void makeCompanyDatabase(const InstallOptions &o, const QString &name) {
    // The server branch repeats what createTemplateDatabase does, so both ways end with the same
    // tables and one definitions row. The local copy fails if the target exists, as QFile::copy
    // never overwrites.
    if (settings::isServerPath(o.dbDir)) {
        schema::createCompanyDatabase(name, o.dbUser, o.dbPassword);
        fb::Connection c;
        c.open(name, o.dbUser, o.dbPassword);
        installation::writeDefaultDefinitions(c);
    } else if (!QFile::copy(settings::templateDatabaseName(o.dbDir), name)) {
        throw Error(QStringLiteral("Şablon veri tabanı kopyalanamadı: %1").arg(name));
    }
}

// Looks before each step whether its result is already there and notes it as skipped instead of
// overwriting it, so a second run adds what the first did not reach. The first company is the
// exception: a name already in use stops the run.
InstallReport installAll(const InstallOptions &o, const std::function<void(const QString &)> &progress) {
    auto say = [&](const QString &s) {
        if (progress)
            progress(s);
    };
    InstallReport report;
    QStringList &skipped = report.skipped;
    // Checked before anything is created, so an incomplete form leaves no traces.
    if (o.user.isEmpty())
        throw Error(QStringLiteral("İlk kullanıcının adı boş olamaz."));
    if (o.password.isEmpty())
        throw Error(QStringLiteral("İlk kullanıcının şifresi boş olamaz."));
    const bool server = settings::isServerPath(o.dbDir);
    // Creates the data folder and the template's subfolder in one go.
    if (!server && !QDir().mkpath(QDir(o.dbDir).filePath(QStringLiteral("Bos_Data"))))
        throw Error(QStringLiteral("Veri tabanı dizini oluşturulamadı: %1").arg(o.dbDir));

    const QString registry = settings::registryDatabaseName(o.dbDir);
    const QString templ = settings::templateDatabaseName(o.dbDir);
    if (installation::databaseExists(registry, o.dbUser, o.dbPassword)) {
        skipped << QStringLiteral("%1 zaten var; üzerine yazılmadı.").arg(QDir::toNativeSeparators(registry));
        // Only tells the report whether the wanted name is already known. The existing user and
        // password stay as they are, and an Error while asking does not stop the installation.
        try {
            report.userExists = installation::userExists(registry, o.dbUser, o.dbPassword, o.user);
        } catch (const Error &) {
        }
    } else {
        say(QStringLiteral("Firma veri tabanı oluşturuluyor: %1").arg(registry));
        schema::createRegistryDatabase(registry, o.dbUser, o.dbPassword);
        fb::Connection reg;
        reg.open(registry, o.dbUser, o.dbPassword);
        // The first user is added only to a registry made in this run. The login name also serves
        // as the full name.
        installation::addUser(reg, o.user, o.password, o.user);
        report.created << registry;
        report.userCreated = true;
    }

    if (installation::databaseExists(templ, o.dbUser, o.dbPassword)) {
        skipped << QStringLiteral("%1 zaten var; üzerine yazılmadı.").arg(QDir::toNativeSeparators(templ));
    } else {
        say(QStringLiteral("Boş şirket veri tabanı oluşturuluyor: %1").arg(templ));
        installation::createTemplateDatabase(o.dbDir, o.dbUser, o.dbPassword);
        report.created << templ;
    }

    const QString iniPath = settings::dbSettingsPath(o.programDir);
    // Existing settings stay untouched even if they name another folder or account than the
    // options do.
    if (QFileInfo::exists(iniPath)) {
        skipped << QStringLiteral("%1 zaten var; üzerine yazılmadı.").arg(QDir::toNativeSeparators(iniPath));
    } else {
        DatabaseSettings s;
        s.directory = o.dbDir;
        s.user = o.dbUser;
        s.password = o.dbPassword;
        settings::writeDatabaseSettings(o.programDir, s);
        report.created << iniPath;
    }

    if (!o.companyCode.isEmpty()) {
        // Named by the time, as companies made in the program are: a code may hold letters
        // a file name cannot.
        QString dataYol =
            QStringLiteral("FIRMA_") + clock::now().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
        const QString companyDb = settings::companyDatabaseName(o.dbDir, dataYol);
        // The name carries the time to the second, so it is taken only if another company was made
        // within that same second.
        if (installation::databaseExists(companyDb, o.dbUser, o.dbPassword))
            throw Error(QStringLiteral("%1 zaten var.").arg(QDir::toNativeSeparators(companyDb)));
        say(QStringLiteral("İlk şirket oluşturuluyor: %1").arg(o.companyCode));
        // The database comes before its registry entry: if creating it fails, no company is listed
        // that cannot be opened.
        makeCompanyDatabase(o, companyDb);
        fb::Connection reg;
        reg.open(registry, o.dbUser, o.dbPassword);
        installation::addNamedCompany(reg, o.companyCode,
                                      o.companyTitle.isEmpty() ? o.companyCode : o.companyTitle, dataYol);
        report.created << companyDb;
    }

    if (o.demo) {
        // A fixed name, unlike the first company's, so a later run recognises the demo and leaves
        // it alone.
        const QString dataYol = QStringLiteral("DEMO");
        const QString demoDb = settings::companyDatabaseName(o.dbDir, dataYol);
        if (installation::databaseExists(demoDb, o.dbUser, o.dbPassword)) {
            skipped
                << QStringLiteral("%1 zaten var; üzerine yazılmadı.").arg(QDir::toNativeSeparators(demoDb));
        } else {
            say(QStringLiteral("Örnek şirket oluşturuluyor: %1").arg(demoDb));
            makeCompanyDatabase(o, demoDb);
            fb::Connection c;
            c.open(demoDb, o.dbUser, o.dbPassword);
            DemoOptions demo;
            // Runs with the default options, and say is passed on so that the filling reports
            // through the same callback. The company is registered only after it has been filled
            // and closed.
            fillDemoCompany(c, demo, say);
            c.close();
            fb::Connection reg;
            reg.open(registry, o.dbUser, o.dbPassword);
            installation::addCompany(reg, QStringLiteral("DEMO"),
                                     QStringLiteral("Yeşilvadi Süt Ürünleri Ltd. Şti."), dataYol);
            // The demo opens with its login remembered, so that Enter alone logs in.
            if (!QFileInfo::exists(settings::loginSettingsPath(o.programDir)))
                settings::writeRememberedLogin(o.programDir, true, QStringLiteral("DEMO"), o.user,
                                               o.password);
            report.created << demoDb;
        }
    }
    return report;
}

} // namespace

// Runs the installation and rewords a server's refusals on the way out. For a local folder the
// database error is passed on unchanged, as there is no server to name in the message.
InstallReport install(const InstallOptions &o, const std::function<void(const QString &)> &progress) {
    try {
        return installAll(o, progress);
    } catch (const fb::DbError &e) {
        if (!settings::isServerPath(o.dbDir))
            throw;
        installation::throwServerError(e, o.dbDir, o.dbUser);
    }
}

} // namespace lactora
