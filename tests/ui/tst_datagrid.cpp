// The data grid over lists of a real company database: search row, footers, bands, the
// current row, editing in place.
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "FileDialog.h"
#include "NumberFormat.h"
#include "UiFixture.h"
#include "XlsxReadBack.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace lactora;
using namespace lactora::ui;

// Makes GridBand known to Qt's meta-type system, through which the "band" column of
// tabLeavesTheList_data is stored and fetched.
Q_DECLARE_METATYPE(lactora::ui::GridBand)

namespace {
// With four accounts before them and one after, the list has 20005 rows. Some expected values
// spell that total out (" 20.005", 20005), so they change with this number, and the last account's
// ID of 30000 must stay above the generated ones.
constexpr int kBulkRows = 20000;
}

// Qt Test runs initTestCase once, then init, one test or data row, and cleanup in turn. The
// database and its data module live through the whole run, while the grid is new each time. A test
// that changes something in the data module therefore has to put it back, or the next one starts
// from different formats or open datasets.
class TestDataGrid : public QObject {
    Q_OBJECT
    test::UiFixture db{"DG"};
    // Built in init and dropped in cleanup. Tests that need another set of columns make a grid of
    // their own on the stack.
    std::unique_ptr<DataGrid> grid;

    // The fixed size keeps the viewport to a small part of the list, which the tests of scrolling
    // and fetching rely on. A failed wait is recorded, but it returns only from this helper and
    // not from the test that called it.
    void showGrid(DataGrid *g) {
        g->resize(520, 300);
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g));
    }

private slots:
    void initTestCase() {
        db.committed("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK) values (1, 2, 0)");
        db.committed("insert into CARI_KART (ID, UNVANI, STOK_FIYAT) values (1, 'İSMAİL IŞIK', 0.1)");
        db.committed("insert into CARI_KART (ID, UNVANI, STOK_FIYAT) values (2, 'ismail ışık', 0.2)");
        db.committed("insert into CARI_KART (ID, UNVANI, STOK_FIYAT) values (3, 'ISPARTALI', 1234.5)");
        db.committed("insert into CARI_KART (ID, UNVANI) values (4, 'Ali Kaya')");
        // The system table joined with itself serves only as a source of enough rows. row_number()
        // starts at 1, so the generated IDs start at 5, right after the four accounts above.
        db.committed(QString("insert into CARI_KART (ID, UNVANI) select first %1 "
                             "4 + row_number() over (), 'MÜŞTERİ ' || (4 + row_number() over ()) "
                             "from rdb$types a cross join rdb$types b")
                         .arg(kBulkRows));
        // The high ID puts this account last in "order by ID". Finding it by search or by
        // scrolling proves that the list was read to its end.
        db.committed("insert into CARI_KART (ID, UNVANI) values (30000, 'SON KAYIT ZEYNEP')");
        db.committed("insert into STOK_KART (ID, STOK_ADI, BIRIM) values (1, 'İNEK SÜTÜ', 'LT')");
        // Moves the generator past product 1, so that an ID drawn from it for a new product cannot
        // collide with that row.
        db.committed("set generator GEN_STOK_KART_ID to 100");
        TFrm_DataModule &dm = db.open();
        // The TANIMLAR row must be committed before this table is opened, and the table opened
        // before Para_Ondalik is called. The expected prices with two decimals depend on it.
        dm.Tbl_Tanimlar->open();
        dm.Para_Ondalik();
    }

    void init() {
        test::UiFixture::answerBoxes(QMessageBox::Ok);
        // The query is run again for each test because Tbl_RU is shared: excelExportOfDates leaves
        // a different query in it, and others leave it at another row.
        conventions::runQuery(*db.dm->Tbl_RU, {"select * from CARI_KART", "order by ID"});
        grid = std::make_unique<DataGrid>();
        grid->addColumn("ID", "No", 50, GridBand::Left, EditorSpec::number());
        grid->addColumn("UNVANI", "Ünvanı/Adı", 200);
        grid->addColumn("STOK_FIYAT", "Fiyat", 80, GridBand::Right,
                        EditorSpec::number(db.dm->para_ondalik_format));
        // The blank at the start of the format appears in the text, so 20005 rows read " 20.005".
        // The price footer gets no format here and follows the one of its column, as in "1.234,80
        // ".
        grid->setFooter("ID", GridAggregate::Count, " ,0");
        grid->setFooter("STOK_FIYAT", GridAggregate::Sum);
        grid->setSearchHint("Arama için tıklayınız..");
        grid->setModel(db.dm->Ds_RU);
        showGrid(grid.get());
    }
    // The grid may already be gone, as after rowsAreFetchedAsTheViewNeedsThem, and reset() then
    // does nothing. Clearing the handler keeps this test's answer from reaching later message
    // boxes.
    void cleanup() {
        grid.reset();
        MessageBox::clearTestHandler();
    }

    void searchNarrowsAtOnce_data() {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        const bool ci = false, cs = true;
        QTest::newRow("ismail, any case") << ci << "ismail" << QStringList{"İSMAİL IŞIK", "ismail ışık"};
        QTest::newRow("ismail, case counts") << cs << "ismail" << QStringList{"ismail ışık"};
        QTest::newRow("ışık pairs with IŞIK") << ci << "ışık" << QStringList{"İSMAİL IŞIK", "ismail ışık"};
        QTest::newRow("isik is another word") << ci << "isik" << QStringList{};
        QTest::newRow("ısparta pairs with ISPARTA") << ci << "ısparta" << QStringList{"ISPARTALI"};
        QTest::newRow("isparta does not") << ci << "isparta" << QStringList{};
        QTest::newRow("ALİ, any case") << ci << "ALİ" << QStringList{"Ali Kaya"};
        QTest::newRow("ALİ, case counts") << cs << "ALİ" << QStringList{};
        QTest::newRow("the last of many rows") << ci << "zeynep" << QStringList{"SON KAYIT ZEYNEP"};
    }
    // The list is read straight after the last key press, without waiting for events, so the
    // filter has to work within the key handling itself.
    void searchNarrowsAtOnce() {
        QFETCH(bool, caseSensitive);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        grid->setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        QLineEdit *search = grid->searchEditor("UNVANI");
        QVERIFY(search);
        test::typeText(search, typed);
        QStringList listed;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            listed << grid->cellText(r, "UNVANI");
        QCOMPARE(listed, names);
        // The count is written without a thousands separator, which is enough because no search
        // here leaves more than two rows. An empty result must still show " 0".
        QCOMPARE(grid->footerText("ID"), " " + QString::number(names.size()));
        // Narrowing the list also moves the dataset to the first row left. When nothing matches
        // there is no such row, so the current record is not checked.
        if (!names.isEmpty())
            QCOMPARE(db.dm->Tbl_RU->value("UNVANI").toString(), names.first());
    }

    // "Excel'e Aktar" from the list's context menu, or Ctrl+Shift+E: the shown columns in
    // the bands' order, the rows that pass the search row, numbers as numbers in the
    // column's format, the footer as formulas, the header row frozen.
    void excelExport_data() {
        // Numbers in firstRow are written as the file stores them, with a point, and not as the
        // grid shows them. The search for "ışık" leaves the accounts priced 0.1 and 0.2, hence
        // 0.3; the whole list adds 1234.5 to that.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("firstRow"); // No, Ünvanı/Adı, Fiyat
        QTest::addColumn<double>("priceSum");
        QTest::newRow("searched, from the menu")
            << "ışık" << true << 2 << QStringList{"1", "İSMAİL IŞIK", "0.1"} << 0.3;
        QTest::newRow("every row, by the keyboard")
            << "" << false << 20005 << QStringList{"1", "İSMAİL IŞIK", "0.1"} << 1234.8;
    }
    void excelExport() {
        QFETCH(QString, typed);
        QFETCH(bool, byMenu);
        QFETCH(int, rows);
        QFETCH(QStringList, firstRow);
        QFETCH(double, priceSum);
        grid->setCaseSensitivity(Qt::CaseInsensitive);
        if (!typed.isEmpty())
            test::typeText(grid->searchEditor("UNVANI"), typed);
        QTemporaryDir dir;
        const QString path = dir.filePath("liste.xlsx");
        QString offered;
        // Answers in place of the save dialog. It keeps what the grid offered, whose ending is
        // checked below, and returns a path in the temporary folder, so the test needs no user and
        // leaves no file behind.
        FileDialog::setTestHandler([&](const FileDialog::Request &r) {
            offered = r.directory;
            return path;
        });
        if (byMenu) {
            QWidget *viewport = grid->view(GridBand::Middle)->viewport();
            // The event is sent straight to the viewport, with a local and a matching global
            // position, because a mouse click simulated by QTest does not bring up a context menu
            // by itself.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10),
                                    viewport->mapToGlobal(QPoint(20, 10)));
            QApplication::sendEvent(viewport, &event);
            auto *menu = grid->findChild<QMenu *>("GridContextMenu");
            QVERIFY(menu);
            QTRY_VERIFY(menu->isVisible());
            QAction *excel = nullptr;
            for (QAction *a : menu->actions())
                if (a->text() == "Excel'e Aktar")
                    excel = a;
            QVERIFY(excel);
            // The menu must name the same keys that the other branch presses, so the two ways
            // cannot drift apart unnoticed.
            QCOMPARE(excel->shortcut(), QKeySequence("Ctrl+Shift+E"));
            excel->trigger();
        } else {
            // The key press goes to the view in the middle band, which is given the focus first,
            // as when a user works in the list. The file is then awaited, since its appearance is
            // the sign that the shortcut worked.
            grid->view(GridBand::Middle)->setFocus();
            QTest::keyClick(grid->view(GridBand::Middle), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(QFile::exists(path));
        }
        FileDialog::clearTestHandler();
        QVERIFY(offered.endsWith(".xlsx"));
        // value(0) yields an empty string when no box was shown, so a missing message fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(
            test::shownTexts().value(0),
            QString("%1 satır Excel dosyasına aktarıldı:\n%2").arg(rows).arg(QDir::toNativeSeparators(path)));

        const test::XlsxBook book = test::readXlsx(path);
        QVERIFY(book.ok);
        QVERIFY(book.frozenHeader);
        QCOMPARE((QStringList{book.cell("A1"), book.cell("B1"), book.cell("C1")}),
                 (QStringList{"No", "Ünvanı/Adı", "Fiyat"}));
        QCOMPARE((QStringList{book.cell("A2"), book.cell("B2"), book.cell("C2")}), firstRow);
        // A number must be stored as a number, or spreadsheet formulas would skip it. The name is
        // stored as text, and each numeric column carries its own format: two decimals for the
        // price, none for the ID.
        QCOMPARE(book.cells["A2"].type, QString("n"));
        QVERIFY(book.cells["B2"].isText());
        QCOMPARE(book.cells["C2"].type, QString("n"));
        QCOMPARE(book.cells["C2"].numberFormat, QString("#,##0.00"));
        QCOMPARE(book.cells["A2"].numberFormat, QString("#,##0"));
        // The footer: a row after the data, with formulas over exactly the rows written.
        const int footer = rows + 2;
        // Row 1 is the header and the data starts at row 2. Two exported rows fill rows 2 and 3,
        // so the footer is row 4 with COUNTA(A2:A3) and SUM(C2:C3).
        QCOMPARE(book.lastRow, footer);
        const auto ref = [](const char *col, int row) { return QString("%1%2").arg(col).arg(row); };
        QCOMPARE(book.cells[ref("A", footer)].formula, QString("COUNTA(A2:A%1)").arg(rows + 1));
        QCOMPARE(book.cells[ref("C", footer)].formula, QString("SUM(C2:C%1)").arg(rows + 1));
        // QCOMPARE allows a tiny relative difference between doubles, so 0.1 + 0.2 passes as 0.3
        // although the binary sum is not exactly equal.
        QCOMPARE(book.cells[ref("C", footer)].number(), priceSum);
        QCOMPARE(book.cells[ref("A", footer)].number(), double(rows));
        // A column without a footer gets no cell at all in the footer row, not even an empty one.
        QVERIFY(!book.cells.contains(ref("B", footer)));
    }

    // Dates go as dates and times as times, in formats of their own.
    void excelExportOfDates() {
        // The casts give each row a real date and a real time, so the export has typed values to
        // work on. "ID < 3" leaves two accounts.
        conventions::runQuery(*db.dm->Tbl_RU, {"select ID, UNVANI, cast('2026-03-15' as date) as TARIH,",
                                               "cast('07:30:00' as time) as SAAT from CARI_KART where ID < 3",
                                               "order by ID"});
        DataGrid g;
        g.addColumn("TARIH", "Tarih", 80, GridBand::Left, EditorSpec::date());
        g.addColumn("SAAT", "Saat", 60, GridBand::Middle, EditorSpec::time());
        g.addColumn("UNVANI", "Ünvanı/Adı", 100, GridBand::Middle);
        g.addColumn("ID", "No", 50, GridBand::Middle, EditorSpec::number());
        g.setColumnVisible("ID", false);
        g.setModel(db.dm->Ds_RU);
        showGrid(&g);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarih.xlsx");
        FileDialog::setTestHandler([&](const FileDialog::Request &) { return path; });
        // Called directly, as excelExport already goes through the menu and the keyboard. Columns
        // are written band by band: the date from the left band becomes A, then the time B and the
        // name C.
        g.exportToExcel();
        FileDialog::clearTestHandler();
        const test::XlsxBook book = test::readXlsx(path);
        QVERIFY(book.ok);
        QCOMPARE(book.cell("A1"), QString("Tarih"));
        QCOMPARE(book.cells["A2"].type, QString("n"));
        QCOMPARE(book.cells["A2"].number(), 46096.0); // 15 March 2026 counted from 30 December 1899
        QCOMPARE(book.cells["A2"].numberFormat, QString("dd.mm.yyyy"));
        // A spreadsheet keeps a time as a fraction of a day: 07:30 is 7.5 / 24 = 0.3125.
        QCOMPARE(book.cells["B2"].number(), 7.5 / 24);
        QCOMPARE(book.cells["B2"].numberFormat, QString("hh:mm"));
        QCOMPARE(book.cell("C3"), QString("ismail ışık"));
        QVERIFY(!book.cells.contains("D1")); // a hidden column stays out
        QCOMPARE(book.lastRow, 3);           // no footer without totals
    }

    void footersCountAndSumTheListedRows() {
        QCOMPARE(grid->footerText("ID"), QString(" 20.005"));
        QCOMPARE(grid->footerText("STOK_FIYAT"), QString("1.234,80 "));
        grid->setSearchText("UNVANI", "ışık");
        QCOMPARE(grid->footerText("STOK_FIYAT"), QString("0,30 "));
        // The column and the data module share this format object. Changing it must show at once
        // in footers and cells, without setting up the grid again.
        db.dm->para_ondalik_format->apply(3);
        QCOMPARE(grid->footerText("STOK_FIYAT"), QString("0,300 "));
        QCOMPARE(grid->cellText(0, "STOK_FIYAT"), QString("0,100 "));
        // The format belongs to the shared data module, so it goes back to two decimals;
        // excelExport expects "#,##0.00" whatever ran before it.
        db.dm->para_ondalik_format->apply(2);
    }

    // Each band's view has the dataset's fields as its columns and hides those that belong to
    // another band. That is why a field index of Tbl_RU serves as the column number in all three
    // views.
    void bandsShowTheirColumns() {
        QTableView *left = grid->view(GridBand::Left);
        QTableView *middle = grid->view(GridBand::Middle);
        QTableView *right = grid->view(GridBand::Right);
        const int id = db.dm->Tbl_RU->fieldIndex("ID"), name = db.dm->Tbl_RU->fieldIndex("UNVANI"),
                  price = db.dm->Tbl_RU->fieldIndex("STOK_FIYAT");
        QVERIFY(!left->isColumnHidden(id) && left->isColumnHidden(name) && left->isColumnHidden(price));
        QVERIFY(middle->isColumnHidden(id) && !middle->isColumnHidden(name) && middle->isColumnHidden(price));
        QVERIFY(right->isColumnHidden(id) && right->isColumnHidden(name) && !right->isColumnHidden(price));
        // A fixed band is as wide as its shown columns together, here one column each.
        QCOMPARE(left->width(), 50);
        QCOMPARE(right->width(), 80);
        QCOMPARE(middle->model()->headerData(name, Qt::Horizontal).toString(), QString("Ünvanı/Adı"));
        // The fixed bands stay in line with the scrolling rows.
        grid->view(GridBand::Middle)->verticalScrollBar()->setValue(40);
        QCOMPARE(left->verticalScrollBar()->value(), 40);
        QCOMPARE(right->verticalScrollBar()->value(), 40);
    }

    // The grid draws a cell of text itself, shaping its text once; it must look exactly as the
    // style draws it: plain, current and selected, elided, aligned right, with the focus frame.
    void cellsLookAsTheStyleDrawsThem() {
        // The viewports are grabbed twice, first with the grid's own delegates and then with a
        // plain QStyledItemDelegate, and the images are compared pixel by pixel.
        QTableView *middle = grid->view(GridBand::Middle);
        const int name = db.dm->Tbl_RU->fieldIndex("UNVANI");
        middle->setColumnWidth(name, 45); // "İSMAİL IŞIK" and the others elided
        middle->setFocus();
        db.dm->Tbl_RU->setCurrentRow(2);
        middle->selectionModel()->select(middle->model()->index(0, name), QItemSelectionModel::Select);
        // NoUpdate moves the current cell without touching the selection, so row 0 stays selected
        // while row 2 is current. Both states are then in the same picture.
        middle->selectionModel()->setCurrentIndex(middle->model()->index(2, name),
                                                  QItemSelectionModel::NoUpdate);
        // Lets pending layout and repaint events finish, so that both rounds of images start from
        // a settled view.
        QApplication::processEvents();
        const auto grabAll = [&] {
            QVector<QImage> images;
            for (GridBand band : {GridBand::Left, GridBand::Middle, GridBand::Right})
                images << grid->view(band)->viewport()->grab().toImage();
            return images;
        };
        const QVector<QImage> drawn = grabAll();
        QStyledItemDelegate byStyle;
        QVector<QAbstractItemDelegate *> own;
        for (GridBand band : {GridBand::Left, GridBand::Middle, GridBand::Right}) {
            own << grid->view(band)->itemDelegate();
            // setItemDelegate does not take ownership. The view only borrows byStyle, a local
            // object that must not stay installed after this function.
            grid->view(band)->setItemDelegate(&byStyle);
        }
        const QVector<QImage> styled = grabAll();
        // The grid's delegates go back before the first check, because a failed check returns at
        // once and would leave the views pointing at byStyle. The cast needs the bands numbered 0
        // to 2 in the order in which own was filled.
        for (int b = 0; b < 3; ++b)
            grid->view(GridBand(b))->setItemDelegate(own[b]);
        for (int b = 0; b < 3; ++b)
            QVERIFY2(drawn[b] == styled[b], qPrintable(QString("band %1").arg(b)));
        // Without the focus there would be no focus frame in either image, and the comparison
        // would pass without covering it.
        QVERIFY(middle->hasFocus());
    }

    // A column narrower than its caption is widened to show it whole, and its band with it.
    void captionsShowWhole() {
        // This column is added after the model was set, so the grid has to lay out the new column
        // and resize its band while it is already showing.
        grid->addColumn("GSM_NO", "Önceki Miktar", 20, GridBand::Right);
        QTableView *right = grid->view(GridBand::Right);
        const int gsm = db.dm->Tbl_RU->fieldIndex("GSM_NO");
        const int caption = right->horizontalHeader()->fontMetrics().horizontalAdvance("Önceki Miktar");
        QVERIFY2(right->columnWidth(gsm) > caption, qPrintable(QString::number(right->columnWidth(gsm))));
        QCOMPARE(right->width(), 80 + right->columnWidth(gsm));
        // A column wide enough keeps the width it was given.
        QCOMPARE(right->columnWidth(db.dm->Tbl_RU->fieldIndex("STOK_FIYAT")), 80);
    }

    void currentRowFollowsBothWays() {
        QTableView *left = grid->view(GridBand::Left);
        const QModelIndex third = left->model()->index(2, db.dm->Tbl_RU->fieldIndex("ID"));
        // The click goes to a fixed band and not to the scrolling one, so this also shows that
        // each band can drive the dataset's current row. The way back is checked on the right
        // band.
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualRect(third).center());
        QCOMPARE(db.dm->Tbl_RU->currentRow(), 2);
        QCOMPARE(grid->currentVisibleRow(), 2);
        db.dm->Tbl_RU->setCurrentRow(0);
        QCOMPARE(grid->currentVisibleRow(), 0);
        QCOMPARE(grid->view(GridBand::Right)->currentIndex().row(), 0);
    }

    void hintStandsInTheEmptySearchRow() {
        QLabel *hint = grid->searchHintLabel();
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QString("Arama için tıklayınız.."));
        // The hint covers the search row, so a click on it has to reach the cell below. 20 pixels
        // past the left band lies over the name column, whose search cell must get the focus.
        QTest::mouseClick(hint, Qt::LeftButton, {}, QPoint(grid->view(GridBand::Left)->width() + 20, 5));
        QCOMPARE(QApplication::focusWidget(), grid->searchEditor("UNVANI"));
        QVERIFY(!hint->isVisible());
        test::typeText(grid->searchEditor("UNVANI"), "ali");
        grid->view(GridBand::Middle)->setFocus();
        // The search cell has lost the focus but still holds "ali", so the hint stays away. It
        // returns only when the text is empty and the focus is elsewhere.
        QVERIFY(!hint->isVisible());
        grid->setSearchText("UNVANI", "");
        QVERIFY(hint->isVisible());
    }

    // A list without footers or a sort still shows rows as far as the view reaches, and
    // more as it scrolls down, whichever of its columns are shown.
    void rowsAreFetchedAsTheViewNeedsThem_data() {
        QTest::addColumn<bool>("leftBand");
        QTest::newRow("first field shown at the left") << true;
        QTest::newRow("first field not shown") << false;
    }
    void rowsAreFetchedAsTheViewNeedsThem() {
        QFETCH(bool, leftBand);
        // The fixture's grid sums the whole list; this one stands alone.
        grid.reset();
        // Starts the query afresh, since the fixture's footers had already needed its rows to the
        // end. Only an unread result can show how much the plain grid fetches on its own.
        conventions::runQuery(*db.dm->Tbl_RU, {"select * from CARI_KART", "order by ID"});
        DataGrid plain;
        if (leftBand)
            plain.addColumn("ID", "No", 50, GridBand::Left, EditorSpec::number());
        plain.addColumn("UNVANI", "Ünvanı/Adı", 200);
        plain.setSearchRowVisible(false);
        plain.setModel(db.dm->Ds_RU);
        showGrid(&plain);
        QTableView *view = plain.view(GridBand::Middle);
        const int fits = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        // Guards the next check: with a viewport too small for a few rows, having more rows than
        // fit would prove nothing.
        QVERIFY(fits > 2);
        QTRY_VERIFY(plain.visibleRowCount() > fits);
        QCOMPARE(view->model()->rowCount(), plain.visibleRowCount());
        // More rows than fit but fewer than the bulk means that the grid read ahead a little and
        // did not load the whole list.
        QVERIFY(plain.visibleRowCount() < kBulkRows);
        // Scrolling to the end again and again reaches the last row.
        for (int i = 0; i < 200 && db.dm->Tbl_RU->canFetchMore(); ++i) {
            // Each jump to the end should fetch another portion, which moves the maximum further
            // down for the next round. The limit of 200 rounds ends the loop even if fetching
            // stalls, and the count below then fails.
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(plain.visibleRowCount(), kBulkRows + 5);
        QCOMPARE(plain.cellText(plain.visibleRowCount() - 1, "UNVANI"), QString("SON KAYIT ZEYNEP"));
    }

    void editingInPlaceMovesAndAppends() {
        Dataset *products = db.dm->Tbl_Stok_Kart;
        products->setSql({"select * from stok_kart", "order by ID"});
        products->open();
        DataGrid editable;
        editable.addColumn("STOK_ADI", "Ürün Adı", 150);
        editable.addColumn("BIRIM", "Birim", 60);
        editable.addColumn("BIRIM_FIYAT", "Fiyat", 80, GridBand::Middle,
                           EditorSpec::number(db.dm->para_ondalik_format));
        editable.setFooter("STOK_ADI", GridAggregate::Count);
        editable.setModel(db.dm->Ds_Stok_Kart);
        editable.setEditable(true);
        QSignalSpy committed(&editable, &DataGrid::valueCommitted);
        // The test plays the part of the list's window: the grid reports a committed value and the
        // listener refreshes the dataset.
        connect(&editable, &DataGrid::valueCommitted, this,
                [products] { conventions::refreshAfterChange(*products); });
        // The grid only asks for a new row. The listener starts it in the dataset and then puts
        // the cell editor on it, in that order, because the last visible row is the new one only
        // after startRow.
        connect(&editable, &DataGrid::appendRequested, this, [&] {
            conventions::startRow(*products, {});
            editable.focusCell(editable.visibleRowCount() - 1, "STOK_ADI");
        });
        showGrid(&editable);
        QVERIFY(editable.focusCell(0, "STOK_ADI"));
        auto *name = qobject_cast<QLineEdit *>(editable.cellEditor());
        QVERIFY(name);
        QCOMPARE(name->text(), QString("İNEK SÜTÜ"));
        name->selectAll();
        test::typeText(name, "KOYUN SÜTÜ");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(products->value("STOK_ADI").toString(), QString("KOYUN SÜTÜ"));
        QVERIFY(!products->isEditing());
        // Enter went on to the next cell, Tab to the one after.
        QTest::keyClick(editable.cellEditor(), Qt::Key_Tab);
        auto *price = qobject_cast<QLineEdit *>(editable.cellEditor());
        QVERIFY(price);
        price->selectAll();
        test::typeText(price, "3,25");
        QTest::keyClick(price, Qt::Key_Down);
        const int priceField = products->fieldIndex("BIRIM_FIYAT");
        // Typed with a comma, the price is stored as a Decimal with six places, so "3,25" reads
        // back as 3.250000.
        QCOMPARE(products->value(0, priceField).value<Decimal>().toString(), QString("3.250000"));
        // Only the name and the price were changed. Passing through the unit cell with Tab must
        // not count as a commit.
        QCOMPARE(committed.size(), 2);
        // Down on the last row asked for a new row, whose first cell is now being edited.
        QCOMPARE(editable.visibleRowCount(), 2);
        QCOMPARE(editable.currentVisibleRow(), 1);
        auto *newName = qobject_cast<QLineEdit *>(editable.cellEditor());
        QVERIFY(newName && newName->text().isEmpty());
        test::typeText(newName, "KEÇİ SÜTÜ");
        QTest::keyClick(newName, Qt::Key_Return);
        QCOMPARE(products->value("STOK_ADI").toString(), QString("KEÇİ SÜTÜ"));
        QCOMPARE(editable.footerText("STOK_ADI"), QString("2"));
        // Tbl_Stok_Kart and Transaction1 are shared with the other product test, so the work is
        // given up and the dataset closed before that test sets its own SQL.
        conventions::abandon(products, db.dm->Transaction1);
        products->close();
    }

    // Clicking another row after typing something unreadable shows the message and keeps
    // the typed text in its cell; the stored value is untouched.
    void refusedInputSurvivesAClickElsewhere() {
        Dataset *products = db.dm->Tbl_Stok_Kart;
        products->setSql({"select * from stok_kart", "order by ID"});
        products->open();
        // A second row is needed as the target of the click; the database holds only one product.
        conventions::startRow(*products, {{"STOK_ADI", "İKİNCİ"}});
        DataGrid editable;
        editable.addColumn("STOK_ADI", "Ürün Adı", 150);
        editable.addColumn("BIRIM_FIYAT", "Fiyat", 80, GridBand::Middle,
                           EditorSpec::number(db.dm->para_ondalik_format));
        editable.setModel(db.dm->Ds_Stok_Kart);
        editable.setEditable(true);
        showGrid(&editable);
        QVERIFY(editable.focusCell(0, "BIRIM_FIYAT"));
        const int priceField = products->fieldIndex("BIRIM_FIYAT");
        const QVariant before = products->value(0, priceField);
        auto *price = qobject_cast<QLineEdit *>(editable.cellEditor());
        QVERIFY(price);
        // In Turkish notation the point groups thousands and the comma starts the decimals, so
        // "12.34" is neither a grouped number nor a decimal one.
        test::typeText(price, "12.34");
        MessageBox::clearShown();
        QTableView *view = editable.view(GridBand::Middle);
        // The middle of row 1, in the same column as the cell being edited. The point is used
        // again for the second click, which works because the rows have not moved.
        const QPoint other(view->visualRect(view->currentIndex()).center().x(),
                           view->rowViewportPosition(1) + view->rowHeight(1) / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other);
        QCOMPARE(test::shownTexts(),
                 QStringList{"Fiyat: \"12.34\" geçerli bir sayı değil. Ondalık kısmı virgülle "
                             "ayırınız (örnek: 1.250,75)."});
        QCOMPARE(editable.currentVisibleRow(), 0);
        QCOMPARE(products->currentRow(), 0);
        auto *kept = qobject_cast<QLineEdit *>(editable.cellEditor());
        QVERIFY(kept);
        QCOMPARE(kept->text(), QString("12.34"));
        QVERIFY(Dataset::sameValue(products->value(0, priceField), before));
        // The view may settle its selection only after the click has been handled, so this waits
        // for row 0 to be selected again before checking that row 1 is not.
        QTRY_VERIFY(view->selectionModel()->isRowSelected(0, {}));
        QVERIFY(!view->selectionModel()->isRowSelected(1, {}));
        // Corrected, the click goes through.
        kept->selectAll();
        test::typeText(kept, "12,34");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other);
        QCOMPARE(editable.currentVisibleRow(), 1);
        QCOMPARE(products->value(0, priceField).value<Decimal>().toString(), QString("12.340000"));
        conventions::abandon(products, db.dm->Transaction1);
        products->close();
    }

    // A list is left with Tab and Shift+Tab from whichever band has the keyboard; the
    // rows are not walked through.
    void tabLeavesTheList_data() {
        QTest::addColumn<GridBand>("band");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("reached");
        for (const auto &[name, band] :
             {std::pair{"left", GridBand::Left}, std::pair{"middle", GridBand::Middle},
              std::pair{"right", GridBand::Right}}) {
            QTest::addRow("Tab from the %s band", name) << band << true << "after";
            QTest::addRow("Shift+Tab from the %s band", name) << band << false << "before";
        }
        // -1 is no band; it marks the row that starts from the search cell, and the test looks for
        // a negative value.
        QTest::newRow("Tab from the search cell") << GridBand(-1) << true << "after";
    }
    void tabLeavesTheList() {
        QFETCH(GridBand, band);
        QFETCH(bool, forward);
        QFETCH(QString, reached);
        // The list stands between two line edits created before and after it. Qt's default tab
        // order follows creation, so leaving the list forwards must reach "after" and backwards
        // "before".
        QWidget host;
        auto *before = new QLineEdit(&host);
        before->setObjectName("before");
        auto *list = new DataGrid(&host);
        list->addColumn("ID", "No", 50, GridBand::Left);
        list->addColumn("UNVANI", "Ünvanı/Adı", 200);
        list->addColumn("STOK_FIYAT", "Fiyat", 80, GridBand::Right);
        list->setModel(db.dm->Ds_RU);
        auto *after = new QLineEdit(&host);
        after->setObjectName("after");
        auto *layout = new QVBoxLayout(&host);
        for (QWidget *w :
             {static_cast<QWidget *>(before), static_cast<QWidget *>(list), static_cast<QWidget *>(after)})
            layout->addWidget(w);
        host.resize(400, 300);
        host.show();
        // Keyboard focus is only given in an active window, so the test activates the host and
        // waits for it before it looks at focusWidget().
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QWidget *start = list->view(band);
        if (int(band) < 0)
            start = list->searchEditor("UNVANI");
        else
            QTest::mouseClick(list->view(band)->viewport(), Qt::LeftButton, {},
                              list->view(band)->visualRect(list->view(band)->currentIndex()).center());
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);
        const int row = list->currentVisibleRow();
        // Qt delivers Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
        QTest::keyClick(start, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), reached);
        // Had the view used Tab to walk through its cells, the current row could have changed; it
        // must be the one from before the key press.
        QCOMPARE(list->currentVisibleRow(), row);
    }

    // Enter in the search cell goes to the rows it left; Enter or a double click on a row
    // opens it where the list's window listens for that.
    void enterGoesFromSearchToRowsAndOpensThem() {
        QSignalSpy opened(grid.get(), &DataGrid::rowActivated);
        QApplication::setActiveWindow(grid.get());
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        QLineEdit *search = grid->searchEditor("UNVANI");
        search->setFocus();
        test::typeText(search, "ışık");
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(qobject_cast<QTableView *>(QApplication::focusWidget()));
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        // Enter only moves from the search cell to the first row it left. Nothing may be opened
        // yet, so the spy still counts 0.
        QCOMPARE(grid->currentVisibleRow(), 0);
        QCOMPARE(opened.size(), 0);
        // The search left two rows. Down goes to the second, "ismail ışık", and Enter there is the
        // first time that rowActivated is emitted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(db.dm->Tbl_RU->value("UNVANI").toString(), QString("ismail ışık"));
        QTableView *left = grid->view(GridBand::Left);
        const QRect first = left->visualRect(left->model()->index(0, db.dm->Tbl_RU->fieldIndex("ID")));
        // The double click lands on the left band and on the other row, so it has to make that row
        // current as well as open it. The spy then counts 2.
        QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(opened.size(), 2);
        QCOMPARE(db.dm->Tbl_RU->value("UNVANI").toString(), QString("İSMAİL IŞIK"));
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc
// output is included below because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
