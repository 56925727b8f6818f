// The location tree over a parent-key dataset on a real company database.
#include "Conventions.h"
#include "Dataset.h"
#include "TreeList.h"
#include "UiFixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace lactora;
using namespace lactora::ui;

// The company database and its six locations are made once, while init() gives each test a newly
// built tree over Tbl_Mevki_Liste. Tests therefore share the stored rows but not the tree, and a
// test that changes a location has to drop the change before it ends.
class TestTreeList : public QObject {
    Q_OBJECT
    test::UiFixture db{"TL"};
    std::unique_ptr<TreeList> tree;

    // Reads the display texts of the direct children only, in model order. The invalid index {}
    // stands for the top level, and a leaf gives an empty list because its rowCount is 0.
    QStringList texts(const QModelIndex &parent) const {
        QStringList list;
        for (int r = 0; r < tree->model()->rowCount(parent); ++r)
            list << tree->model()->index(r, 0, parent).data().toString();
        return list;
    }
    QModelIndex child(const QModelIndex &parent, int row) const {
        return tree->model()->index(row, 0, parent);
    }

private slots:
    // The rows go in out of key order (5 before 1, 3 before 2), so a tree that kept the order of
    // insertion would fail the order checks below.
    void initTestCase() {
        db.committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (5, -1, 'Işıklar')");
        db.committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Merkez')");
        db.committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, 1, 'İkizler')");
        db.committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, 1, 'Çamlık')");
        db.committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (4, 3, 'Ilıca')");
        // Parent 77 is the key of no row, which makes this location the orphan that the top-level
        // checks expect after Merkez and Işıklar.
        db.committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (9, 77, 'Yetim')");
        db.open();
        test::UiFixture::answerBoxes(QMessageBox::Ok);
    }
    void init() {
        db.dm->Tbl_Mevki_Liste->open();
        tree = std::make_unique<TreeList>();
        tree->setDataset(db.dm->Tbl_Mevki_Liste, "PR_ID", "PR_PARENT", "PR_NAME");
        tree->resize(220, 300);
        tree->show();
        // Tests click at visualRect() positions and send keys, so the window has to be on screen
        // first. If this check fails, Qt Test doesn't run the test function.
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
    }
    void cleanup() { tree.reset(); }

    // By key the top level is 1, 5, 9. Under 1 come 2 and 3, and under 3 comes 4. Sorting by name
    // would put Işıklar before Merkez, so the expected lists tell the two orders apart.
    void nodesHangUnderTheirParentsInKeyOrder() {
        // A location whose parent does not exist still shows, at the top level.
        QCOMPARE(texts({}), QStringList({"Merkez", "Işıklar", "Yetim"}));
        const QModelIndex merkez = child({}, 0);
        QCOMPARE(texts(merkez), QStringList({"Çamlık", "İkizler"}));
        QCOMPARE(texts(child(merkez, 1)), QStringList({"Ilıca"}));
        QVERIFY(tree->isExpanded(merkez));
        // With nothing selected yet, the tree already stands on its first node, key 1. The "no
        // match stays" row below starts from the same node.
        QCOMPARE(tree->currentKey().toInt(), 1);
    }

    // From top to bottom the tree reads Merkez, Çamlık, İkizler, Ilıca, Işıklar, Yetim. Typing "ı"
    // therefore stops at Ilıca, and only the second letter of "ış" carries it on to Işıklar, while
    // "i" must pass over neither dotted İkizler nor settle on a dotless name.
    void typingJumpsToTheFirstVisibleMatch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ı finds the dotless capital first") << "ı"
                                                           << "Ilıca";
        QTest::newRow("two letters narrow it") << "ış"
                                               << "Işıklar";
        QTest::newRow("i finds the dotted capital") << "i"
                                                    << "İkizler";
        QTest::newRow("capital typed") << "ÇAM"
                                       << "Çamlık";
        QTest::newRow("no match stays") << "xyz"
                                        << "Merkez";
    }
    void typingJumpsToTheFirstVisibleMatch() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        tree->setFocus();
        QTest::keyClick(tree.get(), Qt::Key_Escape);
        test::typeText(tree.get(), typed);
        QCOMPARE(tree->currentText(), expected);
        // The jump has to move the dataset too, not just the highlight, so the same name is read
        // from its current row.
        QCOMPARE(db.dm->Tbl_Mevki_Liste->value("PR_NAME").toString(), expected);
    }

    // Checks both directions: a click on İkizler moves the dataset to row 3, then locate() on the
    // dataset moves the tree to key 4, one level deeper.
    void focusedNodeAndCurrentRowFollowEachOther() {
        const QModelIndex ikizler = child(child({}, 0), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(ikizler).center());
        QCOMPARE(db.dm->Tbl_Mevki_Liste->value("PR_ID").toInt(), 3);
        QVERIFY(db.dm->Tbl_Mevki_Liste->locate("PR_ID", 4));
        QCOMPARE(tree->currentText(), QString("Ilıca"));
        // Re-reading the dataset keeps the node of its current row.
        db.dm->Tbl_Mevki_Liste->fullRefresh();
        QCOMPARE(tree->currentKey().toInt(), 4);
    }

    // Works on Tbl_Mevki through a second, local tree, so the list dataset behind the shared tree
    // is not the one being edited.
    void renamedNodeIsSetOnTheDataset() {
        Dataset *mevki = db.dm->Tbl_Mevki;
        mevki->setSql({"select * from mevki"});
        mevki->open();
        TreeList editable;
        editable.setDataset(mevki, "PR_ID", "PR_PARENT", "PR_NAME");
        editable.setRenamable(true);
        QSignalSpy committed(&editable, &TreeList::valueCommitted);
        // The listener runs refreshAfterChange once the new name is on the dataset. The spy was
        // connected earlier and only counts the signal.
        connect(&editable, &TreeList::valueCommitted, this,
                [mevki] { conventions::refreshAfterChange(*mevki); });
        editable.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editable));
        QVERIFY(editable.selectKey(2));
        // F2 opens the inline editor, which is then found as a QLineEdit among the tree's
        // descendants.
        QTest::keyClick(&editable, Qt::Key_F2);
        auto *line = editable.findChild<QLineEdit *>();
        QVERIFY(line);
        // With the old text selected, the first typed letter replaces it, otherwise the result
        // could mix Çamlık with the new name.
        line->selectAll();
        test::typeText(line, "Çamlıbel");
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits an editor's text when it gets round to it
        QCOMPARE(committed.size(), 1);
        // The row is found again by key, so the check doesn't depend on which row is current after
        // the refresh.
        QVERIFY(mevki->locate("PR_ID", 2));
        QCOMPARE(mevki->value("PR_NAME").toString(), QString("Çamlıbel"));
        QCOMPARE(editable.currentText(), QString("Çamlıbel"));
        // The other tests use the same database, so the rename is abandoned on its transaction
        // before the dataset closes.
        conventions::abandon(mevki, db.dm->Transaction1);
        mevki->close();
    }

    // The same key as in the rename test, but without setRenamable(true), must create no editor at
    // all.
    void readOnlyByDefault() {
        QVERIFY(tree->selectKey(2));
        QTest::keyClick(tree.get(), Qt::Key_F2);
        QVERIFY(!tree->findChild<QLineEdit *>());
    }

    // The node for every location comes first; focusing it leaves no location current,
    // and the listener hears of each node before the dataset follows it.
    void theNodeForAllRowsLeavesNoRowCurrent() {
        tree->setAllNode("Tüm Mevkiler");
        QCOMPARE(texts({}), QStringList({"Tüm Mevkiler", "Merkez", "Işıklar", "Yetim"}));
        // Adding the node shifts the locations down one row, yet the focus stays on key 1 and
        // doesn't jump to the new first node.
        QCOMPARE(tree->currentKey().toInt(), 1);
        QVERIFY(!tree->isAllNodeCurrent());
        Dataset *mevki = db.dm->Tbl_Mevki_Liste;
        QList<QPair<QVariant, int>> heard; // the key heard and the dataset's row at that moment
        connect(tree.get(), &TreeList::nodeAboutToBeFollowed, this, [&](const QVariant &key, bool) {
            heard.append({key, mevki->currentRow()});
        });
        // Taken before the click, so that it can be compared with the row the listener saw.
        const int merkezRow = mevki->currentRow();

        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(child({}, 0)).center());
        QVERIFY(tree->isAllNodeCurrent());
        QCOMPARE(mevki->currentRow(), -1);
        QCOMPARE(heard.size(), 1);
        QVERIFY(heard[0].first.isNull());
        // The dataset was still on Merkez when the signal came, although it stands at -1 by now.
        // This is what proves that the listener hears first.
        QCOMPARE(heard[0].second, merkezRow);

        // Built again while it is focused (a location changed), the tree stays on it.
        tree->rebuild();
        QVERIFY(tree->isAllNodeCurrent());

        QVERIFY(tree->selectKey(3));
        QCOMPARE(mevki->value("PR_ID").toInt(), 3);
        // One notice for the click and one for selectKey(3). The count also shows that the rebuild
        // in between sent none.
        QCOMPARE(heard.size(), 2);
        QCOMPARE(heard[1].first.toInt(), 3);
        QCOMPARE(heard[1].second, -1);
        QVERIFY(tree->selectAllNode());
        QCOMPARE(mevki->currentRow(), -1);
    }

    // Key 1 holds 2 and 3, and 3 holds 4, so its branch is 1, 2, 3, 4, with the starting key
    // included and first. A leaf gives just itself, and an unknown key gives an empty list. The
    // order is compared as well.
    void keysUnderANodeAreItsWholeBranch_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("village") << 1 << QList<int>{1, 2, 3, 4};
        QTest::newRow("inner point") << 3 << QList<int>{3, 4};
        QTest::newRow("leaf") << 5 << QList<int>{5};
        QTest::newRow("missing") << 42 << QList<int>{};
    }
    void keysUnderANodeAreItsWholeBranch() {
        QFETCH(int, key);
        QFETCH(QList<int>, keys);
        QList<int> found;
        for (const QVariant &k : tree->keysUnder(key))
            found << k.toInt();
        QCOMPARE(found, keys);
    }
};

QTEST_MAIN(TestTreeList)
#include "tst_treelist.moc"
