// A new company's main window: what to do first, above the empty lists, with each step a
// link to its window; gone once the company has a location and an account.
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "StartHint.h"
#include "TFRMANAFORM.h"
#include "TFrm_Cari_Grup.h"
#include "TFrm_Cari_Kart.h"
#include "TFrm_DataModule.h"
#include "TFrm_Tanimlar.h"
#include "TestInstallation.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace lactora;

class TestStartHint : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    QPointer<TFRMANAFORM> main;

    StartHint *hint() { return main->startHint(); }
    // Presses a step's button with the keyboard, as a user tabbing to it does.
    void followStep(const QString &key) {
        QPushButton *b = hint()->stepButton(key);
        QVERIFY(b && b->isVisible());
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
    }
    static void click(QWidget *w, const char *name) {
        QTest::mouseClick(w->findChild<QPushButton *>(name), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        test::answerBoxes(QMessageBox::Ok);
        inst = std::make_unique<test::TestInstallation>();
        inst->openAll();
        main = new TFRMANAFORM(inst->context());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void cleanupTestCase() {
        delete main;
        inst.reset();
    }

    void emptyCompanyShowsTheFirstSteps() {
        QVERIFY(hint()->isVisible());
        QCOMPARE(hint()->title(), QString("Bu şirkette henüz mevki ve hesap yok. Başlamak için:"));
        for (const auto &[key, text] :
             {std::pair{StartHint::kLocations, "Tanımlar → Mevki Tanımla"},
              std::pair{StartHint::kAccount, "Hesap Ekle"}, std::pair{StartHint::kSettings, "Ayarlar"}}) {
            QVERIFY(hint()->stepButton(key)->isVisible());
            QCOMPARE(hint()->stepButton(key)->text(), QString::fromUtf8(text));
        }
        QCOMPARE(main->alisGrid()->visibleRowCount(), 0);
    }

    // The first link opens the locations window; a village typed there and confirmed
    // leaves only the steps about accounts.
    void locationsFromTheHint() {
        QString opened;
        test::whenModal<TFrm_Cari_Grup>([&](TFrm_Cari_Grup *w) {
            opened = w->objectName();
            for (QAction *a : w->operationsMenu()->actions())
                if (a->text() == "Grup Ekle")
                    a->trigger();
            QLineEdit *name = nullptr;
            for (QLineEdit *e : w->tree()->viewport()->findChildren<QLineEdit *>())
                if (!e->isHidden())
                    name = e;
            QVERIFY(name);
            test::typeText(name, "YENİKÖY");
            QTest::keyClick(name, Qt::Key_Return);
            click(w, "btnTamam");
        });
        followStep(StartHint::kLocations);
        QCOMPARE(opened, QString("TFrm_Cari_Grup"));
        QCOMPARE(inst->companyScalar("select count(*) from MEVKI").toInt(), 1);
        QVERIFY(hint()->isVisible());
        QCOMPARE(hint()->title(), QString("Bu şirkette henüz hesap yok. Başlamak için:"));
        QVERIFY(!hint()->stepButton(StartHint::kLocations)->isVisible());
    }

    // "Ayarlar" opens the definitions, and the hint stays while there is no account.
    void settingsFromTheHint() {
        bool opened = false;
        test::whenModal<TFrm_Tanimlar>([&](TFrm_Tanimlar *w) {
            opened = true;
            w->reject();
        });
        followStep(StartHint::kSettings);
        QVERIFY(opened);
        QVERIFY(hint()->isVisible());
    }

    // "Hesap Ekle": the producer typed and confirmed; the hint is gone and the list shows him.
    void accountFromTheHintEndsIt() {
        QVERIFY(main->mevkiTree()->selectKey(inst->companyScalar("select min(PR_ID) from MEVKI")));
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            ui::PropertyGrid *g = card->grid();
            g->focusRow(g->rowOf("UNVANI"));
            auto *e = qobject_cast<QLineEdit *>(g->editor(g->rowOf("UNVANI")));
            QVERIFY(e);
            test::typeText(e, "ALİ VELİ");
            QTest::keyClick(e, Qt::Key_Return);
            click(card, "btnTamam");
        });
        followStep(StartHint::kAccount);
        QCOMPARE(inst->companyScalar("select UNVANI from CARI_KART").toString(), QString("ALİ VELİ"));
        QVERIFY(!hint()->isVisible());
        QCOMPARE(main->cariGrid()->visibleRowCount(), 1);
    }
};

QTEST_MAIN(TestStartHint)
#include "tst_start_hint.moc"
