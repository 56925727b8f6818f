// The bulk purchase and the bulk payment from the real program: opened from the main
// window's "Ekle" menus, quantities and amounts typed into the grid with the keyboard, and
// the rows read back from the database through a connection of their own.
#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "MessageBox.h"
#include "ProgramDriver.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Toplu_Alis.h"
#include "TFrm_Toplu_Odeme.h"
#include "TreeList.h"
#include "WindowTest.h"
#include "reportengine/DesignerDialog.h"
#include "reportengine/PreviewDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

using namespace lactora;
using test::kAlisPanel;
using test::kSatisPanel;
using test::ProgramDriver;
using ui::MessageBox;

namespace {
const QString kVillage = QStringLiteral("TEST KÖYÜ");
const QString kEmptyVillage = QStringLiteral("BOŞ TEST KÖYÜ");
const QString kProduct = QStringLiteral("TEST SÜTÜ");
// The producers of the village in the order a batch creates them: YETKILI descending.
const QStringList kProducers = {"ZZC ÇİFTÇİ", "ZZB ÇİFTÇİ", "ZZA ÇİFTÇİ"};
const QString kOurs = QStringLiteral("CARI_KART_ID between 9101 and 9104");

enum class Way { Iptal, CloseBox, Escape, GeriThenIptal };

// Records the progress dialogs that show while it lives.
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (auto *p = qobject_cast<QProgressDialog *>(watched); p && event->type() == QEvent::Show)
            shown << p->labelText();
        return false;
    }
};

// Clicks the row of a one-column list that shows `text`.
bool clickRow(ui::DataGrid *list, const QString &field, const QString &text) {
    QTableView *view = list->view(ui::GridBand::Middle);
    for (int r = 0; r < list->visibleRowCount(); ++r) {
        if (list->cellText(r, field) != text)
            continue;
        const QModelIndex cell = view->model()->index(r, list->dataset()->fieldIndex(field));
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        return list->currentVisibleRow() == r;
    }
    return false;
}

QStringList column(ui::DataGrid *grid, const QString &field) {
    QStringList texts;
    for (int r = 0; r < grid->visibleRowCount(); ++r)
        texts << grid->cellText(r, field);
    return texts;
}

// The field of the cell whose editor has the keyboard, on its visible row.
bool typingAt(ui::DataGrid *grid, int row, const QWidget *editorOf) {
    return grid->currentVisibleRow() == row && grid->cellEditor() && grid->cellEditor() == editorOf;
}
} // namespace

Q_DECLARE_METATYPE(Way)

class TestEndToEndBulk : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    TFRMANAFORM *main = nullptr;

    int ours(const QString &table, const QString &where = QString()) {
        return driver
            ->companyScalar(QStringLiteral("select count(*) from %1 where %2%3")
                                .arg(table, kOurs, where.isEmpty() ? QString() : " and " + where))
            .toInt();
    }
    QVariant scalar(const QString &sql) { return driver->companyScalar(sql); }
    // The program's day, as an SQL date: batches are dated by it, not by the database's clock.
    static QString today() { return QStringLiteral("date '%1'").arg(clock::today().toString(Qt::ISODate)); }
    // What "the next unrelated Tamam" or the end of the program would make permanent.
    void commitWhatIsPending() { main->context().dm->Transaction1.commitRetaining(); }

    // Opens a wizard from its "Ekle" menu item and runs `act` in it.
    void open(const QString &panel, const QString &item, const std::function<void(QDialog *)> &act) {
        bool opened = false;
        driver->onNextWindow([&](QDialog *w) {
            opened = true;
            act(w);
        });
        driver->choose(driver->button("Ekle", panel), item);
        QTest::qWait(20);
        QVERIFY(opened);
    }
    // The selection page filled in by clicks, then "&İleri >>".
    static void chooseAndGenerate(BulkWizard *w, const QString &village) {
        QVERIFY(clickRow(w->locationList(), "PR_NAME", village));
        if (auto *alis = qobject_cast<TFrm_Toplu_Alis *>(w))
            QVERIFY(clickRow(alis->productList(), "STOK_ADI", kProduct));
        QTest::mouseClick(w->nextButton(), Qt::LeftButton);
        QVERIFY(w->onBatchPage());
    }
    static void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

private slots:
    void initTestCase() {
        test::answerBoxes(QMessageBox::Ok);
        driver = std::make_unique<ProgramDriver>();
        driver->companyExec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (9001, -1, 'TEST KÖYÜ')");
        driver->companyExec(
            "insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (9002, 9001, 'TEST MAHALLE')");
        driver->companyExec(
            "insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (9003, -1, 'BOŞ TEST KÖYÜ')");
        // Created out of order, so that only the YETKILI ordering gives C, B, A.
        driver->companyExec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) "
                            "values (9101, 9001, 'ZZA ÇİFTÇİ', 'A')");
        driver->companyExec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) "
                            "values (9102, 9001, 'ZZC ÇİFTÇİ', 'C')");
        driver->companyExec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) "
                            "values (9103, 9001, 'ZZB ÇİFTÇİ', 'B')");
        driver->companyExec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, YETKILI) "
                            "values (9104, 9002, 'MAHALLE ÜRETİCİSİ', 'Z')");
        driver->companyExec(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (9201, 'TEST SÜTÜ', 'LT', 10)");
        main = driver->start();
        QVERIFY(main);
        // The receipt's template, where the program looks for it.
        const QString receipt = main->context().rapor->templatePath("Toplu_Alis_Fisi.fr3");
        QDir().mkpath(QFileInfo(receipt).absolutePath());
        QVERIFY(QFile::copy(QStringLiteral(LACTORA_SOURCE_DIR "/templates/Toplu_Alis_Fisi.fr3"), receipt));
    }
    void cleanupTestCase() {
        test::answerBoxes(QMessageBox::Yes);
        if (main)
            main->close();
        driver.reset();
    }
    void init() { test::answerBoxes(QMessageBox::Ok); }
    void cleanup() {
        commitWhatIsPending();
        driver->companyExec("delete from ALIS where " + kOurs + " or CARI_KART_ID is null");
        driver->companyExec("delete from SATIS where " + kOurs + " or CARI_KART_ID is null");
    }

    // The clerk's sitting: the village and the product chosen, a quantity typed for each
    // producer going down the list, "&Son"; the database holds one purchase per producer.
    void purchaseBatchTypedDownTheList() {
        QString netFooter;
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            QVERIFY(w);
            QVERIFY(!w->backButton()->isEnabled());
            chooseAndGenerate(w, kVillage);
            QCOMPARE(test::shownTexts(), QStringList{"Toplu Alış Bilgileri Oluşturuldu."});
            QCOMPARE(w->nextButton()->text(), QString("&Son"));
            QVERIFY(w->backButton()->isEnabled());
            ui::DataGrid *g = w->batchGrid();
            QCOMPARE(column(g, "CARI_KART_ID"), kProducers);
            // Nothing is visible to anyone else yet.
            QCOMPARE(ours("ALIS"), 0);

            // The cursor starts on the first quantity; a typed number replaces the value.
            QVERIFY(typingAt(g, 0, QApplication::focusWidget()));
            test::typeKeys("125,5");
            test::pressKey(Qt::Key_Down);
            QVERIFY(typingAt(g, 1, QApplication::focusWidget()));
            test::typeKeys("80");
            test::pressKey(Qt::Key_Down);
            test::typeKeys("1000");
            test::pressKey(Qt::Key_Up);
            QCOMPARE(g->currentVisibleRow(), 1);
            // A value typed over one already there replaces it.
            test::typeKeys("90");
            test::pressKey(Qt::Key_Return);

            // What the database computed, as the clerk types.
            QCOMPARE(column(g, "TUTAR"), (QStringList{"1.255,00 ", "900,00 ", "10.000,00 "}));
            QCOMPARE(g->footerText("CARI_KART_ID"), QString("3"));
            QCOMPARE(g->footerText("MIKTAR"), QString("1.215,50 "));
            QCOMPARE(g->footerText("TUTAR"), QString("12.155,00 "));
            netFooter = g->footerText("GENEL_TOPLAM").trimmed();
            click(w->nextButton());
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(ours("ALIS"), 3);
        // Created in the order C, B, A, each written as a purchase of the product.
        const QString order = "select list(CARI_KART_ID, ',') from (select CARI_KART_ID from ALIS where " +
                              kOurs + " order by ID)";
        QCOMPARE(scalar(order).toString(), QString("9102,9103,9101"));
        QCOMPARE(
            ours("ALIS", "ISLEM = 1 and STOK_KART_ID = 9201 and TARIH = " + today() + " and SAAT is null"),
            3);
        QCOMPARE(ours("ALIS", "CARI_KART_ID = 9102 and MIKTAR = 125.5 and TUTAR = 1255"), 1);
        QCOMPARE(ours("ALIS", "CARI_KART_ID = 9103 and MIKTAR = 90 and TUTAR = 900"), 1);
        QCOMPARE(ours("ALIS", "CARI_KART_ID = 9101 and MIKTAR = 1000"), 1);
        QCOMPARE(ours("ALIS", "CARI_KART_ID = 9104"), 0);
        QCOMPARE(scalar("select count(*) from ALIS where CARI_KART_ID = 9104").toInt(), 0);
        // The net total under the grid is what the database stored after its deductions.
        const QString net = scalar("select sum(GENEL_TOPLAM) from ALIS where " + kOurs).toString();
        QVERIFY(net.toDouble() > 0 && net.toDouble() < 12155);
        QCOMPARE(netFooter, QLocale(QLocale::Turkish).toString(net.toDouble(), 'f', 2));
    }

    // Beside each quantity, the producer's last quantity of the product; a quantity more
    // than twice or less than half the producer's average of the last ten stands out.
    void earlierQuantitiesAndUnusualOnes() {
        // ZZC brought 100, 110 and 120 (the last); another product and a collection do not count.
        int day = 3;
        for (const char *values :
             {"1, 9201, 100", "1, 9201, 110", "1, 9201, 120", "1, -1, 5000", "2, null, 7"}) {
            driver->companyExec(
                QStringLiteral("insert into ALIS (ID, ISLEM, STOK_KART_ID, MIKTAR, CARI_KART_ID, "
                               "TARIH) values (gen_id(GEN_ALIS_ID, 1), %1, 9102, "
                               "dateadd(-%2 day to %3))")
                    .arg(values)
                    .arg(day > 1 ? day-- : day)
                    .arg(today()));
        }
        QStringList previous;
        QList<bool> marked;
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            ui::DataGrid *g = w->batchGrid();
            previous = column(g, "ONCEKI_MIKTAR");
            QAbstractItemModel *m = g->view(ui::GridBand::Middle)->model();
            const int miktar = g->dataset()->fieldIndex("MIKTAR");
            auto highlighted = [&] { return m->index(0, miktar).data(Qt::BackgroundRole).isValid(); };
            for (const char *typed : {"1250", "125", "40", "60"}) {
                g->focusCell(0, "MIKTAR");
                test::typeKeys(typed);
                test::pressKey(Qt::Key_Down);
                marked << highlighted();
            }
            test::answerBoxes(QMessageBox::Yes);
            click(w->cancelButton());
        });
        QCOMPARE(previous, (QStringList{"120,00 ", "", ""}));
        QCOMPARE(marked, (QList<bool>{true, false, true, false}));
    }

    // A long batch shows its progress while it is written; a short one does not.
    void longBatchShowsProgress() {
        // 201 accounts, numbered by the rows of a system table that has more.
        driver->companyExec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) "
                            "select first 201 9299 + row_number() over (), 9004, "
                            "'KALABALIK ' || row_number() over () from RDB$TYPES");
        driver->companyExec(
            "insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (9004, -1, 'KALABALIK KÖY')");
        QStringList shortBatch, longBatch;
        int rows = 0;
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            {
                ProgressWatch watch;
                chooseAndGenerate(w, kVillage);
                shortBatch = watch.shown;
            }
            click(w->backButton());
            ProgressWatch watch;
            chooseAndGenerate(w, "KALABALIK KÖY");
            longBatch = watch.shown;
            rows = w->batchGrid()->visibleRowCount();
            click(w->cancelButton());
        });
        driver->companyExec("delete from CARI_KART where CARI_GRUP_ID = 9004");
        driver->companyExec("delete from MEVKI where PR_ID = 9004");
        QCOMPARE(shortBatch, QStringList());
        QCOMPARE(longBatch, QStringList{"Kayıtlar oluşturuluyor..."});
        QCOMPARE(rows, 201);
        QCOMPARE(scalar("select count(*) from ALIS where CARI_KART_ID between 9300 and 9500").toInt(), 0);
    }

    // Enter walks a producer's cells and goes on to the next producer's quantity, over
    // the account, which a generated row does not let the user change.
    void enterGoesOnToTheNextQuantity() {
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            ui::DataGrid *g = w->batchGrid();
            const QWidget *first = g->cellEditor();
            // Miktar, Birim, Fiyat, Tutar, Evrak No, Açıklama.
            for (int i = 0; i < 6; ++i)
                test::pressKey(Qt::Key_Return);
            QCOMPARE(g->currentVisibleRow(), 1);
            QVERIFY(g->cellEditor() && g->cellEditor() != first);
            QVERIFY(typingAt(g, 1, QApplication::focusWidget()));
            QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
            test::typeKeys("33");
            test::pressKey(Qt::Key_Return);
            QCOMPARE(g->cellText(1, "MIKTAR"), QString("33,00 "));
            test::answerBoxes(QMessageBox::Yes);
            click(w->cancelButton());
        });
        QCOMPARE(ours("ALIS"), 0);
    }

    // The batch's date typed into its field: the 29th of February of a leap year dates every
    // purchase of the batch; of a common year it is no date, and the wizard says so.
    void leapDayTypedAsTheBatchDate() {
        const auto typeDate = [](BulkWizard *w, const QString &digits) {
            QLineEdit *line = w->dateEdit()->lineEdit();
            QTest::mouseClick(line, Qt::LeftButton);
            test::pressKey(Qt::Key_Home);
            test::typeKeys(digits);
        };
        QStringList refused;
        bool stayed = false;
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            QVERIFY(w);
            typeDate(w, "29022027");
            QVERIFY(clickRow(w->locationList(), "PR_NAME", kVillage));
            QVERIFY(clickRow(w->productList(), "STOK_ADI", kProduct));
            MessageBox::clearShown();
            click(w->nextButton());
            refused = test::shownTexts();
            stayed = !w->onBatchPage();
            typeDate(w, "29022028");
            click(w->nextButton());
            QVERIFY(w->onBatchPage());
            test::typeKeys("42");
            test::pressKey(Qt::Key_Return);
            // The producers without a quantity delivered nothing that day.
            test::answerBoxes(QMessageBox::Yes);
            click(w->nextButton());
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(refused, QStringList{"\"29.02.2027\" geçerli bir tarih değil. Tarihi gün.ay.yıl olarak "
                                      "yazınız (örnek: " +
                                      clock::today().toString("dd.MM.yyyy") + ")."});
        QVERIFY(stayed);
        QCOMPARE(ours("ALIS"), 1);
        QCOMPARE(ours("ALIS", "TARIH = date '2028-02-29' and GUN = 29 and AY = 2 and YIL = 2028 and MIKTAR = 42"),
                 1);
    }

    // The receipt lists the batch as the grid shows it, before anything is committed;
    // the design button opens the same template in the designer.
    void receiptShowsTheUncommittedBatch() {
        QString text;
        bool designer = false;
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            test::typeKeys("125,5");
            test::pressKey(Qt::Key_Down);
            TFrm_DataModule_Rapor *rapor = main->context().rapor;
            QTemporaryDir out;
            QTimer::singleShot(0, this, [&] {
                auto *preview = qobject_cast<rpt::PreviewDialog *>(QApplication::activeModalWidget());
                if (!preview)
                    return;
                // The preview lays its pages out as it shows them; export the whole report.
                QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
                const QString txt = out.filePath("Toplu_Alis_Fisi.txt");
                QString error;
                const bool ok = rapor->frxReport1.exportTo(rpt::ExportFormat::Text, txt, &error);
                QVERIFY2(ok, qPrintable(error));
                QFile f(txt);
                if (f.open(QIODevice::ReadOnly))
                    text = QString::fromUtf8(f.readAll());
                preview->reject();
            });
            click(w->printButton());
            QTimer::singleShot(0, this, [&] {
                auto *dialog = qobject_cast<rpt::DesignerDialog *>(QApplication::activeModalWidget());
                designer = dialog != nullptr;
                if (dialog)
                    static_cast<QDialog *>(dialog)->reject();
            });
            click(w->designButton());
            QVERIFY(w->isVisible());
            test::answerBoxes(QMessageBox::Yes);
            click(w->cancelButton());
        });
        for (const QString &producer : kProducers)
            QVERIFY2(text.contains(producer), qPrintable(text));
        QVERIFY2(text.contains("1.255,00"), qPrintable(text));
        QVERIFY2(text.contains(kProduct), qPrintable(text));
        QVERIFY(designer);
        QCOMPARE(ours("ALIS"), 0);
    }

    // After "&Son" the main window's list of a producer of the batch shows the purchase.
    void mainListShowsTheCommittedBatch() {
        ui::TreeList *tree = main->mevkiTree();
        tree->expandAll();
        bool selected = false;
        for (QModelIndex i = tree->model()->index(0, 0); i.isValid() && !selected; i = tree->indexBelow(i)) {
            if (i.data().toString() != kVillage)
                continue;
            tree->scrollTo(i);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(i).center());
            selected = true;
        }
        QVERIFY(selected);
        // The list reads its rows as the view asks for them.
        QTRY_COMPARE(main->cariGrid()->visibleRowCount(), 3);
        QVERIFY(clickRow(main->cariGrid(), "UNVANI", "ZZC ÇİFTÇİ"));
        QCOMPARE(main->alisGrid()->visibleRowCount(), 0);
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            test::typeKeys("42");
            // The producers without a quantity delivered nothing: their rows go, after one question.
            test::answerBoxes(QMessageBox::Yes);
            click(w->nextButton());
            QCOMPARE(
                test::shownTexts(),
                QStringList{"2 satırın miktarı girilmemiş. Bu satırlar silinip kalanlar kaydedilsin mi?"});
        });
        QCOMPARE(ours("ALIS"), 1);
        QCOMPARE(main->alisGrid()->visibleRowCount(), 1);
        QCOMPARE(main->alisGrid()->cellText(0, "MIKTAR").trimmed(), QString("42,00"));
    }

    // Every way out before "&Son" leaves ALIS as it was, even once the edit transaction is
    // committed by something else.
    void abandonedPurchaseBatchLeavesNothing_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("İptal") << Way::Iptal;
        QTest::newRow("close box") << Way::CloseBox;
        QTest::newRow("Esc") << Way::Escape;
        QTest::newRow("Geri, then İptal") << Way::GeriThenIptal;
    }
    void abandonedPurchaseBatchLeavesNothing() {
        QFETCH(Way, way);
        const int before = scalar("select count(*) from ALIS").toInt();
        bool closed = false;
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            test::typeKeys("777");
            if (way != Way::GeriThenIptal) {
                // The typed quantity would go: asked first, and "Hayır" keeps the window.
                test::answerBoxes(QMessageBox::No);
                click(w->cancelButton());
                QCOMPARE(test::shownTexts(), QStringList{"Kaydedilmemiş 1 satır silinecek. Emin misiniz?"});
                QVERIFY(w->isVisible());
                QVERIFY(w->onBatchPage());
            }
            test::answerBoxes(QMessageBox::Yes);
            if (way == Way::Escape) {
                // Esc from inside the cell that was just typed into.
                test::pressKey(Qt::Key_Escape);
            } else if (way == Way::CloseBox) {
                w->close();
            } else {
                if (way == Way::GeriThenIptal) {
                    click(w->backButton());
                    QVERIFY(!w->onBatchPage());
                    QVERIFY(!w->backButton()->isEnabled());
                    QCOMPARE(w->nextButton()->text(), QString("&İleri >>"));
                }
                click(w->cancelButton());
            }
            closed = !w->isVisible();
        });
        QVERIFY(closed);
        commitWhatIsPending();
        QCOMPARE(scalar("select count(*) from ALIS").toInt(), before);
        QCOMPARE(ours("ALIS"), 0);
    }

    // The wizard's loop ends without any of its ways out, as when the run ends under it:
    // the batch is not stored by the commit at the end of the program.
    void wizardGoneWithoutLeavingStoresNothing() {
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            test::typeKeys("555");
            test::pressKey(Qt::Key_Down);
            // Past the wizard's own closing code, as the end of the run goes.
            w->QDialog::done(QDialog::Rejected);
        });
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        commitWhatIsPending();
        QCOMPARE(ours("ALIS"), 0);
    }

    // "<< &Geri" and "&İleri >>" again: one batch, not two.
    void backAndForwardGivesOneBatch() {
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            test::typeKeys("5");
            click(w->backButton());
            QTest::mouseClick(w->nextButton(), Qt::LeftButton);
            QCOMPARE(w->batchGrid()->visibleRowCount(), 3);
            test::typeKeys("6");
            test::pressKey(Qt::Key_Return);
            test::answerBoxes(QMessageBox::Yes);
            click(w->nextButton());
        });
        QCOMPARE(ours("ALIS"), 1);
        QCOMPARE(ours("ALIS", "MIKTAR = 5"), 0);
        QCOMPARE(ours("ALIS", "MIKTAR = 6"), 1);
    }

    // A location without accounts: the notice, an empty batch page, nothing committed.
    void villageWithoutAccounts() {
        const int before = scalar("select count(*) from ALIS").toInt();
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kEmptyVillage);
            QCOMPARE(test::shownTexts(), QStringList{"Toplu alış için  kayıt bulunamadı !"});
            QCOMPARE(w->batchGrid()->visibleRowCount(), 0);
            test::answerBoxes(QMessageBox::Ok);
            click(w->deleteRowButton());
            QCOMPARE(test::shownTexts(), QStringList{"Silinecek kayıt bulunamadı !"});
            click(w->nextButton());
        });
        QCOMPARE(scalar("select count(*) from ALIS").toInt(), before);
    }

    // A row added by hand has no account: "&Son" refuses and names it, its account is
    // chosen in the grid, and then it is stored as a purchase of the batch's product.
    void handRowNeedsAnAccount() {
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            ui::DataGrid *g = w->batchGrid();
            click(w->addRowButton());
            QCOMPARE(g->visibleRowCount(), 4);
            test::answerBoxes(QMessageBox::Ok);
            click(w->nextButton());
            QCOMPARE(test::shownTexts().size(), 1);
            QVERIFY2(test::shownTexts().first().startsWith("4. satır"),
                     qPrintable(test::shownTexts().first()));
            QCOMPARE(MessageBox::shown().first().title, QString("Uyarı"));
            QVERIFY(w->isVisible());
            QCOMPARE(ours("ALIS"), 0);
            // The cursor is on that row's account; a name is chosen by typing it.
            QCOMPARE(g->currentVisibleRow(), 3);
            auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
            QVERIFY(combo);
            test::typeKeys("ZZB");
            QCOMPARE(combo->currentText(), QString("ZZB ÇİFTÇİ"));
            test::pressKey(Qt::Key_Return);
            QCOMPARE(g->cellText(3, "CARI_KART_ID"), QString("ZZB ÇİFTÇİ"));
            test::typeKeys("7");
            test::pressKey(Qt::Key_Return);
            // "Hayır" keeps the rows without a quantity and the wizard open on the first.
            test::answerBoxes(QMessageBox::No);
            click(w->nextButton());
            QCOMPARE(
                test::shownTexts(),
                QStringList{"3 satırın miktarı girilmemiş. Bu satırlar silinip kalanlar kaydedilsin mi?"});
            QVERIFY(w->isVisible());
            QCOMPARE(g->currentVisibleRow(), 0);
            test::answerBoxes(QMessageBox::Yes);
            click(w->nextButton());
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(ours("ALIS"), 1);
        QCOMPARE(ours("ALIS", "CARI_KART_ID = 9103 and TARIH = " + today() +
                                  " and ISLEM = 1 and STOK_KART_ID = 9201 "
                                  "and MIKTAR = 7 and TUTAR = 70"),
                 1);
    }

    // "Satır &Sil" removes the row from the batch after the question.
    void deletedRowIsNotStored() {
        open(kAlisPanel, "Toplu Alış", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Alis *>(d);
            chooseAndGenerate(w, kVillage);
            test::answerBoxes(QMessageBox::Yes);
            click(w->deleteRowButton());
            QCOMPARE(test::shownTexts(), QStringList{"Seçili kaydı silmek istiyor musunuz?"});
            QCOMPARE(column(w->batchGrid(), "CARI_KART_ID"), kProducers.mid(1));
            w->batchGrid()->setFocus();
            w->batchGrid()->focusCell(0, "MIKTAR");
            test::typeKeys("3");
            test::pressKey(Qt::Key_Down);
            test::typeKeys("4");
            test::pressKey(Qt::Key_Return);
            click(w->nextButton());
        });
        QCOMPARE(ours("ALIS"), 2);
        QCOMPARE(ours("ALIS", "CARI_KART_ID = 9102"), 0);
    }

    // The payments of a village: the batch time in SAAT, ISLEM 2, no product; amounts
    // typed going down the list.
    void paymentBatchTypedDownTheList() {
        QTime batchTime;
        open(kSatisPanel, "Toplu Ödeme", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Odeme *>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QString("Toplu Ödeme İşlemleri"));
            // A picture along the left edge of the selection page.
            auto *picture = w->findChild<QLabel *>("Resim");
            QVERIFY(picture && picture->isVisible() && !picture->pixmap().isNull());
            QVERIFY(picture->geometry().right() < w->findChild<QWidget *>("MevkiList")->geometry().left());
            batchTime = w->batchTime();
            chooseAndGenerate(w, kVillage);
            QCOMPARE(test::shownTexts(), QStringList{"Toplu Ödeme Bilgileri Oluşturuldu."});
            ui::DataGrid *g = w->batchGrid();
            QCOMPARE(g->visibleRowCount(), 3);
            QCOMPARE(ours("SATIS"), 0);
            // The row indicator stands at the left of the rows.
            QHeaderView *indicator = g->view(ui::GridBand::Middle)->verticalHeader();
            QVERIFY(indicator->isVisible() && indicator->width() > 0);
            QVERIFY(!g->view(ui::GridBand::Left)->isVisible() ||
                    !g->view(ui::GridBand::Left)->verticalHeader()->isVisible());
            test::typeKeys("1500");
            test::pressKey(Qt::Key_Down);
            test::typeKeys("250,25");
            test::pressKey(Qt::Key_Down);
            test::typeKeys("10");
            test::pressKey(Qt::Key_Return);
            QCOMPARE(g->footerText("TUTAR").trimmed(), QString("1.760,25"));
            click(w->nextButton());
            QVERIFY(!w->isVisible());
        });
        QVERIFY(batchTime.isValid());
        QCOMPARE(ours("SATIS"), 3);
        QCOMPARE(
            ours("SATIS", QStringLiteral("ISLEM = 2 and STOK_KART_ID is null and TARIH = %1 and SAAT = '%2'")
                              .arg(today(), batchTime.toString("HH:mm:ss"))),
            3);
        QCOMPARE(scalar("select sum(TUTAR) from SATIS where " + kOurs).toString(), QString("1760.25"));
        // The grid listed them by ID, which is the order the amounts were typed in.
        QCOMPARE(scalar("select first 1 TUTAR from SATIS where " + kOurs + " order by ID").toString(),
                 QString("1500.00"));
    }

    void abandonedPaymentBatchLeavesNothing() {
        open(kSatisPanel, "Toplu Ödeme", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Toplu_Odeme *>(d);
            chooseAndGenerate(w, kVillage);
            test::typeKeys("999");
            click(w->backButton());
            QTest::mouseClick(w->nextButton(), Qt::LeftButton);
            QCOMPARE(w->batchGrid()->visibleRowCount(), 3);
            test::answerBoxes(QMessageBox::Yes);
            w->close();
        });
        commitWhatIsPending();
        QCOMPARE(ours("SATIS"), 0);
    }
};

QTEST_MAIN(TestEndToEndBulk)
#include "tst_e2e_bulk.moc"
