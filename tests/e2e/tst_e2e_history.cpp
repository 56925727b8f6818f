// The history of changes from the main window: a purchase deleted with "Sil" is listed
// with its user, and "Geri Al" brings it back exactly as it was.
#include "AppContext.h"
#include "ChangeHistoryWindow.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "ProgramDriver.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "WindowTest.h"
#include "reportengine/PreviewDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace lactora;
using test::kAlisPanel;
using test::ProgramDriver;

// One run of the program serves the whole test. The state is handed on in order: the purchase's
// text is kept, the definitions are changed, the purchase is deleted, then restored from the
// history window and compared with the kept text.
class TestEndToEndHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    TFRMANAFORM *main = nullptr;

    // Joins the columns of one purchase into a single text, so that one comparison covers them
    // all. The separators keep neighbours apart: 12 and 3 give "12|3", never the same as 1 and 23.
    QString purchaseRow(int id) {
        // In SQL a null joined to a text makes the whole result null, so each column that may be
        // null goes through coalesce. ID has none, as the row is looked up by it.
        return driver
            ->companyScalar(
                QString("select ID || '|' || coalesce(ISLEM, '') || '|' || coalesce(TARIH, '') || '|' || "
                        "coalesce(SAAT, '') || '|' || "
                        "coalesce(CARI_KART_ID, '') || '|' || coalesce(STOK_KART_ID, '') || '|' || "
                        "coalesce(MIKTAR, '') || '|' || coalesce(BIRIM_FIYAT, '') || '|' || coalesce(TUTAR, "
                        "'') || "
                        "'|' || coalesce(STOPAJ_ORAN, '') || '|' || coalesce(BAGKUR_ORAN, '') || '|' "
                        "|| coalesce(KESINTI_TOPLAM, '') || '|' || coalesce(GENEL_TOPLAM, '') || '|' || "
                        "coalesce(ACIKLAMA, '') from ALIS where ID = %1")
                    .arg(id))
            .toString();
    }

private slots:
    void initTestCase() {
        test::answerBoxes(QMessageBox::No);
        driver = std::make_unique<ProgramDriver>();
        // The history's template beside the program, as an installation has it.
        QDir(driver->programDir()).mkpath("Rapor");
        // QFile::copy does not replace an existing file, so this also fails when a template of
        // that name is already there.
        QVERIFY(QFile::copy(LACTORA_SOURCE_DIR "/templates/Degisiklik_Gecmisi.fr3",
                            QDir(driver->programDir()).filePath("Rapor/Degisiklik_Gecmisi.fr3")));
        main = driver->start();
        QVERIFY(main);
        QVERIFY(driver->selectBusyAccount());
    }
    void cleanupTestCase() {
        test::answerBoxes(QMessageBox::Yes);
        if (main)
            main->close();
        driver.reset();
    }

    void deletedPurchaseIsListedAndComesBack() {
        ui::DataGrid *grid = main->alisGrid();
        Dataset *alis = main->context().dm->Tbl_Alis_Liste;
        QVERIFY(grid->visibleRowCount() > 0);
        // Focusing the cell makes row 0 the current record, which both the ID read next and the
        // "Sil" button go by.
        QVERIFY(grid->focusCell(0, "ACIKLAMA"));
        const int id = alis->value("ID").toInt();
        // Must be read before the deletion, as it is what the restored row is measured against.
        const QString before = purchaseRow(id);
        QVERIFY(!before.isEmpty());
        // Today's definitions differ from those the purchase was written with.
        driver->companyExec("update TANIMLAR set STOPAJ = coalesce(STOPAJ, 0) + 3");

        // "Sil" asks first, and the answer set at the start was No.
        test::answerBoxes(QMessageBox::Yes);
        driver->click(driver->button("Sil", kAlisPanel));
        QVERIFY(driver->companyScalar(QString("select count(*) from ALIS where ID = %1").arg(id)).toInt() ==
                0);
        // The row must be gone from the list in memory too, not just from the table.
        QVERIFY(!alis->locate("ID", id));

        bool opened = false;
        // A failed check inside this handler leaves only the lambda. The flag is set first, so it
        // tells that the window appeared, not that its checks passed.
        driver->onNextWindow("ChangeHistoryWindow", [&](QDialog *w) {
            opened = true;
            auto *window = qobject_cast<ChangeHistoryWindow *>(w);
            QVERIFY(window);
            ui::DataGrid *history = window->grid();
            QVERIFY(history->visibleRowCount() > 0);
            // Newest first: the deletion, by the program user.
            QCOMPARE(history->cellText(0, "ISLEM"), QString("Silme"));
            QCOMPARE(history->cellText(0, "KULLANICI"), QString("DEMO"));
            QCOMPARE(history->cellText(0, "TABLO"), QString("Alış/Tahsilat"));
            QCOMPARE(history->cellText(0, "KAYIT"), QString::number(id));
            QVERIFY2(history->cellText(0, "DEGISIKLIK").contains("TUTAR: "),
                     qPrintable(history->cellText(0, "DEGISIKLIK")));
            // Only the definitions' change when the table says so.
            auto *table = w->findChild<QComboBox *>("cbTablo");
            // Choosing a table only sets the filter; the list changes when "btnSorgula" is
            // clicked.
            table->setCurrentIndex(table->findText("Tanımlar"));
            QTest::mouseClick(w->findChild<QPushButton *>("btnSorgula"), Qt::LeftButton);
            QVERIFY(history->visibleRowCount() > 0);
            for (int r = 0; r < history->visibleRowCount(); ++r)
                QCOMPARE(history->cellText(r, "TABLO"), QString("Tanımlar"));
            QCOMPARE(history->cellText(0, "ISLEM"), QString("Değişiklik"));
            QVERIFY(history->cellText(0, "DEGISIKLIK").startsWith("STOPAJ: "));
            // A change of the definitions cannot be taken back from here, so the button must be
            // off while such an entry is listed.
            QVERIFY(!w->findChild<QPushButton *>("btnGeriAl")->isEnabled());
            table->setCurrentIndex(0);
            QTest::mouseClick(w->findChild<QPushButton *>("btnSorgula"), Qt::LeftButton);
            // The undo button follows the focused row, so the deletion is focused before the
            // button is checked and clicked.
            QVERIFY(history->focusCell(0, "ISLEM"));
            QVERIFY(w->findChild<QPushButton *>("btnGeriAl")->isEnabled());

            test::answerBoxes(QMessageBox::Yes);
            QTest::mouseClick(w->findChild<QPushButton *>("btnGeriAl"), Qt::LeftButton);
            // The order counts as well: first the question with the purchase's number, then the
            // confirmation.
            QCOMPARE(
                test::shownTexts(),
                QStringList({QString("%1 numaralı silinmiş hareket geri getirilecek. Emin misiniz?").arg(id),
                             "Hareket geri alındı."}));
            // Undoing adds an entry of its own on top, and the deletion stays listed below it, as
            // the printout is checked for both.
            QCOMPARE(history->cellText(0, "ISLEM"), QString("Geri Alma"));

            // "Yazdır" prints what the window lists.
            QString printed;
            driver->onNextWindow("PreviewDialog", [&](QDialog *p) {
                auto *preview = qobject_cast<rpt::PreviewDialog *>(p);
                QVERIFY(preview);
                // The pages are still being prepared when the preview opens, and an export before
                // the end could lack some of them.
                QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
                // The folder is deleted when the lambda ends, so the file is read into printed
                // before that.
                QTemporaryDir out;
                QString error;
                QVERIFY2(main->context().rapor->frxReport1.exportTo(rpt::ExportFormat::Text,
                                                                    out.filePath("g.txt"), &error),
                         qPrintable(error));
                QFile f(out.filePath("g.txt"));
                QVERIFY(f.open(QIODevice::ReadOnly));
                printed = QString::fromUtf8(f.readAll());
                preview->reject();
            });
            QTest::mouseClick(w->findChild<QPushButton *>("btnYazdir"), Qt::LeftButton);
            QVERIFY(printed.contains("DEĞİŞİKLİK GEÇMİŞİ"));
            QVERIFY(printed.contains("Geri Alma"));
            QVERIFY(printed.contains("Silme"));
            // Ties the printout to the window: the printed count must equal the rows listed at
            // this moment.
            QVERIFY(printed.contains(QString("Kayıt sayısı: %1").arg(history->visibleRowCount())));
            // Closes the history window, which lets choose() below return.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        driver->choose(driver->button("Tanımlar"), "Değişiklik Geçmişi");
        // Checked without waiting, so choose() has to come back only after the handler has run.
        QVERIFY(opened);
        // Every joined column must match, the deduction rates included, although STOPAJ in the
        // definitions is now 3 higher.
        QCOMPARE(purchaseRow(id), before);
        // The main list shows it again.
        QVERIFY(alis->locate("ID", id));
    }
};

QTEST_MAIN(TestEndToEndHistory)
#include "tst_e2e_history.moc"
