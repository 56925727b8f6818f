// What owners ask of the program once the daily entry works, in the real program on the
// demo company: the account statement from "Yazdır", lists sent to Excel, receipts on an
// 80 mm roll printed without the preview, and the charts, each reached through the main
// window's own buttons and menus and judged by what it shows or writes.
#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "Decimal.h"
#include "EntryWindow.h"
#include "FileDialog.h"
#include "ProgramDriver.h"
#include "ReceiptPrintingBox.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Grafikler.h"
#include "TFrm_Tanimlar.h"
#include "WindowTest.h"
#include "XlsxReadBack.h"
#include "reportengine/PreviewDialog.h"

#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace lactora;
using test::ProgramDriver;

namespace {

// Writes an amount the way the statement prints it, with a point for thousands and a comma for
// decimals: 1234.5 becomes "1.234,50".
QString money(double v) {
    return QLocale(QLocale::Turkish).toString(v, 'f', 2);
}

// Gives a quoted ISO date ready to be put into a query, such as '2024-02-01'.
QString sqlDate(const QDate &d) {
    return QStringLiteral("'%1'").arg(d.toString(Qt::ISODate));
}

// Returns the first visible button with that caption, at any depth, or null. The window must
// already be shown, because hidden buttons are passed over.
QPushButton *buttonIn(QWidget *w, const QString &caption) {
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text().remove('&') == caption && b->isVisible())
            return b;
    return nullptr;
}

// The page widths of a PDF in millimetres.
QList<double> pdfPageWidths(const QString &path) {
    QFile f(path);
    // An unreadable file gives an empty list, which the caller's check on the number of pages then
    // reports.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps every byte to one character, so the binary parts of the file do not disturb the
    // search.
    const QString pdf = QString::fromLatin1(f.readAll());
    QList<double> widths;
    // Each page box found adds one width, so the length of the list also serves as the page count.
    // PDF sizes are in points of 1/72 inch: 226.77 * 25.4 / 72 is about 80 mm.
    auto it = QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)").globalMatch(pdf);
    while (it.hasNext())
        widths << it.next().captured(1).toDouble() * 25.4 / 72;
    return widths;
}

} // namespace

// The tests share one run of the program and one output folder. Each computes its expected values
// with its own SQL on the company database, then compares them with what the program shows,
// exports or prints.
class TestEndToEndInsight : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    TFRMANAFORM *main = nullptr;
    // Holds the exported and printed files of all the tests and is deleted together with the test
    // object.
    QTemporaryDir out;

    // Reached through the main window on each call, so it may be used only after initTestCase has
    // set main.
    TFrm_DataModule &dm() { return *main->context().dm; }
    double scalar(const QString &sql) { return driver->companyScalar(sql).toDouble(); }

private slots:
    void initTestCase() {
        registerDecimalType();
        test::answerBoxes(QMessageBox::Ok);
        driver = std::make_unique<ProgramDriver>();
        // The report templates have to be in place before the program starts and prints from them.
        QVERIFY(driver->installTemplates());
        main = driver->start();
        QVERIFY(main);
        QVERIFY(driver->selectBusyAccount());
    }
    void cleanupTestCase() {
        test::answerBoxes(QMessageBox::Yes);
        // The handlers set by the tests hold references to their local variables. A test that
        // fails midway leaves without clearing them, so both are cleared here before the window
        // closes.
        ui::FileDialog::clearTestHandler();
        TFrm_DataModule_Rapor::setPrinterSetupForTests({});
        if (main)
            main->close();
        driver.reset();
    }

    // "Yazdır" → "Hesap Ekstresi": the balance brought forward, the movements with their
    // running balance, and the closing balance of everything up to the period's end; the
    // preview's Excel export holds the balances as numbers.
    void accountStatementFromThePrintMenu() {
        const int account = dm().Tbl_Cari_Liste->value("ID").toInt();
        const QString name = dm().Tbl_Cari_Liste->value("UNVANI").toString();
        const QDate t1 = main->tarih1()->date(), t2 = main->tarih2()->date();
        // Takes the end of a date condition, such as "< '2024-02-01'", and works out the balance
        // from the tables alone. Purchases of 1000 and collections of 200 against 500 in satis
        // give 1000 + 200 - 500 = 700. A sum over no rows is null, hence the coalesce.
        const auto balanceUpTo = [&](const QString &dateCondition) {
            const QString of =
                QString(" where cari_kart_id = %1 and tarih %2").arg(account).arg(dateCondition);
            return scalar("select coalesce(sum(genel_toplam), 0) from alis" + of + " and islem = 1") +
                   scalar("select coalesce(sum(tutar), 0) from alis" + of + " and islem = 2") -
                   scalar("select coalesce(sum(tutar), 0) from satis" + of + " and islem in (1, 2)");
        };
        // Strictly before the first day, while the closing balance includes the last day. A
        // movement on the first day thus belongs to the period and not to the balance brought
        // forward.
        const double opening = balanceUpTo("< " + sqlDate(t1));
        const double closing = balanceUpTo("<= " + sqlDate(t2));
        // Only makes sure that the period has something to list; the number itself is not compared
        // with the statement.
        const int movements =
            scalar(QString("select count(*) from alis where cari_kart_id = %1 and islem in (1, 2) and tarih "
                           "between %2 and %3")
                       .arg(account)
                       .arg(sqlDate(t1), sqlDate(t2))) +
            scalar(QString("select count(*) from satis where cari_kart_id = %1 and islem in (1, 2) and tarih "
                           "between %2 and %3")
                       .arg(account)
                       .arg(sqlDate(t1), sqlDate(t2)));
        QVERIFY(movements > 0);

        QString text, exportName;
        const QString xlsx = out.filePath("ekstre.xlsx");
        driver->onNextWindow("PreviewDialog", [&](QDialog *d) {
            auto *preview = qobject_cast<rpt::PreviewDialog *>(d);
            QVERIFY(preview);
            QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
            exportName = preview->exportName();
            // The text is taken from the prepared pages, while the workbook goes through the
            // preview's own export, so the two outputs are judged separately.
            text = main->context().rapor->frxReport1.prepared().allText();
            QVERIFY(preview->exportToFile(rpt::ExportFormat::Xlsx, xlsx));
            // Comes last, since the export name, the text and the workbook are all taken while the
            // preview is open.
            preview->reject();
        });
        driver->choose(driver->button("Yazdır"), "Hesap Ekstresi");
        QVERIFY2(text.contains("HESAP EKSTRESİ") && text.contains(name), qPrintable(text));
        QVERIFY2(text.contains("Devreden Bakiye"), qPrintable(text));
        // On failure the message gives the expected amount followed by the whole text of the
        // statement.
        QVERIFY2(text.contains(money(opening)), qPrintable(money(opening) + "\n" + text));
        QVERIFY2(text.contains("Kapanış Bakiyesi"), qPrintable(text));
        QVERIFY2(text.contains(money(closing)), qPrintable(money(closing) + "\n" + text));
        const QString format = "dd.MM.yyyy";
        // The three values go in with a single arg() call, so a percent sign within the account's
        // name is not taken for a placeholder.
        QCOMPARE(exportName,
                 QString("Hesap Ekstresi %1 %2-%3").arg(name, t1.toString(format), t2.toString(format)));
        // The data set must not be left open once the preview is gone.
        QCOMPARE(dm().Tbl_RU->isOpen(), false);

        const test::XlsxBook book = test::readXlsx(xlsx);
        QVERIFY(book.ok);
        bool closingAsNumber = false, dateAsDate = false;
        for (const test::XlsxCell &c : book.cells) {
            // The cell must be a number with the money format; half of the last decimal is allowed
            // as rounding difference.
            closingAsNumber = closingAsNumber || (c.type == "n" && qAbs(c.number() - closing) < 0.005 &&
                                                  c.numberFormat == "#,##0.00");
            // A printed date is a date in the sheet, never a text (nor one broken over two lines).
            QVERIFY2(!(c.isText() && QRegularExpression("^\\d{2}\\.\\d{2}\\.\\d").match(c.value).hasMatch()),
                     qPrintable(c.value));
            // Spreadsheets store a date as days counted from 30 December 1899, so 1 February 2024
            // is 45323.
            dateAsDate = dateAsDate || (c.numberFormat == "dd.mm.yyyy" &&
                                        int(c.number()) == QDate(1899, 12, 30).daysTo(t1));
        }
        QVERIFY(closingAsNumber);
        QVERIFY(dateAsDate);
        // The period's totals add up the rows above them in the sheet itself.
        int sums = 0;
        for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it) {
            if (!it->formula.startsWith("SUM("))
                continue;
            ++sums;
            // The formula is worked out again from the cells it covers and compared with the value
            // stored beside it, so a range that misses a row shows up.
            QVERIFY2(qAbs(test::evaluateSum(book, it->formula) - it->number()) < 0.005,
                     qPrintable(it.key() + ": " + it->formula));
        }
        QCOMPARE(sums, 2); // Alacak and Borç
        QVERIFY(book.frozenRows > 0);
    }

    // The purchase list of the main window to Excel from its context menu: the rows it
    // shows, then the footer as formulas.
    void listToExcelFromItsContextMenu() {
        ui::DataGrid *grid = main->alisGrid();
        // The list may have been read only in part, so the rest is fetched before the rows are
        // counted.
        dm().Tbl_Alis_Liste->fetchAll();
        const int rows = grid->visibleRowCount();
        QVERIFY(rows > 0);
        const QString path = out.filePath("alislar.xlsx");
        QString offered;
        // Stands in for the file dialog: it notes the name the program proposes and answers with
        // the test's own path.
        ui::FileDialog::setTestHandler([&](const ui::FileDialog::Request &r) {
            offered = QFileInfo(r.directory).fileName();
            return path;
        });
        test::answerBoxes(QMessageBox::Ok);
        // The viewport, not the grid around it, is the widget that receives mouse and context menu
        // events in a scrolling view.
        QWidget *viewport = grid->view(ui::GridBand::Middle)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 10),
                                viewport->mapToGlobal(QPoint(30, 10)));
        QApplication::sendEvent(viewport, &event);
        QMenu *menu = nullptr;
        // The assignment sits inside the polled condition, so the popup is looked up again until
        // it is there.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *excel = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == "Excel'e Aktar")
                excel = a;
        QVERIFY(excel);
        // Clicks in the middle of the entry's rectangle, so the choice goes through the menu
        // itself as a user's click would.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(excel).center());
        QTRY_VERIFY(QFile::exists(path));
        ui::FileDialog::clearTestHandler();
        QCOMPARE(offered, QString("Alışlar-Tahsilatlar.xlsx"));

        const test::XlsxBook book = test::readXlsx(path);
        QVERIFY(book.ok);
        QCOMPARE((QStringList{book.cell("A1"), book.cell("D1"), book.cell("E1"), book.cell("F1")}),
                 (QStringList{"Gün", "Açıklama", "Miktar", "Toplam"}));
        QCOMPARE(book.lastRow, rows + 2);
        const int account = dm().Tbl_Cari_Liste->value("ID").toInt();
        // The same account and dates that the list is showing, so the footer can be checked
        // against the database.
        const QString period = QString(" where cari_kart_id = %1 and tarih between %2 and %3")
                                   .arg(account)
                                   .arg(sqlDate(main->tarih1()->date()), sqlDate(main->tarih2()->date()));
        const QString footer = QString::number(rows + 2);
        // With 10 rows this is F2:F11. The footer's own line stays out, as a sum that included
        // itself would be circular.
        QCOMPARE(book.cells["F" + footer].formula, QString("SUM(F2:F%1)").arg(rows + 1));
        QVERIFY(qAbs(book.cells["F" + footer].number() -
                     scalar("select sum(genel_toplam) from alis" + period)) < 0.005);
        QCOMPARE(book.cells["A" + footer].formula, QString("COUNTA(A2:A%1)").arg(rows + 1));
        // Quantities are numbers; a collection has none, so its cell stays empty.
        int quantities = 0;
        for (int r = 2; r <= rows + 1; ++r) {
            const test::XlsxCell &c = book.cells.value("E" + QString::number(r));
            // A missing cell comes back as a default one with no type, which counts as empty here;
            // a text is refused.
            QVERIFY2(c.type.isEmpty() || c.type == "n", qPrintable(QString("E%1: %2").arg(r).arg(c.type)));
            quantities += c.type == "n";
        }
        // Without this, a sheet whose quantities were all missing would pass the loop above.
        QVERIFY(quantities > 0);
        // Day, month and year stay numbers, without a thousands separator.
        QCOMPARE(book.cells["C2"].type, QString("n"));
        QCOMPARE(book.cells["C2"].numberFormat, QString());
        // The first listed row is expected to fall in the year in which the period starts.
        QCOMPARE(int(book.cells["C2"].number()), main->tarih1()->date().year());
    }

    // "Ayarlar": the purchase receipt on the 80 mm roll of a printer, printed at once;
    // "Alış Fişi Yazdır" in a new purchase then prints without the preview on paper
    // 80 mm wide and only as long as the receipt. Without "Doğrudan Yazdır" the preview
    // shows the roll's page.
    void purchaseReceiptOnTheRoll() {
        const QString pdf = out.filePath("fis.pdf");
        QString printer;
        // Replaces the real printer with a PDF file and notes which printer name the program asked
        // for.
        TFrm_DataModule_Rapor::setPrinterSetupForTests([&](QPrinter &p, const QString &chosen) {
            printer = chosen;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        // The second round starts from the settings saved by the first, so the steps below must
        // work both from the initial choice and from one already made.
        for (const bool direct : {true, false}) {
            driver->onNextWindow("TFrm_Tanimlar", [&](QDialog *d) {
                auto *w = qobject_cast<TFrm_Tanimlar *>(d);
                QVERIFY(w);
                QComboBox *paper = w->receiptPrinting()->paperBox("Alis_Fisi");
                paper->setFocus();
                // Pressed only from the first entry. In the second round the roll is already
                // chosen, and another step would move past it.
                if (paper->currentIndex() == 0)
                    QTest::keyClick(paper, Qt::Key_Down);
                QCOMPARE(paper->currentText(), QString("80 mm rulo"));
                QLineEdit *name = w->receiptPrinting()->printerBox("Alis_Fisi")->lineEdit();
                QTest::mouseClick(name, Qt::LeftButton);
                // The name typed in the first round is still there, so it is selected for the
                // typing to replace it.
                name->selectAll();
                test::typeText(name, "Toplama Noktası Yazıcısı");
                QCheckBox *at = w->receiptPrinting()->directBox("Alis_Fisi");
                // Clicked only when the state differs, since a click toggles it. The point near
                // the left edge falls on the box itself, however wide the widget is.
                if (at->isChecked() != direct)
                    QTest::mouseClick(at, Qt::LeftButton, {}, QPoint(5, at->height() / 2));
                QCOMPARE(at->isChecked(), direct);
                driver->click(buttonIn(w, "Tamam"));
                QVERIFY(!w->isVisible());
            });
            driver->click(driver->button("Ayarlar"));
            // Removes the file of the previous round; otherwise the check that the preview round
            // writes none would find the old one.
            QFile::remove(pdf);
            // Collected while the preview is open, for the size checks made after it has closed.
            QList<rpt::PreparedPage> previewed;
            driver->onNextWindow("TFrm_Alis", [&](QDialog *d) {
                auto *w = qobject_cast<EntryWindow *>(d);
                QVERIFY(w);
                // Only the round with a preview expects that window, so only then is a handler
                // registered for it.
                if (!direct)
                    driver->onNextWindow("PreviewDialog", [&](QDialog *p) {
                        auto *preview = qobject_cast<rpt::PreviewDialog *>(p);
                        QTRY_VERIFY(preview->isComplete());
                        const rpt::PreparedReport &r = main->context().rapor->frxReport1.prepared();
                        for (int i = 0; i < r.pageCount(); ++i)
                            previewed << r.page(i);
                        preview->reject();
                    });
                driver->click(buttonIn(w, "Alış Fişi Yazdır"));
                // Leaves the new purchase without confirming it; the test is about its receipt
                // only.
                d->reject();
            });
            driver->choose(driver->button("Ekle", test::kAlisPanel), "Tekli Alış");
            QCOMPARE(test::shownTexts().filter("yazıcı").size(), 0);
            if (direct) {
                QCOMPARE(printer, QString("Toplama Noktası Yazıcısı"));
                const QList<double> widths = pdfPageWidths(pdf);
                QCOMPARE(widths.size(), 1);
                // Allows for page sizes rounded to whole points: 227 points are 80.08 mm.
                QVERIFY2(qAbs(widths.first() - 80) < 0.5, qPrintable(QString::number(widths.first())));
            } else {
                QVERIFY(!QFile::exists(pdf));
                QCOMPARE(previewed.size(), 1);
                QCOMPARE(previewed.first().paperMm().width(), 80.0);
                // These bounds show that the page is cut to the receipt's length and does not have
                // a fixed sheet's height.
                QVERIFY(previewed.first().paperMm().height() < 200);
                QVERIFY(previewed.first().paperMm().height() > 80);
            }
        }
        // The handler refers to this test's local variables, so it must not outlive them.
        TFrm_DataModule_Rapor::setPrinterSetupForTests({});
    }

    // "Grafikler": the month of the main window's period by village, a village chosen in
    // the filter; the chart saved as a PNG picture and printed.
    void chartsFromTheMainWindow() {
        const QString png = out.filePath("grafik.png"), pdf = out.filePath("grafik.pdf");
        // Takes a location at the top level; the smallest key makes the choice the same on every
        // run.
        const QVariant village = driver->companyScalar("select min(PR_ID) from MEVKI where PR_PARENT = -1");
        const QString villageName =
            driver->companyScalar("select PR_NAME from MEVKI where PR_ID = " + village.toString()).toString();
        const QDate t1 = main->tarih1()->date();
        // Adds up the purchased quantities of accounts in the village or directly below it. It
        // covers the whole calendar month of the period's first day, whatever the last day is.
        const double expected = scalar(
            QString(
                "select coalesce(sum(a.miktar), 0) from alis a join cari_kart c on (a.cari_kart_id = c.id) "
                "join mevki m on (m.pr_id = c.cari_grup_id) where a.islem = 1 and (m.pr_id = %1 or "
                "m.pr_parent = %1) and extract(month from a.tarih) = %2 and extract(year from a.tarih) = %3")
                .arg(village.toInt())
                .arg(t1.month())
                .arg(t1.year()));
        // Guards the comparison at the end, which an empty chart would otherwise meet with 0
        // against 0.
        QVERIFY(expected > 0);
        // No real total is negative, so the comparison also fails if the chart window never gets
        // as far as being read.
        double shown = -1;
        QStringList series;
        bool saved = false, printed = false;
        driver->onNextWindow("TFrm_Grafikler", [&](QDialog *d) {
            auto *w = qobject_cast<TFrm_Grafikler *>(d);
            QVERIFY(w);
            QCOMPARE(w->fromField()->date(), t1);
            QComboBox *location = w->locationBox();
            location->setFocus();
            // Steps down the list as a user would. The second condition stops at the last entry,
            // so a missing name fails the next check instead of looping forever.
            while (location->currentText() != villageName && location->currentIndex() < location->count() - 1)
                QTest::keyClick(location, Qt::Key_Down);
            QCOMPARE(location->currentText(), villageName);
            driver->click(buttonIn(w, "Göster"));
            // With no series, value(0) gives a null pointer and the cast stays null, which the
            // next check catches.
            auto *stacked =
                qobject_cast<QStackedBarSeries *>(w->view(TFrm_Grafikler::Daily)->chart()->series().value(0));
            QVERIFY(stacked);
            shown = 0;
            // Each set holds one label and its values along the axis, so the total over all sets
            // and values is the quantity for the month.
            for (QBarSet *set : stacked->barSets()) {
                series << set->label();
                for (int i = 0; i < set->count(); ++i)
                    shown += set->at(i);
            }
            ui::FileDialog::setTestHandler([&](const ui::FileDialog::Request &) { return png; });
            driver->click(buttonIn(w, "PNG Kaydet"));
            ui::FileDialog::clearTestHandler();
            const QImage picture(png);
            // A null image means that the file is missing or unreadable. The picture must also
            // have the same size as the chart view on the screen.
            saved = !picture.isNull() && picture.size() == w->view(TFrm_Grafikler::Daily)->size();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // The size limit rules out a file that was created but holds next to nothing.
            printed = w->printTo(printer) && QFile(pdf).size() > 1000;
            driver->click(buttonIn(w, "Kapat"));
        });
        driver->click(driver->button("Grafikler"));
        // With a single village chosen there must be one set of bars, labelled with its name.
        QCOMPARE(series, QStringList{villageName});
        // Both sides are floating point sums added in different orders, so a tiny difference is
        // allowed.
        QVERIFY2(qAbs(shown - expected) < 1e-6,
                 qPrintable(QString("%1 against %2").arg(shown).arg(expected)));
        QVERIFY(saved);
        QVERIFY(printed);
    }
};

QTEST_MAIN(TestEndToEndInsight)
#include "tst_e2e_insight.moc"
