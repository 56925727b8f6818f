// "Laboratuvar Sonuçları" from the main window's menu, driven as a clerk would: a month's
// results typed into the grid by keyboard, wrong counts refused, the results saved together
// and read back, and a producer whose month's difference is posted kept as he was.
#include "Error.h"
#include "QualityWindowTest.h"
#include "TFrm_Kalite_Lab.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace lactora;
using test::focused;
using test::gridColumn;
using test::typeInto;

namespace {

// Picks by the visible name. A name not in the list gives index -1, which clears the choice.
void chooseLocation(TFrm_Kalite_Lab *w, const QString &name) {
    QComboBox *c = w->choice().location;
    c->setCurrentIndex(c->findText(name));
}

} // namespace

// The tests share one company database and run in the order written, each building on what the
// last one stored: the first saves Ali and Veli, the second adds Ayşe, the third posts January and
// expects all three rows unchanged. Run alone, the later ones would not find these rows.
class TestQualityLab : public QObject {
    Q_OBJECT
    std::unique_ptr<test::QualityCompany> co;

    QVariant scalar(const QString &sql) { return co->scalar(sql); }
    // The results of the month as stored: "name bacteria/somatic/antibiotic" by name.
    QString stored(int year, int month) {
        // An empty count is written as "-", so it can't be mistaken for 0: no bacteria count,
        // 200000 somatic cells and no antibiotic give "ALİ -/200000/-". A month without rows gives
        // an empty string.
        return scalar(QString("select list(x, '; ') from (select c.UNVANI || ' ' || coalesce(l.BAKTERI, '-') "
                              "|| '/' || coalesce(l.SOMATIK, '-') || '/' || iif(l.ANTIBIYOTIK, 'A', '-') x "
                              "from KALITE_LAB l join CARI_KART c on c.ID = l.CARI_KART_ID "
                              "where l.YIL = %1 and l.AY = %2 order by c.UNVANI)")
                          .arg(year)
                          .arg(month))
            .toString();
    }
    // The handler is set before the menu item is chosen, because the modal window holds up that
    // call until it closes. A failed check inside act leaves act only, not the test that called
    // it.
    void openFromMenu(std::function<void(TFrm_Kalite_Lab *)> act) {
        bool seen = false;
        test::whenModal<TFrm_Kalite_Lab>([&](TFrm_Kalite_Lab *w) {
            QApplication::setActiveWindow(w);
            act(w);
            seen = true;
        });
        QVERIFY(co->choose("Pm_Alis", "Laboratuvar Sonuçları"));
        // Without this, a window that never opened would pass, as none of the checks in act would
        // have run.
        QVERIFY(seen);
    }

private slots:
    void initTestCase() {
        // The clock stands at 10 February 2026, which makes January 2026 the month the window
        // offers.
        co = std::make_unique<test::QualityCompany>(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        co->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'KÖY')");
        co->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, -1, 'ÇAYIR')");
        // The second value ties a producer to his location: Ali and Veli belong to KÖY, Ayşe to
        // ÇAYIR.
        co->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) values (1, 1, 'ALİ', '1')");
        co->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) values (2, 1, 'VELİ', '2')");
        co->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) values (3, 2, 'AYŞE', '3')");
        // The key is drawn from the generator, so rows saved later with its next values don't
        // collide with this one. Veli gets no row, to cover a producer without results.
        co->company("insert into KALITE_LAB (ID, CARI_KART_ID, YIL, AY, BAKTERI, SOMATIK, ANTIBIYOTIK) "
                    "values (gen_id(GEN_KALITE_LAB_ID, 1), 1, 2026, 1, 50000, 200000, false)");
        QVERIFY(co->showMain());
    }
    void cleanupTestCase() { co.reset(); }

    void resultsTypedSavedAndReadBack() {
        test::answerBoxes(QMessageBox::Ok);
        openFromMenu([&](TFrm_Kalite_Lab *w) {
            // The month that ended last.
            QCOMPARE(w->choice().month->currentText(), QString("Ocak"));
            QCOMPARE(w->choice().year->value(), 2026);
            chooseLocation(w, "KÖY");
            ui::DataGrid *g = w->grid();
            QCOMPARE(gridColumn(g, "UNVANI"), (QStringList{"ALİ", "VELİ"}));
            // The stored 50000 is shown with a dot between thousands. Veli has no row yet, so his
            // cell is blank rather than 0.
            QCOMPARE(gridColumn(g, "BAKTERI"), (QStringList{"50.000", ""}));
            QCOMPARE(gridColumn(g, "ANTIBIYOTIK"), (QStringList{"☐", "☐"}));
            // Ali's bacteria count emptied, his somatic cells kept; Veli's typed across.
            QVERIFY(g->focusCell(0, "BAKTERI"));
            // Selecting all and deleting leaves the editor empty, and Return accepts that as "no
            // result".
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focused(), Qt::Key_Delete);
            QTest::keyClick(focused(), Qt::Key_Return);
            QVERIFY(g->focusCell(1, "BAKTERI"));
            // Not a whole count: said, and the editor keeps it to be corrected.
            typeInto("12,5");
            QCOMPARE(
                test::shownTexts().last(),
                QString("Toplam Bakteri (kob/ml): Bakteri sayısı 0 ile 999.999.999 arasında bir tam sayı "
                        "olmalıdır."));
            // Typed without focusing the cell again: this works only because the refused "12,5"
            // left the editor open in the same cell.
            typeInto("-3");
            QVERIFY(test::shownTexts().last().contains("0 ile 999.999.999 arasında"));
            // An accepted value moves on to the next column, so 120.000 lands in bacteria, 350000
            // in somatic cells and the space ticks antibiotic. Counts are taken with or without
            // the thousands dot.
            typeInto("120.000");
            typeInto("350000");
            QTest::keyClick(focused(), Qt::Key_Space);
            QTest::keyClick(focused(), Qt::Key_Return);
            QCOMPARE(gridColumn(g, "BAKTERI"), (QStringList{"", "120.000"}));
            QCOMPARE(gridColumn(g, "SOMATIK"), (QStringList{"200.000", "350.000"}));
            QCOMPARE(gridColumn(g, "ANTIBIYOTIK"), (QStringList{"☐", "☑"}));
            // Nothing stored before "Kaydet".
            QCOMPARE(stored(2026, 1), QString("ALİ 50000/200000/-"));
            // One click saves both producers: Ali's existing row is changed and Veli's is new,
            // hence "2 üretici" in the message.
            QTest::mouseClick(w->findChild<QPushButton *>("btnKaydet"), Qt::LeftButton);
            QCOMPARE(test::shownTexts().last(),
                     QString("Ocak 2026 laboratuvar sonuçları kaydedildi: 2 üretici."));
            QTest::mouseClick(w->findChild<QPushButton *>("btnKapat"), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        // Ali's emptied count is stored as null, while his somatic count, which wasn't touched, is
        // kept.
        QCOMPARE(stored(2026, 1), QString("ALİ -/200000/-; VELİ 120000/350000/A"));
        // Read back as stored.
        openFromMenu([&](TFrm_Kalite_Lab *w) {
            // A newly opened window has nothing typed in it, so these figures come from the
            // database.
            chooseLocation(w, "KÖY");
            QCOMPARE(gridColumn(w->grid(), "BAKTERI"), (QStringList{"", "120.000"}));
            QCOMPARE(gridColumn(w->grid(), "SOMATIK"), (QStringList{"200.000", "350.000"}));
            QCOMPARE(gridColumn(w->grid(), "ANTIBIYOTIK"), (QStringList{"☐", "☑"}));
            // Every location lists every producer.
            chooseLocation(w, "Tüm Mevkiler");
            QCOMPARE(gridColumn(w->grid(), "UNVANI"), (QStringList{"ALİ", "AYŞE", "VELİ"}));
            QTest::mouseClick(w->findChild<QPushButton *>("btnKapat"), Qt::LeftButton);
        });
    }

    // Results typed and another month chosen: asked, and saved for the month they were typed in.
    void anotherMonthAsksToSave() {
        test::answerBoxes(QMessageBox::Yes);
        openFromMenu([&](TFrm_Kalite_Lab *w) {
            // Ayşe is the only producer here and has no row for January, so row 0 is hers and
            // saving has to add one.
            chooseLocation(w, "ÇAYIR");
            QVERIFY(w->grid()->focusCell(0, "SOMATIK"));
            typeInto("90.000");
            // The index counts from 0, so 11 is December. Month and year change one after the
            // other, passing through December 2026, yet the question must name January 2026, where
            // the count was typed.
            w->choice().month->setCurrentIndex(11);
            w->choice().year->setValue(2025);
            QVERIFY(test::shownTexts().contains("Ocak 2026 için yazılan laboratuvar sonuçları kaydedilmedi. "
                                                "Kaydedilsin mi?"));
            // Ayşe is still listed but has no result in December 2025, so the typed 90.000 must
            // not be carried over into its grid.
            QCOMPARE(gridColumn(w->grid(), "SOMATIK"), QStringList{""});
            QTest::mouseClick(w->findChild<QPushButton *>("btnKapat"), Qt::LeftButton);
        });
        QCOMPARE(stored(2026, 1), QString("ALİ -/200000/-; AYŞE -/90000/-; VELİ 120000/350000/A"));
        // Nothing may be stored under the month that was switched to.
        QCOMPARE(stored(2025, 12), QString());
    }

    void postedMonthKeepsItsResults() {
        test::answerBoxes(QMessageBox::Ok);
        // The posting is written straight into the tables. The period covers KÖY, but only Ali has
        // a difference row, so only his results are locked and Veli's can still be typed.
        co->company("insert into KALITE_DONEM (ID, YIL, AY, MEVKI_ID, KURAL_ID, TUTAR, KAYIT_ZAMANI) "
                    "values (1, 2026, 1, 1, 1, 0, '2026-02-05 10:00')");
        co->company(
            "insert into KALITE_FARK (ID, DONEM_ID, CARI_KART_ID, YIL, AY, MIKTAR, LITRE_FARK, TUTAR) "
            "values (1, 1, 1, 2026, 1, 100, 0, 0)");
        openFromMenu([&](TFrm_Kalite_Lab *w) {
            chooseLocation(w, "KÖY");
            ui::DataGrid *g = w->grid();
            QCOMPARE(gridColumn(g, "NOT"), (QStringList{"Kalite farkı kaydedildi", ""}));
            QCOMPARE(w->stateLabel()->text(),
                     QString("Ocak 2026 kalite farkı 1 üretici için kaydedilmiş; onların sonuçları "
                             "değiştirilemez."));
            // Ali's cells take no editor.
            QVERIFY(g->focusCell(0, "SOMATIK"));
            // The cell can be focused, but no editor opens in it.
            QVERIFY(!g->cellEditor());
            // Veli's month posted from another desktop while his result was typed: refused as
            // a whole, and what was typed stays to be seen.
            QVERIFY(g->focusCell(1, "SOMATIK"));
            typeInto("400.000");
            // The window was filled before this row existed and still lets Veli be edited. Saving
            // must therefore look at the database again instead of relying on what was loaded.
            co->inst->companyFromAnotherDesktop(
                "insert into KALITE_FARK (ID, DONEM_ID, CARI_KART_ID, YIL, AY, MIKTAR, LITRE_FARK, TUTAR) "
                "values (2, 1, 2, 2026, 1, 100, 0, 0)");
            QTest::mouseClick(w->findChild<QPushButton *>("btnKaydet"), Qt::LeftButton);
            // The message names Veli alone: Ali's month is posted too, but nothing of his was
            // typed.
            QCOMPARE(test::shownTexts().last(),
                     QString("Ocak 2026 kalite farkı şu üreticiler için kaydedilmiş; laboratuvar sonuçları "
                             "değiştirilemez: VELİ. Önce ayı \"Kalite Farkı\" penceresinde geri alınız. "
                             "Hiçbir sonuç kaydedilmedi."));
            QCOMPARE(gridColumn(g, "SOMATIK"), (QStringList{"200.000", "400.000"}));
            // The refused 400.000 is still unsaved, so the answer for closing is changed to No,
            // which drops it.
            test::answerBoxes(QMessageBox::No);
            QTest::mouseClick(w->findChild<QPushButton *>("btnKapat"), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        // The same rows as after the previous test: neither the refused save nor the closing wrote
        // anything.
        QCOMPARE(stored(2026, 1), QString("ALİ -/200000/-; AYŞE -/90000/-; VELİ 120000/350000/A"));
        // The database keeps it too, whoever writes.
        bool refused = false;
        try {
            // This update doesn't pass through the window, so the refusal has to come from the
            // database itself.
            co->company("update KALITE_LAB set SOMATIK = 1 where CARI_KART_ID = 2");
        } catch (const Error &) {
            refused = true;
        }
        QVERIFY(refused);
    }
};

QTEST_MAIN(TestQualityLab)
#include "tst_quality_lab.moc"
