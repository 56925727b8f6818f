// The products and special prices windows: in-place editing, function keys, deletion
// checks, confirm and cancel, against a real company database.
#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "GridFooter.h"
#include "LookupComboBox.h"
#include "TFrm_DataModule.h"
#include "TFrm_Ozel_Fiyat.h"
#include "TFrm_Stok_Karti.h"
#include "TestInstallation.h"
#include "WindowTest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

using namespace lactora;
using ui::MessageBox;

// Works the products and special prices windows from the keyboard and compares the grid, the
// message boxes and the stored rows. Both windows are handled through `ListEditorWindow`, so
// `key()`, `typeCell()` and `chooseCell()` serve either one. Edits gather in the data module's
// transaction: F7 adds, F8 deletes, F2 confirms and F3 cancels, and the database count moves after
// a confirm. `init()` refills the tables before a case, and `cleanup()` rolls back and closes the
// datasets so that the next case reads new rows.
class TestProductsPrices : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;

    TFrm_DataModule &dm() { return inst->dm(); }
    // Gives 0 for a null result as well as for a count of zero.
    int count(const QString &sql) { return inst->companyScalar(sql).toInt(); }
    // While a cell is being edited its editor has the keyboard, so the key goes there as it would
    // for a user; otherwise the grid gets it.
    static void key(ListEditorWindow &w, Qt::Key k) {
        QWidget *target = w.grid()->cellEditor() ? w.grid()->cellEditor() : w.grid();
        QTest::keyClick(target, k);
    }
    // Needs a cell with an open line editor. `then` is the key that leaves the cell, and it
    // matters: Tab and Return go on to the next cell, while Down on the last row appends a row.
    static void typeCell(ListEditorWindow &w, const QString &text, Qt::Key then = Qt::Key_Tab) {
        auto *e = qobject_cast<QLineEdit *>(w.grid()->cellEditor());
        QVERIFY(e);
        e->selectAll();
        test::typeText(e, text);
        QTest::keyClick(e, then);
    }
    // The text has to match an entry of the list; `findText()` gives -1 for an unknown one, which
    // selects nothing. Tab then writes the choice and moves on.
    static void chooseCell(ListEditorWindow &w, const QString &text) {
        auto *e = qobject_cast<ui::LookupComboBox *>(w.grid()->cellEditor());
        QVERIFY(e);
        e->setCurrentIndex(e->findText(text));
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // An inactive window gives a warning instead of a failure, because QVERIFY returns without a
    // value and cannot stand in a function that returns one.
    template <typename W> std::unique_ptr<W> open() {
        auto w = std::make_unique<W>(inst->context());
        w->show();
        // The function keys belong to the active window, as the modal window is in use.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        return w;
    }

private slots:
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>();
        inst->openAll();
    }
    void cleanupTestCase() { inst.reset(); }
    void init() {
        for (const char *t : {"ALIS", "SATIS", "OZEL_FIYAT", "TANIMLAR", "CARI_KART", "MEVKI", "STOK_KART"})
            inst->company(QString("delete from %1").arg(t));
        // Product 903 is the default product of the definitions, which the deletion test relies
        // on.
        inst->company("insert into TANIMLAR (ID, PARA_ONDALIK, ALIS_STOK_KART_ID) values (901, 2, 903)");
        // The definitions are opened after their row is inserted, and `Para_Ondalik()` is called
        // after that. PARA_ONDALIK is 2, and the tests expect prices with two decimals.
        dm().Tbl_Tanimlar->open();
        dm().Para_Ondalik();
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (901, -1, 'KÖY A')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (902, -1, 'KÖY B')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (901, 901, 'ALİ')");
        inst->company("insert into STOK_KART (ID, STOK_ADI, BIRIM) values (901, 'İNEK SÜTÜ', 'LT')");
        inst->company("insert into STOK_KART (ID, STOK_ADI, BIRIM) values (902, 'YEM', 'KG')");
        inst->company("insert into STOK_KART (ID, STOK_ADI, BIRIM) values (903, 'KOYUN SÜTÜ', 'LT')");
        test::answerBoxes(QMessageBox::Yes);
    }
    // The rollback comes first, then the datasets are closed, so a later test opens them on its
    // own rows instead of rows kept in memory.
    void cleanup() {
        dm().Transaction1.rollbackRetaining();
        for (Dataset *d : dm().findChildren<Dataset *>())
            d->close();
    }

    // Three products are stored. F7 adds a fourth, and Down on its price cell adds a fifth, so the
    // grid holds five rows while the database still has three.
    void productsEditedInPlaceAndConfirmed() {
        auto w = open<TFrm_Stok_Karti>();
        QCOMPARE(w->grid()->footerText("STOK_ADI"), QString("3"));
        key(*w, Qt::Key_F7);
        // Rows count from 0, so 3 is the fourth row, the one F7 appended.
        QCOMPARE(w->grid()->currentVisibleRow(), 3);
        typeCell(*w, "KEÇİ SÜTÜ", Qt::Key_Return);
        typeCell(*w, "LT");
        typeCell(*w, "2,75", Qt::Key_Down);
        // Down on the last row appended another product.
        QCOMPARE(dm().Tbl_Stok_Kart->rowCount(), 5);
        typeCell(*w, "SAMAN", Qt::Key_Return);
        QCOMPARE(w->grid()->footerText("STOK_ADI"), QString("5"));
        QCOMPARE(count("select count(*) from STOK_KART"), 3);
        // The grid shows the price with the two decimals of the definitions and a trailing space;
        // the column itself keeps six, hence "2.750000" below.
        QCOMPARE(w->grid()->cellText(3, "BIRIM_FIYAT"), QString("2,75 "));
        key(*w, Qt::Key_F2);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(
            inst->companyScalar("select BIRIM_FIYAT from STOK_KART where STOK_ADI = 'KEÇİ SÜTÜ'").toString(),
            QString("2.750000"));
        // The unit of the last product was never typed and must be stored as null.
        QCOMPARE(count("select count(*) from STOK_KART where STOK_ADI = 'SAMAN' and BIRIM is null"), 1);
    }

    void productsCancelledLeaveNothing() {
        // `gen_id` with a step of 0 reads the generator without advancing it.
        const int gen = count("select gen_id(GEN_STOK_KART_ID, 0) from RDB$DATABASE");
        auto w = open<TFrm_Stok_Karti>();
        key(*w, Qt::Key_F7);
        typeCell(*w, "GEÇİCİ");
        // Row 0 is 'İNEK SÜTÜ', so this cancel has to undo a changed product as well as an added
        // one.
        w->grid()->focusCell(0, "STOK_ADI");
        typeCell(*w, "DEĞİŞTİ");
        key(*w, Qt::Key_F3);
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(count("select count(*) from STOK_KART"), 3);
        QCOMPARE(count("select count(*) from STOK_KART where STOK_ADI = 'İNEK SÜTÜ'"), 1);
        // Generators stand outside transactions: the key drawn for the cancelled product is not
        // given back. Exactly one more shows that a single key was drawn for the one row.
        QCOMPARE(count("select gen_id(GEN_STOK_KART_ID, 0) from RDB$DATABASE"), gen + 1);
    }

    // New rows typed into the list would go with İptal: asked first; "Hayır" keeps them.
    // A row started and left blank goes without a question.
    void cancellingTypedNewRowsAsks() {
        // Three rows are started and one is typed into, so the question names 1 product, not 3.
        auto w = open<TFrm_Stok_Karti>();
        key(*w, Qt::Key_F7);
        typeCell(*w, "YENİ YEM");
        key(*w, Qt::Key_F7);
        key(*w, Qt::Key_F7);
        test::answerBoxes(QMessageBox::No);
        key(*w, Qt::Key_F3);
        QCOMPARE(test::shownTexts(), QStringList{"Kaydedilmemiş 1 ürün silinecek. Emin misiniz?"});
        // Visibility is what tells that the window stayed open, since 0 is also the value of
        // QDialog::Rejected.
        QVERIFY(w->isVisible());
        QCOMPARE(w->result(), 0);
        test::answerBoxes(QMessageBox::Yes);
        key(*w, Qt::Key_F3);
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(count("select count(*) from STOK_KART where STOK_ADI = 'YENİ YEM'"), 0);

        // A single blank row: with No as the prepared answer, a question would keep the window
        // open, so the test would notice it.
        auto blank = open<TFrm_Stok_Karti>();
        key(*blank, Qt::Key_F7);
        test::answerBoxes(QMessageBox::No);
        key(*blank, Qt::Key_F3);
        QCOMPARE(test::shownTexts(), QStringList());
        QCOMPARE(blank->result(), int(QDialog::Rejected));
    }

    // `row` is the place in the grid, counted from 0: products 901, 902 and 903. A movement in
    // either table is enough for a refusal, so ALIS and SATIS are tried separately.
    void productDeletion_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        const QString ask = "Bu kaydı silmek istiyor musunuz?";
        const QString refused = "Hareket gören kayıt silinemez !";
        QTest::newRow("collection only")
            << 0
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, TUTAR) "
               "values (901, 2, '2001-01-01', 901, 901, 5)"
            << QMessageBox::Yes << QStringList{refused} << false;
        QTest::newRow("payment only")
            << 1
            << "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, TUTAR) "
               "values (901, 2, '2030-01-01', 901, 902, 5)"
            << QMessageBox::Yes << QStringList{refused} << false;
        QTest::newRow("default product, answered No")
            << 2 << "" << QMessageBox::No << QStringList{ask} << false;
        QTest::newRow("default product") << 2 << "" << QMessageBox::Yes << QStringList{ask} << true;
    }
    // The movement is inserted before the window opens. F2 follows in each case, so the final
    // count tells whether a deletion really reached the database.
    void productDeletion() {
        QFETCH(int, row);
        QFETCH(QString, movement);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        if (!movement.isEmpty())
            inst->company(movement);
        auto w = open<TFrm_Stok_Karti>();
        QVERIFY(w->grid()->focusCell(row, "STOK_ADI"));
        // Read before F8, because the current row is another one once the product is deleted.
        const int id = dm().Tbl_Stok_Kart->value("ID").toInt();
        test::answerBoxes(answer);
        key(*w, Qt::Key_F8);
        QCOMPARE(test::shownTexts(), messages);
        // Of these cases the ones with a movement are refused, under "Bilgi"; the others are
        // asked, under "Dikkat".
        QCOMPARE(MessageBox::shown()[0].title, QString(movement.isEmpty() ? "Dikkat" : "Bilgi"));
        key(*w, Qt::Key_F2);
        QCOMPARE(count(QString("select count(*) from STOK_KART where ID = %1").arg(id)), deleted ? 0 : 1);
        // The definitions record keeps pointing at a deleted default product.
        QCOMPARE(count("select ALIS_STOK_KART_ID from TANIMLAR"), 903);
    }

    void emptyListsRefuseDeletion() {
        inst->company("delete from STOK_KART");
        // The window is local to the loop body, so the first one is destroyed before the second
        // opens.
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<ListEditorWindow> w;
            if (i == 0)
                w = open<TFrm_Stok_Karti>();
            else
                w = open<TFrm_Ozel_Fiyat>();
            MessageBox::clearShown();
            key(*w, Qt::Key_F8);
            QCOMPARE(test::shownTexts(), QStringList{"Silinecek kayıt bulunamadı !"});
            QCOMPARE(MessageBox::shown()[0].title, QString("Uyarı"));
            QCOMPARE(MessageBox::shown()[0].icon, QMessageBox::Warning);
            // Esc leaves the window as "İ&ptal" does.
            key(*w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        }
    }

    // The same location and product may be priced twice; both rows must be stored. The cells come
    // in the order location, product, price.
    void specialPricesAddedTwiceForOnePair() {
        auto w = open<TFrm_Ozel_Fiyat>();
        for (const char *price : {"1,5", "1,75"}) {
            key(*w, Qt::Key_F7);
            chooseCell(*w, "KÖY B");
            chooseCell(*w, "YEM");
            typeCell(*w, price, Qt::Key_Return);
        }
        QCOMPARE(w->grid()->footerText("MEVKI_ID"), QString("2"));
        QCOMPARE(w->grid()->cellText(1, "FIYAT"), QString("1,75 "));
        key(*w, Qt::Key_F2);
        QCOMPARE(count("select count(*) from OZEL_FIYAT where MEVKI_ID = 902 and STOK_ID = 902"), 2);
        // 1,75 is the larger of the two prices typed, so the maximum shows that the second row
        // kept its own price.
        QCOMPARE(inst->companyScalar("select max(FIYAT) from OZEL_FIYAT").toString(), QString("1.750000"));
    }

    // Opened as the menu opens them, the windows show the count under the list at once,
    // and the price column shows its longest value and its caption whole, nothing of it
    // scrolled out of sight.
    void countAndPricesShownWhenOpened_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("countField");
        QTest::addColumn<QString>("priceField");
        QTest::newRow("products") << "TFrm_Stok_Karti"
                                  << "STOK_ADI"
                                  << "BIRIM_FIYAT";
        QTest::newRow("special prices") << "TFrm_Ozel_Fiyat"
                                        << "MEVKI_ID"
                                        << "FIYAT";
    }
    // Measures the window inside its own modal loop and checks the figures after it has closed. A
    // failed check inside the callback would return before the window was dismissed, and `exec()`
    // would go on waiting.
    void countAndPricesShownWhenOpened() {
        QFETCH(QString, window);
        QFETCH(QString, countField);
        QFETCH(QString, priceField);
        // 123456.78 is the longest price in both windows, shown as "123.456,78 ".
        inst->company("update STOK_KART set BIRIM_FIYAT = 123456.78 where ID = 902");
        inst->company("insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (901, 901, 901, 12.5)");
        inst->company(
            "insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (902, 902, 902, 123456.78)");
        inst->company("insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (903, 901, 903, 9)");
        std::unique_ptr<ListEditorWindow> w;
        if (window == "TFrm_Stok_Karti")
            w = std::make_unique<TFrm_Stok_Karti>(inst->context());
        else
            w = std::make_unique<TFrm_Ozel_Fiyat>(inst->context());
        bool footerShown = false;
        QString shownCount, longest;
        int rightEdge = 0, viewWidth = 0, width = 0, valueNeeds = 0, captionNeeds = 0;
        // Set up before `exec()`, which blocks until the window closes; the callback runs while
        // the window is open.
        test::whenModal<ListEditorWindow>([&](ListEditorWindow *shown) {
            ui::DataGrid *g = shown->grid();
            ui::GridFooter *footer = g->footerBar(ui::GridBand::Middle);
            footerShown = footer->isVisible();
            shownCount = footer->text(g->dataset()->fieldIndex(countField));
            QTableView *view = g->view(ui::GridBand::Middle);
            const int column = g->dataset()->fieldIndex(priceField);
            // The position is relative to the visible part of the table and shifts with scrolling.
            // A column starting at 300 and 90 wide ends at 390, which has to fit within the width
            // of the viewport.
            rightEdge = view->columnViewportPosition(column) + view->columnWidth(column);
            viewWidth = view->viewport()->width();
            width = view->columnWidth(column);
            // `sizeHintForColumn()` is protected in QTableView but public in its base class, hence
            // the cast.
            valueNeeds = static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column);
            captionNeeds = view->horizontalHeader()->sectionSizeHint(column);
            // Longest by number of characters, not by value; on a tie the earlier row stays.
            for (int r = 0; r < g->visibleRowCount(); ++r)
                longest = std::max(longest, g->cellText(r, priceField),
                                   [](const QString &a, const QString &b) { return a.size() < b.size(); });
            // Ends the modal loop, so that `exec()` returns.
            shown->btnIptalClick();
        });
        w->exec();
        QVERIFY(footerShown);
        QCOMPARE(shownCount, QString("3"));
        QCOMPARE(longest, QString("123.456,78 "));
        QVERIFY2(rightEdge <= viewWidth,
                 qPrintable(QString("ends at %1 of %2 px").arg(rightEdge).arg(viewWidth)));
        QVERIFY2(valueNeeds <= width, qPrintable(QString("%1 px for %2 px").arg(valueNeeds).arg(width)));
        QVERIFY2(captionNeeds <= width, qPrintable(QString("%1 px for %2 px").arg(captionNeeds).arg(width)));
    }

    // 999 names no location, so the lookup cell is empty while the product is still named. Such a
    // row must remain deletable.
    void specialPriceOfDeletedLocationShowsEmptyAndGoes() {
        inst->company("insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (901, 999, 901, 2)");
        auto w = open<TFrm_Ozel_Fiyat>();
        QVERIFY(w->grid()->cellText(0, "MEVKI_ID").isEmpty());
        QCOMPARE(w->grid()->cellText(0, "STOK_ID"), QString("İNEK SÜTÜ"));
        key(*w, Qt::Key_F8);
        QCOMPARE(test::shownTexts(), QStringList{"Bu kaydı silmek istiyor musunuz?"});
        key(*w, Qt::Key_F7);
        // The cancel takes back the deletion along with the blank row, so the stored price is
        // still there.
        key(*w, Qt::Key_F3);
        QCOMPARE(count("select count(*) from OZEL_FIYAT"), 1);
        // The new window is opened before the assignment destroys the old one, which is already
        // closed.
        w = open<TFrm_Ozel_Fiyat>();
        key(*w, Qt::Key_F8);
        key(*w, Qt::Key_F2);
        QCOMPARE(count("select count(*) from OZEL_FIYAT"), 0);
    }
};

// The class is defined in this source file, so its moc output is included below.
QTEST_MAIN(TestProductsPrices)
#include "tst_products_prices.moc"
