// Backups from the main window: "Veri Yedeği" → "Yedekle" writes a verified backup into the
// chosen folder, "Geri Yükle" restores one into a new company that logs in, or over the open
// company after a backup of it; the end of the program makes the automatic backup, and one
// that cannot be written is told of at the next start.
#include "AppContext.h"
#include "Backup.h"
#include "BackupWindows.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Fb.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "ProgramDriver.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace lactora;
using test::ProgramDriver;
using ui::MessageBox;

namespace {
const QString kMenu = QStringLiteral("Veri Yedeği");

// Every folder or file chooser answers with `path`.
void chooseFolder(const QString &path) {
    ui::FileDialog::setTestHandler([path](const ui::FileDialog::Request &) { return path; });
}

QPushButton *buttonWithText(QWidget *w, const QString &text) {
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        if (QString(b->text()).remove(u'&') == text && b->isVisible())
            return b;
    }
    return nullptr;
}

// Restores the newest backup of the chosen folder through "Geri Yükle"; `setUp` picks the way.
void restoreNewest(ProgramDriver &driver, const std::function<void(RestoreWindow *)> &setUp) {
    driver.onNextWindow("RestoreWindow", [setUp](QDialog *d) {
        auto *w = static_cast<RestoreWindow *>(d);
        QTreeWidget *list = w->list();
        // The window starts in the folder of the automatic backups; the stick is chosen.
        QCOMPARE(list->topLevelItemCount(), 0);
        QTest::mouseClick(buttonWithText(w, "Klasör Seç..."), Qt::LeftButton);
        QVERIFY(list->topLevelItemCount() > 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        setUp(w);
        QTest::mouseClick(buttonWithText(w, "Geri Yükle"), Qt::LeftButton);
    });
    driver.choose(driver.button(kMenu), "Geri Yükle");
}
} // namespace

class TestEndToEndBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    QTemporaryDir stick; // the USB stick the user chooses

    int locations() { return driver->companyScalar("select count(*) from MEVKI").toInt(); }

private slots:
    void init() {
        test::answerBoxes(QMessageBox::Yes);
        driver = std::make_unique<ProgramDriver>();
        QDir(stick.path()).removeRecursively();
        QDir().mkpath(stick.path());
        chooseFolder(stick.path());
    }
    void cleanup() {
        ui::FileDialog::clearTestHandler();
        driver.reset();
    }

    void menuHoldsItsItems() {
        QVERIFY(driver->start());
        QCOMPARE(ProgramDriver::itemTexts(driver->button(kMenu)),
                 QStringList({"Yedekle", "Geri Yükle", "Yedekleme Ayarları"}));
    }

    void backupIntoTheChosenFolder() {
        QVERIFY(driver->start());
        driver->choose(driver->button(kMenu), "Yedekle");
        const QList<backup::Entry> made = backup::list(stick.path());
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().company, QString("DEMO"));
        QVERIFY(QDir(stick.path()).entryList({"*.part"}, QDir::Files).isEmpty());
        QCOMPARE(test::shownTexts().size(), 1);
        QVERIFY2(test::shownTexts().first().startsWith("Yedek alındı ve doğrulandı"),
                 qPrintable(test::shownTexts().join('\n')));
        QVERIFY(test::shownTexts().first().contains(QDir::toNativeSeparators(made.first().path)));
    }

    // The new company is in the registry and logs in with the backup's rows.
    void restoreIntoANewCompany() {
        QVERIFY(driver->start());
        const int accounts = driver->companyScalar("select count(*) from CARI_KART").toInt();
        QVERIFY(accounts > 0);
        driver->choose(driver->button(kMenu), "Yedekle");
        // A half-written backup beside it is not offered.
        QFile part(QDir(stick.path()).filePath("DEMO_2099-01-01_00-00-00.fbk.part"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.close();
        int listed = -1;
        restoreNewest(*driver, [&](RestoreWindow *w) {
            listed = w->list()->topLevelItemCount();
            QVERIFY(w->newCompanyOption()->isChecked());
            QTest::mouseClick(w->codeField(), Qt::LeftButton);
            QTest::keyClick(w->codeField(), Qt::Key_A, Qt::ControlModifier);
            test::typeText(w->codeField(), "YENİ");
        });
        QCOMPARE(listed, 1);
        QVERIFY2(test::shownTexts().last().contains("yeni şirket olarak geri yüklendi: YENİ"),
                 qPrintable(test::shownTexts().join('\n')));
        const QString dataYol =
            driver->registryScalar("select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'YENİ'").toString();
        QVERIFY(!dataYol.isEmpty());
        QVERIFY(dataYol != "DEMO");

        driver->stop();
        settings::writeRememberedLogin(driver->programDir(), true, "YENİ", "DEMO", "demo");
        TFRMANAFORM *main = driver->start();
        QVERIFY(main);
        QVERIFY2(main->statusCompany()->text().contains("YENİ"), qPrintable(main->statusCompany()->text()));
        QCOMPARE(main->companyDataYol(), dataYol);
        fb::Transaction t(main->context().dm->Database);
        auto st = main->context().dm->Database.statement("select count(*) from CARI_KART", t);
        st->execute(t);
        QCOMPARE(st->value(0).toInt(), accounts);
    }

    // Replacing the open company keeps a backup of what it held, and the window shows the
    // restored data at once.
    void restoreOverTheOpenCompany() {
        TFRMANAFORM *main = driver->start();
        QVERIFY(main);
        const int before = locations();
        driver->choose(driver->button(kMenu), "Yedekle");
        driver->companyExec("insert into MEVKI (PR_ID, PR_NAME) values (99001, 'Yedekten sonra')");
        QCOMPARE(locations(), before + 1);
        main->refreshLocations();
        const int nodes = main->mevkiTree()->model()->rowCount();

        test::answerBoxes(QMessageBox::Yes);
        restoreNewest(*driver,
                      [](RestoreWindow *w) { QTest::mouseClick(w->replaceOption(), Qt::LeftButton); });
        const QStringList shown = test::shownTexts();
        QVERIFY2(shown.size() == 2 && shown[0].contains("değiştirilecek") &&
                     shown[1].startsWith("Geri yükleme tamamlandı"),
                 qPrintable(shown.join('\n')));
        QCOMPARE(locations(), before);

        // Kept with the automatic backups, whatever folder the restored backup came from.
        QCOMPARE(backup::list(stick.path()).size(), 1);
        const QList<backup::Entry> kept = backup::list(
            backup::folderOf(driver->programDir(), backup::readPolicy(driver->programDir())), "DEMO");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().label, backup::kBeforeRestoreLabel);
        QVERIFY(shown[1].contains(QDir::toNativeSeparators(kept.first().path)));
        // The kept backup holds the replaced data.
        backup::restoreNew(main->context().database, kept.first().path, "ONCESI", {});
        fb::Connection c;
        c.open(settings::companyDatabaseName(main->context().database.directory, "ONCESI"),
               main->context().database.user, main->context().database.password);
        fb::Transaction t(c);
        auto st = c.statement("select count(*) from MEVKI where PR_ID = 99001", t);
        st->execute(t);
        QCOMPARE(st->value(0).toInt(), 1);
        // The window reads the restored database at once.
        QCOMPARE(main->mevkiTree()->model()->rowCount(), nodes - 1);
        QVERIFY(main->context().dm->Tbl_Cari_Liste->isOpen());
    }

    // "Vazgeç" at the question leaves the company as it is and makes no backup.
    void restoreOverTheOpenCompanyRefused() {
        QVERIFY(driver->start());
        driver->choose(driver->button(kMenu), "Yedekle");
        driver->companyExec("insert into MEVKI (PR_ID, PR_NAME) values (99002, 'Kalır')");
        test::answerBoxes(QMessageBox::No);
        restoreNewest(*driver,
                      [](RestoreWindow *w) { QTest::mouseClick(w->replaceOption(), Qt::LeftButton); });
        QCOMPARE(driver->companyScalar("select count(*) from MEVKI where PR_ID = 99002").toInt(), 1);
        QCOMPARE(backup::list(stick.path()).size(), 1);
        QVERIFY(backup::list(backup::defaultFolder(driver->programDir())).isEmpty());
    }

    // The end of the program backs up once a period; a backup that cannot be written is told
    // of at the next start, once.
    void automaticBackupAtTheEnd() {
        backup::Policy p;
        p.folder = stick.path();
        QVERIFY(backup::writePolicy(driver->programDir(), p));
        TFRMANAFORM *main = driver->start();
        QVERIFY(main);
        test::answerBoxes(QMessageBox::Yes);
        main->close();
        QCOMPARE(backup::list(stick.path(), "DEMO").size(), 1);
        driver->stop();
        main = driver->start();
        QVERIFY(main);
        main->close();
        QCOMPARE(backup::list(stick.path(), "DEMO").size(), 1);
        driver->stop();

        // The stick is gone: its folder is now a file.
        const QString file = QDir(stick.path()).filePath("dosya");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        p.folder = QDir(file).filePath("Yedek");
        QVERIFY(backup::writePolicy(driver->programDir(), p));
        main = driver->start();
        QVERIFY(main);
        test::answerBoxes(QMessageBox::Yes);
        main->close();
        driver->stop();
        QVERIFY(!backup::readFailure(driver->programDir()).isEmpty());
        test::answerBoxes(QMessageBox::Yes);
        QVERIFY(driver->start());
        const QStringList shown = test::shownTexts();
        QVERIFY2(shown.size() == 1 && shown.first().contains("otomatik yedek alınamadı"),
                 qPrintable(shown.join('\n')));
        QVERIFY(backup::readFailure(driver->programDir()).isEmpty());
    }
};

QTEST_MAIN(TestEndToEndBackup)
#include "tst_e2e_backup.moc"
