// The analyser from the main window, driven as a clerk would: the layout of its lines chosen
// in "Ayarlar", and a file its software wrote imported into a day's purchases through
// "Analizörden Ölçüm Aktar", with rows that are no readings or fit no purchase listed by their
// numbers and nothing written until they are skipped.
#include "AnalyserFormatBox.h"
#include "AnalyserPortSettings.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "FileDialog.h"
#include "PtyPair.h"
#include "QualityWindowTest.h"
#include "TFrm_Olcum_Aktar.h"
#include "TFrm_Tanimlar.h"
#include "TFrm_Toplu_Alis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace lactora;
using test::focused;
using test::press;

namespace {

QStringList column(QTableWidget *t, int c) {
    QStringList texts;
    for (int r = 0; r < t->rowCount(); ++r)
        texts << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return texts;
}

} // namespace

class TestQualityAnalyser : public QObject {
    Q_OBJECT
    std::unique_ptr<test::QualityCompany> co;
    QTemporaryDir dir;

    QVariant scalar(const QString &sql) { return co->scalar(sql); }
    // The stored readings: "purchase fat/protein/snf" by purchase.
    QString readings() {
        return scalar("select list(x, '; ') from (select ALIS_ID || ' ' || coalesce(YAG, '-') || '/' || "
                      "coalesce(PROTEIN, '-') || '/' || coalesce(YKM, '-') x from KALITE_OLCUM order by "
                      "ALIS_ID)")
            .toString();
    }
private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        co = std::make_unique<test::QualityCompany>(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        co->company("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'SÜT', 'LT', 10)");
        co->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'KÖY')");
        co->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, -1, 'ÇAYIR')");
        co->company("insert into CARI_KART (ID, CARI_GRUP_ID, CARI_KODU, UNVANI) values (1, 1, 'A1', 'ALİ')");
        co->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (2, 1, 'VELİ')");
        co->company(
            "insert into CARI_KART (ID, CARI_GRUP_ID, CARI_KODU, UNVANI) values (3, 2, 'A3', 'AYŞE')");
        // Ali delivers twice on the day, Veli and Ayşe once; Ali the day before too.
        for (const auto &[id, account, day] :
             {std::tuple{9, 1, "2026-03-04"}, std::tuple{10, 1, "2026-03-05"},
              std::tuple{11, 1, "2026-03-05"}, std::tuple{12, 2, "2026-03-05"},
              std::tuple{13, 3, "2026-03-05"}})
            co->company(QString("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                                "values (%1, 1, '%2', %3, 1, 100)")
                            .arg(id)
                            .arg(day)
                            .arg(account));
        // The morning sample's solids were measured apart: kept when the file has none.
        co->company("insert into KALITE_OLCUM (ALIS_ID, YAG, YKM) values (10, 3.00, 8.50)");
        QVERIFY(co->showMain());
    }
    void cleanupTestCase() {
        ui::FileDialog::clearTestHandler();
        co.reset();
    }

    void layoutChosenInAyarlar() {
        test::answerBoxes(QMessageBox::Ok);
        bool seen = false;
        test::whenModal<TFrm_Tanimlar>([&](TFrm_Tanimlar *w) {
            QApplication::setActiveWindow(w);
            AnalyserFormatBox *box = w->analyserFormat();
            // The usual layout until one is chosen.
            QCOMPARE(box->separatorChoice()->currentText(), QString("Noktalı virgül ( ; )"));
            QCOMPARE(box->placeChoice(0)->currentText(), QString("Üretici Kodu"));
            // Dots for decimals; the fourth field (solids) left out, the line ending after it.
            box->decimalChoice()->setFocus();
            press(Qt::Key_Down);
            box->placeChoice(3)->setFocus();
            press(Qt::Key_End);
            box->placeChoice(4)->setFocus();
            press(Qt::Key_Home);
            // A field after the end of the line is refused.
            QTest::mouseClick(w->findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
            QCOMPARE(
                test::shownTexts().last(),
                QString(
                    "Analizör satırının alanları arasında \"(Yok)\" olamaz; satır ilk \"(Yok)\" ile biter."));
            QVERIFY(w->isVisible());
            box->placeChoice(5)->setFocus();
            press(Qt::Key_Home);
            // Fat twice is refused too.
            box->placeChoice(2)->setFocus();
            press(Qt::Key_Up);
            QTest::mouseClick(w->findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
            QCOMPARE(test::shownTexts().last(),
                     QString("Analizör satırı: \"Yağ %\" alanı birden çok kez seçilmiş."));
            box->placeChoice(2)->setFocus();
            press(Qt::Key_Down);
            QTest::mouseClick(w->findChild<QPushButton *>("btnTamam"), Qt::LeftButton);
            QVERIFY(!w->isVisible());
            seen = true;
        });
        QTest::mouseClick(co->main->button("BtnAyarlar"), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(scalar("select ANALIZOR_AYIRAC || ANALIZOR_ONDALIK || ANALIZOR_ALANLAR from KALITE_AYAR")
                     .toString(),
                 QString(";.KOD;YAG;PROTEIN;-"));
        // Shown again as stored.
        test::whenModal<TFrm_Tanimlar>([&](TFrm_Tanimlar *w) {
            QCOMPARE(w->analyserFormat()->decimalChoice()->currentText(), QString("Nokta ( 3.65 )"));
            QCOMPARE(w->analyserFormat()->placeChoice(3)->currentText(), QString("(Atla)"));
            QCOMPARE(w->analyserFormat()->placeChoice(4)->currentText(), QString("(Yok)"));
            w->btnIptalClick();
        });
        QTest::mouseClick(co->main->button("BtnAyarlar"), Qt::LeftButton);
    }

    void fileImportedIntoTheDaysPurchases() {
        const QString path = dir.filePath("analizor.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Kod;Yağ;Protein;Sıcaklık\r\n" // 1: the header
                "A1;3.814;3.22;4.1\r\n"        // 2: Ali's first delivery, rounded
                "2;3.55;3.10;4.0\r\n"          // 3: Veli by his account number
                "A1;3.9;3.3;4.2\r\n"           // 4: Ali's second delivery
                "A1;3.7;3.2;4.0\r\n"           // 5: Ali has no third one
                "A3;3.6;3.1;4.0\r\n"           // 6: Ayşe is in another location
                "2;3,6;3.1;4.0\r\n"            // 7: the other decimal mark
                "2;16.0;3.1;4.0\r\n"           // 8: out of range
                "\r\n"                         // 9: blank
                "A1;3.8\r\n");                 // 10: cut short
        f.close();
        ui::FileDialog::setTestHandler([path](const ui::FileDialog::Request &) { return path; });
        test::answerBoxes(QMessageBox::Ok);
        bool seen = false;
        test::whenModal<TFrm_Olcum_Aktar>([&](TFrm_Olcum_Aktar *w) {
            QApplication::setActiveWindow(w);
            QCOMPARE(w->dayEdit()->date(), QDate(2026, 3, 5));
            w->locationChoice()->setCurrentIndex(w->locationChoice()->findText("KÖY"));
            QTest::mouseClick(w->findChild<QPushButton *>("btnDosya"), Qt::LeftButton);
            QTableWidget *t = w->preview();
            QCOMPARE(column(t, 0), (QStringList{"2", "3", "4", "5", "6", "7", "8", "10"}));
            QCOMPARE(column(t, 2), (QStringList{"ALİ", "VELİ", "ALİ", "", "", "", "", ""}));
            QCOMPARE(column(t, 3), (QStringList{"3,81", "3,55", "3,90", "", "", "", "", ""}));
            QCOMPARE(
                column(t, 8),
                (QStringList{
                    "Aktarılacak", "Aktarılacak", "Aktarılacak",
                    "ALİ için 05.03.2026 günü 2 alış var; bu satır fazla.",
                    "\"A3\" kodlu üretici bu mevkide yok.",
                    "Yağ %: \"3,6\" ondalık işareti olarak virgül kullanıyor, ayarlarda nokta seçili.",
                    "Yağ oranı 0 ile 15 arasında olmalıdır.", "Satırda 2 alan var, 4 alan bekleniyor."}));
            QCOMPARE(w->summaryLabel()->text(),
                     QString("3 satır aktarılacak, 5 satır hatalı. İlk satır başlık sayıldı."));
            // Every location: Ayşe's row finds her delivery.
            w->locationChoice()->setCurrentIndex(0);
            QCOMPARE(w->summaryLabel()->text(),
                     QString("4 satır aktarılacak, 4 satır hatalı. İlk satır başlık sayıldı."));
            w->locationChoice()->setCurrentIndex(w->locationChoice()->findText("KÖY"));
            // Refused rows: nothing written until they are skipped.
            QTest::mouseClick(w->findChild<QPushButton *>("btnAktar"), Qt::LeftButton);
            const QString refusal = test::shownTexts().last();
            QVERIFY2(refusal.startsWith("5 satır hatalı; hiçbir şey yazılmadı."), qPrintable(refusal));
            QVERIFY(refusal.contains("Satır 5: ALİ için 05.03.2026 günü 2 alış var; bu satır fazla.\n"
                                     "Satır 6: \"A3\" kodlu üretici bu mevkide yok."));
            QVERIFY(refusal.endsWith("Satır 10: Satırda 2 alan var, 4 alan bekleniyor."));
            QCOMPARE(readings(), QString("10 3.00/-/8.50"));
            w->skipBadRows()->setFocus();
            press(Qt::Key_Space);
            QTest::mouseClick(w->findChild<QPushButton *>("btnAktar"), Qt::LeftButton);
            QCOMPARE(test::shownTexts().last(), QString("3 ölçüm aktarıldı, 5 hatalı satır atlandı."));
            QVERIFY(!w->isVisible());
            seen = true;
        });
        QVERIFY(co->choose("Pm_Alis", "Analizörden Ölçüm Aktar"));
        QVERIFY(seen);
        QCOMPARE(readings(), QString("10 3.81/3.22/8.50; 11 3.90/3.30/-; 12 3.55/3.10/-"));
    }

    // A reading from the analyser on the serial port goes to the row in focus of the bulk
    // purchase, as if its fat and protein were typed; a line that is none is said beside it.
    void bulkPurchaseTakesReadingsFromThePort() {
        if (!test::PtyPair::available())
            QSKIP("socat is not installed");
        test::PtyPair cable;
        QVERIFY(cable.start());
        QVERIFY(quality::writeAnalyserPortSettings(co->inst->programDir(), {cable.programEnd(), 19200}));
        co->company("update or insert into KALITE_AYAR (ID, TAKIP) values (1, true) matching (ID)");
        test::answerBoxes(QMessageBox::Yes);
        bool seen = false;
        test::whenModal<TFrm_Toplu_Alis>([&](TFrm_Toplu_Alis *w) {
            QApplication::setActiveWindow(w);
            QCOMPARE(w->analyserState()->text(), "Analizör bağlı (" + cable.programEnd() + ").");
            QVERIFY(test::pickRow(w->locationList(), "PR_NAME", "KÖY"));
            QVERIFY(test::pickRow(w->productList(), "STOK_ADI", "SÜT"));
            QTest::mouseClick(w->nextButton(), Qt::LeftButton);
            QVERIFY(w->onBatchPage());
            ui::DataGrid *g = w->batchGrid();
            int veli = -1;
            for (int r = 0; r < g->visibleRowCount(); ++r)
                if (g->cellText(r, "CARI_KART_ID") == "VELİ")
                    veli = r;
            QVERIFY(veli >= 0);
            QVERIFY(g->focusCell(veli, "MIKTAR"));
            test::typeText(focused(), "80");
            press(Qt::Key_Return);
            // Veli's sample measured: his fat and protein filled in, the cursor back on his quantity.
            QVERIFY(cable.send("2;3.71;3.25;4.0\r\n"));
            QTRY_COMPARE(g->cellText(veli, "KALITE_YAG").trimmed(), QString("3,71"));
            QCOMPARE(g->cellText(veli, "KALITE_PROTEIN").trimmed(), QString("3,25"));
            QCOMPARE(w->analyserState()->text(),
                     QString("Analizör: VELİ satırına Yağ % 3,71, Protein % 3,25 yazıldı."));
            QCOMPARE(g->currentVisibleRow(), veli);
            QCOMPARE(g->cellText(veli, "MIKTAR").trimmed(), QString("80,00"));
            // A line with the other decimal mark changes nothing.
            QVERIFY(cable.send("2;3,9;3.3;4.0\n"));
            QTRY_VERIFY(w->analyserState()->text().startsWith("Analizör satırı okunamadı: "));
            QCOMPARE(w->analyserState()->text(),
                     QString("Analizör satırı okunamadı: Yağ %: \"3,9\" ondalık işareti "
                             "olarak virgül kullanıyor, ayarlarda nokta seçili."));
            QCOMPARE(g->cellText(veli, "KALITE_YAG").trimmed(), QString("3,71"));
            QTest::mouseClick(w->nextButton(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
            seen = true;
        });
        QVERIFY(co->choose("Pm_Alis", "Toplu Alış"));
        QVERIFY(seen);
        QCOMPARE(
            scalar("select o.YAG || '/' || o.PROTEIN from KALITE_OLCUM o join ALIS a on a.ID = o.ALIS_ID "
                   "where a.CARI_KART_ID = 2 and a.MIKTAR = 80")
                .toString(),
            QString("3.71/3.25"));
    }
};

QTEST_MAIN(TestQualityAnalyser)
#include "tst_quality_analyser.moc"
