// The main window on a small company: navigation, the date range, the lists and exit.
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "GridFooter.h"
#include "MessageBox.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TestInstallation.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableView>
#include <QtTest>

using namespace lactora;
using ui::MessageBox;

// All tests drive one TFRMANAFORM over one TestInstallation, both built in initTestCase(), through
// its buttons, grids, location tree and date fields. The selected location and account, the
// queried range, the box for sub-locations and the recorded messages therefore carry over from
// test to test. Tests select the account and range they need, and those that change the location,
// search text or box put them back. Qt Test runs the slots in the order they are declared: the
// first one checks the state at start and the last one closes the window, so both must keep their
// places. The lists are checked with QTRY macros, which run the event loop until the rows arrive.
class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // A QPointer turns null when the window is destroyed, which is how the last test sees that the
    // program has ended.
    QPointer<TFRMANAFORM> main;

    // Fills the two date fields and no more. The lists change only after a click on "BtnSorgula".
    void setRange(const QDate &from, const QDate &to) {
        main->tarih1()->setDate(from);
        main->tarih2()->setDate(to);
    }
    // Moves the dataset's cursor instead of clicking a row. The account must be in the list of the
    // selected location, so ids 10 to 13 need location 1.
    void selectAccount(int id) {
        Dataset *cari = inst->dm().Tbl_Cari_Liste;
        QVERIFY(cari->locate("ID", id));
    }

private slots:
    void initTestCase() {
        // No is the standing answer, so a question that a test did not expect does not delete
        // anything or end the program.
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::No; });
        inst = std::make_unique<test::TestInstallation>();
        // The expected footers depend on these values: amounts such as 1.234,50 have two decimals,
        // quantities such as 37,5 have one.
        inst->company("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK) values (1, 2, 1)");
        // Two villages with PR_PARENT -1 stand at the top, 1 and 3. Location 2 lies below 1 and
        // has no accounts, and location 4, added further down, lies below 3 and has one.
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, 1, 'Yeniköy Toplama')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, -1, 'Işıklar')");
        // The accounts get the ids 10 to 13 in location 1. One name appears in small and in
        // capital letters and others contain "İ", which the search test needs.
        const QStringList names = {"ALİ KAYA", "ayşe demir", "AYŞE DEMİR", "İSMAİL ÖZ"};
        for (int i = 0; i < names.size(); ++i)
            inst->company(
                "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TEL_NO_1, GSM_NO) values (:ID, 1, :U, "
                "'224 111', '(532) 111-2233')",
                {{"ID", 10 + i}, {"U", names[i]}});
        // In location 3, so that it stays out of the four accounts of location 1 that other tests
        // count.
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (20, 3, 'VELİ')");
        // A collection point of Işıklar with a producer of its own.
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (4, 3, 'Işıklar Toplama')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (21, 4, 'HASAN ÇELİK')");
        // Purchases of account 10 around a range of March 2024, sales of account 11.
        const QList<QPair<int, QString>> alis = {
            {1, "2024-02-29"}, {2, "2024-03-01"}, {3, "2024-03-15"}, {4, "2024-03-31"}, {5, "2024-04-01"}};
        // Two of the dates lie on the ends of March and two just outside it. March thus lists ids
        // 2, 3 and 4 with a quantity of 3 x 12.5 = 37.5, and the whole year lists all five.
        for (const auto &[id, date] : alis)
            inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, MIKTAR, ACIKLAMA) "
                          "values (:ID, 2, :T, 10, 100, 12.5, 'Süt')",
                          {{"ID", id}, {"T", date}});
        inst->company("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (1, 2, '2024-03-10', "
                      "11, 1234.5)");
        // Account 13 trades in thousands.
        for (const char *table : {"ALIS", "SATIS"}) {
            // Both tables get the same two rows, whose sums are 18623.7 for TUTAR and 6207.9 for
            // MIKTAR. These are wide enough to test the column widths.
            for (const char *values :
                 {"(30, 2, '2024-03-05', 13, 7501.5, 2500.5)", "(31, 2, '2024-03-06', 13, 11122.2, 3707.4)"})
                inst->company(
                    QString("insert into %1 (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, MIKTAR) values %2")
                        .arg(table, values));
        }
        inst->openAll();
        // Started on the first morning of March 2024: the month holds only that day so far.
        clock::setNow(QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
        // Built after the clock is set, because the window takes its first date range from the
        // current month.
        main = new TFRMANAFORM(inst->context());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    // Reads what the window chose by itself, so it has to run before any test that selects an
    // account or sets a range.
    void startsOnTheFirstLocationAndAccountForThisMonth() {
        QCOMPARE(inst->dm().Tbl_Mevki_Liste->value("PR_ID").toInt(), 1);
        QCOMPARE(inst->dm().Tbl_Cari_Liste->value("ID").toInt(), 10);
        QCOMPARE(main->accountTitle()->text(), QString("ALİ KAYA"));
        QCOMPARE(main->tarih1()->date(), QDate(2024, 3, 1));
        QCOMPARE(main->tarih2()->date(), QDate(2024, 3, 31));
        // The whole month is listed, not only the days that have passed.
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 3);
        // Rows come in date order. The third one is the purchase of 31 March, which is still ahead
        // on the day the clock shows.
        QCOMPARE(main->alisGrid()->cellText(2, "GUN"), QString("31"));
        QCOMPARE(main->statusPeriod()->text(), QString("Dönem : 01.03.2024 - 31.03.2024"));
        // The range functions give the query as a list of lines, and the dataset holds it as one
        // text, hence the join.
        QCOMPARE(inst->dm().Tbl_Alis_Liste->sqlText(), TFRMANAFORM::alisRangeSql().join('\n'));
        QCOMPARE(inst->dm().Tbl_Satis_Liste->sqlText(), TFRMANAFORM::satisRangeSql().join('\n'));
        QCOMPARE(main->tarih1()->date().day(), 1);
    }

    void monthRanges_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The last day is what varies: 29 or 28 in February, 30 in April, 31 at the end of a year,
        // where a step into the next month would also change the year.
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("common February") << QDate(2025, 2, 28) << QDate(2025, 2, 1) << QDate(2025, 2, 28);
        QTest::newRow("December") << QDate(2026, 12, 31) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        QTest::newRow("new year's day") << QDate(2027, 1, 1) << QDate(2027, 1, 1) << QDate(2027, 1, 31);
        QTest::newRow("end of a 30-day month")
            << QDate(2027, 4, 30) << QDate(2027, 4, 1) << QDate(2027, 4, 30);
    }
    void monthRanges() {
        QFETCH(QDate, day);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // A static function of the given day, so neither the clock nor the window's dates play a
        // part here.
        QCOMPARE(TFRMANAFORM::monthRange(day), std::make_pair(first, last));
    }

    void bothEndsOfTheRangeAreListed() {
        selectAccount(10);
        setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 3);
        // The footer of GUN counts the rows and the footer of MIKTAR adds them up, written with a
        // decimal comma. The texts are trimmed because only the number matters.
        QCOMPARE(main->alisGrid()->footerText("GUN").trimmed(), QString("3"));
        QCOMPARE(main->alisGrid()->footerText("MIKTAR").trimmed(), QString("37,5"));
        // GUN shows the bare day of the month, so 1 March reads "1" without a leading zero. The
        // first and last rows are the purchases on the two ends of the range.
        QCOMPARE(main->alisGrid()->cellText(0, "GUN"), QString("1"));
        QCOMPARE(main->alisGrid()->cellText(2, "GUN"), QString("31"));
    }

    void changingDatesAloneReadsNothing() {
        selectAccount(10);
        setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        // The wider range would list all five purchases of account 10 if it were used. It takes
        // effect only with the second click below.
        setRange(QDate(2024, 1, 1), QDate(2024, 12, 31));
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 3);
        // Browsing to another account and back still uses the old range.
        selectAccount(11);
        QTRY_COMPARE(main->satisGrid()->visibleRowCount(), 1);
        QCOMPARE(main->satisGrid()->footerText("TUTAR").trimmed(), QString("1.234,50"));
        selectAccount(10);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 3);
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 5);
    }

    void reversedRangeShowsEmptyLists() {
        selectAccount(10);
        // From 1 April back to 1 March: no date can be on or after the first and on or before the
        // second, so the lists are empty. The window accepts the range without complaint.
        setRange(QDate(2024, 4, 1), QDate(2024, 3, 1));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 0);
        // The recorded boxes are not cleared first, so this also holds for the tests that ran
        // before.
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void accountHeaderFollowsTheAccount() {
        selectAccount(11);
        // The title shows the name as it is stored, small letters included.
        QCOMPARE(main->accountTitle()->text(), QString("ayşe demir"));
        QCOMPARE(main->findChild<QLabel *>("LblGsm")->text(), QString("(532) 111-2233"));
        // A location without accounts empties the header and the lists.
        QVERIFY(main->mevkiTree()->selectKey(2));
        QCOMPARE(inst->dm().Tbl_Mevki_Liste->value("PR_ID").toInt(), 2);
        QVERIFY(main->accountTitle()->text().isEmpty());
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 0);
        // Back to location 1, whose accounts the following tests search and select.
        QVERIFY(main->mevkiTree()->selectKey(1));
    }

    // The account search ignores letter case the Turkish way: "i" pairs with "İ" and "ı"
    // with "I".
    void accountSearchCountsOnlyTheRowsItShows_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("listed");
        // Both spellings of the name, accounts 11 and 12, are found whichever way it is typed.
        QTest::newRow("upper case finds both") << "AYŞE" << 2;
        QTest::newRow("lower case finds both") << "ayşe" << 2;
        QTest::newRow("i finds İ") << "ismail" << 1;
        QTest::newRow("ali finds ALİ") << "ali" << 1;
        // Typed "I" pairs with "ı", while both stored names have "i" or "İ" in that place, so
        // nothing matches.
        QTest::newRow("dotless I is another letter") << "DEMIR" << 0;
    }
    void accountSearchCountsOnlyTheRowsItShows() {
        QFETCH(QString, typed);
        QFETCH(int, listed);
        // The four accounts of location 1 are the starting point. A search left over from another
        // test, or another location, would fail here first.
        QCOMPARE(main->cariGrid()->footerText("UNVANI").trimmed(), QString("4"));
        main->cariGrid()->setSearchText("UNVANI", typed);
        QTRY_COMPARE(main->cariGrid()->visibleRowCount(), listed);
        // The footer must count the rows left by the search, not the rows of the dataset. For
        // "ismail" it reads 1 although four accounts are loaded.
        QCOMPARE(main->cariGrid()->footerText("UNVANI").trimmed(), QString::number(listed));
        // The search text stays in the grid until it is emptied, so the full list is restored for
        // the next data row.
        main->cariGrid()->setSearchText("UNVANI", "");
        QTRY_COMPARE(main->cariGrid()->visibleRowCount(), 4);
    }

    // Totals in the thousands are shown whole under their columns, and so are the values.
    void totalsAndValuesFitTheirColumns_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::newRow("purchase count") << "GridAlis"
                                        << "GUN";
        QTest::newRow("purchase quantity") << "GridAlis"
                                           << "MIKTAR";
        QTest::newRow("purchase total") << "GridAlis"
                                        << "GENEL_TOPLAM";
        QTest::newRow("sale quantity") << "GridSatis"
                                       << "MIKTAR";
        QTest::newRow("sale amount") << "GridSatis"
                                     << "TUTAR";
    }
    void totalsAndValuesFitTheirColumns() {
        QFETCH(QString, grid);
        QFETCH(QString, field);
        selectAccount(13);
        setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        auto *g = main->findChild<ui::DataGrid *>(grid);
        // Account 13 has two purchases and two sales in March, so the same wait serves either
        // grid.
        QTRY_COMPARE(g->visibleRowCount(), 2);
        // The position in the dataset serves as column number in the band views and in the footer
        // alike.
        const int column = g->dataset()->fieldIndex(field);
        // The grid is split into three views, and the column is hidden in those that do not show
        // it. The first view that shows it is the one measured.
        for (ui::GridBand band : {ui::GridBand::Left, ui::GridBand::Middle, ui::GridBand::Right}) {
            QAbstractItemView *view = g->view(band);
            if (g->view(band)->isColumnHidden(column))
                continue;
            const int width = g->view(band)->columnWidth(column);
            const QString total = g->footerText(field);
            // A column without a total has an empty footer text. Only its values are measured
            // then.
            if (!total.isEmpty()) {
                ui::GridFooter *footer = g->footerBar(band);
                QVERIFY(footer->isVisible());
                QCOMPARE(footer->text(column), total);
                // Three pixels of padding on each side of the text.
                QVERIFY2(footer->fontMetrics().horizontalAdvance(total) + 6 <= width,
                         qPrintable(QString("'%1' in %2 px").arg(total).arg(width)));
            }
            // sizeHintForColumn() gives the width the cell contents need, so a larger value than
            // the column width would mean cut-off numbers.
            QVERIFY2(view->sizeHintForColumn(column) <= width,
                     qPrintable(QString("%1 px for %2 px").arg(view->sizeHintForColumn(column)).arg(width)));
            // One view is enough. QFAIL below is reached only when the column is hidden in all
            // three.
            return;
        }
        QFAIL("column not shown");
    }

    // A search that hides every row leaves nothing current: "Sil" says there is nothing to
    // delete instead of offering a row the list does not show.
    void deleteAfterASearchThatHidesEveryRow_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        // The row count in the table, read before and after the click, proves that nothing was
        // deleted. The message alone would not.
        QTest::addColumn<QString>("count");
        QTest::newRow("purchases") << "GridAlis"
                                   << "BtnAlisSil"
                                   << "Kayıt bulunumadı !"
                                   << "select count(*) from ALIS";
        QTest::newRow("sales") << "GridSatis"
                               << "BtnSatisSil"
                               << "Kayıt bulunumadı !"
                               << "select count(*) from SATIS";
        QTest::newRow("accounts") << "GridCari"
                                  << "BtnHesapSil"
                                  << "Silinecek kayıt bulunumadı !"
                                  << "select count(*) from CARI_KART";
    }
    void deleteAfterASearchThatHidesEveryRow() {
        QFETCH(QString, grid);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, count);
        // Account 13 has both purchases and sales in March, so each of the three grids starts with
        // rows to hide.
        selectAccount(13);
        setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        auto *g = main->findChild<ui::DataGrid *>(grid);
        QTRY_VERIFY(g->visibleRowCount() > 0);
        const int before = inst->companyScalar(count).toInt();

        // The user clicks the hint across the search row and types.
        QLabel *hint = g->searchHintLabel();
        QVERIFY(hint->isVisible());
        QTest::mouseClick(hint, Qt::LeftButton, {}, QPoint(4, hint->height() / 2));
        // The click on the hint has to put the cursor into the search field below it. The field is
        // therefore taken from the focus, not looked up by name.
        auto *search = qobject_cast<QLineEdit *>(main->focusWidget());
        QVERIFY(search);
        test::typeText(search, "QQQ");
        QTRY_COMPARE(g->visibleRowCount(), 0);
        // The filtered-out row must not stay current in the dataset, since the delete button would
        // then still have a record to offer.
        QCOMPARE(g->dataset()->currentRow(), -1);

        // Were a question asked, it would be answered Yes.
        test::answerBoxes(QMessageBox::Yes);
        QTest::mouseClick(main->button(button), Qt::LeftButton);
        // The texts are taken and the answer is set back to No before the checks. A failed
        // QCOMPARE leaves the function at once and would otherwise leave Yes in force for later
        // tests.
        const QStringList shown = test::shownTexts();
        test::answerBoxes(QMessageBox::No);
        QCOMPARE(shown, QStringList{message});
        QCOMPARE(inst->companyScalar(count).toInt(), before);

        // Emptied again, the search shows the rows and the first one is current.
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_VERIFY(g->visibleRowCount() > 0);
        QCOMPARE(g->currentVisibleRow(), 0);
        QVERIFY(g->dataset()->currentRow() >= 0);
    }

    // The account buttons show their whole captions in the left column.
    void accountButtonsShowTheirCaptions_data() {
        QTest::addColumn<QString>("name");
        for (const char *name : {"BtnHesapEkle", "BtnHesapDegistir", "BtnHesapSil"})
            QTest::newRow(name) << name;
    }
    void accountButtonsShowTheirCaptions() {
        QFETCH(QString, name);
        QPushButton *b = main->button(name);
        // The style decides how much of a button is left for its caption after frame and padding,
        // so it is asked with an option filled as for painting.
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= contents.width(),
                 qPrintable(QString("%1 px for '%2'").arg(contents.width()).arg(b->text())));
        // right() is the last pixel inside the button, so it must be smaller than the width of the
        // parent for the whole button to show.
        QVERIFY(b->geometry().right() < b->parentWidget()->width());
    }

    void menusHoldTheirItems() {
        QStringList tanimlar;
        // Separators have no useful text of their own and are written as "-", so that one
        // comparison covers both the items and their grouping.
        for (QAction *a : main->menu("Pm_Tanimlar")->actions())
            tanimlar << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(tanimlar, (QStringList{"Mevki Tanımla", "Ürün Tanımla", "Özel Fiyat",
                                        "Kalite Fiyat Kuralları", "Excel'den Hesap Aktar", "-",
                                        "Kullanıcı Tanımları", "Şirketim", "-", "Değişiklik Geçmişi"}));
        QStringList alis;
        for (QAction *a : main->menu("Pm_Alis")->actions())
            alis << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(alis, (QStringList{"Tekli Alış", "Toplu Alış", "-", "Tahsilat", "-", "Laboratuvar Sonuçları",
                                    "Analizörden Ölçüm Aktar", "Kalite Farkı"}));
        const QList<QAction *> yazdir = main->menu("Pm_Yazdir")->actions();
        // Only chosen places are checked in this longer menu. Positions count from 0 and include
        // separators, so the last of the 19 is number 18, right after the separator at 17.
        QCOMPARE(yazdir.size(), 19);
        QCOMPARE(yazdir[14]->text(), QString("Aylık Kalite Raporu"));
        QCOMPARE(yazdir[16]->text(), QString("Çıktı Tasarla : Genel Durum Raporu"));
        QVERIFY(yazdir[17]->isSeparator());
        QCOMPARE(yazdir.last()->text(), QString("e-Müstahsil Makbuzları"));
    }

    // "Tüm Mevkiler" lists every producer; a village lists those of its collection points
    // too when "Alt mevkileri de göster" is on; a location without any below it is listed
    // as always.
    void accountsListedForEachNode_data() {
        // Numbers above 0 are the PR_ID values inserted in initTestCase().
        QTest::addColumn<int>("location"); // 0: "Tüm Mevkiler"
        QTest::addColumn<bool>("below");
        QTest::addColumn<QList<int>>("accounts");
        QTest::newRow("every location") << 0 << false << QList<int>{10, 11, 12, 13, 20, 21};
        QTest::newRow("every location, with those below") << 0 << true << QList<int>{10, 11, 12, 13, 20, 21};
        QTest::newRow("village alone") << 3 << false << QList<int>{20};
        // Account 20 belongs to location 3 and account 21 to location 4 below it. Without the box
        // only 20 is listed, as the row before shows.
        QTest::newRow("village with its point") << 3 << true << QList<int>{20, 21};
        QTest::newRow("collection point") << 4 << true << QList<int>{21};
        // The only location below 1 is 2, which has no accounts, so the box makes no difference.
        QTest::newRow("village without accounts below") << 1 << true << QList<int>{10, 11, 12, 13};
        QTest::newRow("point without accounts") << 2 << true << QList<int>{};
    }
    void accountsListedForEachNode() {
        QFETCH(int, location);
        QFETCH(bool, below);
        QFETCH(QList<int>, accounts);
        ui::TreeList *tree = main->mevkiTree();
        QCOMPARE(tree->model()->index(0, 0).data().toString(), QString("Tüm Mevkiler"));
        // The box is clicked before and after the node is chosen: both orders list the same.
        for (bool boxFirst : {true, false}) {
            // Each pass starts from location 1 with the box off, so the second pass does not
            // profit from what the first one left behind.
            QVERIFY(tree->selectKey(1));
            if (main->subLocationsBox()->isChecked())
                QTest::mouseClick(main->subLocationsBox(), Qt::LeftButton);
            if (boxFirst && below)
                QTest::mouseClick(main->subLocationsBox(), Qt::LeftButton);
            // A mouse click needs the index of the row, so the node is looked up by its caption.
            // indexBelow() steps through the rows the tree displays from top to bottom, and an
            // invalid index means that the caption was not among them.
            const QModelIndex node = location == 0 ? tree->model()->index(0, 0) : [&] {
                for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i)) {
                    if (i.data().toString() == QString(location == 1   ? "Yeniköy"
                                                       : location == 2 ? "Yeniköy Toplama"
                                                       : location == 3 ? "Işıklar"
                                                                       : "Işıklar Toplama"))
                        return i;
                }
                return QModelIndex();
            }();
            QVERIFY(node.isValid());
            // Clicks go to the viewport, because visualRect() is given in its coordinates.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
            if (!boxFirst && below)
                QTest::mouseClick(main->subLocationsBox(), Qt::LeftButton);
            QCOMPARE(main->subLocationsBox()->isChecked(), below);
            QList<int> listed;
            Dataset *cari = inst->dm().Tbl_Cari_Liste;
            // Reads the remaining rows first, so that rowCount() covers the whole result. The
            // lists are then compared in order, not only by content.
            cari->fetchAll();
            for (int r = 0; r < cari->rowCount(); ++r)
                listed << cari->value(r, cari->fieldIndex("ID")).toInt();
            QCOMPARE(listed, accounts);
            QCOMPARE(main->cariGrid()->visibleRowCount(), int(accounts.size()));
            QCOMPARE(main->cariGrid()->footerText("UNVANI").trimmed(), QString::number(accounts.size()));
            // No location is selected with "Tüm Mevkiler": a new account gets none preset.
            QCOMPARE(inst->dm().Tbl_Mevki_Liste->currentRow() < 0, location == 0);
            // The first listed account is the selected one.
            if (!accounts.isEmpty())
                QCOMPARE(cari->value("ID").toInt(), accounts.first());
        }
        // The choice is kept for the next run.
        QCOMPARE(settings::readShowSubLocations(inst->context().programDir), below);
        // Box off and location 1 selected again, as the later tests expect when they select
        // accounts 10 to 13.
        if (main->subLocationsBox()->isChecked())
            QTest::mouseClick(main->subLocationsBox(), Qt::LeftButton);
        QVERIFY(tree->selectKey(1));
        QCOMPARE(inst->dm().Tbl_Cari_Liste->value("ID").toInt(), 10);
    }

    // Tab and Shift+Tab leave a list instead of walking its rows.
    void tabLeavesTheLists_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("to");
        QTest::newRow("accounts to purchases") << "GridCari" << true << "GridAlis";
        QTest::newRow("purchases to sales") << "GridAlis" << true << "GridSatis";
        QTest::newRow("purchases back to accounts") << "GridAlis" << false << "GridCari";
        // Not every neighbour is a list: before the accounts comes the box for sub-locations, and
        // after the sales the first date field.
        QTest::newRow("accounts back to the box") << "GridCari" << false << "ChkAltMevki";
        QTest::newRow("sales on to the date") << "GridSatis" << true << "Tarih1";
    }
    void tabLeavesTheLists() {
        QFETCH(QString, from);
        QFETCH(bool, forward);
        QFETCH(QString, to);
        // Only an active window has a focus widget, so the focus checks would fail without this
        // wait.
        QApplication::setActiveWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        auto *grid = main->findChild<ui::DataGrid *>(from);
        grid->setFocus();
        // setFocus() on the grid hands the focus to a widget inside it. Keys are sent to that
        // widget, as real ones would be.
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start && grid->isAncestorOf(start));
        const int row = grid->currentVisibleRow();
        // Qt reports Shift+Tab as the key Backtab together with the Shift modifier, so both are
        // sent.
        QTest::keyClick(start, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QWidget *target = main->findChild<QWidget *>(to);
        // The focus may land on the target itself, like a check box, or on a part of it, like a
        // view inside a grid. Both count as reached.
        QVERIFY2(focus == target || target->isAncestorOf(focus), qPrintable(focus->objectName()));
        // Unchanged current row: the key left the list and did not move in it.
        QCOMPARE(grid->currentVisibleRow(), row);
    }

    // The status bar names the range the lists show: the range of the last query.
    void statusBarShowsTheQueriedRange() {
        selectAccount(10);
        setRange(QDate(2024, 2, 1), QDate(2024, 2, 29));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QCOMPARE(main->statusPeriod()->text(), QString("Dönem : 01.02.2024 - 29.02.2024"));
        setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        // The fields already say March, but the lists still hold February, and so does the status
        // bar until the next click.
        QCOMPARE(main->statusPeriod()->text(), QString("Dönem : 01.02.2024 - 29.02.2024"));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QCOMPARE(main->statusPeriod()->text(), QString("Dönem : 01.03.2024 - 31.03.2024"));
        QVERIFY(main->statusPeriod()->isVisible());
    }

    void answeringNoToExitKeepsRunning() {
        // Earlier tests have left their boxes in the record, and the count below needs an empty
        // one.
        MessageBox::clearShown();
        QTest::mouseClick(main->button("BtnCikis"), Qt::LeftButton);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QString("Programdan çıkmak istiyor musunuz?"));
        QCOMPARE(MessageBox::shown()[0].title, QString("Uyarı"));
        QCOMPARE(MessageBox::shown()[0].icon, QMessageBox::Information);
        QVERIFY(main->isVisible());
        QVERIFY(inst->dm().Database.isOpen());
    }

    void answeringYesEndsWithTheDatabaseDisconnected() {
        // Replaces the standing No for the rest of the run, which is harmless only because no
        // other test follows.
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Yes; });
        QTest::mouseClick(main->button("BtnCikis"), Qt::LeftButton);
        // The window is destroyed some time after the click, so the event loop has to run until
        // the QPointer is null.
        QTRY_VERIFY(main.isNull());
        // The installation outlives the window, so the state of its database can still be read.
        QVERIFY(!inst->dm().Database.isOpen());
    }

    void cleanupTestCase() {
        // Null after a successful exit, and deleting null does nothing. If the last test failed,
        // this removes the window before the installation it was built on.
        delete main;
        inst.reset();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
