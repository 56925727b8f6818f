/*
 * Installs into scratch directories, partly by calling install() directly and partly by running
 * the lactora-setup program, then opens the resulting databases and settings files to see what was
 * really stored. The direct tests come first and build on each other: the second run needs the
 * databases the first one left. The tests of the program use directories of their own, feed
 * passwords through standard input and judge exit code, messages and files. Everything runs
 * against either the embedded engine or a server, as the shared TestDatabases object decides;
 * tests that make sense for only one of them skip themselves.
 */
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

// Qt Test runs the slots in the order they are declared, and one object serves them all, so dbs
// and its directories last for the whole run. Moving installationWithDemoCompany below
// aSecondRunReplacesNothing would break both.
class TestSetup : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;

    // Opens a connection of its own for each query, so it sees only what the installer has
    // committed. The transaction is declared after the connection and therefore ends before it.
    QVariant scalar(const QString &db, const QString &sql) {
        fb::Connection c;
        c.open(db, dbs.settings().user, dbs.settings().password);
        fb::Transaction t(c);
        return test::Sql(c, t).scalar(sql);
    }
    QString tool() const {
        return QDir(QCoreApplication::applicationDirPath()).filePath("../bin/lactora-setup");
    }
    // Runs the tool with `input` on its standard input.
    static bool runTool(QProcess &p, const QString &tool, const QStringList &args, const QByteArray &input) {
        p.start(tool, args);
        // A program that cannot be started gives false here, before anything is written to it. A
        // true result only means that it ended in time; callers check the exit code themselves.
        if (!p.waitForStarted())
            return false;
        p.write(input);
        // End of input has to follow the text, or a tool still reading would wait until the
        // timeout.
        p.closeWriteChannel();
        return p.waitForFinished(120000);
    }
    QString freshDbDir(const QString &name) { return dbs.freshDirectory(name); }
    // The same prog name gives the same program directory, and the database directory is the
    // shared one, so two calls with "prog" describe the same installation. The Turkish letters and
    // the spaces in user and password are there to catch encoding and trimming mistakes.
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
            // Qt's permission bits are hexadecimal digits for owner, user, group and other, so
            // 0x7777 gives read, write and execute to all of them. The server process may run
            // under another account than the test.
            QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
        }
    }

    void installationWithDemoCompany() {
        InstallOptions o = options("prog");
        o.demo = true;
        QStringList progress;
        // The second argument receives progress lines as the installation goes on; the test only
        // asks that there were some.
        const InstallReport report = install(o, [&](const QString &s) { progress << s; });
        QVERIFY(report.skipped.isEmpty());
        QVERIFY(report.userCreated);
        // Four with the demo company; the tool's run without it, further down, deals with three.
        QCOMPARE(report.created.size(), 4);
        QVERIFY(!progress.isEmpty());

        const DatabaseSettings s = settings::readDatabaseSettings(o.programDir);
        QCOMPARE(s.directory, o.dbDir);
        const QString registry = settings::registryDatabaseName(s.directory);
        // Looking the user up by name also proves that the Turkish capitals reached the database
        // intact. Only a hash may be stored, so the password is checked through verifyPassword and
        // not by comparison.
        const QString hash =
            scalar(registry, "select SIFRE from KULLANICI where KULLANICI_ADI = 'YÖNETİCİ'").toString();
        QVERIFY(isPasswordHash(hash));
        QVERIFY(verifyPassword(hash, "Gizli Şifre 1"));
        QCOMPARE(scalar(registry, "select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'DEMO'").toString(),
                 QString("DEMO"));

        const QString templ = settings::templateDatabaseName(s.directory);
        // New companies are made from the template, so it must hold exactly one definitions row
        // and no business records.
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
        // One row for each of the three names: a missing or doubled product changes the count.
        QCOMPARE(
            scalar(demo, "select count(*) from STOK_KART where STOK_ADI in ('İNEK SÜTÜ', 'KEÇİ SÜTÜ', 'YEM')")
                .toInt(),
            3);
        // The demo's login is remembered for the first start.
        const auto remembered = settings::readRememberedLogin(o.programDir);
        // The flag is stored as text, so it is compared with the word and not with a boolean.
        QCOMPARE(remembered.remember, QString("True"));
        QCOMPARE(remembered.company, QString("DEMO"));
        QCOMPARE(remembered.password, o.password);
        // Every purchase was computed by the database.
        QCOMPARE(scalar(demo, "select count(*) from ALIS where ISLEM = 1 and GENEL_TOPLAM is null").toInt(),
                 0);
    }

    // Repeats the installation into the same program and database directories. All four databases
    // are already there, so each must be reported as skipped and none as created.
    void aSecondRunReplacesNothing() {
        InstallOptions o = options("prog");
        o.demo = true;
        // A different password than the first run's: if the second run changed the stored hash,
        // the check against the old password at the end would fail.
        o.password = "başka";
        const QString demo = settings::companyDatabaseName(o.dbDir, "DEMO");
        const int before = scalar(demo, "select count(*) from ALIS").toInt();
        const InstallReport report = install(o);
        QCOMPARE(report.skipped.size(), 4);
        for (const QString &s : report.skipped)
            QVERIFY2(s.contains("zaten var"), qPrintable(s));
        QVERIFY(report.created.isEmpty());
        QVERIFY(!report.userCreated);
        // The report's value is optional, so the comparison fails both when the user was not found
        // and when the question was not answered at all.
        QCOMPARE(report.userExists, std::optional<bool>(true));
        // The purchases are counted before and after, so demo data loaded a second time would
        // show.
        QCOMPARE(scalar(demo, "select count(*) from ALIS").toInt(), before);
        const QString hash =
            scalar(settings::registryDatabaseName(o.dbDir), "select SIFRE from KULLANICI").toString();
        QVERIFY(verifyPassword(hash, "Gizli Şifre 1"));
    }

    void emptyUserOrPasswordIsRefused() {
        InstallOptions o = options("prog2");
        o.password.clear();
        QVERIFY_THROWS_EXCEPTION(Error, install(o));
        // Starts again from complete options, so that each call has exactly one empty value and
        // the error can be put down to it.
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
        // No --db-user is passed, so only the program user's password is on standard input.
        QProcess p;
        p.start(tool, {"--program-dir", prog, "--db-dir", data, "--user", "ali"});
        QVERIFY(p.waitForStarted());
        p.write("Parola9\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString hash =
            scalar(QDir(data).filePath("FIRMA.FDB"), "select SIFRE from KULLANICI").toString();
        // The input was "Parola9" with a line end; the hash matches without it, so the line end is
        // not part of the password.
        QVERIFY(verifyPassword(hash, "Parola9"));
        // Missing arguments: usage and a non-zero exit.
        p.start(tool, {"--program-dir", prog});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
    }

    // --company makes a first company from the template: registered under its code and
    // title, with the template's definitions row, and no demo data or address.
    void toolMakesTheFirstCompany() {
        const QString data = freshDbDir("firstcompany");
        // An empty name means that the directory could not be prepared.
        QVERIFY(!data.isEmpty());
        const QString prog = QDir(dbs.localDir()).filePath("firstcompanyprog");
        QStringList args = {"--program-dir",   prog,
                            "--db-dir",        data,
                            "--user",          "ALİ",
                            "--company",       "MERKEZ",
                            "--company-title", "Yayla Süt Ltd."};
        QByteArray input = "Gizli1\n";
        // On a server the tool needs two passwords from the same input. The order matters: the
        // program user's line first, then the server account's.
        if (dbs.serverMode()) {
            args << "--db-user" << dbs.settings().user << "--db-password-stdin";
            input += dbs.settings().password.toUtf8() + "\n";
        }
        QProcess p;
        QVERIFY(runTool(p, tool(), args, input));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QString registry = settings::registryDatabaseName(data);
        QCOMPARE(scalar(registry, "select count(*) from FIRMA_TANIM").toInt(), 1);
        QCOMPARE(scalar(registry, "select UNVANI from FIRMA_TANIM where FIRMA_KODU = 'MERKEZ'").toString(),
                 QString("Yayla Süt Ltd."));
        QVERIFY(scalar(registry, "select ADRES_1 from FIRMA_TANIM").isNull());
        // The company's directory name is read from the registry and not assumed to equal its
        // code; the program finds the database in the same way.
        const QString dataYol = scalar(registry, "select DATA_YOL from FIRMA_TANIM").toString();
        QVERIFY(!dataYol.isEmpty());
        const QString company = settings::companyDatabaseName(data, dataYol);
        QCOMPARE(scalar(company, "select count(*) from TANIMLAR").toInt(), 1);
        // No customer cards, so the company came from the template and not from the demo.
        QCOMPARE(scalar(company, "select count(*) from CARI_KART").toInt(), 0);
    }

    // Both rows use the same installation, where only "ali" exists. "veli" is then a name the
    // registry lacks, and "ali" one it already has; each gets its own explanation.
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
        // Reports only whether the tool ended in time. waitForFinished also waits for the start,
        // and what is written before that is buffered.
        auto run = [&](const QString &name, QProcess &p) {
            p.start(tool, {"--program-dir", prog, "--db-dir", data, "--user", name});
            p.write("Parola9\n");
            p.closeWriteChannel();
            return p.waitForFinished(60000);
        };
        // Only the first row to run has to install. The check on the registry file also lets
        // either row be run alone.
        if (!QFileInfo::exists(QDir(data).filePath("FIRMA.FDB"))) {
            QProcess first;
            QVERIFY(run("ali", first));
            QCOMPARE(first.exitCode(), 0);
        }
        const QString registry = QDir(data).filePath("FIRMA.FDB");
        // Taken before the second run and compared after it, to show that the existing user's
        // password was left alone.
        const QString hashBefore =
            scalar(registry, "select SIFRE from KULLANICI where KULLANICI_ADI = 'ali'").toString();

        QProcess p;
        QVERIFY(run(user, p));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Existing files alone are not the failure: the run asked for a user that could not be
        // created, so it must not end like a success. A mistake in the arguments ends with 2
        // instead.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(!out.contains("Kurulum tamam"), qPrintable(out));
        // The files it left alone are named, as on any run.
        QCOMPARE(out.count("zaten var; üzerine yazılmadı."), 3);
        // Both values go into one arg call, which fills %1 and %2 in a single pass; a percent sign
        // in the path could not be taken for a placeholder.
        QVERIFY2(err.startsWith(QString("Hata: Kullanıcı %1 oluşturulmadı: firma veri tabanı %2 zaten vardı")
                                    .arg(user, QDir::toNativeSeparators(registry))),
                 qPrintable(err));
        QVERIFY2(err.contains(says), qPrintable(err));
        QVERIFY2(err.contains("Hiçbir şey oluşturulmadı."), qPrintable(err));
        QCOMPARE(scalar(registry, "select count(*) from KULLANICI").toInt(), 1);
        QCOMPARE(scalar(registry, "select SIFRE from KULLANICI where KULLANICI_ADI = 'ali'").toString(),
                 hashBefore);
    }

    // The embedded engine takes any password: there the tool's reading is what is checked,
    // on a server the account's own password has to reach it.
    void toolTakesTheServerAccountPassword_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("standard input") << false;
        QTest::newRow("file") << true;
    }
    void toolTakesTheServerAccountPassword() {
        QFETCH(bool, fromFile);
        const QString row = fromFile ? "file" : "stdin";
        // With the embedded engine any text will do, so one with a space and Turkish letters is
        // used to test the reading. A server would refuse it, hence the real password there.
        const QString dbPassword = dbs.serverMode() ? dbs.settings().password : QString("Sunucu Şifresi 7");
        // The row's name is part of both directories, so the second row does not find the first
        // one's databases.
        const QString prog = QDir(dbs.localDir()).filePath("accountprog-" + row);
        const QString data = freshDbDir("accountdata-" + row);
        QVERIFY(!data.isEmpty());
        QStringList args{"--program-dir", prog,  "--db-dir",  data,
                         "--user",        "ali", "--db-user", dbs.settings().user};
        QByteArray input = "Parola9\n";
        if (fromFile) {
            const QString file = QDir(dbs.localDir()).filePath("db-password");
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(dbPassword.toUtf8() + "\n");
            // Closing flushes the text to disk before the tool opens the file.
            f.close();
            args << "--db-password-file" << file;
        } else {
            args << "--db-password-stdin";
            // The second line of the input; the first one stays the program user's password.
            input += dbPassword.toUtf8() + "\n";
        }
        QProcess p;
        QVERIFY(runTool(p, tool(), args, input));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

        // The file keeps its keys, the program reads the account back, and only its owner can.
        const QString ini = settings::dbSettingsPath(prog);
        const DatabaseSettings s = settings::readDatabaseSettings(prog);
        QCOMPARE(s.directory, data);
        QCOMPARE(s.user, dbs.settings().user);
        // Compared without the line end that was sent after it, whichever way the password came.
        QCOMPARE(s.password, dbPassword);
        QFile raw(ini);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The raw file is read as well, because writing and reading with the same wrong encoding
        // would still agree with each other. The line end after the password shows that nothing
        // was added to it.
        QVERIFY(QString::fromUtf8(raw.readAll()).contains("SIFRE=" + dbPassword + "\n"));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Qt also reports the current user's rights as separate bits, so the mask keeps only
        // owner, group and other. What remains must be exactly read and write for the owner, with
        // no execute bit.
        QCOMPARE(QFile::permissions(ini) &
                     (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        const QString hash =
            scalar(settings::registryDatabaseName(s.directory), "select SIFRE from KULLANICI").toString();
        QVERIFY(verifyPassword(hash, "Parola9"));
        QCOMPARE(scalar(settings::templateDatabaseName(s.directory), "select count(*) from TANIMLAR").toInt(),
                 1);
    }

    // A value can follow its option or be joined to it with an equals sign; both spellings must be
    // refused.
    void toolRefusesThePasswordOnTheCommandLine_data() {
        QTest::addColumn<QStringList>("option");
        QTest::newRow("separate value") << QStringList{"--db-password", "Açık Şifre"};
        QTest::newRow("joined value") << QStringList{"--db-password=Açık Şifre"};
    }
    void toolRefusesThePasswordOnTheCommandLine() {
        QFETCH(QStringList, option);
        const QString prog = QDir(dbs.localDir()).filePath("openprog");
        const QString data = QDir(dbs.localDir()).filePath("opendata");
        QProcess p;
        QVERIFY(runTool(
            p, tool(),
            QStringList{"--program-dir", prog, "--db-dir", data, "--user", "ali", "--db-user", "SYSDBA"} +
                option,
            "Parola9\n"));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Exit code 2 is for wrong usage. The refusal must come before any work, so neither
        // directory may exist afterwards, and the message must not repeat the password.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(err.contains("Şifre komut satırında verilmez"), qPrintable(err));
        QVERIFY2(!err.contains("Açık Şifre"), qPrintable(err));
        QVERIFY(!QFileInfo::exists(prog));
        QVERIFY(!QFileInfo::exists(data));
    }

    void toolSaysWhenTheServerCannotBeReached() {
        // Nothing listens on port 1 of this machine.
        const QString prog = QDir(dbs.localDir()).filePath("unreachableprog");
        QProcess p;
        QVERIFY(runTool(p, tool(),
                        {"--program-dir", prog, "--db-dir", "127.0.0.1/1:/tmp/lactora-nowhere", "--user",
                         "ali", "--db-user", "SYSDBA", "--db-password-stdin"},
                        "Parola9\nSunucu Şifresi 7\n"));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(
            err.startsWith("Hata: Veri tabanı sunucusuna (127.0.0.1/1) bağlanılamadı. Sunucu çalışıyor mu"),
            qPrintable(err));
        QVERIFY2(!err.contains("Sunucu Şifresi 7"), qPrintable(err));
        // Settings that never led to a connection must not be left for the program to find.
        QVERIFY(!QFileInfo::exists(settings::dbSettingsPath(prog)));
    }

    void toolSaysWhenTheServerRefusesTheAccount() {
        // Only a server compares the password, so there is nothing to refuse in embedded mode.
        if (!dbs.serverMode())
            QSKIP("the embedded engine takes any password");
        const QString prog = QDir(dbs.localDir()).filePath("refusedprog");
        const QString data = freshDbDir("refuseddata");
        QVERIFY(!data.isEmpty());
        QProcess p;
        QVERIFY(runTool(p, tool(),
                        {"--program-dir", prog, "--db-dir", data, "--user", "ali", "--db-user",
                         dbs.settings().user, "--db-password-stdin"},
                        "Parola9\nYanlış Şifre 8\n"));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        // The part of the directory before the first colon is the server's name, which the message
        // quotes together with the account.
        QVERIFY2(err.startsWith(QString("Hata: Veri tabanı sunucusu (%1) %2 hesabını kabul etmedi: kullanıcı "
                                        "adı ya da şifre yanlış.")
                                    .arg(data.section(u':', 0, 0), dbs.settings().user)),
                 qPrintable(err));
        QVERIFY2(!err.contains("Yanlış Şifre 8"), qPrintable(err));
        QVERIFY(!QFileInfo::exists(settings::dbSettingsPath(prog)));
        // Asked with the right password, unlike the tool's run, so that the answer is about the
        // database and not about the login.
        QVERIFY(!installation::databaseExists(settings::registryDatabaseName(data), dbs.settings().user,
                                              dbs.settings().password));
    }
};

// The application object is made before the test object, and applicationDirPath depends on it. The
// tests need no display.
QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
