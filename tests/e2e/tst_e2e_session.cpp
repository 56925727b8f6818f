// "Oturum" → "Firma Değiştir" and "Kullanıcı Değiştir": the open company's run ends as at the
// end of the program (pending writes committed, the automatic backup made), the login window
// opens again with the other half of the login kept, and the program goes on with the main
// window of the new login; cancelling that login ends the program.
#include "AppContext.h"
#include "Backup.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Fb.h"
#include "Installation.h"
#include "ProgramDriver.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Giris.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace lactora;
using test::ProgramDriver;

namespace {
const QString kMenu = QStringLiteral("Oturum");

struct LoginSeen {
    QString company, user, password;
    QString focused; // object name of the field that had the keyboard
};
} // namespace

class TestEndToEndSession : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    QTemporaryDir backups;

    // Chooses the item and answers the login window that opens with `typing`, what it showed
    // kept in `seen`. Returns the main window that follows, null when there is none.
    TFRMANAFORM *switchTo(const QString &item, LoginSeen &seen,
                          const std::function<void(TFrm_Giris *)> &typing) {
        QPointer<TFRMANAFORM> before = driver->main();
        bool answered = false;
        driver->onNextWindow("TFrm_Giris", [&](QDialog *d) {
            auto *login = static_cast<TFrm_Giris *>(d);
            seen = {login->companyField()->currentText(), login->userField()->text(),
                    login->passwordField()->text(),
                    QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
            typing(login);
            answered = true;
        });
        driver->choose(driver->button(kMenu), item);
        if (!QTest::qWaitFor([&] { return answered && !before; }, 20000))
            return nullptr;
        return driver->main();
    }

private slots:
    void init() {
        test::answerBoxes(QMessageBox::Yes);
        driver = std::make_unique<ProgramDriver>();
        // A second company made from the template and a second user.
        QVERIFY(QFile::copy(settings::templateDatabaseName(driver->dataDir()),
                            settings::companyDatabaseName(driver->dataDir(), "IKINCI")));
        driver->withRegistry([](fb::Connection &c) {
            installation::addUser(c, "AYŞE", "Şifre2", "Ayşe Yılmaz");
            installation::addCompany(c, "IKINCI", "İkinci Süt Ltd.", "IKINCI");
        });
        backup::Policy p;
        p.folder = backups.path();
        QVERIFY(backup::writePolicy(driver->programDir(), p));
    }
    void cleanup() {
        test::answerBoxes(QMessageBox::Yes);
        if (TFRMANAFORM *main = driver->main())
            main->close();
        driver.reset();
    }

    void menuHoldsItsItems() {
        QVERIFY(driver->start());
        QCOMPARE(ProgramDriver::itemTexts(driver->button(kMenu)),
                 QStringList({"Firma Değiştir", "Kullanıcı Değiştir"}));
    }

    void switchCompany() {
        TFRMANAFORM *main = driver->start();
        QVERIFY(main);
        QVERIFY(main->statusCompany()->text().contains("DEMO"));
        // A write left pending in the edit transaction: the end of the run commits it.
        TFrm_DataModule &dm = *main->context().dm;
        auto st = dm.Database.statement("update TANIMLAR set STOPAJ = 3", dm.Transaction1);
        st->execute(dm.Transaction1);

        LoginSeen seen;
        main = switchTo("Firma Değiştir", seen, [](TFrm_Giris *login) {
            test::typeKeys("IKINCI");
            test::pressKey(Qt::Key_Return);
            test::pressKey(Qt::Key_Return);
            test::typeKeys("demo");
            QTest::mouseClick(login->okButton(), Qt::LeftButton);
        });
        // The user is kept; the company is to be chosen.
        QCOMPARE(seen.company, QString());
        QCOMPARE(seen.user, QString("DEMO"));
        QCOMPARE(seen.password, QString());
        QCOMPARE(seen.focused, QString("cbFirma"));
        QVERIFY(main);
        QVERIFY2(main->statusCompany()->text().contains("IKINCI"), qPrintable(main->statusCompany()->text()));
        QVERIFY(main->isVisible());
        // The first company ended as at the end of the program.
        QCOMPARE(backup::list(backups.path(), "DEMO").size(), 1);
        driver->stop();
        QCOMPARE(driver->companyScalar("select cast(STOPAJ as integer) from TANIMLAR").toInt(), 3);
    }

    void switchUser() {
        TFRMANAFORM *main = driver->start();
        QVERIFY(main);
        LoginSeen seen;
        main = switchTo("Kullanıcı Değiştir", seen, [](TFrm_Giris *) {
            test::typeKeys("AYŞE");
            test::pressKey(Qt::Key_Return);
            test::typeKeys("Şifre2");
            test::pressKey(Qt::Key_Return);
        });
        QCOMPARE(seen.company, QString("DEMO"));
        QCOMPARE(seen.user, QString());
        QCOMPARE(seen.focused, QString("edKullanici"));
        QVERIFY(main);
        QVERIFY2(main->statusUser()->text().contains("AYŞE"), qPrintable(main->statusUser()->text()));
        QVERIFY(main->statusCompany()->text().contains("DEMO"));
        // The lists of the company are read again on the new connection.
        QVERIFY(main->cariGrid()->isVisible());
        QVERIFY(main->context().dm->Tbl_Cari_Liste->isOpen());
    }

    void cancelledLoginEndsTheProgram() {
        QVERIFY(driver->start());
        QSignalSpy ended(&driver->program(), &Program::ended);
        LoginSeen seen;
        QVERIFY(!switchTo("Kullanıcı Değiştir", seen, [](TFrm_Giris *login) {
            QTest::mouseClick(login->cancelButton(), Qt::LeftButton);
        }));
        QCOMPARE(ended.count(), 1);
    }
};

QTEST_MAIN(TestEndToEndSession)
#include "tst_e2e_session.moc"
