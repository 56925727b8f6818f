// The definitions window: rates, decimals re-applied on "Tamam", default products.
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "LookupComboBox.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "ReceiptPrintingBox.h"
#include "ReceiptSettings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Tanimlar.h"
#include "TestInstallation.h"
#include "WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace lactora;
using ui::MessageBox;

// Drives the definitions window with simulated keys and clicks, then checks what reached the
// TANIMLAR row, what the data module's number formats became and whether the window closed. Each
// test first calls openCompany, which replaces the shared installation, so no test sees rows left
// by another. The windows are locals of the tests and are gone before the next installation takes
// over. Message boxes are answered with OK by a handler set once for the whole run, so tests that
// look at the shown boxes clear the list first.
class TestDefinitions : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;

    // With withRow the company starts at 2 decimals for money and quantity, STOPAJ 1 and product 1
    // as the purchase default; BORSA and FON are left out and so start as null, which the refusal
    // tests rely on. Without it TANIMLAR is empty.
    void openCompany(bool withRow) {
        // The new installation is built completely before the assignment destroys the previous
        // one, so for a moment both exist.
        inst = std::make_unique<test::TestInstallation>();
        if (withRow)
            inst->company(
                "insert into TANIMLAR (ID, STOPAJ, PARA_ONDALIK, MIKTAR_ONDALIK, ALIS_STOK_KART_ID) "
                "values (1, 1, 2, 2, 1)");
        inst->company("insert into STOK_KART (ID, STOK_ADI) values (1, 'İNEK SÜTÜ')");
        inst->company("insert into STOK_KART (ID, STOK_ADI) values (2, 'YEM')");
        inst->openAll();
        // Opened after the rows are in place. The tests count on both formats standing at 2 once
        // the two calls below have run.
        inst->dm().Tbl_Tanimlar->open();
        inst->dm().Para_Ondalik();
        inst->dm().Miktar_Ondalik();
    }
    // Selecting everything first makes the typed digits replace the old value: "3" over "2" gives
    // 3, not 23. The focus stays in the combo, so a test that clicks a button next also checks
    // that a value still being edited is taken over.
    void typeDecimals(QComboBox *combo, const QString &text) {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }

private slots:
    void initTestCase() {
        // Without a handler a refusal would open a real box and the run would wait for somebody to
        // press OK.
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Ok; });
    }

    // Both formats start at 2, so 3 and 0 each differ from the old value and from each other;
    // swapping the two fields would show up as well.
    void okReappliesTheFormats() {
        openCompany(true);
        TFrm_Tanimlar w(inst->context());
        w.show();
        QCOMPARE(w.rateField("STOPAJ")->text(), QString("1"));
        QCOMPARE(w.purchaseProduct()->currentText(), QString("İNEK SÜTÜ"));
        typeDecimals(w.moneyDecimals(), "3");
        typeDecimals(w.quantityDecimals(), "0");
        w.rateField("BORSA")->setFocus();
        QTest::keyClicks(w.rateField("BORSA"), "0,2");
        QTest::keyClick(w.rateField("BORSA"), Qt::Key_Tab);
        QTest::mouseClick(w.findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(inst->dm().para_ondalik_format->decimals(), 3);
        QCOMPARE(inst->dm().miktar_ondalik_format->decimals(), 0);
        QCOMPARE(inst->companyScalar("select PARA_ONDALIK from TANIMLAR").toInt(), 3);
        // The rate is typed with a decimal comma and read back from the database with a point and
        // four decimals: "0,2" becomes "0.2000".
        QCOMPARE(inst->companyScalar("select BORSA from TANIMLAR").toString(), QString("0.2000"));
    }

    // The typed 5 differs from the starting 2, so a leak into either the format or the stored row
    // would be seen.
    void cancelLeavesEverythingAsItWas() {
        openCompany(true);
        TFrm_Tanimlar w(inst->context());
        w.show();
        typeDecimals(w.moneyDecimals(), "5");
        QTest::mouseClick(w.findChild<QPushButton *>("btnIptal"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(inst->dm().para_ondalik_format->decimals(), 2);
        QCOMPARE(inst->companyScalar("select PARA_ONDALIK from TANIMLAR").toInt(), 2);
    }

    // Storing and applying are separate: 9 goes into the row as typed, while the money format
    // keeps its 2. The quantity format likewise ignores 5, although the first test shows it
    // accepting 0.
    void decimalsOutOfRangeAreStoredButChangeNoFormat() {
        openCompany(true);
        TFrm_Tanimlar w(inst->context());
        w.show();
        typeDecimals(w.moneyDecimals(), "9");
        typeDecimals(w.quantityDecimals(), "5");
        QTest::mouseClick(w.findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
        QCOMPARE(inst->companyScalar("select PARA_ONDALIK from TANIMLAR").toInt(), 9);
        QCOMPARE(inst->dm().para_ondalik_format->decimals(), 2);
        QCOMPARE(inst->dm().miktar_ondalik_format->decimals(), 2);
    }

    // The row starts with product 1, so a null afterwards proves that the emptied choice was
    // written, and written as null rather than as 0.
    void deleteEmptiesTheDefaultProduct() {
        openCompany(true);
        TFrm_Tanimlar w(inst->context());
        w.show();
        w.purchaseProduct()->setFocus();
        QTest::keyClick(w.purchaseProduct(), Qt::Key_Delete);
        QTest::mouseClick(w.findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
        QVERIFY(inst->companyScalar("select ALIS_STOK_KART_ID from TANIMLAR").isNull());
    }

    // TANIMLAR still holds ID 1 here while STOK_KART no longer has it; the combo must show nothing
    // for such a dangling reference.
    void deletedProductShowsEmpty() {
        openCompany(true);
        inst->company("delete from STOK_KART where ID = 1");
        TFrm_Tanimlar w(inst->context());
        w.show();
        QVERIFY(w.purchaseProduct()->currentText().isEmpty());
    }

    void firstValueCreatesTheMissingRow() {
        openCompany(false);
        TFrm_Tanimlar w(inst->context());
        w.show();
        // Checked after the window is shown: opening it must not add a row by itself, only
        // entering a value does.
        QCOMPARE(inst->dm().Tbl_Tanimlar->rowCount(), 0);
        w.rateField("STOPAJ")->setFocus();
        QTest::keyClicks(w.rateField("STOPAJ"), "1,5");
        QTest::keyClick(w.rateField("STOPAJ"), Qt::Key_Tab);
        QTest::mouseClick(w.findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
        // Exactly one row: the typed rate and the confirmation must share the same new row instead
        // of inserting one each.
        QCOMPARE(inst->companyScalar("select count(*) from TANIMLAR").toInt(), 1);
        QCOMPARE(inst->companyScalar("select STOPAJ from TANIMLAR").toString(), QString("1.5000"));
    }

    void textForARateIsRefusedClearly() {
        openCompany(true);
        MessageBox::clearShown();
        TFrm_Tanimlar w(inst->context());
        w.show();
        // Qt delivers focus changes only inside the active window, and the check under test runs
        // when the field loses the focus, so the window has to be active before Tab is pressed.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.rateField("FON")->setFocus();
        QTest::keyClicks(w.rateField("FON"), "yuzde iki");
        QTest::keyClick(w.rateField("FON"), Qt::Key_Tab);
        // Told on leaving the field, which keeps the focus for correction.
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY2(MessageBox::shown()[0].text.startsWith("Fon Oranı: \"yuzde iki\" geçerli bir oran değil"),
                 qPrintable(MessageBox::shown()[0].text));
        // The refused text is still in the field, so "Tamam" meets it again and a second box
        // follows, which makes the count below 2.
        QTest::mouseClick(w.findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
        // QDialog::Rejected is 0 too, so this value alone cannot tell a cancelled window from an
        // open one; the visibility check on the next line does.
        QCOMPARE(w.result(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(MessageBox::shown().size(), 2);
        QTest::mouseClick(w.findChild<QPushButton *>("btnIptal"), Qt::LeftButton);
        QVERIFY(inst->companyScalar("select FON from TANIMLAR").isNull());
    }

    // A rate lies between 0 and 100; a refused one is never stored, a corrected one is.
    void ratesOutsideTheirRangeAreRefused_data() {
        QTest::addColumn<QString>("typed");
        // An empty text can stand for a refusal because an accepted zero is stored as "0.0000" and
        // never as an empty text.
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("negative") << "-3"
                                  << "";
        QTest::newRow("above a hundred") << "100,5"
                                         << "";
        // Refused outright, neither read as 2,5 nor taken as 25 by dropping the point.
        QTest::newRow("a point as decimal separator") << "2.5"
                                                      << "";
        // Both ends of the range are allowed: 100 and 0 are stored, while 100,5 and -3 fall just
        // outside.
        QTest::newRow("a hundred") << "100"
                                   << "100.0000";
        QTest::newRow("zero") << "0"
                              << "0.0000";
        QTest::newRow("decimal comma") << "2,5"
                                       << "2.5000";
    }
    void ratesOutsideTheirRangeAreRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        openCompany(true);
        MessageBox::clearShown();
        TFrm_Tanimlar w(inst->context());
        w.show();
        w.rateField("BORSA")->setFocus();
        QTest::keyClicks(w.rateField("BORSA"), typed);
        // There is no Tab before this click, so the rate must be checked even when the user goes
        // straight from the field to the button.
        QTest::mouseClick(w.findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
        if (stored.isEmpty()) {
            QVERIFY(w.isVisible());
            QVERIFY(!MessageBox::shown().isEmpty());
            // The number of boxes is left open, since leaving the field and confirming may each
            // report; only the last one has to name the field.
            QVERIFY(MessageBox::shown().last().text.startsWith("Borsa Oranı: "));
            QTest::mouseClick(w.findChild<QPushButton *>("btnIptal"), Qt::LeftButton);
            QVERIFY(inst->companyScalar("select BORSA from TANIMLAR").isNull());
        } else {
            QVERIFY(!w.isVisible());
            QCOMPARE(inst->companyScalar("select BORSA from TANIMLAR").toString(), stored);
        }
    }

    // "Fiş Yazdırma": per receipt the paper, the printer and direct printing, kept for the
    // computer on "Tamam" and shown again at the next opening; "İptal" keeps nothing, and
    // direct printing without a printer is refused.
    void receiptPrinting_data() {
        // The columns printer, direct and confirm are what the user does, kept and message what
        // must follow. An empty message also means that the window closes.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("message");
        QTest::newRow("roll, printer, direct") << "Termal Yazıcı" << true << true << true << "";
        QTest::newRow("roll with the preview") << "Termal Yazıcı" << false << true << true << "";
        QTest::newRow("cancelled") << "Termal Yazıcı" << true << false << false << "";
        QTest::newRow("direct without a printer")
            << "" << true << true << false << "Tahsilat Makbuzu doğrudan yazdırılacaksa bir yazıcı seçiniz.";
    }
    void receiptPrinting() {
        QFETCH(QString, printer);
        QFETCH(bool, direct);
        QFETCH(bool, confirm);
        QFETCH(bool, kept);
        QFETCH(QString, message);
        openCompany(true);
        MessageBox::clearShown();
        const QString kind = "Tahsilat_Makbuzu";
        {
            TFrm_Tanimlar w(inst->context());
            w.show();
            ReceiptPrintingBox *box = w.receiptPrinting();
            QCOMPARE(box->paperBox(kind)->currentText(), QString("A4"));
            box->paperBox(kind)->setFocus();
            // One step down from A4 selects the roll, which the settings read back below report as
            // roll80.
            QTest::keyClick(box->paperBox(kind), Qt::Key_Down);
            QLineEdit *name = box->printerBox(kind)->lineEdit();
            QTest::mouseClick(name, Qt::LeftButton);
            test::typeText(name, printer);
            // A check box reacts only on its indicator and label, so the click goes near the left
            // edge; the middle of a stretched box could miss both.
            if (direct)
                QTest::mouseClick(box->directBox(kind), Qt::LeftButton, {},
                                  QPoint(5, box->directBox(kind)->height() / 2));
            QCOMPARE(box->directBox(kind)->isChecked(), direct);
            QTest::mouseClick(w.findChild<QPushButton *>(confirm ? "btnTamam" : "btnIptal"), Qt::LeftButton);
            // The window stays open only for the refused case; "Tamam" and "İptal" close it
            // otherwise.
            QCOMPARE(w.isVisible(), !message.isEmpty());
            QCOMPARE(MessageBox::shown().isEmpty() ? QString() : MessageBox::shown().last().text, message);
            if (w.isVisible())
                QTest::mouseClick(w.findChild<QPushButton *>("btnIptal"), Qt::LeftButton);
        }
        // Read after the block has destroyed the window, so the values come from what was saved
        // and not from the window's own state.
        const settings::ReceiptSettings s = settings::readReceiptSettings(inst->programDir(), kind);
        // Where nothing is kept, the defaults are expected: A4, no printer, no direct printing.
        const settings::ReceiptSettings expected =
            kept ? settings::ReceiptSettings{true, printer, direct} : settings::ReceiptSettings{};
        QCOMPARE(s.roll80, expected.roll80);
        QCOMPARE(s.printer, expected.printer);
        QCOMPARE(s.direct, expected.direct);
        QCOMPARE(settings::receiptTemplate(kind, s),
                 kept ? QString("Tahsilat_Makbuzu_80mm.fr3") : QString("Tahsilat_Makbuzu.fr3"));
        // The other receipts stay as they were.
        QCOMPARE(settings::readReceiptSettings(inst->programDir(), "Alis_Fisi"), settings::ReceiptSettings{});
        TFrm_Tanimlar again(inst->context());
        QCOMPARE(again.receiptPrinting()->chosen(kind), expected);
    }

    // The grid is already open when the decimals change, so it has to pick up the new format
    // without being reopened.
    void mainWindowShowsNewQuantityDecimals() {
        openCompany(true);
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Köy')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (1, 1, 'A')");
        // Dated by the program's day: the main window below lists the month of that day.
        inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, MIKTAR, TUTAR) values (1, 2, "
                      ":T, 1, 12.5, 1)",
                      {{"T", clock::today()}});
        TFRMANAFORM main(inst->context());
        // The window is a local variable; with delete on close Qt would call delete on an object
        // that lives on the stack.
        main.setAttribute(Qt::WA_DeleteOnClose, false);
        main.show();
        QCOMPARE(main.alisGrid()->cellText(0, "MIKTAR").trimmed(), QString("12,50"));
        // Declared after its parent and therefore destroyed before it; in the other order the
        // parent would try to delete this local child.
        TFrm_Tanimlar w(inst->context(), &main);
        w.show();
        typeDecimals(w.quantityDecimals(), "0");
        QTest::mouseClick(w.findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
        // 12.5 without decimals gives 13, so a half is rounded up; rounding halves to the even
        // digit would give 12.
        QCOMPARE(main.alisGrid()->cellText(0, "MIKTAR").trimmed(), QString("13"));
    }
};

QTEST_MAIN(TestDefinitions)
#include "tst_definitions.moc"
