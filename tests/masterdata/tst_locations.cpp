// The locations window driven as a user would, against a real company database.
#include "AppContext.h"
#include "Dataset.h"
#include "TFrm_Cari_Grup.h"
#include "TFrm_DataModule.h"
#include "TestInstallation.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace lactora;
using ui::MessageBox;

// Drives the locations window through its menu, tree and buttons, then compares what the edit
// transaction shows with what the database has stored. The test cases share one installation,
// while `init()` rebuilds the same four locations and a new window before each case. A case
// focuses a row, runs a menu item, types into the name editor and leaves by a button; `stored()`
// and `snapshot()` then read the outcome over the company connection. `cleanup()` must drop the
// window and roll back, or one case's pending edits would reach the next.
class TestLocations : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // Declared after `inst`, so it is destroyed first; the window works on the context that the
    // installation owns.
    std::unique_ptr<TFrm_Cari_Grup> window;

    // PR_ID, PR_PARENT, PR_NAME of every location, committed.
    QString snapshot() {
        // The inner select sorts by key so that the joined text has a stable order and two
        // snapshots can be compared as strings. With the fixture of `init()` it begins "901:-1:KÖY
        // A,902:901:MERKEZ". A null name becomes '<null>' and so differs from an empty one.
        return inst
            ->companyScalar("select list(PR_ID || ':' || coalesce(PR_PARENT, '') || ':' || "
                            "coalesce(PR_NAME, '<null>'), ',') from (select * from MEVKI order by PR_ID)")
            .toString();
    }
    // A failed QVERIFY leaves this helper, not the test that called it; the test goes on with the
    // old row and is still reported as failed.
    void focus(int key) { QVERIFY(window->tree()->selectKey(key)); }
    // Finds the item by its exact visible text, so a changed caption in the menu has to be changed
    // here too. An unknown text fails the test.
    void operation(const QString &text) {
        for (QAction *a : window->operationsMenu()->actions())
            if (a->text() == text)
                return a->trigger();
        QFAIL(qPrintable("no menu item " + text));
    }
    // Closed editors may still be children of the viewport until Qt deletes them, so hidden ones
    // are passed over. Gives null when no name is being edited.
    QLineEdit *nameEditor() {
        for (QLineEdit *e : window->tree()->viewport()->findChildren<QLineEdit *>())
            if (!e->isHidden())
                return e;
        return nullptr;
    }
    // F2 opens the editor on the focused row, and selecting everything makes the typed text
    // replace the old name. Return puts the name into the edit transaction; the database sees it
    // after "Tamam".
    void rename(int key, const QString &name) {
        focus(key);
        QTest::keyClick(window->tree(), Qt::Key_F2);
        QLineEdit *e = nameEditor();
        QVERIFY(e);
        e->selectAll();
        test::typeText(e, name);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Gives null both for a missing row and for a null field, so tests of existence ask for PR_ID,
    // which a stored row has.
    QVariant stored(int key, const QString &field) {
        return inst->companyScalar(QString("select %1 from MEVKI where PR_ID = %2").arg(field).arg(key));
    }
    void click(const char *name) {
        QTest::mouseClick(window->findChild<QPushButton *>(name), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        // One installation for all: making databases is the slow part.
        inst = std::make_unique<test::TestInstallation>();
        inst->openAll();
    }
    void cleanupTestCase() { inst.reset(); }
    // Builds one location for each situation: 901 has the child 902, 903 has an account, and 904
    // has nothing but a special price. The window is made last, so that it opens on these rows.
    void init() {
        inst->company("delete from OZEL_FIYAT");
        inst->company("delete from CARI_KART");
        inst->company("delete from MEVKI");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (901, -1, 'KÖY A')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (902, 901, 'MERKEZ')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (903, -1, 'KÖY B')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (904, -1, 'BOŞ')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (901, 903, 'ALİ')");
        inst->company("insert into OZEL_FIYAT (ID, MEVKI_ID, FIYAT) values (901, 904, 1.5)");
        test::answerBoxes(QMessageBox::Yes);
        window = std::make_unique<TFrm_Cari_Grup>(inst->context());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Runs after a failed test as well. The window goes before the rollback, so it no longer shows
    // rows that the rollback takes away.
    void cleanup() {
        window.reset();
        // Whatever a failed check left pending in the edit transaction goes.
        inst->dm().Transaction1.rollbackRetaining();
    }

    // "Grup Ekle" adds beside the focused row and "Alt Grup Ekle" below it. From 902 the new row
    // gets parent 901, from 901 it gets -1, and from 903 it gets 903.
    void addsSiblingsChildrenAndNames() {
        focus(902);
        operation("Grup Ekle");
        QLineEdit *e = nameEditor();
        QVERIFY(e);
        test::typeText(e, "YENİ KÖŞE");
        QTest::keyClick(e, Qt::Key_Return);
        // The added row is the current one, so its key is taken before the focus moves on.
        const QVariant sibling = window->tree()->currentKey();
        focus(901);
        operation("Grup Ekle");
        // Return on an untouched editor leaves the location without a name, which is accepted and
        // stored as empty.
        QTest::keyClick(nameEditor(), Qt::Key_Return);
        const QVariant top = window->tree()->currentKey();
        focus(903);
        operation("Alt Grup Ekle");
        const QVariant child = window->tree()->currentKey();
        rename(901, "KÖY Ç");
        // Nothing shows outside the edit transaction before "Tamam".
        QCOMPARE(inst->companyScalar("select count(*) from MEVKI").toInt(), 4);
        click("btnTamam");
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QCOMPARE(stored(sibling.toInt(), "PR_PARENT").toInt(), 901);
        QCOMPARE(stored(sibling.toInt(), "PR_NAME").toString(), QString("YENİ KÖŞE"));
        QCOMPARE(stored(top.toInt(), "PR_PARENT").toInt(), -1);
        QVERIFY(stored(top.toInt(), "PR_NAME").toString().isEmpty());
        QCOMPARE(stored(child.toInt(), "PR_PARENT").toInt(), 903);
        QCOMPARE(stored(901, "PR_NAME").toString(), QString("KÖY Ç"));
        // Keys rise in the order in which the rows were added.
        QVERIFY(child.toInt() > top.toInt() && top.toInt() > sibling.toInt());
    }

    void refusedDeletions_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("addChildFirst");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("child added in this window") << 904 << true << "Önce Alt grup silinmeli !"
                                                    << "Uyarı";
        QTest::newRow("stored child") << 901 << false << "Önce Alt grup silinmeli !"
                                      << "Uyarı";
        QTest::newRow("location with accounts") << 903 << false << "bu cari grup silinemez !"
                                                << "Bilgi";
    }
    // A refused deletion has to leave the row in the open dataset and, after "Tamam", in the
    // database; both are checked.
    void refusedDeletions() {
        QFETCH(int, key);
        QFETCH(bool, addChildFirst);
        QFETCH(QString, message);
        QFETCH(QString, title);
        if (addChildFirst) {
            focus(key);
            operation("Alt Grup Ekle");
            QTest::keyClick(nameEditor(), Qt::Key_Return);
        }
        // Adding a child made the child current, so the row to be deleted is focused again.
        focus(key);
        MessageBox::clearShown();
        operation("Grup Sil");
        QCOMPARE(test::shownTexts(), QStringList{message});
        QCOMPARE(MessageBox::shown()[0].title, title);
        QCOMPARE(MessageBox::shown()[0].icon, QMessageBox::Information);
        QVERIFY(inst->dm().Tbl_Mevki->locate("PR_ID", key));
        click("btnTamam");
        QCOMPARE(stored(key, "PR_ID").toInt(), key);
    }

    // 904 has neither children nor accounts, so the question is asked. The second attempt finds
    // the row still focused, which shows that "No" left it in place.
    void deletionAskedAndKeptOnNo() {
        test::answerBoxes(QMessageBox::No);
        focus(904);
        operation("Grup Sil");
        QCOMPARE(test::shownTexts(), QStringList{"Bu kaydı silmek istiyor musunuz?"});
        QCOMPARE(MessageBox::shown()[0].title, QString("Dikkat"));
        test::answerBoxes(QMessageBox::Yes);
        operation("Grup Sil");
        QVERIFY(!inst->dm().Tbl_Mevki->locate("PR_ID", 904));
        click("btnTamam");
        QVERIFY(stored(904, "PR_ID").isNull());
        // The special price of the deleted location stays.
        QCOMPARE(inst->companyScalar("select MEVKI_ID from OZEL_FIYAT where ID = 901").toInt(), 904);
    }

    // Mixes a rename, an added child, a deletion and a half-typed new name, so that one cancel has
    // to undo every kind of edit.
    void cancelLeavesTheDatabaseAsItWas() {
        const QString before = snapshot();
        rename(901, "DEĞİŞTİ");
        focus(902);
        operation("Alt Grup Ekle");
        test::typeText(nameEditor(), "ALT");
        QTest::keyClick(nameEditor(), Qt::Key_Return);
        focus(904);
        operation("Grup Sil");
        focus(903);
        operation("Grup Ekle");
        // "İptal" with the name editor still open.
        test::typeText(nameEditor(), "YARIM");
        click("btnIptal");
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QCOMPARE(snapshot(), before);
        // The edit transaction is usable again and holds nothing of this window.
        inst->dm().Transaction1.commitRetaining();
        QCOMPARE(snapshot(), before);
    }

    void cancelAsksBeforeDroppingNamedLocations_data() {
        QTest::addColumn<QString>("exit");
        QTest::addColumn<bool>("editorOpen");
        QTest::newRow("İptal") << "button" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("İptal while typing the name") << "button" << true;
    }
    // With the editor closed, "YENİ KÖY" counts and the nameless child does not, giving 1. With it
    // open, "YENİ KÖY" and the "YAZILAN" still being typed count, giving 2.
    void cancelAsksBeforeDroppingNamedLocations() {
        QFETCH(QString, exit);
        QFETCH(bool, editorOpen);
        const QString before = snapshot();
        focus(901);
        operation("Grup Ekle");
        test::typeText(nameEditor(), "YENİ KÖY");
        if (!editorOpen)
            QTest::keyClick(nameEditor(), Qt::Key_Return);
        // A location added and left without a name is not counted.
        focus(902);
        operation("Alt Grup Ekle");
        if (!editorOpen)
            QTest::keyClick(nameEditor(), Qt::Key_Return);
        // The same exit is taken twice, first answered No and then Yes.
        const auto leave = [&] {
            if (exit == "button")
                click("btnIptal");
            else if (exit == "esc")
                QTest::keyClick(window->tree(), Qt::Key_Escape);
            else
                window->close();
        };
        if (editorOpen) {
            // The second editor replaced the first, which kept its name.
            focus(901);
            operation("Grup Ekle");
            test::typeText(nameEditor(), "YAZILAN");
        }
        test::answerBoxes(QMessageBox::No);
        MessageBox::clearShown();
        leave();
        const QString expected =
            QString("Kaydedilmemiş %1 mevki silinecek. Emin misiniz?").arg(editorOpen ? 2 : 1);
        QCOMPARE(test::shownTexts(), QStringList{expected});
        QVERIFY(window->isVisible());
        // More than the four fixture rows means that the added ones survived the answer No.
        QVERIFY(inst->dm().Tbl_Mevki->rowCount() > 4);
        test::answerBoxes(QMessageBox::Yes);
        MessageBox::clearShown();
        leave();
        QCOMPARE(test::shownTexts(), QStringList{expected});
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QCOMPARE(snapshot(), before);
    }

    // A renamed old location and a new one without a name both go without a question, since
    // neither is a new location with a name.
    void cancelWithoutNewNamesAsksNothing() {
        rename(901, "DEĞİŞTİ");
        focus(901);
        operation("Grup Ekle");
        QTest::keyClick(nameEditor(), Qt::Key_Return);
        MessageBox::clearShown();
        click("btnIptal");
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(window->result(), int(QDialog::Rejected));
    }

    void emptyTreeAddsTopLevelAndIgnoresTheRest() {
        // The window from `init()` has already read the four locations, so it is replaced once the
        // tables are empty.
        window.reset();
        inst->company("delete from OZEL_FIYAT");
        inst->company("delete from CARI_KART");
        inst->company("delete from MEVKI");
        window = std::make_unique<TFrm_Cari_Grup>(inst->context());
        window->show();
        MessageBox::clearShown();
        // Neither item has a focused row to work on: no row may appear and no box may open.
        operation("Grup Sil");
        operation("Alt Grup Ekle");
        QCOMPARE(inst->dm().Tbl_Mevki->rowCount(), 0);
        QVERIFY(MessageBox::shown().isEmpty());
        operation("Grup Ekle");
        QTest::keyClick(nameEditor(), Qt::Key_Return);
        // The dataset stands on the row just added. With nothing focused it becomes a top-level
        // location, parent -1.
        QCOMPARE(inst->dm().Tbl_Mevki->value("PR_PARENT").toInt(), -1);
        click("btnTamam");
        QCOMPARE(inst->companyScalar("select count(*) from MEVKI where PR_PARENT = -1").toInt(), 1);
    }
};

// The test class is defined in this source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestLocations)
#include "tst_locations.moc"
