// Milk quality from the main window, driven as a clerk would: tracking switched on in
// "Ayarlar", a pricing rule entered in "Kalite Fiyat Kuralları", a bulk purchase and a single
// purchase typed with fat and protein by keyboard, and the month's difference previewed,
// posted and taken back in "Kalite Farkı". Judged by what the windows show.
#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "PropertyGrid.h"
#include "QualityWindowTest.h"
#include "TFRMANAFORM.h"
#include "TFrm_Alis.h"
#include "TFrm_DataModule.h"
#include "TFrm_Kalite_Farki.h"
#include "TFrm_Kalite_Kurallari.h"
#include "TFrm_Tanimlar.h"
#include "TFrm_Toplu_Alis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using namespace lactora;
using test::press;
using test::typeInto;

namespace {

// Types text without any closing key, so the test itself picks how the cell is left: Return to
// move along the row, Down to go to the next producer.
void keys(const QString &text) {
    test::typeText(test::focused(), text);
}
// Per litre for a weighted reading against its base: tenths of a point times the rate.
double perTenth(double reading, double base, double above, double below) {
    // A reading under its base gives negative tenths, and with them a deduction, so both rates are
    // passed as positive numbers. Fat 3.90 against 3.60 is 3 tenths at 0.05, or +0.15; fat 3.40 is
    // -2 tenths at 0.08, or -0.16.
    const double tenths = (reading - base) * 10;
    return tenths * (tenths < 0 ? below : above);
}
// Writes an amount as the windows show it, with a dot between thousands and a comma before two
// decimals: 1234.5 becomes "1.234,50".
QString money(double v) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2);
}

} // namespace

// The tests form one story on one shared company and depend on their order. Tracking must be on
// before the rule and the purchases are entered, and the month end adds up the litres typed by the
// two purchase tests. A test run alone, or moved, would not find the rows it expects.
class TestQualityWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::QualityCompany> co;

    QVariant scalar(const QString &sql) { return co->scalar(sql); }
    // QFAIL returns from this helper alone, so the calling test goes on. The callers check their
    // own seen flag afterwards, which also catches a window that did not open.
    void choose(const char *menu, const QString &item) {
        if (!co->choose(menu, item))
            QFAIL(qPrintable("no menu item " + item));
    }

private slots:
    void initTestCase() {
        // The company starts on 20 January 2026. That makes January the current month, which the
        // rule window must offer as its first start date, and the month that is later settled in
        // February.
        co = std::make_unique<test::QualityCompany>(QDateTime(QDate(2026, 1, 20), QTime(9, 0)));
        // Card 1 is the milk, the same number that ALIS_STOK_KART_ID holds in the next row. The
        // bulk purchase later picks it by its name, "SÜT".
        co->company("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'SÜT', 'LT', 10)");
        co->company("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK, ALIS_STOK_KART_ID) "
                    "values (1, 2, 2, 1)");
        co->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'KÖY')");
        co->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) values (1, 1, 'ALİ', '2')");
        co->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) values (2, 1, 'VELİ', '1')");
        // The laboratory's January: Ali in the best class, Veli without a result.
        co->company("insert into KALITE_LAB (ID, CARI_KART_ID, YIL, AY, BAKTERI, SOMATIK, ANTIBIYOTIK) "
                    "values (1, 1, 2026, 1, 50000, 200000, false)");
        QVERIFY(co->showMain());
    }
    void cleanupTestCase() { co.reset(); }

    // With tracking still off, the purchase window must not have a fat row at all: rowOf answers
    // -1 for a row it does not know.
    void trackingOffLeavesTheEntryAsItWas() {
        bool seen = false;
        // The handler is set up before the menu item is chosen, since a modal window holds the
        // test inside choose until it closes. The handler therefore has to close the window
        // itself. Checks that fail inside it leave the lambda, not the test, so seen stays false
        // and the test still fails.
        test::whenModal<TFrm_Alis>([&](TFrm_Alis *w) {
            QApplication::setActiveWindow(w);
            QCOMPARE(w->grid()->rowOf("KALITE_YAG"), -1);
            w->btnIptalClick();
            seen = true;
        });
        co->main->showAccount(1);
        choose("Pm_Alis", "Tekli Alış");
        QVERIFY(seen);
    }

    void trackingSwitchedOnInAyarlar() {
        test::answerBoxes(QMessageBox::Ok);
        bool seen = false;
        test::whenModal<TFrm_Tanimlar>([&](TFrm_Tanimlar *w) {
            QApplication::setActiveWindow(w);
            // Tracking has to be off at first. Otherwise the click below would switch it off
            // instead of on.
            QVERIFY(!w->qualityTracking()->isChecked());
            w->qualityTracking()->click();
            QTest::mouseClick(w->findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
            seen = true;
        });
        QTest::mouseClick(co->main->button("BtnAyarlar"), Qt::LeftButton);
        QVERIFY(seen);
        // Read from the database, so that the tick is known to be stored and not just shown.
        QCOMPARE(scalar("select TAKIP from KALITE_AYAR").toBool(), true);
        // Shown again as stored.
        test::whenModal<TFrm_Tanimlar>([&](TFrm_Tanimlar *w) {
            QApplication::setActiveWindow(w);
            QVERIFY(w->qualityTracking()->isChecked());
            // Leaves by cancelling, so this second look does not save anything and tracking stays
            // on for the tests that follow.
            w->btnIptalClick();
        });
        QTest::mouseClick(co->main->button("BtnAyarlar"), Qt::LeftButton);
    }

    void ruleEnteredWithItsClasses() {
        test::answerBoxes(QMessageBox::Ok);
        bool seen = false;
        test::whenModal<TFrm_Kalite_Kurallari>([&](TFrm_Kalite_Kurallari *w) {
            QApplication::setActiveWindow(w);
            // No rule may exist yet, because the checks further down expect exactly one row in the
            // grid.
            QCOMPARE(w->ruleGrid()->visibleRowCount(), 0);
            // A new rule starts this month, at the reference fat and protein.
            QCOMPARE(w->startEdit()->date(), QDate(2026, 1, 1));
            QCOMPARE(w->amountEdit("edYagBaz")->text(), QString("3,60"));
            QCOMPARE(w->amountEdit("edProteinBaz")->text(), QString("3,20"));
            for (const auto &[name, text] :
                 {std::pair{"edYagPrim", "0,05"}, std::pair{"edYagKesinti", "0,08"},
                  std::pair{"edProteinPrim", "0,04"}, std::pair{"edProteinKesinti", "0,06"}}) {
                // typeInto writes to whatever has the focus, so the field is focused first. The
                // premiums and deductions are all typed as positive amounts; the direction comes
                // from the reading.
                w->amountEdit(name)->setFocus();
                typeInto(text);
            }
            // A wrong amount is refused with its field named; nothing is stored.
            w->amountEdit("edYagBaz")->setFocus();
            typeInto("1,2,3");
            QTest::mouseClick(w->findChild<QPushButton *>("btnKaydet"), Qt::LeftButton);
            QVERIFY(test::shownTexts().last().contains("Baz Yağ %: \"1,2,3\" geçerli bir sayı değil"));
            // The refused save must not leave half a rule behind: the count is still zero although
            // the other fields were filled in correctly.
            QCOMPARE(scalar("select count(*) from KALITE_KURAL").toInt(), 0);
            // The field still holds the refused text, so it is focused again and given the right
            // base before the classes are entered and the rule is saved.
            w->amountEdit("edYagBaz")->setFocus();
            typeInto("3,60");
            // Two classes typed into the grid by keyboard.
            QTest::mouseClick(w->findChild<QPushButton *>("btnSinifEkle"), Qt::LeftButton);
            // No focus is set here: the button itself must put the cursor in the name cell of the
            // new row. The cells then follow in the order name, bacteria limit, somatic limit,
            // amount per litre.
            typeInto("A Sınıfı");
            // The dot separates thousands, so the limits are 100000 and 400000. Ali's laboratory
            // results of 50000 and 200000 lie under both, which gives him this class and its 0,10
            // a litre at month end.
            typeInto("100.000");
            typeInto("400.000");
            typeInto("0,1");
            QTest::mouseClick(w->findChild<QPushButton *>("btnSinifEkle"), Qt::LeftButton);
            typeInto("B Sınıfı");
            // Two Returns pass over the limits and leave them empty. The rule list shows such a
            // class with "- / -", and its amount may be negative.
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            typeInto("-0,05");
            QTest::mouseClick(w->findChild<QPushButton *>("btnKaydet"), Qt::LeftButton);
            QCOMPARE(test::shownTexts().last(),
                     QString("Ocak 2026 ayından başlayan kalite fiyat kuralı kaydedildi."));
            ui::DataGrid *g = w->ruleGrid();
            QCOMPARE(test::gridColumn(g, "BASLANGIC"), QStringList{"Ocak 2026"});
            // Rates are listed with four decimals, so the typed 0,08 comes back as "0,0800".
            QCOMPARE(test::gridColumn(g, "YAG_KESINTI"), QStringList{"0,0800"});
            QCOMPARE(test::gridColumn(g, "SINIFLAR"),
                     QStringList{"A Sınıfı (100.000 / 400.000): +0,1000; B Sınıfı (- / -): -0,0500"});
            // The form now offers the month after.
            QCOMPARE(w->startEdit()->date(), QDate(2026, 2, 1));
            seen = true;
            QTest::mouseClick(w->findChild<QPushButton *>("btnKapat"), Qt::LeftButton);
        });
        choose("Pm_Tanimlar", "Kalite Fiyat Kuralları");
        QVERIFY(seen);
        // Counted after the window has closed, to show that both classes reached the database
        // along with the rule.
        QCOMPARE(scalar("select count(*) from KALITE_SINIF").toInt(), 2);
    }

    void bulkPurchaseTypedWithFatAndProtein() {
        test::answerBoxes(QMessageBox::Ok);
        bool seen = false;
        test::whenModal<TFrm_Toplu_Alis>([&](TFrm_Toplu_Alis *w) {
            QApplication::setActiveWindow(w);
            QVERIFY(test::pickRow(w->locationList(), "PR_NAME", "KÖY"));
            QVERIFY(test::pickRow(w->productList(), "STOK_ADI", "SÜT"));
            QTest::mouseClick(w->nextButton(), Qt::LeftButton);
            QVERIFY(w->onBatchPage());
            ui::DataGrid *g = w->batchGrid();
            // gridColumn gives the texts as displayed, so a column of account numbers is compared
            // with the producers' names. Ali being first matters, as the figures below are typed
            // by row.
            QCOMPARE(test::gridColumn(g, "CARI_KART_ID"), (QStringList{"ALİ", "VELİ"}));
            // Quantity, fat, protein across; Down goes to the next producer's quantity.
            keys("100");
            press(Qt::Key_Return);
            keys("3,8");
            press(Qt::Key_Return);
            keys("3,3");
            press(Qt::Key_Down);
            // Visible rows count from zero, so 1 is Veli. Down pressed in the protein cell must
            // land on his quantity, or the 200 would be typed into the wrong cell.
            QCOMPARE(g->currentVisibleRow(), 1);
            keys("200");
            press(Qt::Key_Return);
            // Out of range: said, and the editor keeps it to be corrected.
            keys("16");
            press(Qt::Key_Return);
            QCOMPARE(test::shownTexts().last(), QString("Yağ %: Yağ oranı 0 ile 15 arasında olmalıdır."));
            // Typed with no focus call, which works because the refused 16 left the editor open in
            // the fat cell. The new text replaces it, and the cursor moves on to protein for the
            // next value.
            typeInto("3,4");
            typeInto("3,1");
            QCOMPARE(test::gridColumn(g, "KALITE_YAG"), (QStringList{"3,80", "3,40"}));
            QCOMPARE(test::gridColumn(g, "KALITE_PROTEIN"), (QStringList{"3,30", "3,10"}));
            QCOMPARE(test::gridColumn(g, "MIKTAR"), (QStringList{"100,00", "200,00"}));
            // The button that led to the batch page now finishes the purchase, and the window
            // closes by itself.
            QTest::mouseClick(w->nextButton(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
            seen = true;
        });
        choose("Pm_Alis", "Toplu Alış");
        QVERIFY(seen);
        // The inner select orders the readings by account before list joins them, so Ali's pair
        // comes first. The database writes its decimals with a point, unlike the windows.
        QCOMPARE(scalar("select list(o.YAG || '/' || o.PROTEIN, ' ') from (select o.YAG, o.PROTEIN from "
                        "KALITE_OLCUM o join ALIS a on a.ID = o.ALIS_ID order by a.CARI_KART_ID) o")
                     .toString(),
                 QString("3.80/3.30 3.40/3.10"));
    }

    void singlePurchaseWithFatAndProtein() {
        test::answerBoxes(QMessageBox::Ok);
        bool seen = false;
        test::whenModal<TFrm_Alis>([&](TFrm_Alis *w) {
            QApplication::setActiveWindow(w);
            ui::PropertyGrid *g = w->grid();
            // Starts at the quantity. From there the focus must move on by itself, which the
            // checks after each entry follow.
            QVERIFY(g->focusRow(g->rowOf("MIKTAR")));
            typeInto("50");
            // Fat and protein come right after the quantity.
            QCOMPARE(g->focusedRow(), g->rowOf("KALITE_YAG"));
            QCOMPARE(g->caption(g->focusedRow()), QString("Yağ %"));
            // Far from Ali's usual 3,80: pointed out in red.
            typeInto("5");
            QCOMPARE(g->editor(g->rowOf("KALITE_YAG"))->palette().color(QPalette::Text), QColor(192, 0, 0));
            QVERIFY(g->focusRow(g->rowOf("KALITE_YAG")));
            typeInto("4,1");
            // 4,1 is 0,3 above the usual 3,80 and must lose the red colour again, so the mark
            // follows the latest value.
            QVERIFY(g->editor(g->rowOf("KALITE_YAG"))->palette().color(QPalette::Text) != QColor(192, 0, 0));
            QCOMPARE(g->focusedRow(), g->rowOf("KALITE_PROTEIN"));
            typeInto("3,4");
            QTest::mouseClick(w->okButton(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
            seen = true;
        });
        co->main->showAccount(1);
        choose("Pm_Alis", "Tekli Alış");
        QVERIFY(seen);
        // The bulk purchase had 100 and 200 litres, so a quantity of 50 finds just the purchase
        // typed here.
        QCOMPARE(
            scalar("select o.YAG || '/' || o.PROTEIN from KALITE_OLCUM o join ALIS a on a.ID = o.ALIS_ID "
                   "where a.MIKTAR = 50")
                .toString(),
            QString("4.10/3.40"));
    }

    void monthEndPreviewPostAndTakeBack() {
        // February: January is over.
        clock::setNow(QDateTime(QDate(2026, 2, 3), QTime(9, 0)));
        test::answerBoxes(QMessageBox::Yes);
        // What the test expects from the typed figures and the rule.
        const double aliFat = (100 * 3.8 + 50 * 4.1) / 150, aliProtein = (100 * 3.3 + 50 * 3.4) / 150;
        // The price works on averages rounded to two decimals, hence 3.33 and not 3.333. Ali gets
        // 0.15 for fat, 0.052 for protein and 0.10 for his class, together 0.302 a litre, or 45.30
        // on 150 litres.
        const double aliLitre = perTenth(3.90, 3.60, 0.05, 0.08) + perTenth(3.33, 3.20, 0.04, 0.06) + 0.10;
        // Veli loses 0.16 for fat and 0.06 for protein, so -0.22 a litre and -44.00 on 200 litres.
        // No class amount is added, as he has no laboratory result.
        const double veliLitre = perTenth(3.40, 3.60, 0.05, 0.08) + perTenth(3.10, 3.20, 0.04, 0.06);
        // Ties the rounded 3.90 and 3.33 written above to the typed figures. If a purchase in an
        // earlier test changes, this fails first and points to the constants.
        QCOMPARE(QString::number(aliFat, 'f', 2), QString("3.90"));
        QCOMPARE(QString::number(aliProtein, 'f', 2), QString("3.33"));
        bool seen = false;
        test::whenModal<TFrm_Kalite_Farki>([&](TFrm_Kalite_Farki *w) {
            QApplication::setActiveWindow(w);
            QCOMPARE(w->monthChoice()->currentText(), QString("Ocak"));
            QCOMPARE(w->yearEdit()->value(), 2026);
            QCOMPARE(w->locationChoice()->currentText(), QString("KÖY"));
            ui::DataGrid *g = w->grid();
            QCOMPARE(test::gridColumn(g, "UNVANI"), (QStringList{"ALİ", "VELİ"}));
            QCOMPARE(test::gridColumn(g, "MIKTAR"), (QStringList{"150,00", "200,00"}));
            QCOMPARE(test::gridColumn(g, "YAG"), (QStringList{"3,90", "3,40"}));
            QCOMPARE(test::gridColumn(g, "PROTEIN"), (QStringList{"3,33", "3,10"}));
            QCOMPARE(test::gridColumn(g, "SINIF"), (QStringList{"A Sınıfı", ""}));
            QCOMPARE(test::gridColumn(g, "LITRE_FARK"),
                     (QStringList{QLocale(QLocale::Turkish).toString(aliLitre, 'f', 4),
                                  QLocale(QLocale::Turkish).toString(veliLitre, 'f', 4)}));
            QCOMPARE(test::gridColumn(g, "TUTAR"),
                     (QStringList{money(aliLitre * 150), money(veliLitre * 200)}));
            // The footer nets the two signs: 45.30 less 44.00 leaves 1,30.
            QCOMPARE(g->footerText("TUTAR").trimmed(), money(aliLitre * 150 + veliLitre * 200));
            // Over every delivery of the location, weighted by quantity.
            const double fat = (100 * 3.8 + 50 * 4.1 + 200 * 3.4) / 350;
            QVERIFY2(w->averagesLabel()->text().contains("Yağ: %" +
                                                         QLocale(QLocale::Turkish).toString(fat, 'f', 2)),
                     qPrintable(w->averagesLabel()->text()));
            QCOMPARE(w->stateLabel()->text(), QString("Kaydedilmedi."));

            QTest::mouseClick(w->findChild<QPushButton *>("btnKaydet"), Qt::LeftButton);
            QCOMPARE(test::shownTexts().last(),
                     QString("Ocak 2026 kalite farkı kaydedildi: 2 hareket, toplam %1.")
                         .arg(money(aliLitre * 150 + veliLitre * 200)));
            // Just the beginning is compared, because more text follows the colon.
            QVERIFY(w->stateLabel()->text().startsWith("Kaydedildi: "));
            QCOMPARE(test::gridColumn(g, "NOT"),
                     (QStringList{"Kaydedildi", "Kaydedildi, Laboratuvar sonucu yok"}));
            QVERIFY(!w->findChild<QPushButton *>("btnKaydet")->isEnabled());
            // Posting the same month twice is not offered, and refused by the rules below.
            QCOMPARE(
                scalar("select count(*) from ALIS where ISLEM = 2 and ACIKLAMA = 'Kalite Farkı Ocak 2026'")
                    .toInt(),
                1);
            QCOMPARE(
                scalar("select count(*) from SATIS where ISLEM = 2 and ACIKLAMA = 'Kalite Farkı Ocak 2026'")
                    .toInt(),
                1);

            // Taking back must restore the state before posting: the label returns to its first
            // text and saving is possible again.
            QTest::mouseClick(w->findChild<QPushButton *>("btnGeriAl"), Qt::LeftButton);
            QCOMPARE(test::shownTexts().last(), QString("Ocak 2026 kalite farkı geri alındı."));
            QCOMPARE(w->stateLabel()->text(), QString("Kaydedilmedi."));
            QVERIFY(w->findChild<QPushButton *>("btnKaydet")->isEnabled());
            seen = true;
            QTest::mouseClick(w->findChild<QPushButton *>("btnKapat"), Qt::LeftButton);
        });
        co->main->showAccount(1);
        choose("Pm_Alis", "Kalite Farkı");
        QVERIFY(seen);
        QCOMPARE(scalar("select count(*) from ALIS where ACIKLAMA starting with 'Kalite Farkı'").toInt(), 0);
        // The record of the settled month has to go together with its movements, so the count is
        // zero here too.
        QCOMPARE(scalar("select count(*) from KALITE_DONEM").toInt(), 0);
    }
};

QTEST_MAIN(TestQualityWindows)
#include "tst_quality_windows.moc"
