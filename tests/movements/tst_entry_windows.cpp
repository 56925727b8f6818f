// The four entry windows reached from the main window's movement panels, typed into
// through the keyboard, against a real company database.
#include "AppContext.h"
#include "Clock.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "EntryWindow.h"
#include "Fb.h"
#include "LookupComboBox.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Toplam.h"
#include "TestInstallation.h"
#include "WindowTest.h"
#include "reportengine/PreviewDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

using namespace lactora;
using ui::MessageBox;

namespace {
// Read once at program start, so the rows inserted by hand, the pinned clock and the expected
// dates agree even if the real day changes during the run.
const QDate kToday = QDate::currentDate();

// Gives an ISO date with its quotes, such as '2027-01-01', ready to be joined into SQL text.
QString sqlDate(const QDate &d) {
    return QStringLiteral("'%1'").arg(d.toString(Qt::ISODate));
}
} // namespace

// Plays a user at the main window: an action opens a modal entry window, keys fill its grid, and a
// button ends it. `run()` is the centre of it, because the modal loop blocks the test and the
// typing has to happen from a timer inside that loop. The installation, reports and main window
// live for the whole run; `init()` selects an account and `cleanup()` empties the movements.
// Results are often copied into locals while the window is open and compared after it has gone,
// when its datasets are closed.
class TestEntryWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // Built on the data module of `inst`, so it has to be destroyed before it.
    std::unique_ptr<TFrm_DataModule_Rapor> rapor;
    // Declared after the objects its context points to, so it is the first of them to go.
    std::unique_ptr<TFRMANAFORM> main;
    QTemporaryDir out;

    TFrm_DataModule &dm() { return inst->dm(); }

    // A second desktop on the same company: data modules of its own (another attachment
    // to the database) and its own main window.
    struct OtherDesk {
        // The order of members matters: `context` points to `dm` and `rapor`, and `main` is built
        // from `context`. Destruction runs the other way, so the window goes first and the data
        // module last.
        TFrm_DataModule dm;
        AppContext context;
        std::unique_ptr<TFrm_DataModule_Rapor> rapor;
        std::unique_ptr<TFRMANAFORM> main;
    };
    // Starts from the first desktop's context, then points `dm` and `rapor` at the new modules.
    // Without that the second window would work through the first desktop's connection, and the
    // two could never conflict.
    std::unique_ptr<OtherDesk> openOtherDesk() {
        auto desk = std::make_unique<OtherDesk>();
        desk->context = inst->context();
        desk->dm.openCompany(desk->context.database, "DEMO");
        desk->context.dm = &desk->dm;
        desk->rapor = std::make_unique<TFrm_DataModule_Rapor>(desk->dm, inst->programDir());
        desk->context.rapor = desk->rapor.get();
        desk->main = std::make_unique<TFRMANAFORM>(desk->context);
        // The unique_ptr owns the window; with Qt deleting it on close as well, it would be
        // deleted twice.
        desk->main->setAttribute(Qt::WA_DeleteOnClose, false);
        desk->main->show();
        // QVERIFY returns without a value, which this function cannot do, so the check sits in a
        // lambda of its own.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(desk->main.get())); }();
        // The location comes first, because the account list holds the accounts of the current
        // location.
        desk->dm.Tbl_Mevki_Liste->locate("PR_ID", 1);
        desk->dm.Tbl_Cari_Liste->locate("ID", 1);
        return desk;
    }

    // Runs a main-window action; `act` gets the modal window it opens (or nothing) and
    // must close it. Returns the class of the window that opened, empty when none did.
    QString run(const QString &key, const std::function<void(EntryWindow *)> &act = {}) {
        return run(main.get(), key, act);
    }
    // The timer is set before the action starts. If the action opens a modal window, the timer
    // fires inside that window's event loop; `runAction()` returns when the window has closed.
    // Calls may be nested, since each takes the modal window that is on top at that moment.
    QString run(TFRMANAFORM *on, const QString &key, const std::function<void(EntryWindow *)> &act = {}) {
        QString opened;
        QTimer::singleShot(0, this, [&] {
            // Anything but an entry window, or no window at all, leaves `opened` empty and `act`
            // uncalled.
            auto *w = qobject_cast<EntryWindow *>(QApplication::activeModalWidget());
            if (!w)
                return;
            opened = w->objectName();
            // Makes the window the active one for Qt, so that its focus widget receives the keys.
            QApplication::setActiveWindow(w);
            if (act)
                act(w);
            // A window still open after `act`, because `act` just looked at it or a check returned
            // early, is cancelled here; otherwise the modal loop would not end.
            if (w->isVisible())
                w->btnIptalClick();
        });
        on->runAction(key);
        // When no window opened, the timer is still waiting. It has to fire now, while the locals
        // it refers to exist.
        QCoreApplication::processEvents();
        return opened;
    }

    // The editor that has the keyboard in the modal window on top.
    static QWidget *focused() { return QApplication::activeModalWidget()->focusWidget(); }
    // Key presses for each letter, Turkish ones included.
    static void keys(const QString &text) {
        // The focused widget is looked up again for each letter, since a key press can bring up
        // another editor.
        for (const QChar c : text) {
            // The limit is 128, not 256, so Ö, Ü and Ç are sent as text just like Ş and İ.
            // `keyClick()` takes a Latin-1 character and works out a key from it, which suits
            // plain ASCII.
            if (c.unicode() < 128)
                QTest::keyClick(focused(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // In these windows Enter does two things: it writes the value of the row and moves to the next
    // one.
    static void enter() { QTest::keyClick(focused(), Qt::Key_Return); }
    // Replaces the focused editor's text as a user does, and commits it with Enter.
    static void typeInto(const QString &text) {
        // Selecting everything first makes the new text replace the old. With an empty `text`
        // nothing would be typed over the selection, so a test that empties a field presses
        // Backspace itself.
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        keys(text);
        enter();
    }
    // Enter until the row of that caption is focused.
    static void walkTo(EntryWindow *w, const QString &caption) {
        // Twenty steps are the limit, so a caption that is not in the grid ends in a failed
        // comparison instead of an endless loop. The walk goes by Enter, so it commits the rows it
        // passes.
        for (int i = 0; i < 20 && w->grid()->caption(w->grid()->focusedRow()) != caption; ++i)
            enter();
        QCOMPARE(w->grid()->caption(w->grid()->focusedRow()), caption);
    }
    // The text as the grid formats it, including the space that follows some numbers, as in
    // "1.250,00 ".
    static QString shown(EntryWindow *w, const QString &field) {
        return w->grid()->displayText(w->grid()->rowOf(field));
    }

    // Prints the window's receipt and returns it as plain text, exported from the preview;
    // a PDF export of it goes to `pdfFile` when one is named.
    QString printReceipt(EntryWindow *w, const QString &pdfFile = {}, bool *pdf = nullptr) {
        // Works as `run()` does: the print button blocks in the preview's modal loop, and the
        // timer does the exporting from inside it. The text stays empty if no preview opens.
        QString text;
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<rpt::PreviewDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            // The preview lays its pages out as it shows them; export the whole report.
            QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
            // The PDF needs both arguments; `pdf` receives whether the export succeeded.
            if (!pdfFile.isEmpty() && pdf)
                *pdf = rapor->frxReport1.exportTo(rpt::ExportFormat::Pdf, out.filePath(pdfFile));
            // The same file serves each receipt and is read back at once.
            const QString txt = out.filePath("receipt.txt");
            rapor->frxReport1.exportTo(rpt::ExportFormat::Text, txt);
            QFile f(txt);
            f.open(QIODevice::ReadOnly);
            text = QString::fromUtf8(f.readAll());
            // Closes the preview, so that the click on the print button returns.
            preview->reject();
        });
        w->printButton()->click();
        return text;
    }

    // Both accounts of the fixture belong to location 1, and the account list follows the current
    // location, so the location is set first.
    void selectAccount(int id) {
        QVERIFY(dm().Tbl_Mevki_Liste->locate("PR_ID", 1));
        QVERIFY(dm().Tbl_Cari_Liste->locate("ID", id));
    }
    // Reads over the installation's own connection, so a purchase still open in the window is not
    // counted.
    int alisCount() { return inst->companyScalar("select count(*) from ALIS").toInt(); }
    int satisCount() { return inst->companyScalar("select count(*) from SATIS").toInt(); }

private slots:
    void initTestCase() {
        // Today at noon, so that no test crosses midnight unless it says so.
        clock::setNow(QDateTime(kToday, QTime(12, 0)));
        // Message boxes are answered by a handler, so none waits for a user. Tests that need
        // another answer set their own and put this one back.
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Ok; });
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, -1, 'Boşköy')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, ADRES_1, BAGKUR) "
                      "values (1, 1, 'HATİCE ŞAHİN', 'Çeşme Sk. 4', true)");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (2, 1, 'OSMAN ÖZTÜRK')");
        inst->company(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 12.5)");
        inst->company(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (2, 'SÜT YEMİ', 'KG', 400)");
        inst->company("insert into TANIMLAR (ID, BAGKUR, FON, STOPAJ, BORSA, SSDF, DIGER, MIKTAR_ONDALIK, "
                      "PARA_ONDALIK, ALIS_STOK_KART_ID, SATIS_STOK_KART_ID) "
                      "values (1, 2, 1, 2, 0.2, 0, 0, 2, 2, 1, 2)");
        // New keys start above 100, which keeps them clear of the keys from 1 to 81 that the tests
        // insert by hand.
        inst->company("set generator GEN_ALIS_ID to 100");
        inst->company("set generator GEN_SATIS_ID to 100");
        // Comes after the inserts, so the datasets open on a filled database.
        inst->openAll();
        rapor = std::make_unique<TFrm_DataModule_Rapor>(dm(), inst->programDir());
        // Set before the main window is made from this context.
        inst->context().rapor = rapor.get();
        // The name "x" is a placeholder: just the folder of the template path is used, and it must
        // exist before the copies below.
        QDir().mkpath(QFileInfo(rapor->templatePath("x")).absolutePath());
        for (const char *name :
             {"Alis_Fisi.fr3", "Satis_Fisi.fr3", "Tahsilat_Makbuzu.fr3", "Tediye_Makbuzu.fr3"})
            QFile::copy(QStringLiteral(LACTORA_SOURCE_DIR "/templates/") + name, rapor->templatePath(name));
        inst->firma().Tbl_Firmalar->open();
        main = std::make_unique<TFRMANAFORM>(inst->context());
        // The unique_ptr owns the main window, so closing it must not delete it.
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }

    // Puts the selection back on account 1, which a test may have moved; one of them ends up on a
    // location without accounts on the way.
    void init() {
        MessageBox::clearShown();
        selectAccount(1);
    }

    // Rows are deleted over the other connection, so the lists are queried again; otherwise the
    // next test would start with rows that no longer exist.
    void cleanup() {
        inst->company("delete from ALIS");
        inst->company("delete from SATIS");
        main->btnSorgulaClick();
    }

    // The typical purchase: quantity typed, the database's deductions shown before
    // "&Tamam", the row committed and listed.
    void purchaseShowsTheDatabaseFiguresWhileTyping() {
        QString genel, tutar, kesinti, product;
        bool invisibleBeforeTamam = false;
        QVariant id;
        // Typing and reading happen with the window open; what was read is compared once it has
        // closed.
        const QString opened = run("Tekli Alış", [&](EntryWindow *w) {
            QCOMPARE(w->windowTitle(), QString("Kayıt Bilgileri"));
            QCOMPARE(w->grid()->caption(w->grid()->focusedRow()), QString("Tarih"));
            product = shown(w, "STOK_KART_ID");
            walkTo(w, "Miktar");
            typeInto("100");
            // Enter went on to the next row after writing and re-reading.
            QCOMPARE(w->grid()->caption(w->grid()->focusedRow()), QString("Birim"));
            tutar = shown(w, "TUTAR");
            kesinti = shown(w, "KESINTI_TOPLAM");
            genel = shown(w, "GENEL_TOPLAM");
            // Kept here because the dataset is closed together with the window.
            id = dm().Tbl_Alis->value("ID");
            // The purchase has been written in the edit transaction, yet the other connection
            // still counts none.
            invisibleBeforeTamam = inst->companyScalar("select count(*) from ALIS").toInt() == 0;
            w->okButton()->click();
        });
        QCOMPARE(opened, QString("TFrm_Alis"));
        QCOMPARE(product, QString("İNEK SÜTÜ"));
        // 100 litres at 12,50 make 1.250,00. The rates of the definitions, 2 + 1 + 2 + 0.2, add up
        // to 5.2 percent, which is 65,00, and leave 1.185,00.
        QCOMPARE(tutar, QString("1.250,00 "));
        QCOMPARE(kesinti, QString("65,00"));
        QCOMPARE(genel, QString("1.185,00"));
        QVERIFY(invisibleBeforeTamam);
        // The key comes from the generator, which was set to 100.
        QVERIFY(id.toInt() > 100);
        QCOMPARE(inst->companyScalar(QString("select GENEL_TOPLAM from ALIS where ID = %1 and ISLEM = 1 and "
                                             "CARI_KART_ID = 1 and STOK_KART_ID = 1 and TARIH = %2")
                                         .arg(id.toInt())
                                         .arg(sqlDate(kToday)))
                     .toString(),
                 QString("1185.00"));
        // The confirm has refreshed the list by itself; no query button was pressed.
        QVERIFY(dm().Tbl_Alis_Liste->locate("ID", id));
        // The window has to close the datasets it worked with.
        QVERIFY(!dm().Tbl_Alis->isOpen());
        QVERIFY(!dm().Tbl_Stok_lkp->isOpen());
    }

    // A quantity whose amount the database cannot hold: the Turkish message with the
    // engine's text behind it, the stored figures shown again, and nothing of it written.
    void refusedQuantityLeavesTheStoredValues() {
        // A purchase with good figures is written first, so there are stored values to fall back
        // on when the second quantity is refused.
        QString message, details, afterMiktar, afterTutar, editorText, focusedAfter, movedOnTo;
        Dataset::State state = Dataset::State::Inactive;
        int boxesAfterRetry = -1;
        QVariant id;
        run("Tekli Alış", [&](EntryWindow *w) {
            walkTo(w, "Miktar");
            typeInto("100");
            // Enter had moved on to "Birim"; Up goes back to the quantity.
            QTest::keyClick(focused(), Qt::Key_Up);
            QCOMPARE(w->grid()->caption(w->grid()->focusedRow()), QString("Miktar"));
            // Times 12,50 this is about 1.25 × 10^15, more than the amount can hold. The error
            // comes from the database's calculation, not from the editor.
            typeInto("99999999999999");
            // With no box, or with several, the strings stay empty and the comparison below fails.
            if (MessageBox::shown().size() == 1) {
                message = MessageBox::shown().first().text;
                details = MessageBox::shown().first().details;
            }
            focusedAfter = w->grid()->caption(w->grid()->focusedRow());
            afterMiktar = shown(w, "MIKTAR");
            afterTutar = shown(w, "TUTAR");
            // The editor must be put back as well as the cell. It holds the plain number, without
            // the trailing space of the display.
            if (auto *line = qobject_cast<QLineEdit *>(focused()))
                editorText = line->text();
            // Browse means that the refused change is no longer pending in the dataset.
            state = dm().Tbl_Alis->state();
            id = dm().Tbl_Alis->value("ID");
            // The next step goes on as if nothing had been typed.
            enter();
            movedOnTo = w->grid()->caption(w->grid()->focusedRow());
            w->okButton()->click();
            // Still one box after the next Enter and "&Tamam": the refused number was not sent
            // again.
            boxesAfterRetry = int(MessageBox::shown().size());
        });
        QCOMPARE(
            message,
            QString("Sayı çok büyük: girilen değer ya da ondan hesaplanan tutar veri tabanına sığmıyor."));
        QVERIFY2(details.contains("LINE_AMOUNT"), qPrintable(details));
        QCOMPARE(focusedAfter, QString("Miktar"));
        QCOMPARE(afterMiktar, QString("100,00 "));
        QCOMPARE(editorText, QString("100,00"));
        QCOMPARE(afterTutar, QString("1.250,00 "));
        QCOMPARE(state, Dataset::State::Browse);
        QCOMPARE(movedOnTo, QString("Birim"));
        QCOMPARE(boxesAfterRetry, 1);
        QCOMPARE(
            inst->companyScalar(
                    QString("select MIKTAR || ' ' || GENEL_TOPLAM from ALIS where ID = %1").arg(id.toInt()))
                .toString(),
            QString("100.0000 1185.00"));
    }

    // The second window gets a higher key although the first purchase was dropped, since a
    // generator does not take keys back. The test asks for higher, not for the next number.
    void abandonedPurchaseLeavesNoRowAndItsKeyUnused() {
        QVariant first;
        run("Tekli Alış", [&](EntryWindow *w) {
            // The new row has its key as soon as the window opens, before anything is typed.
            first = dm().Tbl_Alis->value("ID");
            walkTo(w, "Miktar");
            typeInto("5");
            w->cancelButton()->click();
        });
        QCOMPARE(alisCount(), 0);
        QVERIFY(dm().Tbl_Alis_Liste->isEmpty());
        QVariant second;
        run("Tekli Alış", [&](EntryWindow *w) {
            second = dm().Tbl_Alis->value("ID");
            w->cancelButton()->click();
        });
        QVERIFY(second.toInt() > first.toInt());
        QCOMPARE(alisCount(), 0);
    }

    void rowDatedOutsideTheRangeIsStoredButNotListed() {
        // One day before the start of the main window's range, the nearest date that falls outside
        // it.
        const QDate outside = main->tarih1()->date().addDays(-1);
        run("Tekli Alış", [&](EntryWindow *w) {
            // Home puts the cursor at the start of the date; then the digits are typed without
            // dots.
            QTest::keyClick(focused(), Qt::Key_Home);
            QTest::keyClicks(focused(), outside.toString("ddMMyyyy"));
            enter();
            walkTo(w, "Miktar");
            keys("5");
            enter();
            w->okButton()->click();
        });
        QCOMPARE(inst->companyScalar("select count(*) from ALIS where TARIH = " + sqlDate(outside)).toInt(),
                 1);
        // The database has the row, but the list keeps to its range and stays empty.
        QVERIFY(dm().Tbl_Alis_Liste->isEmpty());
    }

    // The list is refreshed by the confirm, and the refresh must find its way back to the row with
    // ID 1. It is neither the new row nor the one inserted last.
    void confirmKeepsTheListOnTheRowThatWasCurrent() {
        inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (1, 2, " +
                      sqlDate(kToday) + ", 1, 10)");
        inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (2, 2, " +
                      sqlDate(kToday) + ", 1, 20)");
        // The two rows came in over the other connection, so the list has to be queried before it
        // can show them.
        main->btnSorgulaClick();
        QVERIFY(dm().Tbl_Alis_Liste->locate("ID", 1));
        run("Tahsilat", [&](EntryWindow *w) {
            walkTo(w, "Tutar");
            typeInto("300");
            w->okButton()->click();
        });
        QCOMPARE(dm().Tbl_Alis_Liste->rowCount(), 3);
        QCOMPARE(dm().Tbl_Alis_Liste->value("ID").toInt(), 1);
    }

    // Collections and payments: the amount typed is stored as it is, with no product.
    void moneyMovementsStoreTheTypedAmount_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("check");
        QTest::newRow("collection") << "Tahsilat"
                                    << "TFrm_Tahsilat"
                                    << "select count(*) from ALIS where ISLEM = 2 and TUTAR = 1500 and "
                                       "GENEL_TOPLAM = 1500 and STOK_KART_ID is null and ACIKLAMA = 'PEŞİN'";
        QTest::newRow("payment") << "Ödeme"
                                 << "TFrm_Odeme"
                                 << "select count(*) from SATIS where ISLEM = 2 and TUTAR = 1500 and "
                                    "STOK_KART_ID is null and ACIKLAMA = 'PEŞİN'";
    }
    void moneyMovementsStoreTheTypedAmount() {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(QString, check);
        const QString opened = run(action, [&](EntryWindow *w) {
            // -1 means that the grid has no row for the field; these windows do not offer a
            // product.
            QCOMPARE(w->grid()->rowOf("STOK_KART_ID"), -1);
            walkTo(w, "Açıklama");
            keys("PEŞİN");
            enter();
            QCOMPARE(w->grid()->caption(w->grid()->focusedRow()), QString("Tutar"));
            typeInto("1500");
            w->okButton()->click();
        });
        QCOMPARE(opened, window);
        QCOMPARE(inst->companyScalar(check).toInt(), 1);
    }

    void saleAmountCannotBeFocused() {
        // The captions are noted on the way, ten of them. The first seven are the rows in order,
        // and the rest show that the walk never reached "Tutar".
        QStringList walked;
        QString tutar, product;
        run("Satış", [&](EntryWindow *w) {
            product = shown(w, "STOK_KART_ID");
            for (int i = 0; i < 10; ++i) {
                walked << w->grid()->caption(w->grid()->focusedRow());
                // `typeInto()` presses Enter itself, so the loop skips its own; a second Enter
                // would pass over "Birim".
                if (walked.last() == "Miktar") {
                    typeInto("2");
                    continue;
                }
                enter();
            }
            // Up from "Notlar" skips the amount too.
            QTest::keyClick(focused(), Qt::Key_Up);
            walked << w->grid()->caption(w->grid()->focusedRow());
            tutar = shown(w, "TUTAR");
            w->okButton()->click();
        });
        QCOMPARE(product, QString("SÜT YEMİ"));
        QCOMPARE(walked.mid(0, 7),
                 QStringList({"Tarih", "Evrak No", "Ürün Adı", "Miktar", "Birim", "Fiyat", "Notlar"}));
        QCOMPARE(walked.last(), QString("Fiyat"));
        QVERIFY(!walked.contains("Tutar"));
        // 2 kilos at 400 make 800,00, worked out although the amount cannot be typed into.
        QCOMPARE(tutar, QString("800,00 "));
        QCOMPARE(
            inst->companyScalar("select TUTAR from SATIS where ISLEM = 1 and STOK_KART_ID = 2").toString(),
            QString("800.00"));
        QCOMPARE(dm().Tbl_Satis_Liste->rowCount(), 1);
    }

    // "Değiştir" opens the window of the row's kind, and nothing for another kind.
    void changeOpensTheWindowOfTheKind_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("islem");
        QTest::addColumn<QString>("window");
        QTest::newRow("purchase") << "ALIS" << 1 << "TFrm_Alis";
        QTest::newRow("collection") << "ALIS" << 2 << "TFrm_Tahsilat";
        QTest::newRow("other purchase-side") << "ALIS" << 3 << "";
        QTest::newRow("sale") << "SATIS" << 1 << "TFrm_Satis";
        QTest::newRow("payment") << "SATIS" << 2 << "TFrm_Odeme";
        QTest::newRow("other sale-side") << "SATIS" << 7 << "";
    }
    void changeOpensTheWindowOfTheKind() {
        QFETCH(QString, table);
        QFETCH(int, islem);
        QFETCH(QString, window);
        inst->company(QString("insert into %1 (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, EVRAK_NO) values "
                              "(50, %2, %3, 1, 75, 'E-50')")
                          .arg(table)
                          .arg(islem)
                          .arg(sqlDate(kToday)));
        main->btnSorgulaClick();
        QString evrak;
        // The callback just reads the document number; `run()` then cancels the window. For the
        // other kinds it is never called and `evrak` stays empty.
        const QString opened = run(table == "ALIS" ? "BtnAlisDegistir" : "BtnSatisDegistir",
                                   [&](EntryWindow *w) { evrak = shown(w, "EVRAK_NO"); });
        QCOMPARE(opened, window);
        if (!window.isEmpty())
            QCOMPARE(evrak, QString("E-50"));
        // An unknown kind is passed over without a message.
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // A change abandoned is back at its committed values; the figures followed the price.
    void changedPriceRecomputesAndAbandonRestores() {
        inst->company(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (60, 1, " +
            sqlDate(kToday) + ", 1, 1, 10)");
        main->btnSorgulaClick();
        QString before, after;
        run("BtnAlisDegistir", [&](EntryWindow *w) {
            before = shown(w, "GENEL_TOPLAM");
            walkTo(w, "Fiyat");
            typeInto("20");
            after = shown(w, "GENEL_TOPLAM");
            w->cancelButton()->click();
        });
        QCOMPARE(before, QString("118,50"));
        QCOMPARE(after, QString("189,60"));
        QCOMPARE(inst->companyScalar("select GENEL_TOPLAM from ALIS where ID = 60").toString(),
                 QString("118.50"));
    }

    // Two desktops change the same purchase through their windows. A change of another
    // field survives the other's confirmation; the same field changed meanwhile is said,
    // and the user chooses between the stored value and their own; a purchase being
    // changed on the other desktop refuses the change in Turkish and the window stays usable.
    void purchaseChangedOnTwoDesktops_data() {
        QTest::addColumn<QString>("aCaption");
        QTest::addColumn<QString>("aTyped");
        QTest::addColumn<bool>("aConfirmsFirst");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("bShows");
        QTest::addColumn<QString>("stored");
        // Built by the same function that composes the question for the window, so its closing
        // words are not repeated here.
        const QString question = MessageBox::writeOverQuestion(
            "Bu kayıt, siz açtıktan sonra başka bir kullanıcı tarafından değiştirilmiş. Kaydın şimdiki hali "
            "gösteriliyor; değişikliğinizi yeniden yapabilirsiniz.");
        // A sets the price to 20 and B the quantity to 3. Both changes survive, 3 × 20 = 60, and
        // no question is asked.
        QTest::newRow("other field") << "Fiyat"
                                     << "20" << true << int(QMessageBox::No) << QStringList() << "3,00 "
                                     << "3.0000 20.000000 60.00";
        // Answered No, A's 7 litres stay: 7 × 12,50 = 87,50.
        QTest::newRow("same field, stored value kept")
            << "Miktar"
            << "7" << true << int(QMessageBox::No) << QStringList{question} << "7,00 "
            << "7.0000 12.500000 87.50";
        // Answered Yes, B's 3 litres replace A's 7: 3 × 12,50 = 37,50.
        QTest::newRow("same field, own value written")
            << "Miktar"
            << "7" << true << int(QMessageBox::Yes) << QStringList{question} << "3,00 "
            << "3.0000 12.500000 37.50";
        // A's change is still open, so B gets the conflict message and is back at 10. The 7 that A
        // confirms afterwards is what gets stored.
        QTest::newRow("being changed on the other desktop")
            << "Miktar"
            << "7" << false << int(QMessageBox::Yes)
            << QStringList{fb::dbErrorText(fb::DbErrorKind::Conflict)} << "10,00 "
            << "7.0000 12.500000 87.50";
    }
    void purchaseChangedOnTwoDesktops() {
        QFETCH(QString, aCaption);
        QFETCH(QString, aTyped);
        QFETCH(bool, aConfirmsFirst);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(QString, bShows);
        QFETCH(QString, stored);
        inst->company(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (80, 1, " +
            sqlDate(kToday) + ", 1, 1, 10)");
        main->btnSorgulaClick();
        // Opened after the purchase is stored, so that the second desktop has it in its list.
        auto other = openOtherDesk();
        MessageBox::clearShown();
        // The case's answer goes to boxes that offer Yes; a plain message such as the conflict
        // gets Ok.
        MessageBox::setTestHandler([answer](const MessageBox::Shown &box) {
            return box.buttons & QMessageBox::Yes ? QMessageBox::StandardButton(answer) : QMessageBox::Ok;
        });
        QString bShown;
        bool bStaysUsable = false;
        // Makes the callback for A. `confirm` is captured by value because the callback outlives
        // this call; a reference to the parameter would no longer be valid.
        auto aChanges = [&](bool confirm) {
            return [&, confirm](EntryWindow *a) {
                walkTo(a, aCaption);
                typeInto(aTyped);
                if (confirm)
                    a->okButton()->click();
            };
        };
        auto bChanges = [&](EntryWindow *b) {
            walkTo(b, "Miktar");
            typeInto("3");
            bShown = shown(b, "MIKTAR");
            // Usable means that the window is open and that no edit is left hanging in the
            // dataset.
            bStaysUsable = b->isVisible() && !dm().Tbl_Alis->isEditing();
        };
        if (aConfirmsFirst) {
            // B reads the purchase, A changes and confirms it, then B changes it.
            run(main.get(), "BtnAlisDegistir", [&](EntryWindow *b) {
                // A's window opens on top of B's and is closed again before B types, so B still
                // holds the values it read at the start.
                QCOMPARE(run(other->main.get(), "BtnAlisDegistir", aChanges(true)), QString("TFrm_Alis"));
                bChanges(b);
                b->okButton()->click();
            });
        } else {
            // A's change is written but not yet confirmed when B changes the purchase.
            run(other->main.get(), "BtnAlisDegistir", [&](EntryWindow *a) {
                aChanges(false)(a);
                run(main.get(), "BtnAlisDegistir", [&](EntryWindow *b) {
                    bChanges(b);
                    b->cancelButton()->click();
                });
                a->okButton()->click();
            });
        }
        // Put back before the comparisons, because a failed one leaves the test at once and the
        // next test would inherit this handler.
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Ok; });
        QCOMPARE(test::shownTexts(), boxes);
        QCOMPARE(bShown, bShows);
        QVERIFY(bStaysUsable);
        // The three figures are joined with the decimals of their columns: four for the quantity,
        // six for the price and two for the amount.
        QCOMPARE(
            inst->companyScalar("select MIKTAR || ' ' || BIRIM_FIYAT || ' ' || TUTAR from ALIS where ID = 80")
                .toString(),
            stored);
        other.reset();
    }

    // A purchase deleted on another desktop while it is open here: typing into it says so,
    // the window closes by itself and the list no longer shows the purchase.
    void purchaseDeletedOnAnotherDesktop() {
        inst->company(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (81, 1, " +
            sqlDate(kToday) + ", 1, 1, 10)");
        main->btnSorgulaClick();
        auto other = openOtherDesk();
        QVERIFY(dm().Tbl_Alis_Liste->locate("ID", 81));
        MessageBox::clearShown();
        // Yes confirms the deletion on the other desktop; the message that follows in this window
        // gets Ok.
        MessageBox::setTestHandler([](const MessageBox::Shown &box) {
            return box.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
        });
        bool closedItself = false;
        run("BtnAlisDegistir", [&](EntryWindow *w) {
            // The other desktop has a list of its own, which must stand on the purchase before it
            // is deleted there.
            QVERIFY(other->dm.Tbl_Alis_Liste->locate("ID", 81));
            other->main->runAction("BtnAlisSil");
            walkTo(w, "Miktar");
            typeInto("3");
            // Lets a close that was queued during the typing take place.
            QCoreApplication::processEvents();
            // Taken inside the callback, since `run()` would afterwards close a window that had
            // stayed open.
            closedItself = !w->isVisible();
        });
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Ok; });
        // The first text is the other desktop's question, the second is what this window says.
        QCOMPARE(test::shownTexts(), (QStringList{"Bu kaydı silmek istiyor musunuz ?",
                                                  "Bu kayıt başka bir kullanıcı tarafından silinmiş."}));
        QVERIFY(closedItself);
        QVERIFY(!dm().Tbl_Alis->isOpen());
        QVERIFY(!dm().Tbl_Alis_Liste->locate("ID", 81));
        QCOMPARE(alisCount(), 0);
        other.reset();
    }

    void emptyListsSayNothingFound_data() {
        QTest::addColumn<QString>("action");
        for (const char *a : {"BtnAlisDegistir", "BtnAlisSil", "BtnSatisDegistir", "BtnSatisSil"})
            QTest::newRow(a) << a;
    }
    void emptyListsSayNothingFound() {
        QFETCH(QString, action);
        // The lists are empty after `cleanup()`, so no window may open; a single message takes its
        // place.
        QCOMPARE(run(action), QString());
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().title, QString("Bilgi"));
        QCOMPARE(MessageBox::shown().first().text, QString("Kayıt bulunumadı !"));
    }

    // `left` is the number of rows expected afterwards: 1 after No and 0 after Yes, for both
    // tables.
    void deleteAsksAndCommitsOnYes_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("purchase side, no") << "ALIS" << int(QMessageBox::No) << 1;
        QTest::newRow("purchase side, yes") << "ALIS" << int(QMessageBox::Yes) << 0;
        QTest::newRow("sale side, no") << "SATIS" << int(QMessageBox::No) << 1;
        QTest::newRow("sale side, yes") << "SATIS" << int(QMessageBox::Yes) << 0;
    }
    // The result is read twice: from the database, which sees a deletion once it is committed, and
    // from the list, which must agree with it.
    void deleteAsksAndCommitsOnYes() {
        QFETCH(QString, table);
        QFETCH(int, answer);
        QFETCH(int, left);
        inst->company(
            QString("insert into %1 (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (70, 2, %2, 1, 5)")
                .arg(table, sqlDate(kToday)));
        main->btnSorgulaClick();
        // The handler holds the answer of the case, and the standard one is put back before the
        // checks.
        MessageBox::setTestHandler(
            [answer](const MessageBox::Shown &) { return QMessageBox::StandardButton(answer); });
        run(table == "ALIS" ? "BtnAlisSil" : "BtnSatisSil");
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Ok; });
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().title, QString("Dikkat"));
        QCOMPARE(MessageBox::shown().first().text, QString("Bu kaydı silmek istiyor musunuz ?"));
        QCOMPARE(inst->companyScalar("select count(*) from " + table).toInt(), left);
        Dataset *list = table == "ALIS" ? dm().Tbl_Alis_Liste : dm().Tbl_Satis_Liste;
        QCOMPARE(list->rowCount(), left);
    }

    // Without an account nothing is started; without a default product the product is
    // left empty rather than written as a key that names nothing.
    // "&Tamam" insists on a quantity for goods and an amount for money, naming the field;
    // nothing is committed and the window stays on the field.
    void tamamInsistsOnQuantityAndAmount_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed"); // empty: the field emptied
        QTest::addColumn<QString>("message");
        const QString quantity = "Miktar: sıfırdan büyük bir miktar yazınız.";
        const QString amount = "Tutar: sıfırdan büyük bir tutar yazınız.";
        QTest::newRow("purchase without quantity") << "Tekli Alış"
                                                   << "Miktar"
                                                   << "" << quantity;
        QTest::newRow("purchase of zero") << "Tekli Alış"
                                          << "Miktar"
                                          << "0" << quantity;
        QTest::newRow("purchase of minus one") << "Tekli Alış"
                                               << "Miktar"
                                               << "-1" << quantity;
        QTest::newRow("sale without quantity") << "Satış"
                                               << "Miktar"
                                               << "" << quantity;
        QTest::newRow("collection without amount") << "Tahsilat"
                                                   << "Tutar"
                                                   << "" << amount;
        QTest::newRow("payment of zero") << "Ödeme"
                                         << "Tutar"
                                         << "0,00" << amount;
    }
    void tamamInsistsOnQuantityAndAmount() {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Counts both tables together, so one query serves purchases and sales alike.
        const int before =
            inst->companyScalar("select (select count(*) from ALIS) + (select count(*) from SATIS) "
                                "from RDB$DATABASE")
                .toInt();
        QStringList shownBoxes;
        bool stayed = false;
        // The two start with different values, so the comparison cannot succeed if the callback
        // never ran.
        int focusedRow = -1, expectedRow = -2;
        run(action, [&](EntryWindow *w) {
            walkTo(w, caption);
            // The field is emptied with Backspace, because `typed` may be empty and would then
            // leave the old text standing.
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focused(), Qt::Key_Backspace);
            keys(typed);
            enter();
            MessageBox::clearShown();
            // Enter has already moved the focus to another row; the refusal has to bring it back
            // to the field.
            w->okButton()->click();
            shownBoxes = test::shownTexts();
            stayed = w->isVisible();
            focusedRow = w->grid()->focusedRow();
            expectedRow = w->grid()->rowOf(caption == "Miktar" ? "MIKTAR" : "TUTAR");
        });
        QCOMPARE(shownBoxes, QStringList{message});
        QVERIFY(stayed);
        QCOMPARE(focusedRow, expectedRow);
        dm().Transaction1.commitRetaining(); // what a later commit would make permanent
        QCOMPARE(inst->companyScalar("select (select count(*) from ALIS) + (select count(*) from SATIS) from "
                                     "RDB$DATABASE")
                     .toInt(),
                 before);
    }

    void missingAccountOrProduct() {
        // Location 3 has no accounts, so its account list is empty and none is selected.
        QVERIFY(dm().Tbl_Mevki_Liste->locate("PR_ID", 3));
        QVERIFY(dm().Tbl_Cari_Liste->isEmpty());
        const int generator = inst->companyScalar("select gen_id(GEN_ALIS_ID, 0) from RDB$DATABASE").toInt();
        // All four actions must be refused, with one message each.
        for (const char *action : {"Tekli Alış", "Tahsilat", "Satış", "Ödeme"})
            QCOMPARE(run(action), QString());
        QCOMPARE(MessageBox::shown().size(), 4);
        QCOMPARE(MessageBox::shown().first().text, QString("Hareket eklemek için önce bir hesap seçiniz !"));
        // The generator has not moved, so the refusal came before a key was drawn.
        QCOMPARE(inst->companyScalar("select gen_id(GEN_ALIS_ID, 0) from RDB$DATABASE").toInt(), generator);

        selectAccount(1);
        inst->company("update TANIMLAR set ALIS_STOK_KART_ID = null");
        // The definitions were changed over the other connection; the data module has to read them
        // again to see it.
        dm().Tbl_Tanimlar->fullRefresh();
        // Starts as 0, which is not null, so the check below succeeds only if the callback has
        // read the real value. The "?" serves the same purpose.
        QVariant product = 0;
        QString productText = "?";
        QStringList refusals;
        run("Tekli Alış", [&](EntryWindow *w) {
            product = dm().Tbl_Alis->value("STOK_KART_ID");
            productText = shown(w, "STOK_KART_ID");
            // A purchase needs a product: "&Tamam" says so and stays on it.
            MessageBox::clearShown();
            // No quantity has been typed either, but the missing product is what gets reported.
            w->okButton()->click();
            refusals = test::shownTexts();
            QVERIFY(w->isVisible());
            QCOMPARE(w->grid()->focusedRow(), w->grid()->rowOf("STOK_KART_ID"));
            w->cancelButton()->click();
        });
        // Restored before the checks, since a failed one would leave later tests without a default
        // product.
        inst->company("update TANIMLAR set ALIS_STOK_KART_ID = 1");
        dm().Tbl_Tanimlar->fullRefresh();
        QVERIFY(product.isNull());
        QCOMPARE(productText, QString());
        QCOMPARE(refusals, QStringList{"Ürün Adı: bir ürün seçiniz."});
        QCOMPARE(inst->companyScalar("select count(*) from ALIS where STOK_KART_ID is null").toInt(), 0);
    }

    // The receipt of a purchase not yet confirmed shows what is on screen; "İ&ptal"
    // afterwards still discards the purchase.
    void receiptShowsTheUncommittedPurchase() {
        // The report has to read the purchase through the window's own transaction; on another
        // connection the row does not exist yet.
        QString text;
        bool pdf = false;
        run("Tekli Alış", [&](EntryWindow *w) {
            walkTo(w, "Miktar");
            typeInto("100");
            text = printReceipt(w, "Alis_Fisi.pdf", &pdf);
            w->cancelButton()->click();
        });
        QVERIFY(pdf);
        QVERIFY2(text.contains("HATİCE ŞAHİN"), qPrintable(text));
        QVERIFY2(text.contains("Deneme Süt Ltd."), qPrintable(text));
        QVERIFY2(text.contains("İNEK SÜTÜ"), qPrintable(text));
        // The net amount of 100 litres at 12,50, as the window shows it.
        QVERIFY2(text.contains("1.185,00"), qPrintable(text));
        QCOMPARE(alisCount(), 0);
        QFile f(out.filePath("Alis_Fisi.pdf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with these five characters, so this tells a real export from an empty
        // file.
        QVERIFY(f.read(5) == "%PDF-");
    }

    // The receipt prints a quantity with the decimals of the definitions, as the window
    // shows it.
    void receiptQuantityFollowsTheDefinitions() {
        QString shownQuantity, text;
        run("Tekli Alış", [&](EntryWindow *w) {
            walkTo(w, "Miktar");
            // One decimal is typed and two are expected, since MIKTAR_ONDALIK is 2 in the
            // definitions.
            typeInto("125,5");
            shownQuantity = shown(w, "MIKTAR");
            text = printReceipt(w);
            w->cancelButton()->click();
        });
        QCOMPARE(shownQuantity.trimmed(), QString("125,50"));
        QVERIFY2(text.contains("125,50"), qPrintable(text));
    }

    // Another product chosen in the window is named on screen and on the receipt, with the
    // account it is for.
    void receiptNamesTheProductChosenInTheWindow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("purchase") << "Tekli Alış"
                                  << "İNEK SÜTÜ"
                                  << "S"
                                  << "SÜT YEMİ";
        QTest::newRow("sale") << "Satış"
                              << "SÜT YEMİ"
                              << "İ"
                              << "İNEK SÜTÜ";
    }
    // The choice has to reach three places: the grid's text, STOK_ADI in the dataset and the
    // printed receipt.
    void receiptNamesTheProductChosenInTheWindow() {
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QString shownProduct, stokAdi, text;
        run(action, [&](EntryWindow *w) {
            QCOMPARE(shown(w, "STOK_KART_ID"), before);
            walkTo(w, "Ürün Adı");
            // Makes sure that the letter goes to the drop-down and not to a text field.
            QVERIFY(qobject_cast<ui::LookupComboBox *>(focused()));
            // The first letter picks the product from the drop-down, as in any list.
            keys(typed);
            enter();
            shownProduct = shown(w, "STOK_KART_ID");
            stokAdi = w->grid()->dataset()->value("STOK_ADI").toString();
            text = printReceipt(w);
            w->cancelButton()->click();
        });
        QCOMPARE(shownProduct, after);
        QCOMPARE(stokAdi, after);
        QVERIFY2(text.contains(after), qPrintable(text));
        // The full name of the default product must be gone; the two share the word for milk, so a
        // shorter search would mislead.
        QVERIFY2(!text.contains(before), qPrintable(text));
        QVERIFY2(text.contains("HATİCE ŞAHİN"), qPrintable(text));
    }

    // "Toplamlar" sums the selected account over the main window's range.
    void totalsOfTheSelectedAccountAndRange() {
        inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (80, 2, " +
                      sqlDate(kToday) + ", 1, 300)");
        inst->company("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (81, 2, " +
                      sqlDate(main->tarih1()->date().addDays(-1)) + ", 1, 50)");
        QString overall, period;
        // The totals window is not an entry window, so `run()` would ignore it; the same timer is
        // written out here.
        QTimer::singleShot(0, this, [&] {
            auto *w = qobject_cast<TFrm_Toplam *>(QApplication::activeModalWidget());
            if (!w)
                return;
            overall = w->overallBalanceField()->text();
            period = w->periodBalanceField()->text();
            // Closes the window, so that `runAction()` returns.
            w->accept();
        });
        main->runAction("BtnToplamlar");
        QCOMPARE(overall, QString("250,00 "));
        QCOMPARE(period, QString("300,00 "));
    }

    // A purchase started a second before midnight and confirmed after it keeps the day it
    // was started on, in the purchases and in the daily totals; the next one starts on the
    // new day.
    void purchaseConfirmedAfterMidnightKeepsItsDay() {
        const QDate lastDay(2026, 12, 31), newYear(2027, 1, 1);
        // The program takes its time from this clock, so midnight can be crossed without waiting.
        clock::setNow(QDateTime(lastDay, QTime(23, 59, 59)));
        QString startedOn, nextStartsOn;
        QVariant id;
        run("Tekli Alış", [&](EntryWindow *w) {
            startedOn = shown(w, "TARIH");
            id = dm().Tbl_Alis->value("ID");
            walkTo(w, "Miktar");
            typeInto("40");
            // Six seconds later it is another day and another year, while the purchase is still
            // open.
            clock::setNow(QDateTime(newYear, QTime(0, 0, 5)));
            w->okButton()->click();
        });
        run("Tekli Alış", [&](EntryWindow *w) {
            nextStartsOn = shown(w, "TARIH");
            w->cancelButton()->click();
        });
        // Back to noon today before the checks, so that a failed one does not leave later tests in
        // the wrong year.
        clock::setNow(QDateTime(kToday, QTime(12, 0)));
        QCOMPARE(startedOn, QString("31.12.2026"));
        QCOMPARE(nextStartsOn, QString("01.01.2027"));
        QCOMPARE(
            inst->companyScalar(QString("select TARIH from ALIS where ID = %1").arg(id.toInt())).toDate(),
            lastDay);
        // A day's quantity may be spread over ALIS_GUNLUK and ALIS_GUNLUK_FARK, so both are added
        // up; a day without rows gives 0. The single `arg` fills both places of %1.
        const auto dayTotal = [&](const QDate &d) {
            return inst
                ->companyScalar(
                    QString("select coalesce(sum(MIKTAR), 0) from (select MIKTAR from ALIS_GUNLUK "
                            "where TARIH = %1 union all select MIKTAR from ALIS_GUNLUK_FARK "
                            "where TARIH = %1)")
                        .arg(sqlDate(d)))
                .toDouble();
        };
        QCOMPARE(dayTotal(lastDay), 40.0);
        // The new day must get nothing: its own purchase was cancelled, and the 40 belong to the
        // day before.
        QCOMPARE(dayTotal(newYear), 0.0);
    }

    // The window goes first, then the reports, then the installation, so nothing outlives what it
    // was built on.
    void cleanupTestCase() {
        main.reset();
        rapor.reset();
        inst.reset();
    }
};

// The moc output has to be included below because the class is defined in this source file.
QTEST_MAIN(TestEntryWindows)
#include "tst_entry_windows.moc"
