// The first start without an installation: the wizard driven through its windows for each of
// its ways (a new installation, a server, a demo, the backups of another computer), its refusals, and the
// login window that follows it; and where the program looks for its installation.
#include "AppContext.h"
#include "BackedUpInstallation.h"
#include "FirstStartWizard.h"
#include "Help.h"
#include "Installation.h"
#include "MessageBox.h"
#include "Program.h"
#include "ProgramPaths.h"
#include "RememberedPassword.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_Giris.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace lactora;

namespace {
// Plays the first start as a user would: it finds the wizard's widgets by their visible texts,
// fills in one of its ways, presses "Kur" and then logs in through the window that follows. Each
// test works in its own temporary directory, set up by init, which also decides whether the test
// belongs to the ordinary run or to the run against a server. A login made with loginAfter needs
// the wizard to be still alive, because it takes the company and the user from it. The last tests
// open no window and check how the program's folder and its report templates are found.
QPushButton *buttonWithText(QWidget *w, const QString &text) {
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        // The "&" that marks a shortcut letter is not part of the text looked for. Hidden and
        // disabled buttons are passed over, so a button the user could not press counts as
        // missing.
        if (QString(b->text()).remove(u'&') == text && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

// The visible field that the label with that text is for.
QLineEdit *field(QWidget *w, const QString &label) {
    for (QLabel *l : w->findChildren<QLabel *>()) {
        // Visibility decides between pages: "Veri klasörü:" is asked for in three of the ways. A
        // label without a buddy, or with one that is no line edit, gives a null pointer, which
        // typeInto reports.
        if (l->text() == label && l->isVisible())
            return qobject_cast<QLineEdit *>(l->buddy());
    }
    return nullptr;
}

// Clicks into the field, selects what it holds and types over it.
void typeInto(QWidget *w, const QString &label, const QString &text) {
    QLineEdit *edit = field(w, label);
    // A failed check returns from this helper only; the calling test is marked as failed but runs
    // on with the field unchanged.
    QVERIFY2(edit, qPrintable(label));
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // With nothing to type, the selected old text would stay, so it is deleted explicitly.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    test::typeText(edit, text);
}

void click(QWidget *w, const QString &text) {
    QPushButton *b = buttonWithText(w, text);
    QVERIFY2(b, qPrintable(text));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Also presses "İleri >", so on return the wizard shows the page of the chosen way and its fields
// can be filled in.
void chooseWay(QWidget *w, const QString &text) {
    for (QRadioButton *r : w->findChildren<QRadioButton *>()) {
        if (r->text() == text && r->isVisible()) {
            // The click goes 6 pixels from the left, onto the round indicator, because the middle
            // of a wide button may lie beyond its text where it does not react.
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
            QVERIFY(r->isChecked());
            click(w, "İleri >");
            return;
        }
    }
    // Reached only when no visible choice carries exactly this text.
    QFAIL(qPrintable(text));
}

// These texts are compared as a whole with the captions of the wizard's choices, so a caption
// changed there must be changed here too.
const QString kNew = QStringLiteral("Yeni kurulum oluştur (veri klasörü, ilk kullanıcı ve ilk şirket)");
const QString kServer = QStringLiteral("Firebird sunucusundaki bir kuruluma bağlan");
const QString kDemo = QStringLiteral("Örnek verili deneme kurulumu aç");
const QString kBackups =
    QStringLiteral("Yedekten kurulum: kullanıcıları ve şirketleri bir yedek klasöründen geri getir");
} // namespace

// The directory and the wizard are made anew for each test that runs, so a settings file found in
// programDir() was written by that test.
class TestFirstStart : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FirstStartWizard> wizard;

    QString programDir() const { return dir->filePath("program"); }
    // Unlike the program folder, this one is not created by init: the wizard has to make it.
    QString dataDir() const { return dir->filePath("veri"); }

    void openWizard() {
        wizard = std::make_unique<FirstStartWizard>(programDir());
        wizard->show();
        // Input is sent only after the window is on the screen, since clicks and key presses need
        // its final layout.
        QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
    }
    // The repeated password equals the first one unless a test passes another, which is how the
    // mismatch is provoked.
    void fillNew(const QString &folder, const QString &password2 = QStringLiteral("Gizli1")) {
        typeInto(wizard.get(), "Veri klasörü:", folder);
        typeInto(wizard.get(), "Kullanıcı adı:", "AYŞE");
        typeInto(wizard.get(), "Şifre:", "Gizli1");
        typeInto(wizard.get(), "Şifre (tekrar):", password2);
        typeInto(wizard.get(), "Firma kodu:", "SÜT");
        typeInto(wizard.get(), "Firma adı:", "Yayla Süt Ltd.");
    }
    // Logs in through the login window that follows the wizard, as runProgram shows it.
    TFRMANAFORM *loginAfter(Program &program, const QString &password, QString *focused = nullptr,
                            QString *company = nullptr, QString *user = nullptr) {
        // Queued before the login window opens, because program.login() blocks in that window's
        // own event loop and the timer fires inside it. The pointers are copied into the lambda,
        // but what they point to outlives the call.
        QTimer::singleShot(0, [=] {
            auto *login = qobject_cast<TFrm_Giris *>(QApplication::activeModalWidget());
            if (!login)
                return;
            QApplication::setActiveWindow(login);
            if (focused)
                *focused = login->focusWidget() ? login->focusWidget()->objectName() : QString();
            if (company)
                *company = login->companyField()->currentText();
            if (user)
                *user = login->userField()->text();
            // Whatever has the focus when the window opens gets the input. After a new
            // installation that is the password field, after the demo the OK button, where an
            // empty password means that only Enter is pressed.
            QWidget *field = login->focusWidget();
            if (!password.isEmpty())
                test::typeText(field, password);
            QTest::keyClick(field, Qt::Key_Return);
            // A window still open after Enter means the login did not succeed; closing it ends the
            // blocking call, so the test fails instead of hanging.
            if (login->isVisible())
                login->reject();
        });
        // With neither a company nor a user from the wizard, the login window is left to its own
        // starting values.
        const QString c = wizard->company(), u = wizard->user();
        if (c.isEmpty() && u.isEmpty())
            return program.login();
        return program.login([&](TFrm_Giris &w) { w.presetLogin(c, u); });
    }

private slots:
    // Moves the standard locations to Qt's test folders, so the run does not mix with the settings
    // of the user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        // Against a server only the server's way is run again; the others need none.
        const bool serverRun = qEnvironmentVariableIsSet("LACTORA_TEST_SERVER_MODE");
        // Skips whenever the two sides differ: in the server run everything but the server test,
        // in the ordinary run only the server test.
        if (serverRun != (QByteArray(QTest::currentTestFunction()) == "serverWithItsInstallation"))
            QSKIP(serverRun ? "needs no server" : "runs in the server run (label server)");
        dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(programDir());
        // Keeps the key for remembered passwords inside the temporary directory, so it must follow
        // the creation of that directory.
        setRememberKeyPathForTesting(dir->filePath("remember.key"));
        test::answerBoxes(QMessageBox::Ok);
    }
    void cleanup() {
        // The wizard goes first because the directory it worked in is deleted with the next line.
        wizard.reset();
        dir.reset();
    }

    void newInstallationEndsAtTheLogin() {
        openWizard();
        chooseWay(wizard.get(), kNew);
        fillNew(dataDir());
        click(wizard.get(), "Kur");
        // Success is silent here: a single message box of whatever kind fails the test and its
        // text is printed.
        QVERIFY2(test::shownTexts().isEmpty(), qPrintable(test::shownTexts().join('\n')));
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo::exists(settings::dbSettingsPath(programDir())));
        QCOMPARE(settings::readDatabaseSettings(programDir()).directory, dataDir());

        // The login window starts with the company and the user just made; the password
        // is typed.
        Program program(programDir());
        QString focused, company, user;
        TFRMANAFORM *main = loginAfter(program, "Gizli1", &focused, &company, &user);
        QCOMPARE(company, QString("SÜT"));
        QCOMPARE(user, QString("AYŞE"));
        // loginAfter types into the focused widget, so the password arrives in the right place
        // only if company and user are already filled in and the focus has moved on to it.
        QCOMPARE(focused, QString("edSifre"));
        QVERIFY(main);
        QVERIFY2(main->statusCompany()->text().contains("Yayla Süt Ltd."),
                 qPrintable(main->statusCompany()->text()));
        QVERIFY(main->statusUser()->text().contains("AYŞE"));
    }

    // Each refusal says why, leaves the wizard open and writes no settings.
    void newInstallationRefused_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("message");
        // "dosya" is created as an ordinary file by the test, so no folder can be made below it.
        QTest::newRow("folder under a file") << "dosya/veri"
                                             << "Gizli1"
                                             << "Veri klasörü oluşturulamadı";
        QTest::newRow("existing installation") << "kurulu"
                                               << "Gizli1"
                                               << "Bu klasörde zaten bir kurulum var";
        // The folder itself would be accepted; only the repeated password is wrong.
        QTest::newRow("passwords differ") << "veri"
                                          << "Gizli2"
                                          << "İki şifre birbirini tutmuyor";
    }
    void newInstallationRefused() {
        QFETCH(QString, folder);
        QFETCH(QString, password2);
        QFETCH(QString, message);
        QFile file(dir->filePath("dosya"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A complete installation in "kurulu", made with a different program folder so that its
        // settings file is not mistaken for one written by the wizard.
        InstallOptions existing;
        existing.programDir = dir->filePath("baska-program");
        existing.dbDir = dir->filePath("kurulu");
        existing.user = "ALI";
        existing.password = "x";
        install(existing);
        // Remembered before the wizard runs and compared at the end: a refusal must leave the
        // registry of the existing installation untouched.
        const QString registryBefore =
            QFileInfo(settings::registryDatabaseName(existing.dbDir)).lastModified().toString();

        openWizard();
        chooseWay(wizard.get(), kNew);
        fillNew(dir->filePath(folder), password2);
        click(wizard.get(), "Kur");
        const QStringList shown = test::shownTexts();
        // Exactly one box: the first obstacle is reported and nothing further is tried that would
        // raise a second message.
        QVERIFY2(shown.size() == 1 && shown.first().contains(message), qPrintable(shown.join('\n')));
        QVERIFY(wizard->isVisible());
        QVERIFY(!QFileInfo::exists(settings::dbSettingsPath(programDir())));
        QCOMPARE(QFileInfo(settings::registryDatabaseName(existing.dbDir)).lastModified().toString(),
                 registryBefore);
    }

    void unreachableServerIsRefused() {
        openWizard();
        chooseWay(wizard.get(), kServer);
        // Port 1 of this machine: nothing listens there.
        typeInto(wizard.get(), "Sunucu:", "127.0.0.1/1");
        typeInto(wizard.get(), "Sunucudaki klasör:", "/var/lib/lactora");
        typeInto(wizard.get(), "Hesap:", "SYSDBA");
        typeInto(wizard.get(), "Hesabın şifresi:", "gizli");
        click(wizard.get(), "Kur");
        const QStringList shown = test::shownTexts();
        // The message repeats the server as it was typed, port included, so the user can see which
        // address failed.
        QVERIFY2(shown.size() == 1 && shown.first().contains("sunucusuna (127.0.0.1/1) bağlanılamadı"),
                 qPrintable(shown.join('\n')));
        QVERIFY(wizard->isVisible());
        QVERIFY(!QFileInfo::exists(settings::dbSettingsPath(programDir())));
        // Back to the choice, and the other ways are still there.
        click(wizard.get(), "< Geri");
        // The helper finds only visible, enabled buttons, so this shows that the choice page is
        // back and can be used again.
        QVERIFY(buttonWithText(wizard.get(), "İleri >"));
    }

    // F1 opens the guide at installation, and on the server's page at the server's section.
    void f1OpensTheGuideOfThePage() {
        // As the start does before the wizard.
        help::installF1(*qApp);
        openWizard();
        QApplication::setActiveWindow(wizard.get());
        QStringList sections;
        const auto pressF1 = [&] {
            // Arranged before the key press, because the help window is met while it is modal. The
            // fragment of its address tells which section was opened.
            test::whenModal<help::HelpWindow>(
                [&](help::HelpWindow *h) { sections << h->browser()->source().fragment(); });
            QTest::keyClick(wizard->focusWidget(), Qt::Key_F1);
        };
        pressF1();
        chooseWay(wizard.get(), kServer);
        pressF1();
        // The order matters: "kurulum" comes from the choice page and "sunucu" from the server
        // page, so F1 must follow the page that is shown.
        QCOMPARE(sections, QStringList({"kurulum", "sunucu"}));
    }

    void serverWithItsInstallation() {
        // The server mode alone is not enough: without a host name there is nothing to connect to
        // and the test is skipped.
        if (qEnvironmentVariableIsEmpty("LACTORA_TEST_SERVER_HOST"))
            QSKIP("no Firebird server to connect to (LACTORA_TEST_SERVER_HOST)");
        const QString host = qEnvironmentVariable("LACTORA_TEST_SERVER_HOST");
        // The process number in the name keeps the folders of separate runs on the same server
        // apart.
        const QString folder =
            QDir(qEnvironmentVariable("LACTORA_TEST_SERVER_DIR"))
                .filePath(QStringLiteral("sihirbaz-%1").arg(QCoreApplication::applicationPid()));
        // The folder and its template's folder as the server's administrator makes them.
        QVERIFY(QDir().mkpath(folder + "/Bos_Data"));
        // Sets every read, write and execute bit, because the server process may run under another
        // account and has to create its databases in these folders.
        for (const QString &d : {folder, folder + "/Bos_Data"})
            QFile::setPermissions(d, QFileDevice::Permissions(0x7777));
        // The installation on the server is made beforehand from another program folder; the
        // wizard then has to connect to it and not create one.
        InstallOptions o;
        o.programDir = dir->filePath("sunucu-kurulumu");
        o.dbDir = host + ':' + folder;
        o.user = "ALI";
        o.password = "Gizli1";
        o.dbPassword = qEnvironmentVariable("LACTORA_TEST_SERVER_PASSWORD");
        install(o);

        openWizard();
        chooseWay(wizard.get(), kServer);
        typeInto(wizard.get(), "Sunucu:", host);
        typeInto(wizard.get(), "Sunucudaki klasör:", folder);
        typeInto(wizard.get(), "Hesap:", "SYSDBA");
        typeInto(wizard.get(), "Hesabın şifresi:", o.dbPassword);
        click(wizard.get(), "Kur");
        QVERIFY2(test::shownTexts().isEmpty(), qPrintable(test::shownTexts().join('\n')));
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        // The wizard must join its two fields in the same way as above: host "h" and folder "/x"
        // become "h:/x".
        QCOMPARE(settings::readDatabaseSettings(programDir()).directory, o.dbDir);
    }

    void demoEndsAtItsLogin() {
        openWizard();
        chooseWay(wizard.get(), kDemo);
        typeInto(wizard.get(), "Veri klasörü:", dir->filePath("ornek"));
        click(wizard.get(), "Kur");
        QVERIFY2(test::shownTexts().isEmpty(), qPrintable(test::shownTexts().join('\n')));
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        // The demo's login is remembered: Enter alone logs in.
        Program program(programDir());
        QString focused;
        TFRMANAFORM *main = loginAfter(program, {}, &focused);
        // The focus on the OK button shows that nothing is left to fill in. loginAfter is given no
        // password and presses only Enter.
        QCOMPARE(focused, QString("btnTamam"));
        QVERIFY(main);
        QVERIFY(main->statusCompany()->text().contains("DEMO"));
    }

    // A new computer: the backup folder alone gives back the companies and every user with
    // the password they had.
    void fromBackupsEndsAtTheLoginWithItsUsers() {
        // Builds the old computer's installation and its backups, and keeps the passwords, data
        // paths and fingerprints for the comparisons below.
        const test::BackedUpInstallation old = test::BackedUpInstallation::make(
            dir->filePath("eski"), dir->filePath("eski/veri"), "SYSDBA", "pinewoods");
        openWizard();
        chooseWay(wizard.get(), kBackups);
        typeInto(wizard.get(), "Yedek klasörü:", old.backupFolder);
        // The label has to list the companies found as soon as the folder is typed, before "Kur"
        // is pressed.
        auto *found = wizard->findChild<QLabel *>("LblYedekler");
        QVERIFY2(found->isVisible() && found->text().contains("DEMO (") && found->text().contains("SÜT ("),
                 qPrintable(found->text()));
        typeInto(wizard.get(), "Veri klasörü:", dataDir());
        click(wizard.get(), "Kur");
        const QStringList shown = test::shownTexts();
        // Unlike the other ways, this one ends with a box even on success, which names the
        // restored companies; a second box would mean trouble.
        QVERIFY2(shown.size() == 1 && shown.first().contains("Şirketler: SÜT, DEMO"),
                 qPrintable(shown.join('\n')));
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QCOMPARE(settings::readDatabaseSettings(programDir()).directory, dataDir());

        const QMap<QString, QString> titles{{"DEMO", "Yeşilvadi"}, {"SÜT", "Yayla Süt Ltd."}};
        // Every user logs in to both companies, so a password that was restored for only one of
        // them is noticed.
        for (auto it = old.passwords.cbegin(); it != old.passwords.cend(); ++it) {
            for (const QString &company : titles.keys()) {
                // A new Program for each login reads the settings afresh and carries nothing over
                // from the login before.
                Program program(programDir());
                const QString password = it.value();
                // loginAfter is of no use here, since it presets the wizard's company and user,
                // while this loop needs its own for each pass.
                QTimer::singleShot(0, [password] {
                    auto *login = qobject_cast<TFrm_Giris *>(QApplication::activeModalWidget());
                    if (!login)
                        return;
                    QApplication::setActiveWindow(login);
                    test::typeText(login->focusWidget(), password);
                    QTest::keyClick(login->focusWidget(), Qt::Key_Return);
                    if (login->isVisible())
                        login->reject();
                });
                const QString user = it.key();
                TFRMANAFORM *main = program.login([&](TFrm_Giris &w) { w.presetLogin(company, user); });
                QVERIFY2(main, qPrintable(user + " " + company));
                QVERIFY(main->statusUser()->text().contains(user));
                QVERIFY2(main->statusCompany()->text().contains(titles[company]),
                         qPrintable(main->statusCompany()->text()));
                // The data path comes from the old installation and the settings from the new one,
                // so the company must be found under the same path and hold the same data. Taken
                // after the login, it also shows that logging in changes nothing the fingerprint
                // covers.
                QCOMPARE(test::companyFingerprint(settings::readDatabaseSettings(programDir()),
                                                  old.dataYol[company]),
                         old.fingerprints[company]);
            }
        }
    }

    // The installation's folder: beside a program that has one (or its report folder), else
    // the user's folder; templates come from the shared folder without replacing the user's.
    void programDirIsFound_data() {
        QTest::addColumn<QStringList>("besideProgram");
        QTest::addColumn<bool>("beside");
        QTest::newRow("build tree") << QStringList{"Rapor/1.fr3"} << true;
        QTest::newRow("copied installation") << QStringList{"Ayarlar/Db_Ayar.ini"} << true;
        // The program's own file alone does not make its folder an installation, so the user's
        // folder is chosen.
        QTest::newRow("system folder") << QStringList{"lactora"} << false;
    }
    void programDirIsFound() {
        QFETCH(QStringList, besideProgram);
        QFETCH(bool, beside);
        const QString exe = dir->filePath("bin");
        // The files are created empty, so the decision can depend only on their presence and not
        // on what they hold.
        for (const QString &f : besideProgram) {
            QDir().mkpath(QFileInfo(QDir(exe).filePath(f)).path());
            QFile file(QDir(exe).filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString user = dir->filePath("home/.config/keta-lactora");
        // The user's folder is never created here: it is returned even though it does not exist
        // yet.
        QCOMPARE(settings::locateProgramDir(exe, user), beside ? exe : user);
    }
    void templatesAreProvided() {
        const QString shared = dir->filePath("usr/share/keta-lactora/Rapor");
        QDir().mkpath(shared);
        for (const char *name : {"1.fr3", "Alis_Fisi.fr3"}) {
            QFile f(QDir(shared).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("paket");
            f.close();
            // Read-only, like files installed by a package. A plain copy takes the permissions
            // along, so the check at the end proves that they were changed.
            QFile::setPermissions(f.fileName(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
        }
        // The shared folder is found relative to the program's: from "usr/bin" to
        // "usr/share/keta-lactora" beside it.
        QCOMPARE(settings::sharedDataDirectory(dir->filePath("usr/bin")),
                 dir->filePath("usr/share/keta-lactora"));
        const QString user = dir->filePath("home");
        QDir().mkpath(QDir(user).filePath("Rapor"));
        // A template of the same name that the user has already changed; it has to survive, while
        // the missing one is added.
        QFile designed(QDir(user).filePath("Rapor/1.fr3"));
        QVERIFY(designed.open(QIODevice::WriteOnly));
        designed.write("kullanici");
        designed.close();
        QVERIFY(settings::provideReportTemplates(user, shared));
        // A file that cannot be opened gives empty content, which equals neither expected text, so
        // a missing copy fails the comparison.
        const auto content = [&](const char *name) {
            QFile f(QDir(user).filePath(QStringLiteral("Rapor/") + name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(content("1.fr3"), QByteArray("kullanici"));
        QCOMPARE(content("Alis_Fisi.fr3"), QByteArray("paket"));
        QVERIFY(QFileInfo(QDir(user).filePath("Rapor/Alis_Fisi.fr3")).isWritable());
    }
};

QTEST_MAIN(TestFirstStart)
#include "tst_first_start.moc"
