// A clerk's day on the main window with the keyboard alone: finding a producer, adding a
// purchase and opening it again, and the window starting where the last run left it.
#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "EntryWindow.h"
#include "MessageBox.h"
#include "ProgramDriver.h"
#include "PropertyGrid.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TreeList.h"
#include "TurkishCase.h"
#include "WindowTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace lactora;
using test::pressKey;
using test::ProgramDriver;
using test::typeKeys;

namespace {
// Counts the mouse buttons pressed anywhere in the program.
class MouseWatch : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

QWidget *focus() {
    return QApplication::focusWidget();
}

bool inside(QWidget *widget) {
    return focus() && (focus() == widget || widget->isAncestorOf(focus()));
}

// Enter until the property grid's focused row has that caption.
bool walkTo(ui::PropertyGrid *grid, const QString &caption) {
    for (int i = 0; i < 30 && grid->caption(grid->focusedRow()) != caption; ++i)
        pressKey(Qt::Key_Return);
    return grid->caption(grid->focusedRow()) == caption;
}
} // namespace

class TestEndToEndKeyboard : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    TFRMANAFORM *main = nullptr;

    // The window manager hands the keyboard back to the main window.
    void activateMain() {
        QApplication::setActiveWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
    }
    TFrm_DataModule &dm() { return *main->context().dm; }

private slots:
    void initTestCase() {
        test::answerBoxes(QMessageBox::No);
        driver = std::make_unique<ProgramDriver>();
        main = driver->start();
        QVERIFY(main);
    }
    void cleanupTestCase() {
        test::answerBoxes(QMessageBox::Yes);
        if (driver->main())
            driver->main()->close();
        driver.reset();
    }
    void init() { test::answerBoxes(QMessageBox::No); }

    void aPurchaseFromTheKeyboardAlone() {
        MouseWatch mouse;
        qApp->installEventFilter(&mouse);
        activateMain();
        // The accounts have the keyboard when the window opens.
        QVERIFY(inside(main->cariGrid()));

        // Up to the locations, to the node for all of them, and back to the accounts.
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), main->subLocationsBox());
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), main->mevkiTree());
        pressKey(Qt::Key_Home);
        QVERIFY(main->mevkiTree()->isAllNodeCurrent());
        QCOMPARE(main->mevkiTree()->currentText(), QString("Tüm Mevkiler"));
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_Tab);
        QVERIFY(inside(main->cariGrid()));
        const int everyone = driver->companyScalar("select count(*) from CARI_KART").toInt();

        // Ctrl+F, a lower-case name, Enter: the matching producers, the first selected.
        pressKey(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(qobject_cast<QLineEdit *>(focus()));
        typeKeys("kurt");
        pressKey(Qt::Key_Return);
        QVERIFY(inside(main->cariGrid()));
        const int found = main->cariGrid()->visibleRowCount();
        QVERIFY2(found > 0 && found < everyone, qPrintable(QString("%1 of %2").arg(found).arg(everyone)));
        for (int r = 0; r < found; ++r) {
            const QString name = main->cariGrid()->cellText(r, "UNVANI");
            QVERIFY2(ui::turkishContains(name, u"KURT", Qt::CaseSensitive), qPrintable(name));
        }
        const QVariant account = dm().Tbl_Cari_Liste->value("ID");
        QCOMPARE(main->accountTitle()->text(),
                 main->cariGrid()->cellText(main->cariGrid()->currentVisibleRow(), "UNVANI"));

        // Tab to the purchases, Insert: a purchase, typed and confirmed with Alt+T.
        pressKey(Qt::Key_Tab);
        QVERIFY(inside(main->alisGrid()));
        QVariant added;
        driver->onNextWindow("TFrm_Alis", [&](QDialog *w) {
            auto *entry = qobject_cast<EntryWindow *>(w);
            QVERIFY(entry && walkTo(entry->grid(), "Miktar"));
            typeKeys("12");
            pressKey(Qt::Key_Return);
            added = dm().Tbl_Alis->value("ID");
            QCOMPARE(dm().Tbl_Alis->value("CARI_KART_ID"), account);
            // The access key presses the button as a click does, after its short animation.
            QPointer<QDialog> window = w;
            pressKey(Qt::Key_T, Qt::AltModifier);
            QTRY_VERIFY(!window || !window->isVisible());
        });
        pressKey(Qt::Key_Insert);
        QTRY_VERIFY(!added.isNull() && !QApplication::activeModalWidget());
        QCOMPARE(driver->companyScalar("select MIKTAR from ALIS where ID = " + added.toString()).toDouble(),
                 12.0);
        // The list is read again and holds it.
        Dataset *list = dm().Tbl_Alis_Liste;
        list->fetchAll();
        bool listed = false;
        for (int r = 0; r < list->rowCount(); ++r)
            listed = listed || list->value(r, list->fieldIndex("ID")) == added;
        QVERIFY(listed);

        // Down to the new purchase, Enter: it opens again.
        activateMain();
        QVERIFY(inside(main->alisGrid()));
        pressKey(Qt::Key_Home, Qt::ControlModifier);
        for (int r = 0; r < list->rowCount() && list->value("ID") != added; ++r) {
            pressKey(Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        QCOMPARE(dm().Tbl_Alis_Liste->value("ID"), added);
        QVariant opened;
        driver->onNextWindow("TFrm_Alis", [&](QDialog *w) {
            opened = dm().Tbl_Alis->value("ID");
            pressKey(Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        pressKey(Qt::Key_Return);
        QTRY_VERIFY(!opened.isNull() && !QApplication::activeModalWidget());
        QCOMPARE(opened, added);

        qApp->removeEventFilter(&mouse);
        QCOMPARE(mouse.presses, 0);
    }

    // F5 runs the date-range query; F2 and Delete reach the focused movement's actions.
    // A collection the same way: the panel's "&Ekle" reached with its access key, its menu
    // walked with the arrows, the amount typed and confirmed with Alt+T.
    void aCollectionFromTheKeyboardAlone() {
        MouseWatch mouse;
        qApp->installEventFilter(&mouse);
        activateMain();
        QPushButton *ekle = driver->button("Ekle", test::kAlisPanel);
        QVERIFY(ekle);
        // The two panels share the letter: pressed again, it moves on to the other one.
        for (int i = 0; i < 3 && focus() != ekle; ++i)
            pressKey(Qt::Key_E, Qt::AltModifier);
        QCOMPARE(focus(), ekle);
        QVariant added;
        driver->onNextWindow("TFrm_Tahsilat", [&](QDialog *w) {
            auto *entry = qobject_cast<EntryWindow *>(w);
            QVERIFY(entry && walkTo(entry->grid(), "Tutar"));
            typeKeys("250,75");
            pressKey(Qt::Key_Return);
            added = dm().Tbl_Alis->value("ID");
            QPointer<QDialog> window = w;
            pressKey(Qt::Key_T, Qt::AltModifier);
            QTRY_VERIFY(!window || !window->isVisible());
        });
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activePopupWidget());
            for (int i = 0; i < 3; ++i)
                pressKey(Qt::Key_Down);
            pressKey(Qt::Key_Return);
        });
        pressKey(Qt::Key_Space);
        QTRY_VERIFY(!added.isNull() && !QApplication::activeModalWidget());
        QCOMPARE(
            driver->companyScalar("select ISLEM || ':' || TUTAR from ALIS where ID = " + added.toString())
                .toString(),
            QString("2:250.75"));
        qApp->removeEventFilter(&mouse);
        QCOMPARE(mouse.presses, 0);
    }

    void functionKeysOnTheMovements() {
        activateMain();
        main->alisGrid()->setFocus();
        QVERIFY(inside(main->alisGrid()));
        main->tarih1()->setDate(QDate(2000, 1, 1));
        main->tarih2()->setDate(QDate(2000, 1, 31));
        pressKey(Qt::Key_F5);
        QCOMPARE(main->statusPeriod()->text(), QString("Dönem : 01.01.2000 - 31.01.2000"));
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 0);
        // With nothing listed, F2 and Delete say so, as "Değiştir" and "Sil" do.
        for (int key : {int(Qt::Key_F2), int(Qt::Key_Delete)}) {
            ui::MessageBox::clearShown();
            pressKey(key);
            QTRY_COMPARE(test::shownTexts(), QStringList{"Kayıt bulunumadı !"});
        }
        const auto [first, last] = TFRMANAFORM::monthRange(clock::today());
        main->tarih1()->setDate(first);
        main->tarih2()->setDate(last);
        pressKey(Qt::Key_F5);
        QTRY_VERIFY(main->alisGrid()->visibleRowCount() > 0);
    }

    void statusBarNamesCompanyAndUser() {
        const QString company =
            driver->registryScalar("select UNVANI from FIRMA_TANIM where FIRMA_KODU = 'DEMO'").toString();
        const QString user =
            driver->registryScalar("select ADI_SOYADI from KULLANICI where KULLANICI_ADI = 'DEMO'")
                .toString();
        QCOMPARE(main->statusCompany()->text(),
                 company.isEmpty() ? QString("Şirket : DEMO") : "Şirket : DEMO - " + company);
        QCOMPARE(main->statusUser()->text(),
                 user.isEmpty() ? QString("Kullanıcı : DEMO") : "Kullanıcı : DEMO (" + user + ")");
        QVERIFY(main->statusCompany()->isVisible() && main->statusUser()->isVisible());
    }

    // The location, the producer and the period of the last run come back at the next start.
    void theNextRunStartsWhereThisOneEnded_data() {
        QTest::addColumn<bool>("everyLocation");
        QTest::newRow("a location") << false;
        QTest::newRow("every location") << true;
    }
    void theNextRunStartsWhereThisOneEnded() {
        QFETCH(bool, everyLocation);
        activateMain();
        ui::TreeList *tree = main->mevkiTree();
        tree->setFocus();
        // The node for all locations, or the last location that has producers.
        pressKey(everyLocation ? Qt::Key_Home : Qt::Key_End);
        for (int i = 0; i < 50 && dm().Tbl_Cari_Liste->currentRow() < 0; ++i)
            pressKey(Qt::Key_Up);
        QCOMPARE(tree->isAllNodeCurrent(), everyLocation);
        const QVariant location = tree->currentKey();
        main->cariGrid()->setFocus();
        pressKey(Qt::Key_Home, Qt::ControlModifier);
        pressKey(Qt::Key_Down);
        const QVariant account = dm().Tbl_Cari_Liste->value("ID");
        QVERIFY(!account.isNull());
        const QString title = main->accountTitle()->text();
        const QDate from(2024, 2, everyLocation ? 3 : 1), to(2024, 3, everyLocation ? 17 : 31);
        main->tarih1()->setDate(from);
        main->tarih2()->setDate(to);
        pressKey(Qt::Key_F5);

        // "Programdan Çıkış" with its access key, answered Yes.
        test::answerBoxes(QMessageBox::Yes);
        pressKey(Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(!driver->main());
        test::answerBoxes(QMessageBox::No);
        driver->stop();

        main = driver->start();
        QVERIFY(main);
        QCOMPARE(main->mevkiTree()->isAllNodeCurrent(), everyLocation);
        QCOMPARE(main->mevkiTree()->currentKey(), location);
        QCOMPARE(dm().Tbl_Mevki_Liste->currentRow() < 0, everyLocation);
        QCOMPARE(dm().Tbl_Cari_Liste->value("ID"), account);
        QCOMPARE(main->accountTitle()->text(), title);
        QCOMPARE(main->tarih1()->date(), from);
        QCOMPARE(main->tarih2()->date(), to);
        QCOMPARE(main->statusPeriod()->text(),
                 QString("Dönem : %1 - %2").arg(from.toString("dd.MM.yyyy"), to.toString("dd.MM.yyyy")));
        QCOMPARE(dm().Tbl_Alis_Liste->param("T1").toDateTime().date(), from);
    }
};

QTEST_MAIN(TestEndToEndKeyboard)
#include "tst_e2e_keyboard.moc"
