// A new computer from the backup folder alone: the installation built again by the setup
// tool from the backups every run writes, and what it refuses.
#include "BackedUpInstallation.h"
#include "Backup.h"
#include "Error.h"
#include "Fb.h"
#include "Installation.h"
#include "PasswordHash.h"
#include "RestoreFromBackups.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QtTest>

using namespace lactora;

namespace {
// Copies the files directly in the folder, not its subfolders. QFile::copy() refuses to overwrite,
// so the target must be new. A failed QVERIFY here leaves only this helper, though the test is
// still marked as failed.
void copyFolder(const QString &from, const QString &to) {
    QDir().mkpath(to);
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(f.absoluteFilePath(), QDir(to).filePath(f.fileName())));
}

// Cuts a backup to its first half, 1000 bytes to 500, so that the file is still there but
// incomplete. ReadWrite is needed because WriteOnly would empty the file on opening, before its
// size is read.
void truncate(const QString &path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.resize(f.size() / 2));
}
} // namespace

// Makes one backed-up installation for the whole run and restores it into new directories, test by
// test. The first test goes through the setup program; the others call restoreFromBackups()
// directly to see its report or its error. checkInstallation() then compares a rebuilt
// installation with what was recorded in old.
class TestRestoreFromBackups : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    // Shared by the tests, so its backup folder must stay as it was made; a test that damages
    // something works on folderCopy().
    test::BackedUpInstallation old;
    // Counted up by both folderCopy() and options(), so no directory name comes twice: a first
    // copy is kopya-1 and the options after it use yeni-program-2 and yeni-veri-2.
    int fresh = 0;

    // The same account as before with another directory, which is all that a fingerprint of the
    // new place needs.
    DatabaseSettings restored(const QString &dbDir) const {
        DatabaseSettings s = dbs.settings();
        s.directory = dbDir;
        return s;
    }
    // Connects anew for each question, so it reads what is committed in the database and holds
    // nothing open afterwards.
    QVariant scalar(const QString &db, const QString &sql) {
        fb::Connection c;
        c.open(db, dbs.settings().user, dbs.settings().password);
        fb::Transaction t(c);
        return test::Sql(c, t).scalar(sql);
    }
    bool exists(const QString &db) {
        return installation::databaseExists(db, dbs.settings().user, dbs.settings().password);
    }
    // A copy of the backup folder, for a test to damage.
    QString folderCopy() {
        const QString to = QDir(dbs.localDir()).filePath(QStringLiteral("kopya-%1").arg(++fresh));
        copyFolder(old.backupFolder, to);
        return to;
    }
    // Describes a restore to a place not used before. The program directory is only named here,
    // not created.
    RestoreFromBackupsOptions options(const QString &folder) {
        RestoreFromBackupsOptions o;
        ++fresh;
        o.programDir = QDir(dbs.localDir()).filePath(QStringLiteral("yeni-program-%1").arg(fresh));
        o.dbDir = dbs.freshDirectory(QStringLiteral("yeni-veri-%1").arg(fresh));
        o.backupFolder = folder;
        o.dbUser = dbs.settings().user;
        o.dbPassword = dbs.settings().password;
        return o;
    }
    // The registered companies and the users who can log in, each with their password.
    void checkInstallation(const RestoreFromBackupsOptions &o, const QStringList &companies) {
        // Read back from the new program directory, which shows that the restore wrote the
        // settings file and pointed it at the new databases.
        const DatabaseSettings s = settings::readDatabaseSettings(o.programDir);
        QCOMPARE(s.directory, o.dbDir);
        const QString registry = settings::registryDatabaseName(o.dbDir);
        // The codes are compared as one string, so companies must be given in the order the
        // database sorts them, and a company too many fails as well as one missing.
        QCOMPARE(scalar(registry, "select list(FIRMA_KODU, ',') from (select FIRMA_KODU from FIRMA_TANIM "
                                  "order by FIRMA_KODU)")
                     .toString(),
                 companies.join(','));
        // Goes through the users of the old installation whatever companies were restored: leaving
        // out a company must not cost a user or a password.
        for (auto it = old.passwords.cbegin(); it != old.passwords.cend(); ++it) {
            const QString hash =
                scalar(registry,
                       QStringLiteral("select SIFRE from KULLANICI where KULLANICI_ADI = '%1'").arg(it.key()))
                    .toString();
            QVERIFY2(verifyPassword(hash, it.value()), qPrintable(it.key()));
        }
        // The fingerprint taken from the restored database must equal the one recorded for the
        // original, under the same database name in the new directory.
        for (const QString &code : companies)
            QCOMPARE(test::companyFingerprint(restored(o.dbDir), old.dataYol[code]), old.fingerprints[code]);
        // New companies are made from the template.
        QCOMPARE(scalar(settings::templateDatabaseName(o.dbDir), "select count(*) from TANIMLAR").toInt(), 1);
    }

private slots:
    void initTestCase() {
        try {
            old = test::BackedUpInstallation::make(dbs.localDir(), dbs.freshDirectory("eski-veri"),
                                                   dbs.settings().user, dbs.settings().password);
        } catch (const Error &e) {
            // Turns the exception into a test failure with its details. When initTestCase() fails,
            // QtTest runs none of the tests, which would have nothing to restore.
            QFAIL(qPrintable(e.message() + '\n' + e.details()));
        }
        // Later checks look up companies by code in these maps, so an incomplete setup stops here.
        QCOMPARE(old.fingerprints.size(), 2);
    }

    void theCommandBuildsTheInstallationAgain() {
        RestoreFromBackupsOptions o = options(old.backupFolder);
        QProcess tool;
        QStringList args{"--program-dir", o.programDir,     "--db-dir",
                         o.dbDir,         "--from-backups", o.backupFolder};
        // Only a server run tells the tool to read the password from standard input.
        if (dbs.serverMode())
            args << "--db-password-stdin";
        tool.start(QDir(QCoreApplication::applicationDirPath()).filePath("../bin/lactora-setup"), args);
        QVERIFY(tool.waitForStarted());
        // One line, and then the channel is closed, so the tool meets the end of input instead of
        // waiting for more.
        tool.write(o.dbPassword.toUtf8() + '\n');
        tool.closeWriteChannel();
        // Up to five minutes for the whole restore.
        QVERIFY(tool.waitForFinished(300000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        // The tool's output serves as the failure message, as its exit code alone would not tell
        // what went wrong.
        QVERIFY2(tool.exitCode() == 0, qPrintable(output));
        // Names with Turkish letters must come through the tool's output intact when read as
        // UTF-8.
        QVERIFY2(output.contains("Kurulum tamam") && output.contains("AYŞE") && output.contains("ÇİĞDEM"),
                 qPrintable(output));
        checkInstallation(o, {"DEMO", "SÜT"});
    }

    // A company whose newest backup does not restore is named and left out; the others stand.
    void aDamagedCompanyIsLeftOut() {
        const QString folder = folderCopy();
        // The registry backup stays whole, so the restore still learns of this company and has to
        // report it.
        truncate(backup::list(folder, "SÜT").first().path);
        const RestoreFromBackupsOptions o = options(folder);
        const RestoreFromBackupsReport report = restoreFromBackups(o);
        QCOMPARE(report.restored, QStringList{"DEMO"});
        QCOMPARE(report.leftOut.size(), 1);
        QVERIFY2(report.leftOut.first().startsWith("SÜT: en yeni yedeği"),
                 qPrintable(report.leftOut.first()));
        // The company left out must also be gone from the registry's list, or users could pick one
        // that has no database.
        checkInstallation(o, {"DEMO"});
        // The failed attempt may not leave a partly restored database behind.
        QVERIFY(!exists(settings::companyDatabaseName(o.dbDir, old.dataYol["SÜT"])));
    }

    void aCompanyWithoutBackupIsLeftOut() {
        const QString folder = folderCopy();
        // The expected report says that the company has no backup at all, so this has to be its
        // only one.
        QVERIFY(QFile::remove(backup::list(folder, "DEMO").first().path));
        const RestoreFromBackupsOptions o = options(folder);
        const RestoreFromBackupsReport report = restoreFromBackups(o);
        QCOMPARE(report.leftOut, QStringList{"DEMO: yedek klasöründe bu şirketin yedeği yok."});
        checkInstallation(o, {"SÜT"});
    }

    // Refused with a Turkish sentence, and nothing is left of the attempt.
    void refusals_data() {
        // The damage word selects what refusals() breaks; the message is a part of the sentence
        // the error must contain.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty folder") << "empty"
                                      << "Yedek klasöründe hiç yedek yok";
        QTest::newRow("no registry backup") << "no registry"
                                            << "kurulum yedeği (Kurulum_....kurulum.fbk) yok";
        QTest::newRow("damaged registry backup") << "damaged registry"
                                                 << "Kurulum yedeği geri yüklenemedi";
        QTest::newRow("no such folder") << "missing"
                                        << "Yedek klasörü bulunamadı";
        QTest::newRow("installation there") << "installed"
                                            << "Veri klasöründe zaten bir kurulum var";
    }
    void refusals() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QString folder = folderCopy();
        if (damage == "empty") {
            // This removes the folder itself too, so it is made again: an empty folder and a
            // missing one are separate cases.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        } else if (damage == "no registry") {
            // The company backups remain, which sets this case apart from the empty folder.
            for (const backup::Entry &e : backup::listInstallation(folder))
                QVERIFY(QFile::remove(e.path));
        } else if (damage == "damaged registry") {
            truncate(backup::listInstallation(folder).first().path);
        } else if (damage == "missing") {
            // A path inside the copy that was never created.
            folder += "/yok";
        }
        // Taken after the damage, because the missing case changes the folder's path.
        RestoreFromBackupsOptions o = options(folder);
        if (damage == "installed") {
            InstallOptions other;
            // The other installation shares the database directory but has a program directory of
            // its own, so the settings file checked below can only come from the refused restore.
            other.programDir = o.programDir + "-baska";
            other.dbDir = o.dbDir;
            other.dbUser = o.dbUser;
            other.dbPassword = o.dbPassword;
            other.user = "ALİ";
            other.password = "x";
            install(other);
        }
        try {
            restoreFromBackups(o);
            // Reached only if the restore went through without an error.
            QFAIL("not refused");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // Holds for each refusal: a settings file would make the program directory look installed.
        QVERIFY(!QFileInfo::exists(settings::dbSettingsPath(o.programDir)));
        // In the installed case the databases found there belong to the other installation and
        // rightly exist.
        if (damage != "installed") {
            QVERIFY(!exists(settings::registryDatabaseName(o.dbDir)));
            QVERIFY(!exists(settings::templateDatabaseName(o.dbDir)));
            // Iterating a QMap gives its values, here the database names rather than the company
            // codes.
            for (const QString &dataYol : old.dataYol)
                QVERIFY(!exists(settings::companyDatabaseName(o.dbDir, dataYol)));
        }
    }
};

// Runs without a display, yet with the application object that applicationDirPath() needs to find
// the setup program.
QTEST_GUILESS_MAIN(TestRestoreFromBackups)
#include "tst_restore_from_backups.moc"
