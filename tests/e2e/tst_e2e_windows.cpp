// The real program from its login window: every window reached through the main window's
// own buttons and menus, left by its close box or Esc, and nothing of an abandoned edit
// left behind in the database.
#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "EntryWindow.h"
#include "Fb.h"
#include "Installation.h"
#include "MessageBox.h"
#include "ProgramDriver.h"
#include "PropertyGrid.h"
#include "RegistryWindow.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace lactora;
using test::kAlisPanel;
using test::kSatisPanel;
using test::ProgramDriver;
using ui::MessageBox;

namespace {
// everyWayInOpensItsWindow looks for this sentence among the boxes shown and fails when it is
// there, so a way in that leads only to this notice doesn't count. It is matched as a whole text,
// so it has to equal the box's text to the letter.
const QString kNotReady = QStringLiteral("Bu bölüm henüz hazır değil.");

// Carried as a data column by the tests on abandoned edits, so each of them runs once for each way
// of leaving.
enum class Way { CloseBox, Escape };

// Leaves a window as a person does without its buttons.
void leave(QDialog *w, Way way) {
    // close() sends a close event, as the box in the title bar does, while Escape arrives as a key
    // press. The two take different paths into the dialog, so passing one says nothing about the
    // other.
    if (way == Way::CloseBox) {
        w->close();
    } else {
        // The key goes to the child that holds the focus, as a real key press would, so an open
        // field editor gets it first. A window in which no child has taken the focus returns null
        // here, and the key then goes to the window itself.
        QWidget *focus = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(focus, Qt::Key_Escape);
    }
}

// Enter until the property grid's focused row has that caption.
bool walkTo(ui::PropertyGrid *grid, const QString &caption) {
    // The caption is compared before each Enter, so a grid already on the wanted row gets no key
    // press. The limit of 30 ends the walk when no row has that caption.
    for (int i = 0; i < 30 && grid->caption(grid->focusedRow()) != caption; ++i)
        test::pressKey(Qt::Key_Return);
    // Compared once more because the loop may also have ended at its limit: if the thirtieth Enter
    // reaches the row, i is 30, the loop stops without looking at the caption, and only this line
    // finds the match.
    return grid->caption(grid->focusedRow()) == caption;
}
} // namespace

// addColumn<Way> and QFETCH need the type known to Qt's meta-type system. The macro specialises a
// Qt template, so it stands after the enum and outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class TestEndToEndWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    // The one main window that all tests share, set by initTestCase and null until then. Since the
    // run is shared, rows stored by one test are still there for the next, which is why the tests
    // compare counts taken before and after instead of fixed numbers.
    TFRMANAFORM *main = nullptr;

    // Opens a window through a button (and the item of its menu), runs `act` in it.
    // Returns the class of the window that opened, empty when none did.
    QString open(const QString &button, const QString &panel, const QString &item,
                 const std::function<void(QDialog *)> &act) {
        QString opened;
        // Registered before the click, so that it is waiting when the window appears. The class
        // name is taken before `act` runs, because `act` may close the window.
        driver->onNextWindow([&](QDialog *w) {
            opened = ProgramDriver::className(w);
            act(w);
        });
        QPushButton *b = driver->button(button, panel);
        // The text names the button and equals no window class, so the check in
        // everyWayInOpensItsWindow fails and prints which button was missing.
        if (!b)
            return QStringLiteral("(no button %1)").arg(button);
        // An empty item means that the button itself opens the window; otherwise the button has a
        // menu and the item is chosen from it.
        if (item.isEmpty())
            driver->click(b);
        else
            driver->choose(b, item);
        // A window that never opened: its poll gives up on its own.
        QTest::qWait(20);
        return opened;
    }
    // Counts rows of the company's database. Call commitWhatIsPending() first where a leftover of
    // the edit transaction should show up in the result.
    int count(const QString &table) { return driver->companyScalar("select count(*) from " + table).toInt(); }
    // What "the next unrelated Tamam" or the end of the program would make permanent.
    void commitWhatIsPending() { main->context().dm->Transaction1.commitRetaining(); }

private slots:
    // Starts one program run for all the tests. The registry rows are added before start(), so the
    // program finds them from its beginning. When a check in here fails, QtTest runs none of the
    // test functions.
    void initTestCase() {
        test::answerBoxes(QMessageBox::No);
        driver = std::make_unique<ProgramDriver>();
        // A second user and a second company: the lists must show every row.
        driver->withRegistry([](fb::Connection &c) {
            installation::addUser(c, "AYŞE", "Şifre2", "Ayşe Yılmaz");
            installation::addCompany(c, "IKINCI", "İkinci Süt Ltd.", "IKINCI");
        });
        main = driver->start();
        QVERIFY(main);
        QCOMPARE(ProgramDriver::className(main), QString("TFRMANAFORM"));
        // The demo opens on work, whatever the day: the first producer of the first village
        // has a purchase and a sale or payment on the day the demo was made, which is in the
        // month the window shows (its first day included).
        QVERIFY(!main->accountTitle()->text().isEmpty());
        QVERIFY(main->alisGrid()->visibleRowCount() > 0);
        QVERIFY(main->satisGrid()->visibleRowCount() > 0);
        // The expected day comes from clock::today(), the program's own clock: on 17 March it is 1
        // March.
        QCOMPARE(main->tarih1()->date(), QDate(clock::today().year(), clock::today().month(), 1));
        // The "Değiştir" rows of everyWayInOpensItsWindow open an existing movement in each of the
        // two panels, so an account that has such movements must be selected before the tests run.
        QVERIFY(driver->selectBusyAccount());
    }
    void cleanupTestCase() {
        // Closing the main window asks the exit question. With the No that init() sets before each
        // test the window would stay open, so the answer is changed before close(). `main` is
        // still null when start() failed.
        test::answerBoxes(QMessageBox::Yes);
        if (main)
            main->close();
        driver.reset();
    }
    // QtTest calls this before each data row as well as before each plain test, so no test depends
    // on the answer an earlier one left set.
    void init() { test::answerBoxes(QMessageBox::No); }

    // Two buttons carry the text "Ekle", and the panel column tells them apart; the other buttons
    // are looked up with an empty panel.
    void menusHoldTheirItems_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Tanımlar")
            << "Tanımlar"
            << ""
            << QStringList{
                   "Mevki Tanımla",         "Ürün Tanımla",        "Özel Fiyat", "Kalite Fiyat Kuralları",
                   "Excel'den Hesap Aktar", "Kullanıcı Tanımları", "Şirketim",   "Değişiklik Geçmişi"};
        QTest::newRow("Ekle alış") << "Ekle" << kAlisPanel << QStringList{"Tekli Alış",
                                                                          "Toplu Alış",
                                                                          "Tahsilat",
                                                                          "Laboratuvar Sonuçları",
                                                                          "Analizörden Ölçüm Aktar",
                                                                          "Kalite Farkı"};
        QTest::newRow("Ekle satış") << "Ekle" << kSatisPanel << QStringList{"Satış", "Ödeme", "Toplu Ödeme"};
        QTest::newRow("Yazdır") << "Yazdır"
                                << ""
                                << QStringList{"Genel Durum Raporu",
                                               "Hesap Ekstresi",
                                               "Hesap Listesi",
                                               "Bakiye Listesi",
                                               "Alış Toplam",
                                               "Satış Toplam",
                                               "Aylık Alış Toplam : Hesaba Göre",
                                               "Aylık Alış Toplam : Ürünlere Göre",
                                               "Aylık Satış Toplam : Ürünlere Göre",
                                               "Aylık Kalite Raporu",
                                               "Çıktı Tasarla : Genel Durum Raporu",
                                               "e-Müstahsil Makbuzları"};
    }
    void menusHoldTheirItems() {
        QFETCH(QString, button);
        QFETCH(QString, panel);
        QFETCH(QStringList, items);
        // The lists are compared whole and in order, so a missing, an added or a moved item fails.
        // A new menu item has to be entered in the data above at its place in the menu.
        QCOMPARE(ProgramDriver::itemTexts(driver->button(button, panel)), items);
    }

    // Every button and menu item opens its window; the close box leaves it.
    void everyWayInOpensItsWindow_data() {
        // An empty `item` stands for a button without a menu. `window` may hold several class
        // names separated by '|', for buttons whose window depends on the data.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        auto row = [](const char *name, const QString &button, const QString &panel, const QString &item,
                      const QString &window, const QString &caption) {
            QTest::newRow(name) << button << panel << item << window << caption;
        };
        row("Mevki Tanımla", "Tanımlar", "", "Mevki Tanımla", "TFrm_Cari_Grup", "Mevki - İşlemler");
        row("Ürün Tanımla", "Tanımlar", "", "Ürün Tanımla", "TFrm_Stok_Karti", "Ürün Tanımları");
        row("Özel Fiyat", "Tanımlar", "", "Özel Fiyat", "TFrm_Ozel_Fiyat", "Özel Fiyat");
        row("Kalite Fiyat Kuralları", "Tanımlar", "", "Kalite Fiyat Kuralları", "TFrm_Kalite_Kurallari",
            "Kalite Fiyat Kuralları");
        row("Excel'den Hesap Aktar", "Tanımlar", "", "Excel'den Hesap Aktar", "ProducerImportWindow",
            "Excel'den Hesap Aktar");
        row("Kullanıcı Tanımları", "Tanımlar", "", "Kullanıcı Tanımları", "TFrm_Kullanici",
            "Kullanıcı Bilgisi");
        row("Şirketim", "Tanımlar", "", "Şirketim", "TFrm_Firma_Tanimlari", "Firma Bilgisi");
        row("Tekli Alış", "Ekle", kAlisPanel, "Tekli Alış", "TFrm_Alis", "Kayıt Bilgileri");
        row("Tahsilat", "Ekle", kAlisPanel, "Tahsilat", "TFrm_Tahsilat", "Kayıt Bilgileri");
        row("Satış", "Ekle", kSatisPanel, "Satış", "TFrm_Satis", "Kayıt Bilgileri");
        row("Ödeme", "Ekle", kSatisPanel, "Ödeme", "TFrm_Odeme", "Kayıt Bilgileri");
        row("Toplu Alış", "Ekle", kAlisPanel, "Toplu Alış", "TFrm_Toplu_Alis", "Toplu Alış İşlemleri");
        row("Laboratuvar Sonuçları", "Ekle", kAlisPanel, "Laboratuvar Sonuçları", "TFrm_Kalite_Lab",
            "Laboratuvar Sonuçları");
        row("Analizörden Ölçüm Aktar", "Ekle", kAlisPanel, "Analizörden Ölçüm Aktar", "TFrm_Olcum_Aktar",
            "Analizörden Ölçüm Aktar");
        row("Kalite Farkı", "Ekle", kAlisPanel, "Kalite Farkı", "TFrm_Kalite_Farki", "Kalite Farkı");
        row("Toplu Ödeme", "Ekle", kSatisPanel, "Toplu Ödeme", "TFrm_Toplu_Odeme", "Toplu Ödeme İşlemleri");
        row("Ayarlar", "Ayarlar", "", "", "TFrm_Tanimlar", "Tanımlar");
        row("Hakkında", "Hakkında", "", "", "TFRMHAKKINDA", "Hakkında");
        row("Hesap Ekle", "Hesap Ekle", "", "", "TFrm_Cari_Kart", "Cari Hesap Kartı");
        row("Hesap Değiştir", "Hesap Değiştir", "", "", "TFrm_Cari_Kart", "Cari Hesap Kartı");
        // "Değiştir" opens the window of the focused movement's kind.
        row("Alış Değiştir", "Değiştir", kAlisPanel, "", "TFrm_Alis|TFrm_Tahsilat", "Kayıt Bilgileri");
        // A focused sale opens the first of these classes and a focused payment the second; either
        // one passes.
        row("Satış Değiştir", "Değiştir", kSatisPanel, "", "TFrm_Satis|TFrm_Odeme", "Kayıt Bilgileri");
        row("Toplamlar", "Toplamlar", "", "", "TFrm_Toplam", "Toplamlar");
        row("Genel Durum Raporu", "Yazdır", "", "Genel Durum Raporu", "PreviewDialog", "Önizleme");
        row("Hesap Ekstresi", "Yazdır", "", "Hesap Ekstresi", "PreviewDialog", "Önizleme");
        row("Grafikler", "Grafikler", "", "", "TFrm_Grafikler", "Grafikler");
        // The text serves both as the name of the data row and as the menu item. These four items
        // share one filter window, so class and caption are the same for all of them.
        for (const char *list : {"Hesap Listesi", "Bakiye Listesi", "Alış Toplam", "Satış Toplam"})
            row(list, "Yazdır", "", list, "TFrm_Rapor_Filtre", "Sorgulama");
        for (const char *monthly : {"Aylık Alış Toplam : Hesaba Göre", "Aylık Alış Toplam : Ürünlere Göre",
                                    "Aylık Satış Toplam : Ürünlere Göre"})
            row(monthly, "Yazdır", "", monthly, "TFrm_Rapor_Filtre1", "Sorgulama");
        row("Aylık Kalite Raporu", "Yazdır", "", "Aylık Kalite Raporu", "TFrm_Kalite_Raporu", "Sorgulama");
        row("e-Müstahsil Makbuzları", "Yazdır", "", "e-Müstahsil Makbuzları", "TFrm_Mustahsil_Makbuzlari",
            "e-Müstahsil Makbuzları");
    }
    // Opens the window, closes it from inside the callback, and then shows that the visit left no
    // trace: no modal window, no notice, and no row added to or removed from the listed tables
    // after a commit.
    void everyWayInOpensItsWindow() {
        QFETCH(QString, button);
        QFETCH(QString, panel);
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        const QStringList tables = {"ALIS", "SATIS", "CARI_KART", "MEVKI", "STOK_KART", "OZEL_FIYAT"};
        QList<int> before;
        for (const QString &t : tables)
            before << count(t);
        QString title;
        bool closed = false;
        const QString opened = open(button, panel, item, [&](QDialog *w) {
            // Read while the window is open, since it may no longer exist once open() has
            // returned. The checks on these values follow outside the callback.
            title = w->windowTitle();
            w->close();
            // A window that refuses to close, or asks first and gets the answer No, is still
            // visible here.
            closed = !w->isVisible();
        });
        // "TFrm_Alis|TFrm_Tahsilat" splits into two names and `opened` must equal one of them in
        // full. When no window opened, `opened` is empty and matches none.
        QVERIFY2(window.split('|').contains(opened), qPrintable(opened));
        QCOMPARE(title, caption);
        QVERIFY(closed);
        QVERIFY(!test::shownTexts().contains(kNotReady));
        // A modal window left open would block the clicks of the rows that follow.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Committing comes before counting: a row that the closed window left in the edit
        // transaction becomes permanent here and shows in the counts below.
        commitWhatIsPending();
        for (int i = 0; i < tables.size(); ++i)
            QCOMPARE(count(tables[i]), before[i]);
    }

    // A value typed into a new movement, then the window left without "İ&ptal": the
    // movement is gone, even once the edit transaction is committed by something else.
    void abandonedMovementLeavesNothing_data() {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<Way>("way");
        // Four windows times two ways of leaving give eight rows. Purchases and sales are typed by
        // quantity, collections and payments by amount.
        for (const auto &[way, name] :
             {std::pair{Way::CloseBox, "close box"}, std::pair{Way::Escape, "Esc"}}) {
            QTest::addRow("Tekli Alış, %s", name) << kAlisPanel << "Tekli Alış"
                                                  << "Miktar"
                                                  << "ALIS" << way;
            // A collection is stored in ALIS beside the purchases, and a payment in SATIS beside
            // the sales, so `table` follows the panel and not the kind of movement.
            QTest::addRow("Tahsilat, %s", name) << kAlisPanel << "Tahsilat"
                                                << "Tutar"
                                                << "ALIS" << way;
            QTest::addRow("Satış, %s", name) << kSatisPanel << "Satış"
                                             << "Miktar"
                                             << "SATIS" << way;
            QTest::addRow("Ödeme, %s", name) << kSatisPanel << "Ödeme"
                                             << "Tutar"
                                             << "SATIS" << way;
        }
    }
    void abandonedMovementLeavesNothing() {
        QFETCH(QString, panel);
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(Way, way);
        const int before = count(table);
        // `typed` proves that the number reached the grid. Without it, a walk that missed the
        // field would leave nothing to abandon, and the checks on the database would pass for no
        // reason.
        bool typed = false;
        bool closed = false;
        open("Ekle", panel, item, [&](QDialog *w) {
            // The cast gives null for another kind of window. Returning early leaves both flags
            // false, so the test fails at its first check.
            auto *entry = qobject_cast<EntryWindow *>(w);
            if (!entry || !walkTo(entry->grid(), field))
                return;
            test::typeKeys("999");
            // Enter ends the edit of the field, so the value is in the grid before displayText()
            // is read and before the window is left.
            test::pressKey(Qt::Key_Return);
            // walkTo() finds a row by its caption, rowOf() by its column name, hence the step from
            // "Miktar" to MIKTAR and from "Tutar" to TUTAR. Only the start is compared, because
            // the display may add decimals to the 999.
            typed = entry->grid()
                        ->displayText(entry->grid()->rowOf(field == "Miktar" ? "MIKTAR" : "TUTAR"))
                        .startsWith("999");
            leave(w, way);
            closed = !w->isVisible();
        });
        QVERIFY(typed);
        QVERIFY(closed);
        commitWhatIsPending();
        QCOMPARE(count(table), before);
        // The count alone would miss a 999 written over an existing movement, so the value is
        // looked for in both columns.
        QCOMPARE(driver
                     ->companyScalar(
                         QString("select count(*) from %1 where MIKTAR = 999 or TUTAR = 999").arg(table))
                     .toInt(),
                 0);
    }

    // The case as it was seen: 999 typed, the window closed with its close box, another
    // purchase confirmed with "&Tamam": only the confirmed purchase is stored.
    void nextConfirmDoesNotStoreTheAbandonedEdit() {
        const int before = count("ALIS");
        open("Ekle", kAlisPanel, "Tekli Alış", [&](QDialog *w) {
            auto *entry = qobject_cast<EntryWindow *>(w);
            QVERIFY(entry && walkTo(entry->grid(), "Miktar"));
            test::typeKeys("999");
            test::pressKey(Qt::Key_Return);
            w->close();
        });
        // The second window opens in the same program run, so its confirmation meets whatever the
        // first one may have left in the edit transaction.
        open("Ekle", kAlisPanel, "Tekli Alış", [&](QDialog *w) {
            auto *entry = qobject_cast<EntryWindow *>(w);
            QVERIFY(entry && walkTo(entry->grid(), "Miktar"));
            test::typeKeys("12");
            test::pressKey(Qt::Key_Return);
            QTest::mouseClick(entry->okButton(), Qt::LeftButton);
        });
        // Exactly one more row: the abandoned 999 would make it two, and a confirmation that
        // stored nothing would make it none. The last check also relies on no earlier purchase
        // having the quantity 12.
        QCOMPARE(count("ALIS"), before + 1);
        QCOMPARE(driver->companyScalar("select count(*) from ALIS where MIKTAR = 999").toInt(), 0);
        QCOMPARE(driver->companyScalar("select count(*) from ALIS where MIKTAR = 12").toInt(), 1);
    }

    // Master data typed and then left by the close box or Esc is not stored.
    void abandonedAccountLeavesNothing_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("close box") << Way::CloseBox;
        QTest::newRow("Esc") << Way::Escape;
    }
    void abandonedAccountLeavesNothing() {
        QFETCH(Way, way);
        const int before = count("CARI_KART");
        bool closed = false;
        open("Hesap Ekle", "", "", [&](QDialog *w) {
            // The grid is looked up by type among the window's children, which gives null when
            // there is none, so it is checked before walkTo() uses it.
            auto *grid = w->findChild<ui::PropertyGrid *>();
            QVERIFY(grid && walkTo(grid, "Ünvanı/Adı"));
            test::typeKeys("TERK EDİLEN");
            test::pressKey(Qt::Key_Return);
            leave(w, way);
            closed = !w->isVisible();
        });
        QVERIFY(closed);
        commitWhatIsPending();
        QCOMPARE(count("CARI_KART"), before);
    }

    // Lists show every row, whatever columns they show and with or without footers.
    void listsShowEveryRow_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("table");
        QTest::newRow("users") << "Kullanıcı Tanımları"
                               << "KULLANICI";
        QTest::newRow("companies") << "Şirketim"
                                   << "FIRMA_TANIM";
    }
    // Compares three numbers for the same list: the rows in the registry table, the rows in the
    // grid's model, and the rows the grid actually shows.
    void listsShowEveryRow() {
        QFETCH(QString, item);
        QFETCH(QString, table);
        const int rows = driver->registryScalar("select count(*) from " + table).toInt();
        // With a single row, a list that shows only its first row would pass too.
        QVERIFY(rows >= 2);
        // Starts at a number that no list can show, so the test fails when the window never opens.
        int shown = -1;
        open("Tanımlar", "", item, [&](QDialog *w) {
            auto *list = static_cast<RegistryWindow *>(w)->list();
            // Retried until it holds or the time runs out, since the list may fill after the
            // window appears. The visible rows are read only once the model is complete.
            QTRY_COMPARE(list->view(ui::GridBand::Middle)->model()->rowCount(), rows);
            shown = list->visibleRowCount();
            w->close();
        });
        QCOMPARE(shown, rows);
    }

    // Alt+F4 and the close box of the main window ask the exit question; No keeps it.
    void closingTheMainWindowAsks() {
        test::answerBoxes(QMessageBox::No);
        main->close();
        // The whole list is compared, so a second question, or none, fails as well. The window
        // must then still be visible, because No was the answer.
        QCOMPARE(test::shownTexts(), QStringList{"Programdan çıkmak istiyor musunuz?"});
        QVERIFY(main->isVisible());
        QCOMPARE(MessageBox::shown().first().title, QString("Uyarı"));
    }
};

// Creates the QApplication that widgets need. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestEndToEndWindows)
#include "tst_e2e_windows.moc"
