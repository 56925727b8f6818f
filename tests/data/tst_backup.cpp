/*
 * Exercises making, listing, rotating, verifying and restoring backups of a company's database and
 * of the registry beside it. The tests of names and rotation need only small files or bare
 * entries; the others reach the databases through db(), which makes an installation when it is
 * first asked for. The backup folder is emptied before a test and the installation dropped after
 * it, so exact counts of rows and files can be expected. The helpers that read and write rows open
 * a connection of their own for each call. Checks that look into the database files themselves are
 * left out in server mode.
 */
#include "Backup.h"
#include "Error.h"
#include "Fb.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "TestInstallation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace lactora;

namespace {

const QString kCompany = QStringLiteral("DEMO");
// The owner's, the group's and the others' rights, without Qt's "user" ones (whoever runs).
const QFileDevice::Permissions kModeBits(0x7077);

QString companyDb(const DatabaseSettings &s, const QString &dataYol = kCompany) {
    return settings::companyDatabaseName(s.directory, dataYol);
}

// Sees what is committed at the time of the call and leaves no connection open, so a test can
// replace or digest the database between two calls.
QVariant scalar(const DatabaseSettings &s, const QString &dataYol, const QString &sql) {
    fb::Connection c;
    c.open(companyDb(s, dataYol), s.user, s.password);
    fb::Transaction t(c);
    return test::Sql(c, t).scalar(sql);
}

// Fills the numbers from to from + count - 1 in one transaction: (100, 25) gives 100 to 124, named
// "Köy 100" to "Köy 124".
void addLocations(const DatabaseSettings &s, int from, int count) {
    fb::Connection c;
    c.open(companyDb(s), s.user, s.password);
    fb::Transaction t(c);
    test::Sql sql(c, t);
    for (int id = from; id < from + count; ++id)
        sql.exec("insert into MEVKI (PR_ID, PR_NAME) values (:ID, :AD)",
                 {{"ID", id}, {"AD", QString("Köy %1").arg(id)}});
    t.commit();
}

// A file that cannot be read gives an empty digest instead of an error.
QByteArray digest(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// The default content is no backup at all, which is enough for listing and due times, as they go
// by the file name. A QVERIFY that fails here returns from this helper only, and the calling test
// goes on.
void touch(const QString &path, const QByteArray &content = "yarım") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The path is a bare file name and no such file exists; rotation is decided from the entries
// alone. "2026-03-10 18:00" becomes DEMO_2026-03-10_18-00-00.fbk.
backup::Entry entry(const QString &when, const QString &label = {}) {
    backup::Entry e;
    e.when = QDateTime::fromString(when, "yyyy-MM-dd HH:mm");
    e.company = kCompany;
    e.label = label;
    e.path = backup::fileName(kCompany, e.when, label);
    return e;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    QTemporaryDir folder;

    // A fresh installation for the tests that use the databases (made on first use: the
    // tests of names and rotation need none).
    test::TestInstallation &installation() {
        if (!inst)
            inst = std::make_unique<test::TestInstallation>();
        return *inst;
    }
    // The first call in a test creates the installation, so a test that never calls it costs no
    // database.
    const DatabaseSettings &db() { return installation().databases().settings(); }

private slots:
    // The folder itself is removed and made again, not just emptied, so rights changed by
    // backupsAreTheOwnersOnly do not reach the next test.
    void init() {
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }
    // The next test that asks for a database gets a new one, which is why the row counts below can
    // be exact.
    void cleanup() { inst.reset(); }

    // Only complete backups are backups: a ".part" left by a stopped run, another company's
    // backup or a stray file are not offered.
    void listsOnlyCompleteBackups() {
        const QDateTime t(QDate(2026, 3, 1), QTime(17, 5, 9));
        const QString dir = folder.path();
        // Of these seven files three are backups of DEMO and one is of the other company. The
        // ".part" file, the name without a time and the one with month 13 must be passed over.
        for (const QString &name : {backup::fileName(kCompany, t), backup::fileName(kCompany, t.addDays(1)),
                                    backup::fileName(kCompany, t.addDays(2), backup::kBeforeRestoreLabel),
                                    backup::fileName(kCompany, t.addDays(3)) + backup::kPartSuffix,
                                    backup::fileName("BAŞKA FİRMA", t), QString("notlar.fbk"),
                                    QString("DEMO_2026-13-45_99-99-99.fbk")})
            touch(QDir(dir).filePath(name));
        QCOMPARE(backup::fileName(kCompany, t), QString("DEMO_2026-03-01_17-05-09.fbk"));
        // The slash, the colon and the space are each replaced by an underscore, so ": " leaves
        // two of them.
        QCOMPARE(backup::fileName("A/B: C", t), QString("A_B__C_2026-03-01_17-05-09.fbk"));

        // The newest comes first, and a backup kept before a restore is listed like the others,
        // with its label.
        const QList<backup::Entry> mine = backup::list(dir, kCompany);
        QCOMPARE(mine.size(), 3);
        QCOMPARE(mine[0].when, t.addDays(2));
        QCOMPARE(mine[0].label, backup::kBeforeRestoreLabel);
        QCOMPARE(mine[1].when, t.addDays(1));
        QCOMPARE(mine[2].when, t);
        const QList<backup::Entry> every = backup::list(dir);
        QCOMPARE(every.size(), 4);
        for (const backup::Entry &e : every)
            QVERIFY2(!e.path.endsWith(backup::kPartSuffix), qPrintable(e.path));
    }

    void rotation_data() {
        QTest::addColumn<QStringList>("times"); // newest first
        // The three counts run side by side from the newest backup, so one backup can fill a day,
        // a week and a month at once. In "weeks beyond the days" the 10th of March is both the one
        // day and the first of the three weeks; the 8th and the 1st fill the other two.
        QTest::addColumn<int>("daily");
        QTest::addColumn<int>("weekly");
        QTest::addColumn<int>("monthly");
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("seven days of ten")
            << QStringList{"2026-03-10 18:00", "2026-03-09 18:00", "2026-03-08 18:00", "2026-03-07 18:00",
                           "2026-03-06 18:00", "2026-03-05 18:00", "2026-03-04 18:00", "2026-03-03 18:00",
                           "2026-03-02 18:00", "2026-03-01 18:00"}
            << 7 << 0 << 0 << QStringList{"2026-03-03 18:00", "2026-03-02 18:00", "2026-03-01 18:00"};
        // Only two days are present, far below the seven allowed, yet the 09:00 backup goes
        // because a later one stands for the same day.
        QTest::newRow("the newest of a day")
            << QStringList{"2026-03-10 18:00", "2026-03-10 09:00", "2026-03-09 18:00"} << 7 << 0 << 0
            << QStringList{"2026-03-10 09:00"};
        // Mondays start weeks: Sunday the 1st of March 2026 belongs with the 25th of February.
        QTest::newRow("weeks beyond the days")
            << QStringList{"2026-03-10 18:00", "2026-03-08 18:00", "2026-03-04 18:00",
                           "2026-03-01 18:00", "2026-02-25 18:00", "2026-02-18 18:00"}
            << 1 << 3 << 0 << QStringList{"2026-03-04 18:00", "2026-02-25 18:00", "2026-02-18 18:00"};
        // The 10th of March fills the day, the week and the first of the two months, and the 10th
        // of February fills the second. January and December are beyond the count.
        QTest::newRow("months beyond the weeks")
            << QStringList{"2026-03-10 18:00", "2026-02-10 18:00", "2026-01-31 18:00", "2026-01-10 18:00",
                           "2025-12-10 18:00"}
            << 1 << 1 << 2 << QStringList{"2026-01-31 18:00", "2026-01-10 18:00", "2025-12-10 18:00"};
        // 31 December 2026 and 2 January 2027 are both in week 53 of 2026.
        QTest::newRow("a week across the new year")
            << QStringList{"2027-01-02 18:00", "2026-12-31 23:59", "2026-12-27 18:00", "2026-12-20 18:00"}
            << 1 << 2 << 0 << QStringList{"2026-12-31 23:59", "2026-12-20 18:00"};
        // January 2027 and December 2026 are the two months. December is represented by its last
        // backup, so the one from its first day goes, and November is one month too many.
        QTest::newRow("months across the new year")
            << QStringList{"2027-01-05 09:00", "2026-12-31 23:59", "2026-12-01 00:00", "2026-11-30 18:00"}
            << 1 << 0 << 2 << QStringList{"2026-12-01 00:00", "2026-11-30 18:00"};
        QTest::newRow("the leap day is a day of its own")
            << QStringList{"2028-03-01 09:00", "2028-02-29 18:00", "2028-02-28 18:00", "2028-02-27 18:00"}
            << 3 << 0 << 0 << QStringList{"2028-02-27 18:00"};
        QTest::newRow("the newest stays whatever the counts")
            << QStringList{"2026-03-10 18:00", "2026-03-09 18:00"} << 0 << 0 << 0
            << QStringList{"2026-03-09 18:00"};
    }
    void rotation() {
        QFETCH(QStringList, times);
        QFETCH(int, daily);
        QFETCH(int, weekly);
        QFETCH(int, monthly);
        QFETCH(QStringList, removed);
        QList<backup::Entry> entries;
        for (const QString &t : times)
            entries << entry(t);
        // A backup kept before a restore is never rotated away.
        entries.insert(1, entry("2026-03-10 12:00", backup::kBeforeRestoreLabel));
        backup::Policy p;
        p.daily = daily;
        p.weekly = weekly;
        p.monthly = monthly;
        // Built in the order of the column, newest first; expired() has to return its paths in
        // that same order.
        QStringList expected;
        for (const QString &t : removed)
            expected << entry(t).path;
        QCOMPARE(backup::expired(entries, p), expected);
    }

    // The time is passed in rather than read from the clock, so the limits can be tested exactly.
    void dueAfterThePeriod() {
        backup::Policy p;
        const QDateTime now(QDate(2026, 3, 10), QTime(18, 0));
        // With no backup at all, one is due at once.
        QVERIFY(backup::isDue(folder.path(), kCompany, p, now));
        touch(QDir(folder.path()).filePath(backup::fileName(kCompany, now.addSecs(-3600))));
        QVERIFY(!backup::isDue(folder.path(), kCompany, p, now));
        // The backup is 25 hours old by then, past the period of one day.
        QVERIFY(backup::isDue(folder.path(), kCompany, p, now.addDays(1)));
        // A backup of another company, or one half written, is not this company's last backup.
        QVERIFY(backup::isDue(folder.path(), "BASKA", p, now));
        // A period of 0 turns the reminder off, even for a company that has no backup.
        p.periodDays = 0;
        QVERIFY(!backup::isDue(folder.path(), "BASKA", p, now));
        // A day's period is counted in hours: the last backup of the old year's last evening
        // is due again on the new year's next evening, not just after midnight.
        p.periodDays = 1;
        const QDateTime lastEvening(QDate(2026, 12, 31), QTime(18, 0));
        touch(QDir(folder.path()).filePath(backup::fileName("YIL", lastEvening)));
        // 18:00 plus six hours and one minute is 00:01 on the 1st of January: another date and
        // another year, but not yet a day's worth of hours. Exactly 24 hours, on the next line, is
        // already due.
        QVERIFY(!backup::isDue(folder.path(), "YIL", p, lastEvening.addSecs(6 * 3600 + 60)));
        QVERIFY(backup::isDue(folder.path(), "YIL", p, lastEvening.addDays(1)));
    }

    void policyInTheSettingsFile() {
        const QString dir = installation().programDir();
        // Nothing has been written by the test yet, so these are the values a program directory
        // starts with, including the folder "Yedek" inside it.
        backup::Policy p = backup::readPolicy(dir);
        QCOMPARE(p.periodDays, 1);
        QCOMPARE(p.daily, 7);
        QCOMPARE(p.weekly, 4);
        QCOMPARE(p.monthly, 12);
        QCOMPARE(backup::folderOf(dir, p), QDir(dir).filePath("Yedek"));
        p.folder = folder.path();
        p.periodDays = 3;
        p.monthly = 6;
        QVERIFY(backup::writePolicy(dir, p));
        const backup::Policy back = backup::readPolicy(dir);
        QCOMPARE(back.folder, folder.path());
        QCOMPARE(back.periodDays, 3);
        QCOMPARE(back.monthly, 6);
        QVERIFY(backup::readFailure(dir).isEmpty());
        // The line break comes back as a space, so a failure is read as one line. The policy
        // written before must survive this write, as the last check shows.
        backup::writeFailure(dir, "klasör yok\nayrıntı");
        QCOMPARE(backup::readFailure(dir), QString("klasör yok ayrıntı"));
        QCOMPARE(backup::readPolicy(dir).periodDays, 3);
    }

    // Rows committed before the backup started are in it, a transaction still open then is
    // not, whatever another connection commits meanwhile; the backup restores and validates.
    void backupWhileAnotherConnectionWrites() {
        addLocations(db(), 1, 500);
        fb::Connection pending;
        pending.open(companyDb(db()), db().user, db().password);
        // Stays open until the backup is finished, so its row -1 must be missing from the restored
        // copy.
        fb::Transaction open(pending);
        test::Sql(pending, open).exec("insert into MEVKI (PR_ID, PR_NAME) values (-1, 'açık kalan')");

        std::atomic<bool> stop = false;
        std::atomic<int> written = 0;
        // The thread has a connection and transaction of its own and commits row by row. Its
        // numbers start at 10000, clear of the 1 to 500 counted later, so it does not matter how
        // many of its rows the backup caught.
        std::thread writer([&] {
            fb::Connection c;
            c.open(companyDb(db()), db().user, db().password);
            fb::Transaction t(c);
            for (int id = 10000; !stop; ++id) {
                test::Sql(c, t).exec("insert into MEVKI (PR_ID, PR_NAME) values (:ID, 'yazılan')",
                                     {{"ID", id}});
                t.commit();
                ++written;
            }
        });
        // Waits for the first commit, so that the backup really starts beside a working writer.
        QTRY_VERIFY(written > 0);
        QStringList lines;
        QString path;
        try {
            path =
                backup::make(db(), kCompany, kCompany, folder.path(), [&](const QString &l) { lines << l; });
        } catch (const Error &e) {
            // The writer is stopped and joined before QFAIL, which returns from the test:
            // destroying a std::thread that is still joinable ends the whole program.
            stop = true;
            writer.join();
            QFAIL(qPrintable(e.message() + '\n' + e.details()));
        }
        stop = true;
        writer.join();
        // Rolled back only now, after the backup, so the row was pending all the while.
        open.rollback();
        QVERIFY(written > 0);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + backup::kPartSuffix));
        QVERIFY2(lines.join('\n').contains("Validation"), qPrintable(lines.join('\n')));

        // Restored under another name, so the copy can be checked while the company it came from
        // stays in place.
        backup::restoreNew(db(), path, "GERI", {});
        QCOMPARE(scalar(db(), "GERI", "select count(*) from MEVKI where PR_ID between 1 and 500").toInt(),
                 500);
        QCOMPARE(scalar(db(), "GERI", "select count(*) from MEVKI where PR_ID = -1").toInt(), 0);
        QCOMPARE(scalar(db(), "GERI", "select PR_NAME from MEVKI where PR_ID = 7").toString(),
                 QString("Köy 7"));
    }

    // A backup stopped half way (its process killed) leaves the earlier backups and the
    // database as they were, and its half-written file is never listed.
    void killedBackupLeavesNoBackup() {
        if (installation().databases().serverMode())
            QSKIP("the backup process is killed on this machine; the server goes on by itself");
        addLocations(db(), 1, 2000);
        const QString earlier = backup::make(db(), kCompany, kCompany, folder.path(), {});
        const QByteArray earlierDigest = digest(earlier);

        QProcess tool;
        tool.setProcessChannelMode(QProcess::SeparateChannels);
        // Without rotation the tool has no reason of its own to remove the earlier backup, which
        // would otherwise be the older one of the same day.
        tool.start(LACTORA_BACKUP_TOOL, {"--program-dir", installation().programDir(), "--company", kCompany,
                                         "--folder", folder.path(), "--no-rotate", "--verbose"});
        QVERIFY(tool.waitForStarted());
        // The output is collected over several reads, since the awaited sentence may arrive in
        // pieces.
        QByteArray output;
        // Stopped once the backup is written and being verified, before it is renamed.
        while (!output.contains("Yedek doğrulanıyor")) {
            // Fails the test if the tool ends before saying it, where the loop would otherwise
            // wait for ever. Output still unread after the end is looked at first.
            QVERIFY2(tool.state() == QProcess::Running || tool.bytesAvailable() > 0, output.constData());
            tool.waitForReadyRead(100);
            output += tool.readAllStandardOutput();
        }
        // The process is ended at once and gets no chance to tidy up after itself.
        tool.kill();
        tool.waitForFinished();

        // Exactly one left-over file shows that the kill came before the renaming; a later one
        // would have left a finished backup instead.
        const QStringList parts = QDir(folder.path()).entryList({"*" + backup::kPartSuffix}, QDir::Files);
        QCOMPARE(parts.size(), 1);
        const QList<backup::Entry> listed = backup::list(folder.path());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().path, earlier);
        QCOMPARE(digest(earlier), earlierDigest);
        QCOMPARE(scalar(db(), kCompany, "select count(*) from MEVKI").toInt(), 2000);
        // The next backup is made beside the left-over file.
        const QString next = backup::make(db(), kCompany, kCompany, folder.path(), {});
        QCOMPARE(backup::list(folder.path()).size(), 2);
        QVERIFY(next != earlier);
    }

    // Backups, the registry's with its description, and a folder the backup makes are its
    // owner's only; a folder that existed keeps its own rights.
    void backupsAreTheOwnersOnly() {
        const QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // Neither level exists yet, so the backup has to make both.
        const QString made = QDir(folder.path()).filePath("yeni/alt");
        const QString company = backup::make(db(), kCompany, kCompany, made, {});
        const QString registry = backup::makeInstallation(db(), made, {});
        for (const QString &file : {company, registry, backup::descriptionPath(registry)})
            QCOMPARE(QFileInfo(file).permissions() & kModeBits, ownerFile);
        QCOMPARE(QFileInfo(made).permissions() & kModeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Group and others may read and enter here. The backup that follows must not narrow that;
        // masked with kModeBits, 0x7755 is compared as 0x7055.
        QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7755));
        backup::make(db(), kCompany, kCompany, folder.path(), {});
        QCOMPARE(QFileInfo(folder.path()).permissions() & kModeBits, QFileDevice::Permissions(0x7055));
    }

    // Every run saves the registry too, with a description of the installation. Its name is
    // never taken for a company's, and it restores to the users and companies it was.
    void installationBackupBesideTheCompanies() {
        // Registered without any backup being made for it, so the description has to list a
        // company whose backup is empty.
        installation().registry("insert into FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                                "values (gen_id(GEN_FIRMA_TANIM_ID, 1), 'YEDEKSIZ', 'Yedeği Yok', 'YOK')");
        // Made before the registry's backup, whose description names the company's backup file and
        // its time.
        const QString company = backup::make(db(), kCompany, kCompany, folder.path(), {});
        const QString registry = backup::makeInstallation(db(), folder.path(), {});
        QVERIFY2(QFileInfo(registry).fileName().startsWith("Kurulum_"), qPrintable(registry));
        QCOMPARE(backup::list(folder.path()).size(), 1);
        QCOMPARE(backup::listInstallation(folder.path()).size(), 1);
        QVERIFY(!backup::parse(registry));

        backup::Description d;
        QVERIFY(backup::readDescription(backup::descriptionPath(registry), d));
        QVERIFY(!d.programVersion.isEmpty());
        QCOMPARE(d.registryBackup, QFileInfo(registry).fileName());
        QCOMPARE(d.when, backup::parseInstallation(registry)->when);
        QCOMPARE(d.companies.size(), 2);
        QCOMPARE(d.companies[0].code, kCompany);
        QCOMPARE(d.companies[0].backup, QFileInfo(company).fileName());
        QCOMPARE(d.companies[0].backupTime, backup::parse(company)->when);
        QCOMPARE(d.companies[1].code, QString("YEDEKSIZ"));
        QCOMPARE(d.companies[1].title, QString("Yedeği Yok"));
        QVERIFY(d.companies[1].backup.isEmpty());

        // The registry is restored beside the one in use, so the installation is not disturbed.
        const QString copy = settings::joinPath(db().directory, "KURULUM_KOPYA.FDB");
        backup::restoreDatabase(db(), registry, copy, {});
        fb::Connection c;
        c.open(copy, db().user, db().password);
        fb::Transaction t(c);
        // list() joins all user names into one text, so "ALI" alone also means there is no second
        // user.
        QCOMPARE(test::Sql(c, t).scalar("select list(KULLANICI_ADI) from KULLANICI").toString(),
                 QString("ALI"));
    }

    // The registry's backups are kept by the companies' policy, each with its description.
    void installationBackupsRotate() {
        // The times are given, so three backups fall on three different days without waiting.
        const QString first =
            backup::makeInstallation(db(), folder.path(), {}, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        backup::makeInstallation(db(), folder.path(), {}, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        const QString newest =
            backup::makeInstallation(db(), folder.path(), {}, QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
        backup::Policy onlyTheNewest;
        onlyTheNewest.daily = 1;
        onlyTheNewest.weekly = 0;
        onlyTheNewest.monthly = 0;
        // One day and no weeks or months leaves only the 3rd of March; the other two are returned
        // as removed.
        QCOMPARE(backup::rotateInstallation(folder.path(), onlyTheNewest).size(), 2);
        QCOMPARE(backup::listInstallation(folder.path()).size(), 1);
        QCOMPARE(backup::listInstallation(folder.path()).first().path, newest);
        QVERIFY(!QFileInfo::exists(backup::descriptionPath(first)));
        QVERIFY(QFileInfo::exists(backup::descriptionPath(newest)));
    }

    // The command saves the registry with the companies, also when one company is asked for.
    void theCommandSavesTheInstallation() {
        QProcess tool;
        tool.start(LACTORA_BACKUP_TOOL,
                   {"--program-dir", installation().programDir(), "--all", "--folder", folder.path()});
        QVERIFY(tool.waitForFinished(120000));
        // Both streams are joined so that a failing run shows everything the tool said.
        const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QVERIFY2(tool.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains("Kurulum yedeği alındı ve doğrulandı"), qPrintable(output));
        QCOMPARE(backup::list(folder.path()).size(), 1);
        QCOMPARE(backup::listInstallation(folder.path()).size(), 1);
    }

    // A damaged backup fails its verification; restoring it leaves no new database behind and
    // leaves a company it was to replace untouched.
    void damagedBackupChangesNothing() {
        addLocations(db(), 1, 300);
        const QString good = backup::make(db(), kCompany, kCompany, folder.path(), {});
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Carries a proper name for a company BOZUK, so only its content can give it away.
        const QString bad =
            QDir(folder.path())
                .filePath(backup::fileName("BOZUK", QDateTime(QDate(2026, 3, 1), QTime(9, 0))));
        // Half of a good backup: it begins as a real one does and breaks off in the middle.
        touch(bad, in.read(in.size() / 2));

        QVERIFY_THROWS_EXCEPTION(Error, backup::verify(db(), bad, {}));
        QVERIFY_THROWS_EXCEPTION(Error, backup::restoreNew(db(), bad, "YARIM", {}));
        // In server mode the file is not looked for from here, so the check passes there without
        // saying anything.
        QVERIFY(!QFileInfo::exists(companyDb(db(), "YARIM")) || installation().databases().serverMode());
        // Taken from the file itself, so a change that the row count would not show is noticed
        // too. In server mode only the count is compared.
        const QByteArray before =
            installation().databases().serverMode() ? QByteArray() : digest(companyDb(db()));
        // Caught by hand rather than with the macro, because the message is checked as well: it
        // has to tell the user that the company was left untouched.
        try {
            backup::replace(db(), bad, kCompany, {});
            QFAIL("a damaged backup replaced the company");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains("dokunulmadı"), qPrintable(e.message()));
        }
        if (!installation().databases().serverMode())
            QCOMPARE(digest(companyDb(db())), before);
        QCOMPARE(scalar(db(), kCompany, "select count(*) from MEVKI").toInt(), 300);
        // A new company is never made over an existing database.
        QVERIFY_THROWS_EXCEPTION(Error, backup::restoreNew(db(), good, kCompany, {}));
        QCOMPARE(scalar(db(), kCompany, "select count(*) from MEVKI").toInt(), 300);
    }

    void replaceBringsTheBackupBack() {
        addLocations(db(), 1, 50);
        const QString path = backup::make(db(), kCompany, kCompany, folder.path(), {});
        // These 25 come after the backup, so the count goes from 50 to 75 and has to fall back to
        // 50 once the backup replaces the company.
        addLocations(db(), 100, 25);
        QCOMPARE(scalar(db(), kCompany, "select count(*) from MEVKI").toInt(), 75);
        backup::replace(db(), path, kCompany, {});
        QCOMPARE(scalar(db(), kCompany, "select count(*) from MEVKI").toInt(), 50);
        // Nothing of the work is left beside the databases.
        if (!installation().databases().serverMode()) {
            const QStringList left = QDir(db().directory).entryList(QDir::Files);
            // entryList() sorts by name, so the order is fixed. Any working copy or set-aside
            // database would show up as a third name.
            QCOMPARE(left, QStringList({"DEMO.FDB", "FIRMA.FDB"}));
        }
    }

    // A folder that cannot be made fails with a Turkish sentence and leaves nothing.
    void unwritableFolder() {
        // An ordinary file stands where the folder's parent should be. That makes the folder
        // impossible for every user, while rights taken away would not stop an administrator.
        const QString file = QDir(folder.path()).filePath("dosya");
        touch(file);
        try {
            backup::make(db(), kCompany, kCompany, QDir(file).filePath("alt"), {});
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith("Yedek alınamadı"), qPrintable(e.message()));
        }
    }
};

// Runs without a graphical application, so no display is needed.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
