// The login window driven as a user would, against real registry and company databases.
#include "Dataset.h"
#include "MessageBox.h"
#include "PasswordHash.h"
#include "RememberedPassword.h"
#include "Settings.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_Giris.h"
#include "TestInstallation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace lactora;
using ui::MessageBox;

// The tests type into and click a real TFrm_Giris and judge it by its effects: the window made by
// its success callback, the open company database, the recorded message boxes and the login
// settings file. init() builds a new TestInstallation with an open login for each test and data
// row, and cleanup() takes both down. openLogin() can be called again inside a test to play the
// next program start on the same installation. The member created is the sign of success: it stays
// null until the dialog runs its callback.
class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<TFrm_Giris> login;
    // Owned by the test: cleanup() deletes it, and a test that logs in twice deletes the first one
    // itself before calling openLogin(), which drops the pointer.
    QWidget *created = nullptr;

    void openLogin() {
        created = nullptr;
        // The new dialog is built before the assignment destroys the old one. The callback
        // captures this, so the window it makes can be checked and deleted by the test.
        login = std::make_unique<TFrm_Giris>(inst->context(), [this]() -> QWidget * {
            created = new QWidget;
            return created;
        });
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login.get()));
    }
    // Sets the texts without key events, so focus does not move. setEditText() also takes a
    // company that is not in the list, which the "demo" row needs.
    void type(const QString &company, const QString &user, const QString &password) {
        login->companyField()->setEditText(company);
        login->userField()->setText(user);
        login->passwordField()->setText(password);
    }

private slots:
    void initTestCase() {
        // Test mode points QStandardPaths at separate test locations, and the key file goes to the
        // temp directory, so a run leaves the files of the user's own installation alone.
        QStandardPaths::setTestModeEnabled(true);
        setRememberKeyPathForTesting(QDir::temp().filePath("lactora-login-test/remember.key"));
        // The handler answers in place of the user, so no modal box blocks the run. What would
        // have been shown is read back through MessageBox::shown().
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Ok; });
    }
    void init() {
        inst = std::make_unique<test::TestInstallation>();
        // Cleared before openLogin(), because opening the login can itself show a box, as the
        // missing settings file does.
        MessageBox::clearShown();
        openLogin();
    }
    // The dialog goes first because it was built from inst->context(), and the installation goes
    // last.
    void cleanup() {
        login.reset();
        delete created;
        created = nullptr;
        inst.reset();
    }

    void startsEmptyWithoutRememberedLogin() {
        QCOMPARE(login->companyField()->count(), 1);
        QCOMPARE(login->companyField()->itemText(0), QString("DEMO"));
        // The only company is offered but not chosen: the list has one entry while the edit text
        // is empty.
        QVERIFY(login->companyField()->currentText().isEmpty());
        QVERIFY(login->userField()->text().isEmpty());
        QVERIFY(!login->rememberBox()->isChecked());
        QCOMPARE(QApplication::focusWidget(), login->companyField());
    }

    void failedAttemptsChangeNothing_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // An empty message stands for an attempt that is refused without any box.
        QTest::addColumn<QString>("message");
        QTest::newRow("company in small letters") << "demo"
                                                  << "ALI"
                                                  << "Gizli1"
                                                  << "";
        QTest::newRow("empty user") << "DEMO"
                                    << ""
                                    << "Gizli1"
                                    << "";
        QTest::newRow("empty password") << "DEMO"
                                        << "ALI"
                                        << ""
                                        << "";
        QTest::newRow("unknown user") << "DEMO"
                                      << "VELI"
                                      << "Gizli1"
                                      << "Yanlış Kullanıcı Adı";
        // The user name is compared with its letter case, so "ali" is as unknown as "VELI",
        // although ALI exists.
        QTest::newRow("user in small letters") << "DEMO"
                                               << "ali"
                                               << "Gizli1"
                                               << "Yanlış Kullanıcı Adı";
        QTest::newRow("password letter case") << "DEMO"
                                              << "ALI"
                                              << "gizli1"
                                              << "Yanlış Şifre";
    }
    void failedAttemptsChangeNothing() {
        QFETCH(QString, company);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        type(company, user, password);
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        QVERIFY(!created);
        QVERIFY(login->isVisible());
        QVERIFY(!inst->dm().Database.isOpen());
        // Even the settings file must not appear: a refused login saves nothing, not even an
        // unchecked box.
        QVERIFY(!QFileInfo::exists(settings::loginSettingsPath(inst->programDir())));
        if (message.isEmpty()) {
            QVERIFY(MessageBox::shown().isEmpty());
        } else {
            QCOMPARE(MessageBox::shown().size(), 1);
            QCOMPARE(MessageBox::shown()[0].text, message);
            QCOMPARE(MessageBox::shown()[0].title, QString("Uyarı"));
            QCOMPARE(MessageBox::shown()[0].icon, QMessageBox::Critical);
            // Focus goes to the field to correct: "Yanlış Şifre" contains "Şifre" and leads to the
            // password, the other message to the user name. The cast gives both sides of QCOMPARE
            // the type QWidget *.
            QCOMPARE(QApplication::focusWidget(), message.contains("Şifre")
                                                      ? static_cast<QWidget *>(login->passwordField())
                                                      : login->userField());
        }
    }

    void rememberedLoginComesBackWithFocusOnOk() {
        type("DEMO", "ALI", "Gizli1");
        login->rememberBox()->setChecked(true);
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        QVERIFY(created);
        QCOMPARE(login->result(), int(QDialog::Accepted));
        QVERIFY(inst->dm().Database.isOpen());
        QCOMPARE(inst->firma().Tbl_Firmalar->value("FIRMA_KODU").toString(), QString("DEMO"));
        QFile f(settings::loginSettingsPath(inst->programDir()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("ANIMSA=True"));
        // The password is stored in some other form than plain text, yet the next start below must
        // get "Gizli1" back from it.
        QVERIFY(!text.contains("Gizli1"));

        // The next start: same values, focus on "&Tamam", Enter alone logs in.
        delete created;
        // Closed so that the second login has to open the company database itself, as after a real
        // start.
        inst->dm().Database.close();
        openLogin();
        QCOMPARE(login->companyField()->currentText(), QString("DEMO"));
        QCOMPARE(login->userField()->text(), QString("ALI"));
        QCOMPARE(login->passwordField()->text(), QString("Gizli1"));
        QVERIFY(login->rememberBox()->isChecked());
        QCOMPARE(QApplication::focusWidget(), login->okButton());
        QTest::keyClick(login->okButton(), Qt::Key_Return);
        QVERIFY(created);
    }

    void clearingTheBoxForgetsTheLogin() {
        settings::writeRememberedLogin(inst->programDir(), true, "DEMO", "ALI", "Gizli1");
        // The login opened by init() came up before these values were written, so a new one is
        // needed to read them.
        openLogin();
        login->rememberBox()->setChecked(false);
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        QVERIFY(created);
        const auto r = settings::readRememberedLogin(inst->programDir());
        // The flag is kept as text, "True" or "False", and is compared as such. The three values
        // beside it are emptied too, not just ignored.
        QCOMPARE(r.remember, QString("False"));
        QVERIFY(r.company.isEmpty() && r.user.isEmpty() && r.password.isEmpty());
    }

    void lowerCaseRememberStillFillsTheFields() {
        QDir().mkpath(settings::settingsDirectory(inst->programDir()));
        QFile f(settings::loginSettingsPath(inst->programDir()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written by hand to get "true" in small letters, where the login itself writes "True".
        // The box and the focus follow the exact spelling, while the fields are filled all the
        // same.
        f.write("[ACILIS]\nANIMSA=true\nFIRMA=DEMO\nKULLANICI=ALI\nSIFRE=\n");
        f.close();
        openLogin();
        QVERIFY(!login->rememberBox()->isChecked());
        QCOMPARE(login->userField()->text(), QString("ALI"));
        QCOMPARE(QApplication::focusWidget(), login->companyField());
    }

    void keysMoveBetweenFields() {
        QTest::keyClicks(login->companyField(), "DEMO");
        QTest::keyClick(login->companyField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), login->userField());
        QTest::keyClicks(login->userField(), "ALI");
        QTest::keyClick(login->userField(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), login->companyField());
        // Return brings the focus back to the user field, so that Down can be tried from there
        // after Up.
        QTest::keyClick(login->companyField(), Qt::Key_Return);
        QTest::keyClick(login->userField(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), login->passwordField());
        QTest::keyClick(login->passwordField(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), login->userField());
        QTest::keyClick(login->userField(), Qt::Key_Return);
        QTest::keyClicks(login->passwordField(), "Gizli1");
        QCOMPARE(login->passwordField()->echoMode(), QLineEdit::Password);
        // Return in the last field submits the form, without a click on the button.
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QVERIFY(created);
    }

    // A row that still holds the plain text can log in once with it, and the same login replaces
    // it by a hash. Checking the hash against "Eski1" shows that the password itself is unchanged.
    void plainPasswordOfAnOldRowIsHashedAtLogin() {
        inst->registry("update KULLANICI set SIFRE = 'Eski1' where KULLANICI_ADI = 'ALI'");
        type("DEMO", "ALI", "Eski1");
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        QVERIFY(created);
        const QString stored = inst->registryScalar("select SIFRE from KULLANICI").toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(verifyPassword(stored, "Eski1"));
    }

    void firstOfTwoCompaniesWithOneCode() {
        inst->registry("insert into FIRMA_TANIM (ID, FIRMA_KODU, DATA_YOL) values (100, 'DEMO', 'YOK')");
        // Reopened because the company list was filled before the second row was inserted. Both
        // entries read "DEMO", and the login has to take the one whose database is DEMO.FDB rather
        // than the added row with 'YOK'.
        openLogin();
        QCOMPARE(login->companyField()->count(), 2);
        type("DEMO", "ALI", "Gizli1");
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        QVERIFY(created);
        QVERIFY(inst->dm().Database.databaseName().endsWith("DEMO.FDB"));
    }

    void missingCompanyDatabaseKeepsTheLoginOpen() {
        inst->registry("update FIRMA_TANIM set DATA_YOL = 'YOK'");
        type("DEMO", "ALI", "Gizli1");
        // Checked on purpose: name and password are right, but the login is saved only once the
        // company database opens, so no settings file may appear.
        login->rememberBox()->setChecked(true);
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        QVERIFY(!created);
        QVERIFY(login->isVisible());
        QCOMPARE(MessageBox::shown().size(), 1);
        // Only the presence of a text is checked, not its wording.
        QVERIFY(!MessageBox::shown()[0].text.isEmpty());
        QVERIFY(!QFileInfo::exists(settings::loginSettingsPath(inst->programDir())));
    }

    void missingSettingsFileIsReportedAndEveryAttemptFails() {
        QFile::remove(settings::dbSettingsPath(inst->programDir()));
        login.reset();
        // With the registry connection left open the new login could do without the removed file.
        // Closing it forces a new connection.
        inst->firma().IBDatabase.close();
        openLogin();
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::shown()[0].text.contains("Db_Ayar.ini"));
        QCOMPARE(login->companyField()->count(), 0);
        type("DEMO", "ALI", "Gizli1");
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        QVERIFY(!created);
        // The boxes add up within a test: one from opening the window, one from the failed
        // attempt.
        QCOMPARE(MessageBox::shown().size(), 2);
    }
};

// QTEST_MAIN supplies the QApplication that the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
