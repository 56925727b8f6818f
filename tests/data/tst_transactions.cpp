// A desktop open all day must not hold back the engine's oldest snapshot: the lists read in
// a read-only read-committed transaction, deletes from them commit at once, and the edit
// transaction is committed for good at a quiet moment once it is old enough.
#include "Clock.h"
#include "Conventions.h"
#include "Dataset.h"
#include "Fb.h"
#include "SqlHelper.h"
#include "TFrm_DataModule.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace lactora;

namespace {

qint64 oldestSnapshot(fb::Connection &db) {
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnlySnapshot);
    const qint64 v = test::Sql(db, tr).scalar("select MON$OLDEST_SNAPSHOT from MON$DATABASE").toLongLong();
    tr.commit();
    return v;
}

qint64 transactionNumber(fb::Connection &db, fb::Transaction &tr) {
    return test::Sql(db, tr).scalar("select CURRENT_TRANSACTION from RDB$DATABASE").toLongLong();
}

// Write transactions of another desktop, each committed for good.
void busyOtherDesktop(fb::Connection &other, int commits) {
    for (int i = 0; i < commits; ++i) {
        fb::Transaction tr(other);
        test::Sql(other, tr).exec("update TANIMLAR set PARA_ONDALIK = 2 where ID = 1");
        tr.commit();
    }
}

int accountsNamed(fb::Connection &db, const QString &name) {
    fb::Transaction tr(db);
    const int n =
        test::Sql(db, tr).scalar("select count(*) from CARI_KART where UNVANI = :N", {{"N", name}}).toInt();
    tr.commit();
    return n;
}

} // namespace

class TestTransactions : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    std::unique_ptr<TFrm_DataModule> dm;
    fb::Connection other;
    const QDateTime morning{QDate(2026, 11, 30), QTime(8, 0)};

private slots:
    void initTestCase() {
        dbs.createCompany("FIRMA1");
        dm = std::make_unique<TFrm_DataModule>();
        dm->openCompany(dbs.settings(), "FIRMA1");
        other.open(settings::companyDatabaseName(dbs.settings().directory, "FIRMA1"), dbs.settings().user,
                   dbs.settings().password);
        fb::Transaction t(other);
        test::Sql s(other, t);
        s.exec("insert into TANIMLAR (ID) values (1)");
        s.exec("insert into MEVKI (PR_ID, PR_NAME) values (1, 'KÖY')");
        for (int i = 1; i <= 30; ++i)
            s.exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (:I, 1, :N)",
                   {{"I", i}, {"N", QString("ÜRETİCİ %1").arg(i)}});
        s.exec("insert into STOK_KART (ID, STOK_ADI, BIRIM_FIYAT) values (1, 'SÜT', 10)");
        s.exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values "
               "(1, 1, '2026-11-02', 2, 1, 100)");
        t.commit();
    }

    void cleanup() {
        clock::setNow({});
        dm->Transaction1.rollback();
    }

    void cleanupTestCase() {
        dm.reset();
        other.close();
    }

    // A list with its cursor still open does not keep the oldest snapshot where it was when
    // the list was read, it sees every commit, and it writes nothing.
    void listsHoldNothingBack() {
        auto list = dm->Database.statement("select ID from CARI_KART order by ID", dm->Transaction);
        list->open(dm->Transaction);
        QVERIFY(list->fetch());
        const qint64 listNumber = transactionNumber(dm->Database, dm->Transaction);
        busyOtherDesktop(other, 5);
        QVERIFY2(oldestSnapshot(other) > listNumber,
                 qPrintable(QString("en eski anlık görüntü %1, liste işlemi %2")
                                .arg(oldestSnapshot(other))
                                .arg(listNumber)));
        QVERIFY(list->fetch()); // the cursor reads on
        QCOMPARE(list->value(0).toInt(), 2);
        list->closeCursor();

        fb::Transaction t(other);
        test::Sql(other, t).exec("update CARI_KART set UNVANI = 'YENİ AD' where ID = 30");
        t.commit();
        QCOMPARE(
            test::Sql(dm->Database, dm->Transaction).scalar("select UNVANI from CARI_KART where ID = 30"),
            QVariant("YENİ AD"));

        QVERIFY_THROWS_EXCEPTION(
            fb::DbError,
            test::Sql(dm->Database, dm->Transaction).exec("update CARI_KART set UNVANI = 'X' where ID = 30"));
    }

    // The edit transaction, committed as a window saves: with its context retained while it is
    // young or a cursor of it is open, for good once it is old and nothing of it is open.
    void editTransactionRenewedWhenOld_data() {
        // The clock runs on from where a test sets it: the ages are a second clear of the limit.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("cursorOpen");
        QTest::addColumn<bool>("renewed");
        QTest::newRow("genç") << 60 << false << false;
        QTest::newRow("sınırdan bir saniye önce") << 5 * 60 - 1 << false << false;
        QTest::newRow("sınırdan bir saniye sonra") << 5 * 60 + 1 << false << true;
        QTest::newRow("yaşlı") << 6 * 60 << false << true;
        QTest::newRow("yaşlı, imleç açık") << 6 * 60 << true << false;
    }

    void editTransactionRenewedWhenOld() {
        QFETCH(int, seconds);
        QFETCH(bool, cursorOpen);
        QFETCH(bool, renewed);
        clock::setNow(morning);
        fb::Transaction &tr = dm->Transaction1;
        const qint64 first = transactionNumber(dm->Database, tr);
        test::Sql(dm->Database, tr).exec("update CARI_KART set UNVANI = 'KAYITLI' where ID = 3");
        std::shared_ptr<fb::Statement> cursor;
        if (cursorOpen) {
            cursor = dm->Database.statement("select ID from CARI_KART order by ID", tr);
            cursor->open(tr);
            QVERIFY(cursor->fetch());
        }
        clock::setNow(morning.addSecs(seconds));
        conventions::confirm(nullptr, tr);
        QCOMPARE(tr.isActive(), !renewed);
        QCOMPARE(accountsNamed(other, "KAYITLI"), 1); // saved either way
        if (cursorOpen) {
            QVERIFY(cursor->fetch());
            QCOMPARE(cursor->value(0).toInt(), 2);
            cursor->closeCursor();
        }
        busyOtherDesktop(other, 2);
        if (renewed)
            QVERIFY(oldestSnapshot(other) > first);
        else
            QVERIFY(oldestSnapshot(other) <= first);
        fb::Transaction t(other);
        test::Sql(other, t).exec("update CARI_KART set UNVANI = 'ÜRETİCİ 3' where ID = 3");
        t.commit();
    }

    // The minute timer ends the edit transaction only when nothing of it is pending.
    void quietMomentOnly() {
        clock::setNow(morning);
        fb::Transaction &tr = dm->Transaction1;
        test::Sql(dm->Database, tr).exec("update CARI_KART set UNVANI = 'YAZILIYOR' where ID = 4");
        clock::setNow(morning.addSecs(600));
        dm->renewTransactions();
        QVERIFY(tr.isActive());
        QCOMPARE(accountsNamed(other, "YAZILIYOR"), 0); // a window's pending row is not committed
        tr.rollbackRetaining();                         // the window is left with "İptal"
        QVERIFY(tr.isQuiet());
        dm->renewTransactions();
        QVERIFY(!tr.isActive());
        QCOMPARE(accountsNamed(other, "YAZILIYOR"), 0);
        // It starts again on the next use.
        QCOMPARE(test::Sql(dm->Database, tr).scalar("select UNVANI from CARI_KART where ID = 4"),
                 QVariant("ÜRETİCİ 4"));
        QVERIFY(tr.isActive());
    }

    // The main window keeps the definitions record open on the edit transaction all day; the
    // minute timer still ends an idle desktop's transaction.
    void idleMainWindowRenewed() {
        clock::setNow(morning);
        dm->Tbl_Tanimlar->open(); // as the main window opens it
        QVERIFY(dm->Transaction1.hasOpenCursors());
        const qint64 first = transactionNumber(dm->Database, dm->Transaction1);
        clock::setNow(morning.addSecs(30));
        dm->renewTransactions();
        QVERIFY(dm->Transaction1.isActive()); // too young
        clock::setNow(morning.addSecs(6 * 60));
        dm->renewTransactions();
        QVERIFY(!dm->Transaction1.isActive());
        QCOMPARE(dm->Tbl_Tanimlar->rowCount(), 1);
        QCOMPARE(dm->Tbl_Tanimlar->value("ID").toInt(), 1);
        busyOtherDesktop(other, 2);
        QVERIFY(oldestSnapshot(other) > first);
        dm->Tbl_Tanimlar->close();
    }

    // Deletes from a list go through their own write transaction, which ends at once, also when
    // the database refuses the delete.
    void listDeletesEndAtOnce() {
        Dataset &list = *dm->Tbl_Cari_Liste;
        dm->Tbl_Mevki_Liste->open();
        list.open();
        list.fetchAll();
        QCOMPARE(&list.writeTransaction(), &dm->ListWrites);
        QVERIFY(list.locate("ID", 2)); // has a purchase: refused
        QVERIFY_THROWS_EXCEPTION(fb::DbError, conventions::deleteFromList(list));
        QVERIFY(!dm->ListWrites.isActive());
        QVERIFY(list.locate("ID", 5));
        conventions::deleteFromList(list);
        QVERIFY(!dm->ListWrites.isActive());
        QCOMPARE(accountsNamed(other, "ÜRETİCİ 5"), 0);
        QVERIFY(!list.locate("ID", 5));
        QVERIFY(list.locate("ID", 2));
        list.close();
        dm->Tbl_Mevki_Liste->close();
    }
};

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
