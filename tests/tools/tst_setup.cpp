#include "Error.h"
#include "Fb.h"
#include "Installation.h"
#include "PasswordHash.h"
#include "RememberedPassword.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QtTest>

using namespace lactora;

class TestSetup : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;

    QVariant scalar(const QString &db, const QString &sql) {
        fb::Connection c;
        c.open(db, dbs.settings().user, dbs.settings().password);
        fb::Transaction t(c);
        return test::Sql(c, t).scalar(sql);
    }
    InstallOptions options(const QString &prog) {
        InstallOptions o;
        o.programDir = QDir(dbs.localDir()).filePath(prog);
        o.dbDir = dbs.settings().directory;
        o.dbUser = dbs.settings().user;
        o.dbPassword = dbs.settings().password;
        o.user = "YÖNETİCİ";
        o.password = "Gizli Şifre 1";
        return o;
    }

private slots:
    void initTestCase() {
        if (dbs.serverMode()) {
            // On a server the administrator makes the template's directory, writable by it.
            const QString dir = dbs.settings().directory.section(u':', 1) + "/Bos_Data";
            QVERIFY(QDir().mkpath(dir));
            QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
        }
    }

    void installationWithDemoCompany() {
        InstallOptions o = options("prog");
        o.demo = true;
        QStringList progress;
        const InstallReport report = install(o, [&](const QString &s) { progress << s; });
        QVERIFY(report.skipped.isEmpty());
        QVERIFY(report.userCreated);
        QCOMPARE(report.created.size(), 4);
        QVERIFY(!progress.isEmpty());

        const DatabaseSettings s = settings::readDatabaseSettings(o.programDir);
        QCOMPARE(s.directory, o.dbDir);
        const QString registry = settings::registryDatabaseName(s.directory);
        const QString hash =
            scalar(registry, "select SIFRE from KULLANICI where KULLANICI_ADI = 'YÖNETİCİ'").toString();
        QVERIFY(isPasswordHash(hash));
        QVERIFY(verifyPassword(hash, "Gizli Şifre 1"));
        QCOMPARE(scalar(registry, "select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'DEMO'").toString(),
                 QString("DEMO"));

        const QString templ = settings::templateDatabaseName(s.directory);
        QCOMPARE(scalar(templ, "select count(*) from TANIMLAR").toInt(), 1);
        QCOMPARE(scalar(templ, "select PARA_ONDALIK from TANIMLAR").toInt(), 2);
        QCOMPARE(scalar(templ, "select count(*) from ALIS").toInt(), 0);

        const QString demo = settings::companyDatabaseName(s.directory, "DEMO");
        QCOMPARE(scalar(demo, "select count(*) from CARI_KART").toInt(), 50);
        QVERIFY(scalar(demo, "select count(*) from ALIS where ISLEM = 1").toInt() > 1000);
        QVERIFY(scalar(demo, "select count(*) from ALIS where ISLEM = 2").toInt() > 0);
        QVERIFY(scalar(demo, "select count(*) from SATIS where ISLEM = 1").toInt() > 0);
        QVERIFY(scalar(demo, "select count(*) from SATIS where ISLEM = 2").toInt() > 0);
        QVERIFY(scalar(demo, "select count(*) from MEVKI where PR_PARENT <> -1").toInt() > 0);
        QCOMPARE(
            scalar(demo, "select count(*) from STOK_KART where STOK_ADI in ('İNEK SÜTÜ', 'KEÇİ SÜTÜ', 'YEM')")
                .toInt(),
            3);
        // The demo's login is remembered for the first start.
        const auto remembered = settings::readRememberedLogin(o.programDir);
        QCOMPARE(remembered.remember, QString("True"));
        QCOMPARE(remembered.company, QString("DEMO"));
        QCOMPARE(remembered.password, o.password);
        // Every purchase was computed by the database.
        QCOMPARE(scalar(demo, "select count(*) from ALIS where ISLEM = 1 and GENEL_TOPLAM is null").toInt(),
                 0);
    }

    void aSecondRunReplacesNothing() {
        InstallOptions o = options("prog");
        o.demo = true;
        o.password = "başka";
        const QString demo = settings::companyDatabaseName(o.dbDir, "DEMO");
        const int before = scalar(demo, "select count(*) from ALIS").toInt();
        const InstallReport report = install(o);
        QCOMPARE(report.skipped.size(), 4);
        for (const QString &s : report.skipped)
            QVERIFY2(s.contains("zaten var"), qPrintable(s));
        QVERIFY(report.created.isEmpty());
        QVERIFY(!report.userCreated);
        QCOMPARE(report.userExists, std::optional<bool>(true));
        QCOMPARE(scalar(demo, "select count(*) from ALIS").toInt(), before);
        const QString hash =
            scalar(settings::registryDatabaseName(o.dbDir), "select SIFRE from KULLANICI").toString();
        QVERIFY(verifyPassword(hash, "Gizli Şifre 1"));
    }

    void emptyUserOrPasswordIsRefused() {
        InstallOptions o = options("prog2");
        o.password.clear();
        QVERIFY_THROWS_EXCEPTION(Error, install(o));
        o = options("prog2");
        o.user.clear();
        QVERIFY_THROWS_EXCEPTION(Error, install(o));
    }

    void toolReadsThePasswordFromStandardInput() {
        if (dbs.serverMode())
            QSKIP("the tool is exercised with the embedded engine");
        const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath("../bin/lactora-setup");
        QVERIFY(QFileInfo::exists(tool));
        const QString prog = QDir(dbs.localDir()).filePath("toolprog");
        const QString data = QDir(dbs.localDir()).filePath("tooldata");
        QProcess p;
        p.start(tool, {"--program-dir", prog, "--db-dir", data, "--user", "ali"});
        QVERIFY(p.waitForStarted());
        p.write("Parola9\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString hash =
            scalar(QDir(data).filePath("FIRMA.FDB"), "select SIFRE from KULLANICI").toString();
        QVERIFY(verifyPassword(hash, "Parola9"));
        // Missing arguments: usage and a non-zero exit.
        p.start(tool, {"--program-dir", prog});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
    }

    void toolRunAgainSaysTheUserWasNotCreated_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("says");
        QTest::newRow("another user") << "veli"
                                      << "Bu adla bir kullanıcı orada yok";
        QTest::newRow("the same user") << "ali"
                                       << "Bu adla bir kullanıcı orada zaten var; şifresi değiştirilmedi.";
    }
    void toolRunAgainSaysTheUserWasNotCreated() {
        QFETCH(QString, user);
        QFETCH(QString, says);
        if (dbs.serverMode())
            QSKIP("the tool is exercised with the embedded engine");
        const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath("../bin/lactora-setup");
        const QString prog = QDir(dbs.localDir()).filePath("againprog");
        const QString data = QDir(dbs.localDir()).filePath("againdata");
        auto run = [&](const QString &name, QProcess &p) {
            p.start(tool, {"--program-dir", prog, "--db-dir", data, "--user", name});
            p.write("Parola9\n");
            p.closeWriteChannel();
            return p.waitForFinished(60000);
        };
        if (!QFileInfo::exists(QDir(data).filePath("FIRMA.FDB"))) {
            QProcess first;
            QVERIFY(run("ali", first));
            QCOMPARE(first.exitCode(), 0);
        }
        const QString registry = QDir(data).filePath("FIRMA.FDB");
        const QString hashBefore =
            scalar(registry, "select SIFRE from KULLANICI where KULLANICI_ADI = 'ali'").toString();

        QProcess p;
        QVERIFY(run(user, p));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(!out.contains("Kurulum tamam"), qPrintable(out));
        // The files it left alone are named, as on any run.
        QCOMPARE(out.count("zaten var; üzerine yazılmadı."), 3);
        QVERIFY2(err.startsWith(QString("Hata: Kullanıcı %1 oluşturulmadı: firma veri tabanı %2 zaten vardı")
                                    .arg(user, QDir::toNativeSeparators(registry))),
                 qPrintable(err));
        QVERIFY2(err.contains(says), qPrintable(err));
        QVERIFY2(err.contains("Hiçbir şey oluşturulmadı."), qPrintable(err));
        QCOMPARE(scalar(registry, "select count(*) from KULLANICI").toInt(), 1);
        QCOMPARE(scalar(registry, "select SIFRE from KULLANICI where KULLANICI_ADI = 'ali'").toString(),
                 hashBefore);
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
