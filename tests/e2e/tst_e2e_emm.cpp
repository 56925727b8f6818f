// "e-Müstahsil Makbuzları" from the main window's "Yazdır" menu: the series set once, the
// selected producer's receipt issued for the period, previewed with the amount in words,
// exported as <number>.xml, its purchase refused a deletion with the document's number, then
// cancelled and listed as cancelled.
#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "ProgramDriver.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Mustahsil_Makbuzlari.h"
#include "WindowTest.h"
#include "reportengine/PreviewDialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace lactora;
using test::kAlisPanel;
using test::ProgramDriver;

// One scenario drives the real main window through ProgramDriver and checks each step by box
// texts, grid cells, exported files and direct queries on the company database. The fixture starts
// the program once and shares the driver and main window with the test slot. Inside the slot the
// steps build on each other: the refusal to issue needs the series still unset, the deletion is
// refused because a receipt exists, and it succeeds only after the cancellation. Dialogs are
// handled by callbacks registered before the click or menu choice that opens them.
class TestEndToEndEmm : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    // Null until the program has started. Qt Test runs cleanupTestCase even after a failed
    // initTestCase, so the cleanup checks this pointer before closing.
    TFRMANAFORM *main = nullptr;

    // Registers the handler first, then chooses the menu item, so act runs while the window is
    // open. The flag catches a menu choice that opens nothing, in which case act and all its
    // checks would be silently skipped. A failed QVERIFY inside act leaves only the lambda, not
    // the test slot.
    void openWindow(const std::function<void(TFrm_Mustahsil_Makbuzlari *)> &act) {
        bool opened = false;
        driver->onNextWindow("TFrm_Mustahsil_Makbuzlari", [&](QDialog *w) {
            opened = true;
            auto *window = qobject_cast<TFrm_Mustahsil_Makbuzlari *>(w);
            QVERIFY(window);
            act(window);
        });
        driver->choose(driver->button("Yazdır"), "e-Müstahsil Makbuzları");
        QVERIFY(opened);
    }
    // The enabled check matters because a mouse click on a disabled button does nothing, and the
    // failure would show up later as a puzzling mismatch. The object name serves as the failure
    // message.
    static void click(QWidget *w, const char *name) {
        auto *b = w->findChild<QPushButton *>(name);
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        test::answerBoxes(QMessageBox::No);
        driver = std::make_unique<ProgramDriver>();
        QVERIFY(driver->installTemplates());
        main = driver->start();
        QVERIFY(main);
        QVERIFY(driver->selectBusyAccount());
    }
    // The box answer is set to Yes before the main window closes, and the window is closed before
    // the driver that started it is destroyed.
    void cleanupTestCase() {
        ui::FileDialog::clearTestHandler();
        test::answerBoxes(QMessageBox::Yes);
        if (main)
            main->close();
        driver.reset();
    }

    void issuePreviewExportProtectCancel() {
        const QString name = main->context().dm->Tbl_Cari_Liste->value("UNVANI").toString();
        // The number is the series, the year and a counter padded to nine digits: in 2025 the
        // first receipt is EMM2025000000001, 16 characters. The expected counter of 1 requires a
        // database with no earlier receipt in this series.
        const QString number = QString("EMM%1%2").arg(clock::today().year()).arg(1, 9, 10, QChar('0'));
        const QString period = QString("%1 - %2").arg(main->tarih1()->date().toString("dd.MM.yyyy"),
                                                      main->tarih2()->date().toString("dd.MM.yyyy"));
        QTemporaryDir out;
        // Answers the export's file dialog with the temporary folder, so the XML lands where the
        // test can read it back.
        ui::FileDialog::setTestHandler([&](const ui::FileDialog::Request &) { return out.path(); });

        openWindow([&](TFrm_Mustahsil_Makbuzlari *w) {
            ui::DataGrid *grid = w->grid();
            QCOMPARE(grid->visibleRowCount(), 0);
            // Without a series nothing is issued, and the message says where to set it.
            test::answerBoxes(QMessageBox::Ok);
            click(w, "btnDuzenle");
            QVERIFY2(test::shownTexts().join('\n').contains("serisi belirlenmemiş"),
                     qPrintable(test::shownTexts().join('\n')));
            QCOMPARE(grid->visibleRowCount(), 0);

            auto *series = w->findChild<QLineEdit *>("edSeri");
            series->setFocus();
            test::typeText(series, "EMM");
            test::answerBoxes(QMessageBox::Ok);
            click(w, "btnSeri");
            QCOMPARE(test::shownTexts(), QStringList{"e-Müstahsil Makbuzu serisi kaydedildi: EMM"});

            // The main window's producer is chosen: his receipt of the period.
            test::answerBoxes(QMessageBox::Ok);
            click(w, "btnDuzenle");
            QCOMPARE(test::shownTexts(), QStringList{"1 makbuz düzenlendi."});
            QCOMPARE(grid->visibleRowCount(), 1);
            QCOMPARE(grid->cellText(0, "BELGE_NO"), number);
            QCOMPARE(grid->cellText(0, "UNVANI"), name);
            QCOMPARE(grid->cellText(0, "DONEM"), period);
            QCOMPARE(grid->cellText(0, "DURUM_METNI"), QString("Düzenlendi"));
            // No quality difference posted: the producer is paid the purchases' net.
            QCOMPARE(grid->cellText(0, "ODENECEK"), grid->cellText(0, "GENEL_TOPLAM"));
            // Numbers were taken: the series stays.
            QVERIFY(series->isReadOnly());
            QVERIFY(!w->findChild<QPushButton *>("btnSeri")->isEnabled());

            // The same again gives the same document back.
            test::answerBoxes(QMessageBox::Ok);
            click(w, "btnDuzenle");
            QCOMPARE(test::shownTexts(),
                     QStringList{"0 makbuz düzenlendi; 1 üreticinin bu dönem için makbuzu zaten vardı."});
            QCOMPARE(grid->visibleRowCount(), 1);

            QVERIFY(grid->focusCell(0, "BELGE_NO"));
            QString printed;
            // The preview opens during the click on btnOnizle, so this handler must be in place
            // beforehand. It fills printed, which is checked once the click has returned.
            driver->onNextWindow("PreviewDialog", [&](QDialog *p) {
                auto *preview = qobject_cast<rpt::PreviewDialog *>(p);
                QVERIFY(preview);
                // The report is exported only after the preview has finished, since an earlier
                // export could miss pages. The wait ends as soon as it is complete, or fails after
                // 60 seconds.
                QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
                QTemporaryDir text;
                QString error;
                QVERIFY2(main->context().rapor->frxReport1.exportTo(rpt::ExportFormat::Text,
                                                                    text.filePath("m.txt"), &error),
                         qPrintable(error));
                QFile f(text.filePath("m.txt"));
                QVERIFY(f.open(QIODevice::ReadOnly));
                printed = QString::fromUtf8(f.readAll());
                // Closes the preview so that the click which opened it can return.
                preview->reject();
            });
            click(w, "btnOnizle");
            QVERIFY2(printed.contains("e-MÜSTAHSİL MAKBUZU"), qPrintable(printed));
            QVERIFY(printed.contains(number));
            QVERIFY(printed.contains(name));
            QVERIFY2(printed.contains("Yalnız: ") && printed.contains(".TL"), qPrintable(printed));
            QVERIFY2(printed.contains("Kalite Farkı") && printed.contains("ÖDENECEK TUTAR"),
                     qPrintable(printed));

            test::answerBoxes(QMessageBox::Ok);
            click(w, "btnXml");
            QFile xml(QDir(out.path()).filePath(number + ".xml"));
            QVERIFY(xml.open(QIODevice::ReadOnly));
            const QByteArray written = xml.readAll();
            QVERIFY(written.contains(("<cbc:ID>" + number + "</cbc:ID>").toUtf8()));
            // The exported file must match the XML stored with the receipt byte for byte, with the
            // database text encoded as UTF-8 for the comparison.
            QCOMPARE(
                driver->companyScalar(QString("select XML from EMM_BELGE where BELGE_NO = '%1'").arg(number))
                    .toString()
                    .toUtf8(),
                written);
            QTest::keyClick(w, Qt::Key_Escape);
        });

        // A purchase of the receipt cannot be deleted from the main window: the box names it.
        Dataset *alis = main->context().dm->Tbl_Alis_Liste;
        int row = -1;
        // Focusing a grid row moves the dataset to its record, so alis->value reads that row. The
        // loop stops at the first record with ISLEM 1: if rows 0 and 1 hold other values and row 2
        // holds 1, row becomes 2 and the focus stays there for the deletion.
        for (int r = 0; r < main->alisGrid()->visibleRowCount() && row < 0; ++r) {
            QVERIFY(main->alisGrid()->focusCell(r, "ACIKLAMA"));
            if (alis->value("ISLEM").toInt() == 1)
                row = r;
        }
        QVERIFY(row >= 0);
        const int purchase = alis->value("ID").toInt();
        test::answerBoxes(QMessageBox::Yes);
        driver->click(driver->button("Sil", kAlisPanel));
        QCOMPARE(
            driver->companyScalar(QString("select count(*) from ALIS where ID = %1").arg(purchase)).toInt(),
            1);
        const QStringList boxes = test::shownTexts();
        // Two boxes are expected: Yes to the first lets the deletion go ahead to the refusal,
        // which comes last and is the one checked for the receipt number.
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.last().contains(number + " (") && boxes.last().contains("iptal ediniz"),
                 qPrintable(boxes.join('\n')));

        openWindow([&](TFrm_Mustahsil_Makbuzlari *w) {
            ui::DataGrid *grid = w->grid();
            QCOMPARE(grid->visibleRowCount(), 1);
            QVERIFY(grid->focusCell(0, "BELGE_NO"));
            test::answerBoxes(QMessageBox::Yes);
            click(w, "btnIptal");
            // Only the last text is compared, because the result message need not be the only box
            // shown during the cancellation.
            QCOMPARE(test::shownTexts().last(), QString("%1 numaralı makbuz iptal edildi.").arg(number));
            QCOMPARE(grid->cellText(0, "DURUM_METNI"), QString("İptal"));
            QVERIFY(!w->findChild<QPushButton *>("btnIptal")->isEnabled());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // Cancelled, the purchase is free again.
        test::answerBoxes(QMessageBox::Yes);
        QVERIFY(main->alisGrid()->focusCell(row, "ACIKLAMA"));
        // The row index is reused from the refused deletion, so the ID is compared first. Had the
        // list changed order, the test would stop here rather than delete a different purchase.
        QCOMPARE(alis->value("ID").toInt(), purchase);
        driver->click(driver->button("Sil", kAlisPanel));
        QCOMPARE(
            driver->companyScalar(QString("select count(*) from ALIS where ID = %1").arg(purchase)).toInt(),
            0);
    }
};

QTEST_MAIN(TestEndToEndEmm)
#include "tst_e2e_emm.moc"
