/*
 * Checks how settings, remembered logins and password hashes behave on disk and in memory. The
 * settings tests write an ini file below a temporary program directory, read it back through the
 * settings functions and compare directory, account and derived database names. The
 * remembered-password tests go from plain encoding to encryption with a key file, then to the
 * login file that stores the result. They share one key path, set before the other slots run, so a
 * test that changes it has to put it back.
 */
#include "Error.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "RememberedPassword.h"
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lactora;

namespace {
// Creates the parent directories first, because QFile::open does not create them. The content is
// written byte for byte, so the Turkish keys reach the reader exactly as the literals hold them.
void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

// QtTest runs the slots on one object, so the temporary directory is shared by them. Tests keep
// apart by using their own subfolder, such as p1, p2 or p3; reusing a name would let one test read
// another's files.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Runs before the data functions too, one of which already encrypts a password. Without this
    // redirect the key would be looked up at the default path instead of inside the temporary
    // directory.
    void initTestCase() {
        setRememberKeyPathForTesting(QDir(dir.path()).filePath("userconfig/remember.key"));
    }

    void databaseDirectoryIsReadWithTheDotlessKey() {
        const QString prog = QDir(dir.path()).filePath("p1");
        writeFile(settings::dbSettingsPath(prog), "[DB_YOL]\nVeri Tabanı Yol=/srv/lactora/data/\n");
        const DatabaseSettings s = settings::readDatabaseSettings(prog);
        // The trailing slash of the ini value is dropped, so the names built from it below have
        // exactly one slash before the file name.
        QCOMPARE(s.directory, QString("/srv/lactora/data"));
        // The ini file names no account, so the built-in user and password must appear.
        QCOMPARE(s.user, QString("SYSDBA"));
        QCOMPARE(s.password, QString("pinewoods"));
        QVERIFY(!s.isServer());
        QCOMPARE(settings::registryDatabaseName(s.directory), QString("/srv/lactora/data/FIRMA.FDB"));
        QCOMPARE(settings::companyDatabaseName(s.directory, "ABC2024"),
                 QString("/srv/lactora/data/ABC2024.FDB"));
        QCOMPARE(settings::templateDatabaseName(s.directory), QString("/srv/lactora/data/Bos_Data/DATA.FDB"));
    }

    void optionalAccountKeysReplaceTheBuiltInOnes() {
        const QString prog = QDir(dir.path()).filePath("p2");
        writeFile(settings::dbSettingsPath(prog),
                  "[DB_YOL]\nVeri Tabanı Yol=dbhost:/var/lib/lactora\nKULLANICI=LACTORA\nSIFRE=gizli\n");
        const DatabaseSettings s = settings::readDatabaseSettings(prog);
        QVERIFY(s.isServer());
        QCOMPARE(s.user, QString("LACTORA"));
        QCOMPARE(s.password, QString("gizli"));
        // The host prefix stays in front: dbhost:/var/lib/lactora becomes
        // dbhost:/var/lib/lactora/FIRMA.FDB.
        QCOMPARE(settings::registryDatabaseName(s.directory), QString("dbhost:/var/lib/lactora/FIRMA.FDB"));
    }

    void badSettingsGiveClearErrors_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QByteArray() << false << "Ayar dosyası bulunamadı";
        QTest::newRow("no key") << QByteArray("[DB_YOL]\nBaska=1\n") << true << "veri tabanı dizini";
        QTest::newRow("wrong section")
            << QByteArray("[X]\nVeri Tabanı Yol=/a\n") << true << "veri tabanı dizini";
    }
    void badSettingsGiveClearErrors() {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QFETCH(QString, message);
        // The row's tag is part of the directory name, so the "missing file" row cannot find a
        // file left by another row.
        const QString prog = QDir(dir.path()).filePath(QString("bad_%1").arg(QTest::currentDataTag()));
        if (create)
            writeFile(settings::dbSettingsPath(prog), content);
        try {
            settings::readDatabaseSettings(prog);
            // QFAIL records the failure and returns; it does not throw, so the catch below sees
            // errors from the reader only.
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void missingDatabaseDirectoryIsReported() {
        QVERIFY_THROWS_EXCEPTION(Error,
                                 settings::checkDatabaseDirectory(QDir(dir.path()).filePath("nowhere")));
        // These two calls pass by not throwing. The second path does not exist here, yet it is
        // accepted because it names another host, whose directories cannot be looked up locally.
        settings::checkDatabaseDirectory(dir.path());
        settings::checkDatabaseDirectory("otherhost:/not/checked/here");
    }

    void serverPaths_data() {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("server");
        QTest::newRow("host") << "srv:/data" << true;
        QTest::newRow("host and port") << "srv/3051:/data" << true;
        QTest::newRow("windows drive") << "C:\\Lactora\\Data" << false;
        QTest::newRow("unix") << "/data/a:b" << false;
    }
    void serverPaths() {
        QFETCH(QString, dir);
        QFETCH(bool, server);
        QCOMPARE(settings::isServerPath(dir), server);
    }

    void iniKeepsKeysAsWritten() {
        const QString path = QDir(dir.path()).filePath("k.ini");
        IniFile ini;
        ini.setValue("DB_YOL", "Veri Tabanı Yol", "/ğüşiöç");
        QVERIFY(ini.save(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The raw text is compared, not a value read back, so escaping of the space or the Turkish
        // letters would show. A blank line closes the section.
        QCOMPARE(QString::fromUtf8(f.readAll()), QString("[DB_YOL]\nVeri Tabanı Yol=/ğüşiöç\n\n"));
    }

    // The encoding is Base64 without "=" padding, so lengths that are no multiple of three matter.
    // "a" is 0x61, bits 011000 01, filled up with zeros to 24 and 16, which gives "YQ".
    void remembered_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one char") << "a"
                                  << "YQ";
        QTest::newRow("two chars") << "ab"
                                   << "YWI";
        QTest::newRow("three chars") << "abc"
                                     << "YWJj";
        // One byte per character: E7 FC splits into 57, 63 and 48, hence "5/w". As UTF-8 the two
        // letters would take four bytes and encode differently.
        QTest::newRow("latin1") << QString::fromLatin1("\xE7\xFC") << "5/w";
    }
    void remembered() {
        QFETCH(QString, plain);
        QFETCH(QString, encoded);
        QCOMPARE(encodeRemembered(plain), encoded);
        QCOMPARE(decodeRemembered(encoded), plain);
    }

    void decodingStopsAtAForeignCharacter() {
        // "YWJj" is "abc"; a "*" after the first three characters leaves "ab".
        QCOMPARE(decodeRemembered("YWJ*j"), QString("ab"));
        // Nothing precedes the foreign character, so the result is empty; the valid letters after
        // it are not picked up again.
        QCOMPARE(decodeRemembered("*YWJj"), QString());
    }

    void rememberedPasswordIsEncryptedWithTheUserKey() {
        const QString stored = protectRememberedPassword("Şifre123");
        QVERIFY(!stored.isEmpty());
        // Decoding alone must not reveal the password. The search leaves out the first letter, so
        // it does not depend on how that letter would be encoded.
        QVERIFY(!decodeRemembered(stored).contains("ifre"));
        QCOMPARE(unprotectRememberedPassword(stored), QString("Şifre123"));
        // Two encryptions differ (fresh nonce), both decrypt.
        QVERIFY(protectRememberedPassword("Şifre123") != stored);
        const QFileInfo key(rememberKeyPath());
        QVERIFY(key.exists());
        // The mask keeps just the group and other read bits; comparing with an empty set demands
        // that both are off.
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void undecryptableValuesGiveAnEmptyPassword_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain encoding of a password") << encodeRemembered("secret");
        QTest::newRow("garbage") << "!!!";
        // Twenty Base64 characters carry 15 bytes, so this is a genuine value cut short, which
        // must yield an empty password and not an exception.
        QTest::newRow("truncated") << protectRememberedPassword("abc").left(20);
    }
    void undecryptableValuesGiveAnEmptyPassword() {
        QFETCH(QString, stored);
        QCOMPARE(unprotectRememberedPassword(stored), QString());
    }

    void anotherUsersKeyCannotDecrypt() {
        const QString stored = protectRememberedPassword("parola");
        setRememberKeyPathForTesting(QDir(dir.path()).filePath("other/remember.key"));
        // Without this call the decryption below could fail merely because no key exists at the
        // new path, which would prove nothing about a different key.
        protectRememberedPassword("x"); // makes the other key
        QCOMPARE(unprotectRememberedPassword(stored), QString());
        // Putting the path back shows that the first key was left intact, and later tests rely on
        // it again.
        setRememberKeyPathForTesting(QDir(dir.path()).filePath("userconfig/remember.key"));
        QCOMPARE(unprotectRememberedPassword(stored), QString("parola"));
    }

    void loginIsRememberedOrCleared() {
        const QString prog = QDir(dir.path()).filePath("p3");
        settings::writeRememberedLogin(prog, true, "DEMO", "ali", "Gizli1");
        auto r = settings::readRememberedLogin(prog);
        QCOMPARE(r.remember, QString("True"));
        QCOMPARE(r.company, QString("DEMO"));
        QCOMPARE(r.user, QString("ali"));
        QCOMPARE(r.password, QString("Gizli1"));
        QFile f(settings::loginSettingsPath(prog));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(!text.contains("Gizli1"));
        QVERIFY(text.indexOf("ANIMSA=") < text.indexOf("FIRMA=") &&
                text.indexOf("KULLANICI=") < text.indexOf("SIFRE="));
        // Closed so that the same object can be opened again after the rewrite and read the new
        // content from its start.
        f.close();

        // The same login is passed with the flag off: the values must be discarded and the old
        // ones overwritten, while the four keys stay in the file with empty values.
        settings::writeRememberedLogin(prog, false, "DEMO", "ali", "Gizli1");
        r = settings::readRememberedLogin(prog);
        QCOMPARE(r.remember, QString("False"));
        QVERIFY(r.company.isEmpty() && r.user.isEmpty() && r.password.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QString("[ACILIS]\nANIMSA=False\nFIRMA=\nKULLANICI=\nSIFRE=\n\n"));
    }

    void missingLoginFileGivesEmptyValues() {
        const auto r = settings::readRememberedLogin(QDir(dir.path()).filePath("none"));
        QVERIFY(r.remember.isEmpty() && r.company.isEmpty() && r.user.isEmpty() && r.password.isEmpty());
    }

    void unwritableLoginFileIsAnError() {
        const QString prog = QDir(dir.path()).filePath("ro");
        QDir().mkpath(settings::settingsDirectory(prog));
        QFile::setPermissions(settings::settingsDirectory(prog),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // An account such as root can write despite the mode bits, so the expected error would not
        // occur; the test is skipped there.
        if (QFileInfo(settings::settingsDirectory(prog)).isWritable())
            QSKIP("running with rights that ignore file permissions");
        QVERIFY_THROWS_EXCEPTION(Error, settings::writeRememberedLogin(prog, true, "A", "B", "C"));
    }

    void passwordHashes() {
        const QString h = hashPassword("Parola1");
        QVERIFY(isPasswordHash(h));
        QVERIFY(!h.contains("Parola1"));
        QVERIFY(verifyPassword(h, "Parola1"));
        QVERIFY(!verifyPassword(h, "parola1"));
        QVERIFY(!verifyPassword("Parola1", "Parola1")); // a plain value is no hash
        // Hashing the same password twice gives different strings, so a stored hash has to be
        // checked with verifyPassword, not by comparing hashes.
        QVERIFY(hashPassword("Parola1") != h);
    }
};

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
