// What milk quality shows beyond its own windows, reached from the main window as a clerk
// would: the monthly quality report of a location (its preview and its Excel file) against
// figures this test computes, a producer's fat and protein over twelve months in
// "Grafikler", and a posted month's difference in "Hesap Ekstresi".
#include "AppContext.h"
#include "DateEdit.h"
#include "MonthEnd.h"
#include "PropertyGrid.h"
#include "QualityChart.h"
#include "QualityWindowTest.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Grafikler.h"
#include "TFrm_Kalite_Raporu.h"
#include "XlsxReadBack.h"
#include "reportengine/PreviewDialog.h"

#include <QAbstractItemView>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTemporaryDir>

using namespace lactora;

namespace {

const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

QString number(double v, int decimals) {
    return kTurkish.toString(v, 'f', decimals);
}
// Per litre for a weighted reading against its base: tenths of a point times the rate.
double perTenth(double reading, double base, double above, double below) {
    const double tenths = (reading - base) * 10;
    return tenths * (tenths < 0 ? below : above);
}
void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
}

// The producers of January 2026 as the rule prices them (base 3,60 / 3,20; 0,05 and 0,08 per
// tenth of fat above and below, 0,04 and 0,06 of protein; class A +0,10, B -0,05).
struct Expected {
    QString name;
    double quantity;
    double measured;           // the quantity with readings
    double fatSum, proteinSum; // quantity times reading, summed
    QString className;
    double classPerLitre;
    double fat() const { return std::round(fatSum / measured * 100) / 100; }
    double protein() const { return std::round(proteinSum / measured * 100) / 100; }
    double perLitre() const {
        return measured > 0
                   ? perTenth(fat(), 3.60, 0.05, 0.08) + perTenth(protein(), 3.20, 0.04, 0.06) + classPerLitre
                   : classPerLitre;
    }
    double total() const { return std::round(quantity * perLitre() * 100) / 100; }
};

const QVector<Expected> &january() {
    static const QVector<Expected> rows = {
        {"ALİ", 150, 150, 100 * 3.80 + 50 * 4.10, 100 * 3.30 + 50 * 3.40, "A Sınıfı", 0.10},
        {"FATMA", 30, 0, 0, 0, "", 0},
        {"VELİ", 200, 200, 200 * 3.40, 200 * 3.10, "B Sınıfı", -0.05},
    };
    return rows;
}

} // namespace

class TestQualityReports : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<TFRMANAFORM> main;
    std::unique_ptr<TFrm_DataModule_Rapor> rapor;
    QTemporaryDir out;

    QVariant scalar(const QString &sql) { return inst->companyScalar(sql); }
    void choose(const char *menu, const QString &item) {
        QVERIFY2(test::chooseMenuItem(*main, menu, item), qPrintable("no menu item " + item));
    }
    void purchase(int id, int account, const QString &date, double quantity, const QString &fat,
                  const QString &protein) {
        inst->company(QString("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, "
                              "BIRIM_FIYAT) values (%1, 1, '%2', %3, 1, %4, 10)")
                          .arg(id)
                          .arg(date)
                          .arg(account)
                          .arg(quantity));
        if (!fat.isEmpty())
            inst->company(QString("insert into KALITE_OLCUM (ALIS_ID, YAG, PROTEIN) values (%1, %2, %3)")
                              .arg(id)
                              .arg(fat, protein));
    }
    // When the preview opens: its report as text into `text`, its Excel file to `xlsx` when
    // one is named, and the name it offers for an export; then it is closed.
    void onPreview(QString &text, const QString &xlsx = {}, QString *exportName = nullptr) {
        test::whenModal<rpt::PreviewDialog>([this, &text, xlsx, exportName](rpt::PreviewDialog *preview) {
            QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
            if (exportName)
                *exportName = preview->exportName();
            const QString path = out.filePath("rapor.txt");
            QVERIFY(main->context().rapor->frxReport1.exportTo(rpt::ExportFormat::Text, path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
            if (!xlsx.isEmpty())
                QVERIFY(preview->exportToFile(rpt::ExportFormat::Xlsx, xlsx));
            preview->reject();
        });
    }
    // The first line from `from` on whose text, past the frame, starts with `start`; -1 for none.
    static int lineOf(const QStringList &lines, const QString &start, int from = 0) {
        for (int i = std::max(from, 0); i < lines.size(); ++i) {
            QString l = lines[i];
            while (!l.isEmpty() && !l[0].isLetter())
                l.remove(0, 1);
            if (l.startsWith(start + u' '))
                return i;
        }
        return -1;
    }
    void pickLocation(const QString &name) {
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        QVERIFY(combo);
        press(Qt::Key_F4);
        QTRY_VERIFY(combo->view()->isVisible());
        const int target = combo->findText(name);
        QVERIFY2(target >= 0, qPrintable(name));
        for (int row = combo->view()->currentIndex().row(); row != target; row += row < target ? 1 : -1)
            press(row < target ? Qt::Key_Down : Qt::Key_Up);
        press(Qt::Key_Return);
        QCOMPARE(combo->currentText(), name);
    }

private slots:
    void initTestCase() {
        QVERIFY(out.isValid());
        clock::setNow(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'SÜT', 'LT', 10)");
        inst->company("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK, ALIS_STOK_KART_ID) "
                      "values (1, 2, 2, 1)");
        // KÖY with a collection point below it; another village; a village without producers.
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'KÖY')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, 1, 'KÖY NOKTASI')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, -1, 'DİĞER KÖY')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (4, -1, 'BOŞ KÖY')");
        for (const auto &[id, location, name] : {std::tuple{1, 1, "ALİ"}, std::tuple{2, 2, "VELİ"},
                                                 std::tuple{3, 3, "AYŞE"}, std::tuple{4, 1, "FATMA"}})
            inst->company(QString("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (%1, %2, '%3')")
                              .arg(id)
                              .arg(location)
                              .arg(QString::fromUtf8(name)));
        inst->company("insert into KALITE_KURAL (ID, BASLANGIC, YAG_BAZ, PROTEIN_BAZ, YAG_PRIM, YAG_KESINTI, "
                      "PROTEIN_PRIM, PROTEIN_KESINTI) values (1, '2025-01-01', 3.60, 3.20, 0.05, 0.08, 0.04, "
                      "0.06)");
        inst->company("insert into KALITE_SINIF (ID, KURAL_ID, SIRA, ADI, BAKTERI_UST, SOMATIK_UST, FARK) "
                      "values (1, 1, 1, 'A Sınıfı', 100000, 400000, 0.10)");
        inst->company("insert into KALITE_SINIF (ID, KURAL_ID, SIRA, ADI, FARK) values (2, 1, 2, 'B Sınıfı', "
                      "-0.05)");
        // January: Ali twice with readings, Veli (at the point below) once, Fatma without a
        // reading or a result, Ayşe in another village.
        purchase(1, 1, "2026-01-05", 100, "3.80", "3.30");
        purchase(2, 1, "2026-01-20", 50, "4.10", "3.40");
        purchase(3, 2, "2026-01-07", 200, "3.40", "3.10");
        purchase(4, 4, "2026-01-08", 30, "", "");
        purchase(5, 3, "2026-01-09", 80, "3.50", "3.20");
        // Ali's autumn: November with readings, December without: a gap in his chart.
        purchase(6, 1, "2025-11-10", 40, "4.00", "3.60");
        purchase(7, 1, "2025-11-25", 60, "3.50", "3.10");
        purchase(8, 1, "2025-12-10", 70, "", "");
        // The keys above were written by hand; the program's next ones come after them.
        inst->company("alter sequence GEN_ALIS_ID restart with 100");
        inst->company("insert into KALITE_LAB (ID, CARI_KART_ID, YIL, AY, BAKTERI, SOMATIK, ANTIBIYOTIK) "
                      "values (1, 1, 2026, 1, 50000, 200000, false)");
        inst->company("insert into KALITE_LAB (ID, CARI_KART_ID, YIL, AY, BAKTERI, SOMATIK, ANTIBIYOTIK) "
                      "values (2, 2, 2026, 1, 500000, 300000, false)");
        const QString reportDir = QDir(inst->programDir()).filePath("Rapor");
        QDir().mkpath(reportDir);
        for (const char *name : {"Kalite_Raporu.fr3", "Hesap_Ekstresi.fr3"})
            QVERIFY(QFile::copy(QStringLiteral(LACTORA_SOURCE_DIR "/templates/") + name,
                                QDir(reportDir).filePath(name)));
        // The report engine of the program's run.
        rapor = std::make_unique<TFrm_DataModule_Rapor>(*inst->context().dm, inst->programDir());
        inst->context().rapor = rapor.get();
        main = test::showMainWindow(*inst);
        QVERIFY(main);
    }
    void cleanupTestCase() {
        main.reset();
        rapor.reset();
        test::tearDown(main, inst);
    }

    // KÖY picked from the drop-down of "Mevki" (the main window is on another village); the
    // month that ended last is offered. Its producers and those of the point below it, by
    // name, each with his figures; the totals and weighted averages under them.
    void monthlyReportOfALocation() {
        test::answerBoxes(QMessageBox::Ok);
        main->showAccount(3);
        const QString xlsx = out.filePath("kalite.xlsx");
        QString text, exportName;
        bool seen = false;
        test::whenModal<TFrm_Kalite_Raporu>([&](TFrm_Kalite_Raporu *w) {
            QApplication::setActiveWindow(w);
            ui::PropertyGrid *g = w->grid();
            QCOMPARE(g->focusedRow(), g->rowOf("MEVKI"));
            auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
            QVERIFY(combo);
            QCOMPARE(combo->currentText(), QString("DİĞER KÖY"));
            pickLocation("KÖY");
            press(Qt::Key_Return);
            QCOMPARE(g->focusedRow(), g->rowOf("T1"));
            QCOMPARE(w->filter()->value("T1").toInt(), 1);
            QCOMPARE(w->filter()->value("YIL").toInt(), 2026);
            onPreview(text, xlsx, &exportName);
            QTest::mouseClick(w->btnRaporla, Qt::LeftButton);
            seen = true;
        });
        choose("Pm_Yazdir", "Aylık Kalite Raporu");
        QVERIFY(seen);
        QVERIFY2(test::shownTexts().isEmpty(), qPrintable(test::shownTexts().join('\n')));
        QCOMPARE(exportName, QString("Kalite Raporu KÖY Ocak 2026"));
        QCOMPARE(main->context().dm->Tbl_RU->isOpen(), false);

        QVERIFY2(text.contains("AYLIK KALİTE RAPORU") && text.contains("Mevki: KÖY") &&
                     text.contains("Dönem: Ocak 2026"),
                 qPrintable(text));
        QVERIFY2(!text.contains("AYŞE"), qPrintable(text));
        const QStringList lines = text.split('\n');
        int previous = -1;
        double quantity = 0, total = 0, measured = 0, fatSum = 0, proteinSum = 0;
        for (const Expected &e : january()) {
            const int at = lineOf(lines, e.name, previous + 1);
            QVERIFY2(at > previous, qPrintable(e.name + "\n" + text));
            previous = at;
            QStringList shown = {number(e.quantity, 2), number(e.perLitre(), 4), number(e.total(), 2)};
            if (e.measured > 0)
                shown << number(e.fat(), 2) << number(e.protein(), 2);
            if (!e.className.isEmpty())
                shown << e.className;
            for (const QString &s : shown)
                QVERIFY2(lines[at].contains(s), qPrintable(s + " in: " + lines[at]));
            quantity += e.quantity;
            total += e.total();
            measured += e.measured;
            fatSum += e.fatSum;
            proteinSum += e.proteinSum;
        }
        const int totals = lineOf(lines, "Toplam", previous + 1);
        QVERIFY2(totals > previous, qPrintable(text));
        QVERIFY2(lines[totals].contains(number(quantity, 2)) && lines[totals].contains(number(total, 2)),
                 qPrintable(lines[totals]));
        const int averages = lineOf(lines, "Ağırlıklı Ortalama", totals + 1);
        QVERIFY2(averages > totals, qPrintable(text));
        for (const QString &s :
             {number(fatSum / measured, 2), number(proteinSum / measured, 2), number(total / quantity, 4)})
            QVERIFY2(lines[averages].contains(s), qPrintable(s + " in: " + lines[averages]));

        // The same in the sheet: numbers in their columns, the totals as sums of the rows.
        const test::XlsxBook book = test::readXlsx(xlsx);
        QVERIFY(book.ok);
        int row = 0;
        for (const Expected &e : january()) {
            int found = 0;
            for (int r = row + 1; r <= book.lastRow && !found; ++r)
                if (book.cell("A" + QString::number(r)) == e.name)
                    found = r;
            QVERIFY2(found > row, qPrintable(e.name));
            row = found;
            const auto cell = [&](const char *column) {
                return book.cells.value(QString::fromLatin1(column) + QString::number(row));
            };
            QCOMPARE(cell("B").type, QString("n"));
            QVERIFY(qAbs(cell("B").number() - e.quantity) < 1e-9);
            QVERIFY(qAbs(cell("F").number() - e.perLitre()) < 1e-9);
            QVERIFY(qAbs(cell("G").number() - e.total()) < 1e-9);
            QCOMPARE(cell("E").value, e.className);
        }
        int sums = 0;
        for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it) {
            if (!it->formula.startsWith("SUM("))
                continue;
            ++sums;
            const double expected = it.key().startsWith('B') ? quantity : total;
            QVERIFY2(qAbs(test::evaluateSum(book, it->formula) - expected) < 0.005, qPrintable(it.key()));
        }
        QCOMPARE(sums, 2); // quantity and difference
    }

    // A location without purchases in the month is said so; the window stays for another
    // choice and nothing is previewed.
    void locationWithoutPurchasesIsSaid() {
        test::answerBoxes(QMessageBox::Ok);
        main->showAccount(1);
        bool stayed = false;
        test::whenModal<TFrm_Kalite_Raporu>([&](TFrm_Kalite_Raporu *w) {
            QApplication::setActiveWindow(w);
            auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
            QVERIFY(combo);
            QCOMPARE(combo->currentText(), QString("KÖY"));
            pickLocation("BOŞ KÖY");
            QTest::mouseClick(w->btnRaporla, Qt::LeftButton);
            stayed = w->isVisible();
            QTest::mouseClick(w->btnKapat, Qt::LeftButton);
        });
        choose("Pm_Yazdir", "Aylık Kalite Raporu");
        QVERIFY(stayed);
        QCOMPARE(
            test::shownTexts(),
            QStringList{"Bu mevkinin üreticilerinden Ocak 2026 içinde alış yok; raporlanacak bir şey yok."});
    }

    // "Yağ ve Protein" in "Grafikler": Ali's twelve months up to January, weighted by quantity;
    // December has purchases but no readings and is a gap, as are the months without any.
    void fatAndProteinOverTwelveMonths() {
        test::answerBoxes(QMessageBox::Ok);
        main->showAccount(1);
        QVector<QPointF> fat, protein;
        int runs = 0, legends = 0;
        QStringList labels;
        test::whenModal<TFrm_Grafikler>([&](TFrm_Grafikler *w) {
            QApplication::setActiveWindow(w);
            // The period of January; the chart runs up to its month.
            for (auto [field, digits] :
                 {std::pair{w->fromField(), "01012026"}, std::pair{w->toField(), "31012026"}}) {
                QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
                press(Qt::Key_Home);
                test::typeText(field->lineEdit(), digits);
            }
            QTest::mouseClick(w->findChild<QPushButton *>("btnGoster"), Qt::LeftButton);
            QVERIFY2(test::shownTexts().isEmpty(), qPrintable(test::shownTexts().join('\n')));
            QCOMPARE(w->toField()->date(), QDate(2026, 1, 31));
            w->tabs()->setCurrentIndex(TFrm_Grafikler::Quality);
            QualityChart *q = w->qualityChart();
            QCOMPARE(q->producerBox()->currentText(), QString("ALİ"));
            QChart *chart = w->view(TFrm_Grafikler::Quality)->chart();
            for (QAbstractSeries *s : chart->series()) {
                auto *line = qobject_cast<QLineSeries *>(s);
                QVERIFY(line);
                ++runs;
                (line->name() == "Yağ %" ? fat : protein) << line->points();
                for (QLegendMarker *m : chart->legend()->markers(line))
                    legends += m->isVisible();
            }
            for (QAbstractAxis *a : chart->axes(Qt::Horizontal))
                if (auto *x = qobject_cast<QBarCategoryAxis *>(a))
                    labels = x->categories();
            QTest::mouseClick(w->findChild<QPushButton *>("btnKapat"), Qt::LeftButton);
        });
        QTest::mouseClick(main->button("BtnGrafikler"), Qt::LeftButton);
        QCOMPARE(labels.size(), 12);
        QCOMPARE(labels.first(), kTurkish.standaloneMonthName(2, QLocale::ShortFormat) + " 2025");
        QCOMPARE(labels.last(), kTurkish.standaloneMonthName(1, QLocale::ShortFormat) + " 2026");
        // November (9) and January (11), each a line of its own around December's gap.
        const double novFat = std::round((40 * 4.00 + 60 * 3.50) / 100 * 100) / 100;
        const double novProtein = std::round((40 * 3.60 + 60 * 3.10) / 100 * 100) / 100;
        QCOMPARE(fat, (QVector<QPointF>{{9, novFat}, {11, 3.90}}));
        QCOMPARE(protein, (QVector<QPointF>{{9, novProtein}, {11, 3.33}}));
        QCOMPARE(runs, 4);
        QCOMPARE(legends, 2);
    }

    // A posted month's differences are ordinary movements: each producer's "Hesap Ekstresi"
    // shows his line, on the month's last day, on the side of its sign, in his balance.
    void statementShowsThePostedDifference_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<double>("difference");
        QTest::newRow("a premium") << 1 << january()[0].total();
        QTest::newRow("a deduction") << 2 << january()[2].total();
    }
    void statementShowsThePostedDifference() {
        QFETCH(int, account);
        QFETCH(double, difference);
        if (!quality::postedMonth(main->context().dm->Database, 1, quality::Month{2026, 1}))
            quality::post(main->context().dm->Database, 1, quality::Month{2026, 1});
        main->btnSorgulaClick();
        main->showAccount(account);
        QApplication::setActiveWindow(main.get());
        for (auto [field, digits] :
             {std::pair{main->tarih1(), "01012026"}, std::pair{main->tarih2(), "31012026"}}) {
            QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
            QTest::keyClick(field->lineEdit(), Qt::Key_Home);
            test::typeText(field->lineEdit(), digits);
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        }
        QCOMPARE(main->tarih2()->date(), QDate(2026, 1, 31));
        test::answerBoxes(QMessageBox::Ok);
        QString text;
        onPreview(text);
        choose("Pm_Yazdir", "Hesap Ekstresi");
        const QStringList lines = text.split('\n');
        const int at = lines.indexOf(QRegularExpression(".*Kalite Farkı Ocak 2026.*"));
        QVERIFY2(at >= 0, qPrintable(text));
        QVERIFY2(lines[at].contains("31.01.2026") && lines[at].contains(number(qAbs(difference), 2)),
                 qPrintable(lines[at]));
        const double opening =
            scalar(
                QString(
                    "select coalesce(sum(GENEL_TOPLAM), 0) from ALIS where ISLEM = 1 and CARI_KART_ID = %1 "
                    "and TARIH < '2026-01-01'")
                    .arg(account))
                .toDouble();
        const double purchases =
            scalar(
                QString("select sum(GENEL_TOPLAM) from ALIS where ISLEM = 1 and CARI_KART_ID = %1 and TARIH "
                        "between '2026-01-01' and '2026-01-31'")
                    .arg(account))
                .toDouble();
        const double closing = opening + purchases + difference;
        const int last = lines.indexOf(QRegularExpression(".*Kapanış Bakiyesi.*"));
        QVERIFY2(last > at && lines[last].contains(number(closing, 2)),
                 qPrintable(number(closing, 2) + "\n" + text));
    }
};

QTEST_MAIN(TestQualityReports)
#include "tst_quality_reports.moc"
