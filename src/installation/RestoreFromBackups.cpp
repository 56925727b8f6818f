/*
 * Rebuilds an installation from a folder of backups, in a fixed order. Folder and target are
 * checked before anything is created; then the registry is restored, since its FIRMA_TANIM rows
 * say which companies to look for. A company that fails to restore is dropped from the registry
 * and the run goes on, while an error in the other steps undoes it. Databases made so far are
 * gathered in one list, which the cleanup removes before the exception goes on.
 */
#include "RestoreFromBackups.h"

#include "Backup.h"
#include "Error.h"
#include "Fb.h"
#include "FbService.h"
#include "Installation.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lactora {

namespace {

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

struct Company {
    int id = 0;
    QString code;
    QString dataYol;
};

// Reads the whole list into memory, so this function's statement and transaction are finished
// before the long restores begin. The ID order becomes the order of the report.
QList<Company> companiesOf(fb::Connection &registry) {
    fb::Transaction tr(registry);
    auto st = registry.statement(
        QStringLiteral("select ID, FIRMA_KODU, DATA_YOL from FIRMA_TANIM order by ID"), tr);
    st->open(tr);
    QList<Company> out;
    while (st->fetch())
        out << Company{st->value(0).toInt(), st->value(1).toString(), st->value(2).toString()};
    return out;
}

QStringList usersOf(fb::Connection &registry) {
    fb::Transaction tr(registry);
    auto st = registry.statement(QStringLiteral("select KULLANICI_ADI from KULLANICI order by ID"), tr);
    st->open(tr);
    QStringList out;
    while (st->fetch())
        out << st->value(0).toString();
    return out;
}

// One statement is run once per ID and a single commit covers all the deletions. With no IDs an
// empty transaction is committed.
void unregister(fb::Connection &registry, const QList<int> &ids) {
    fb::Transaction tr(registry);
    auto st = registry.statement(QStringLiteral("delete from FIRMA_TANIM where ID = :ID"), tr);
    for (int id : ids) {
        st->setParam(QStringLiteral("ID"), id);
        st->execute(tr);
    }
    tr.commit();
}

// Runs while another exception is being handled, so failures are passed over: the result of
// QFile::remove is ignored and an fb::Error is swallowed. If it escaped, the remaining databases
// would stay and the first error would be lost.
void removeDatabase(const DatabaseSettings &s, const QString &database) {
    if (!settings::isServerPath(database)) {
        QFile::remove(database);
        return;
    }
    try {
        fb::dropDatabase(database, s.user, s.password);
    } catch (const fb::Error &) {
        // Never made.
    }
}

// Called outside the try of restoreFromBackups, so a refusal cannot trigger the cleanup of
// databases that were there before. The write test is for local directories; a server path goes
// straight to the check for an installation.
void refuseExisting(const RestoreFromBackupsOptions &o) {
    if (QFileInfo::exists(settings::dbSettingsPath(o.programDir)))
        throw Error(
            QStringLiteral("Bu programın zaten bir kurulumu var (%1). Yedekten kurulum yalnız kurulumu "
                           "olmayan bir programa yapılır.")
                .arg(native(settings::dbSettingsPath(o.programDir))));
    if (!settings::isServerPath(o.dbDir)) {
        QString reason;
        if (!installation::canWriteDirectory(o.dbDir, &reason))
            throw Error(reason);
    }
    if (installation::hasInstallation(o.dbDir, o.dbUser, o.dbPassword))
        throw Error(
            QStringLiteral("Veri klasöründe zaten bir kurulum var: %1\nÜzerine yazılmaz; boş bir klasör "
                           "seçiniz.")
                .arg(native(settings::registryDatabaseName(o.dbDir))));
}

} // namespace

RestoreFromBackupsReport restoreFromBackups(const RestoreFromBackupsOptions &o,
                                            const std::function<void(const QString &)> &progress) {
    const auto say = [&](const QString &text) {
        if (progress)
            progress(text);
    };
    if (o.backupFolder.isEmpty() || !QFileInfo(o.backupFolder).isDir())
        throw Error(QStringLiteral("Yedek klasörü bulunamadı: %1").arg(native(o.backupFolder)));
    const QList<backup::Entry> registries = backup::listInstallation(o.backupFolder);
    if (registries.isEmpty()) {
        if (backup::list(o.backupFolder).isEmpty())
            throw Error(QStringLiteral("Yedek klasöründe hiç yedek yok: %1").arg(native(o.backupFolder)));
        throw Error(
            QStringLiteral("Yedek klasöründe şirket yedekleri var, ama kullanıcıları ve şirket listesini "
                           "taşıyan kurulum yedeği (Kurulum_....kurulum.fbk) yok: %1\nBir şirketin yedeği, "
                           "kurulmuş bir programda \"Veri Yedeği > Geri Yükle\" ile yeni şirket olarak geri "
                           "yüklenebilir.")
                .arg(native(o.backupFolder)));
    }
    refuseExisting(o);

    DatabaseSettings s;
    s.directory = o.dbDir;
    s.user = o.dbUser;
    s.password = o.dbPassword;
    const bool server = settings::isServerPath(o.dbDir);
    // mkpath makes missing parents too, so one call covers the data directory and Bos_Data inside
    // it. For a server path no local directory is made.
    if (!server && !QDir().mkpath(QDir(o.dbDir).filePath(QStringLiteral("Bos_Data"))))
        throw Error(QStringLiteral("Veri tabanı dizini oluşturulamadı: %1").arg(native(o.dbDir)));

    RestoreFromBackupsReport report;
    const backup::Entry &newest = registries.first();
    report.registryBackup = newest.path;
    const QString registry = settings::registryDatabaseName(o.dbDir);
    QStringList made;
    try {
        say(QStringLiteral("Kullanıcılar ve şirket listesi geri yükleniyor: %1").arg(native(newest.path)));
        try {
            backup::restoreDatabase(s, newest.path, registry, progress);
        } catch (const Error &e) {
            throw Error(QStringLiteral("Kurulum yedeği geri yüklenemedi: %1. %2")
                            .arg(QFileInfo(newest.path).fileName(), e.message()),
                        e.details());
        }
        made << registry;
        fb::Connection reg;
        reg.open(registry, s.user, s.password);
        QList<int> leftOut;
        // With companies A, B and C and no backup for B, A and C go to report.restored, while B
        // gets a sentence in report.leftOut and its ID in leftOut, so that unregister deletes that
        // one row.
        for (const Company &c : companiesOf(reg)) {
            const QList<backup::Entry> kept = backup::list(o.backupFolder, c.code);
            if (kept.isEmpty()) {
                report.leftOut << QStringLiteral("%1: yedek klasöründe bu şirketin yedeği yok.").arg(c.code);
                leftOut << c.id;
                continue;
            }
            // Taking the first entry as the newest relies on backup::list returning the newest
            // first.
            const QString file = kept.first().path;
            say(QStringLiteral("%1 şirketi geri yükleniyor: %2").arg(c.code, native(file)));
            try {
                backup::restoreNew(s, file, c.dataYol, progress);
                made << settings::companyDatabaseName(o.dbDir, c.dataYol);
                report.restored << c.code;
            } catch (const Error &e) {
                // An Error here costs this company alone; an exception of another type reaches the
                // outer catch and undoes the whole run.
                report.leftOut << QStringLiteral("%1: en yeni yedeği (%2) geri yüklenemedi. %3")
                                      .arg(c.code, QFileInfo(file).fileName(), e.message());
                leftOut << c.id;
            }
        }
        // Only companies whose database is whole stay registered.
        unregister(reg, leftOut);
        report.users = usersOf(reg);
        reg.close();

        const QString templ = settings::templateDatabaseName(o.dbDir);
        say(QStringLiteral("Boş şirket veri tabanı oluşturuluyor: %1").arg(native(templ)));
        installation::createTemplateDatabase(o.dbDir, o.dbUser, o.dbPassword);
        made << templ;
        // Last: until it is written the program does not take the folder for an installation.
        settings::writeDatabaseSettings(o.programDir, s);
    } catch (...) {
        // reg was declared inside the try, so it has been destroyed before its database is
        // removed.
        for (const QString &database : made)
            removeDatabase(s, database);
        throw;
    }
    say(QStringLiteral("Yedekten kurulum tamamlandı."));
    return report;
}

} // namespace lactora
