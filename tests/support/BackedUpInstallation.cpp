/*
 * Sets up a demo installation with three users, adds rows to one company, backs everything up and,
 * unless the databases are on a server, deletes the original. The returned record keeps the
 * passwords, data paths and a fingerprint for each company, so a restored copy can be compared
 * with an original that is gone. The fingerprints therefore have to be taken after the last insert
 * and before the removal.
 */
#include "BackedUpInstallation.h"

#include "Backup.h"
#include "Fb.h"
#include "Installation.h"
#include "SqlHelper.h"

#include <QDir>
#include <QtTest>

namespace lactora::test {

// Joins row counts and totals into one line of text, so two databases can be compared as strings.
// It opens a connection of its own and sees only committed rows.
QString companyFingerprint(const DatabaseSettings &s, const QString &dataYol) {
    fb::Connection c;
    c.open(settings::companyDatabaseName(s.directory, dataYol), s.user, s.password);
    fb::Transaction t(c);
    Sql sql(c, t);
    QStringList parts;
    // A sum over no rows is null, and joining null with || would make the whole text null, count
    // included. With coalesce an empty SATIS gives "0 0".
    for (const char *query :
         {"select count(*) from CARI_KART", "select count(*) from MEVKI", "select count(*) from STOK_KART",
          "select count(*) || ' ' || coalesce(sum(GENEL_TOPLAM), 0) || ' ' || coalesce(sum(MIKTAR), 0) "
          "from ALIS where ISLEM = 1",
          "select count(*) || ' ' || coalesce(sum(GENEL_TOPLAM), 0) from ALIS where ISLEM = 2",
          "select count(*) || ' ' || coalesce(sum(TUTAR), 0) from SATIS"})
        parts << sql.scalar(QString::fromLatin1(query)).toString();
    return parts.join(QStringLiteral(" | "));
}

BackedUpInstallation BackedUpInstallation::make(const QString &root, const QString &dbDir,
                                                const QString &dbUser, const QString &dbPassword) {
    BackedUpInstallation b;
    InstallOptions o;
    o.programDir = QDir(root).filePath(QStringLiteral("eski-program"));
    o.dbDir = dbDir;
    o.dbUser = dbUser;
    o.dbPassword = dbPassword;
    o.user = QStringLiteral("AYŞE");
    o.password = QStringLiteral("Gizli1");
    o.demo = true;
    o.companyCode = QStringLiteral("SÜT");
    o.companyTitle = QStringLiteral("Yayla Süt Ltd.");
    install(o);
    // The first user is created by install, the other two by addUser below, which takes their
    // passwords from this map.
    b.passwords = {{o.user, o.password},
                   {QStringLiteral("İSMAİL"), QStringLiteral("Şifre 2")},
                   {QStringLiteral("ÇİĞDEM"), QStringLiteral("üç3")}};
    b.original.directory = dbDir;
    b.original.user = dbUser;
    b.original.password = dbPassword;
    const QString registry = settings::registryDatabaseName(dbDir);
    {
        fb::Connection reg;
        reg.open(registry, dbUser, dbPassword);
        for (const QString &user : {QStringLiteral("İSMAİL"), QStringLiteral("ÇİĞDEM")})
            installation::addUser(reg, user, b.passwords[user], user);
        fb::Transaction t(reg);
        auto companies = reg.statement(QStringLiteral("select FIRMA_KODU, DATA_YOL from FIRMA_TANIM"), t);
        companies->open(t);
        while (companies->fetch())
            b.dataYol[companies->value(0).toString()] = companies->value(1).toString();
    }
    {
        // The company of the template gets rows of its own, so that it is told from the template.
        fb::Connection c;
        // The path comes from the map filled in the block above, so the companies have to be read
        // first.
        c.open(settings::companyDatabaseName(dbDir, b.dataYol[QStringLiteral("SÜT")]), dbUser, dbPassword);
        fb::Transaction t(c);
        Sql sql(c, t);
        for (int i = 1; i <= 3; ++i)
            sql.exec("insert into MEVKI (PR_ID, PR_NAME) values (:ID, :AD)",
                     {{"ID", i}, {"AD", QStringLiteral("Yayla Köyü %1").arg(i)}});
        t.commit();
    }
    // The three new MEVKI rows are already committed, so they are part of the fingerprint of SÜT.
    for (auto it = b.dataYol.cbegin(); it != b.dataYol.cend(); ++it)
        b.fingerprints[it.key()] = companyFingerprint(b.original, it.value());

    b.backupFolder = QDir(root).filePath(QStringLiteral("usb/Yedek"));
    // Each company is backed up under its code, then the installation itself goes into the same
    // folder.
    for (auto it = b.dataYol.cbegin(); it != b.dataYol.cend(); ++it)
        backup::make(b.original, it.value(), it.key(), b.backupFolder, {});
    backup::makeInstallation(b.original, b.backupFolder, {});

    // On a server path both directories are left in place.
    if (!settings::isServerPath(dbDir)) {
        QDir(dbDir).removeRecursively();
        QDir(o.programDir).removeRecursively();
    }
    return b;
}

} // namespace lactora::test
