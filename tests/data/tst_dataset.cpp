// Datasets, transactions and the conventions of the windows, on a real company database.
#include "AnotherDesktop.h"
#include "Conventions.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "Decimal.h"
#include "Fb.h"
#include "RowConflict.h"
#include "SqlHelper.h"
#include "TFrm_DataModule.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lactora;

namespace {
// Null gets a text of its own, so a missing amount cannot pass for zero. The comparison is on text
// and thus checks the number of decimals too: 145.0 would not equal "145.00".
QString money(const QVariant &v) {
    return v.isNull() ? QStringLiteral("null") : v.value<Decimal>().toString();
}
// The account comes in through :id, either set by hand as in openRangeList or supplied by the
// current row of a master as in detailsFollowTheirMaster. BETWEEN includes both T1 and T2.
const QStringList kRangeQuery = {"select stok_kart.stok_adi, cari_kart.unvani, alis.*",
                                 "from alis",
                                 "   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id)",
                                 "   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id)",
                                 "",
                                 "where cari_kart_id =:id ",
                                 "and  alis.TARIH BETWEEN :T1 AND :T2",
                                 "ORDER BY alis.cari_kart_id,alis.tarih"};
} // namespace

// All slots share one company database and one data module and run in declaration order. Later
// slots count on rows that earlier ones committed: the 700 rows of account 12, for example, are
// listed again through a master. A slot that adds or removes rows can therefore change the counts
// expected further down.
class TestDataset : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    std::unique_ptr<TFrm_DataModule> dm;

    // Writes through a connection of its own and commits: what another desktop would do.
    void committed(const QString &statement, const QVariantMap &params = {}) {
        fb::Connection c;
        c.open(settings::companyDatabaseName(dbs.settings().directory, "DS"), dbs.settings().user,
               dbs.settings().password);
        // Declared after the connection, so it is destroyed before the connection it works on.
        fb::Transaction t(c);
        test::Sql(c, t).exec(statement, params);
        t.commit();
    }
    // The same from another desktop: a process of its own when the database is on a server.
    void committedElsewhere(const QString &statement) {
        test::commitFromAnotherDesktop(settings::companyDatabaseName(dbs.settings().directory, "DS"),
                                       dbs.settings(), statement);
    }
    // Reads through a fresh connection, so it sees what has been committed and nothing that is
    // still pending in the transactions of dm. Callers use this to prove that a row was, or was
    // not, committed. A query that finds no row gives a null value.
    QVariant committedScalar(const QString &statement) {
        fb::Connection c;
        c.open(settings::companyDatabaseName(dbs.settings().directory, "DS"), dbs.settings().user,
               dbs.settings().password);
        fb::Transaction t(c);
        return test::Sql(c, t).scalar(statement);
    }
    // Puts the entry statement back, since some slots replace it, and opens the dataset without
    // any rows, ready for a new one.
    void openEntry() {
        dm->Tbl_Alis->close();
        dm->Tbl_Alis->setSql(TFrm_DataModule::alisEntrySql());
        dm->Tbl_Alis->openEmpty();
    }
    // Lists the year 2024 for one account. The master is removed before the account is set,
    // because a master would supply :id from its own current row.
    void openRangeList(int account) {
        Dataset *l = dm->Tbl_Alis_Liste;
        l->close();
        l->setSql(kRangeQuery);
        l->setParam("T1", QDate(2024, 1, 1));
        l->setParam("T2", QDate(2024, 12, 31));
        l->setMaster(nullptr);
        l->setParam("id", account);
        l->open();
    }

private slots:
    void initTestCase() {
        dbs.createCompany("DS");
        // These rates enter the totals that the database computes;
        // newRowIsWrittenAtOnceAndReadBack works out an example.
        committed("insert into TANIMLAR (ID, STOPAJ, BAGKUR, BORSA, FON, SSDF, DIGER, PARA_ONDALIK, "
                  "MIKTAR_ONDALIK) "
                  "values (1, 1, 2, 0.2, 0, 0, 0, 2, 2)");
        committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, -1, 'Karaağaç')");
        committed(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 14.5)");
        committed("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, ADRES_1) values (10, 1, 'ALİ KAYA', 'Köy "
                  "içi')");
        committed("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (11, 1, 'AYŞE DEMİR')");
        committed("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (12, 2, 'VELİ ÖZ')");
        // Moves the generators past the keys written by hand, so that generated keys do not
        // collide with them: locations use 1, 2, 3 and 40, all below 100. Purchases numbered from
        // 5000 stay clear because the few generated here begin just above 1000.
        committed("set generator GEN_ALIS_ID to 1000");
        committed("set generator GEN_MEVKI_ID to 100");
        dm = std::make_unique<TFrm_DataModule>();
        dm->openCompany(dbs.settings(), "DS");
    }

    void newRowIsWrittenAtOnceAndReadBack() {
        openEntry();
        // startRow sets the values, posts the row and reads it back, so the key and the joined
        // columns are there at once, although nothing is committed yet.
        conventions::startRow(*dm->Tbl_Alis,
                              {{"TARIH", QDate(2024, 5, 6)}, {"CARI_KART_ID", 10}, {"ISLEM", 1}});
        const int id = dm->Tbl_Alis->value("ID").toInt();
        QVERIFY(id > 1000);
        // The join columns come back with the re-read.
        QCOMPARE(dm->Tbl_Alis->value("UNVANI").toString(), QString("ALİ KAYA"));
        QCOMPARE(dm->Tbl_Alis->value("ADRES_1").toString(), QString("Köy içi"));
        QCOMPARE(dm->Tbl_Alis->value("PR_NAME").toString(), QString("Yeniköy"));
        // The database derives GUN from TARIH: the 6th of May gives 6.
        QCOMPARE(dm->Tbl_Alis->value("GUN").toInt(), 6);
        // setValue opens an edit of the stored row. The post writes it and reads it back too,
        // which is how the joined STOK_ADI arrives.
        dm->Tbl_Alis->setValue("STOK_KART_ID", 1);
        dm->Tbl_Alis->post();
        QCOMPARE(dm->Tbl_Alis->value("STOK_ADI").toString(), QString("İNEK SÜTÜ"));
        // Type the quantity: the database's amounts show before any commit.
        dm->Tbl_Alis->setValue("MIKTAR", QStringLiteral("10"));
        conventions::refreshAfterChange(*dm->Tbl_Alis);
        // The price was not set on this row; 14.5 comes from STOK_KART, and 10 x 14.5 = 145.00.
        QCOMPARE(money(dm->Tbl_Alis->value("TUTAR")), QString("145.00"));
        // 145.00 less 1.74, which is 1.2 percent: STOPAJ 1 plus BORSA 0.2. The BAGKUR rate of 2
        // takes nothing here; it would have cost another 2.90.
        QCOMPARE(money(dm->Tbl_Alis->value("GENEL_TOPLAM")), QString("143.26"));
        // Decimal(205, 1) is 20.5, and 20.5 x 14.5 = 297.25. refreshRow has to write the pending
        // edit before it re-reads the row, otherwise the new quantity would be lost and the old
        // amount returned.
        dm->Tbl_Alis->setValue("MIKTAR", QVariant::fromValue(Decimal(205, 1)));
        dm->Tbl_Alis->refreshRow();
        QCOMPARE(money(dm->Tbl_Alis->value("TUTAR")), QString("297.25"));

        // Invisible to the list transaction until the edit transaction commits.
        openRangeList(10);
        QVERIFY(!dm->Tbl_Alis_Liste->locate("ID", id));
        // confirm commits the edit transaction and then refreshes the lists it is given, so the
        // row can be located without reopening the list.
        conventions::confirm(dm->Tbl_Alis, dm->Transaction1, {dm->Tbl_Alis_Liste});
        QVERIFY(dm->Tbl_Alis_Liste->locate("ID", id));
        QCOMPARE(money(dm->Tbl_Alis_Liste->value("TUTAR")), QString("297.25"));
    }

    void abandonedRowIsGoneAndItsKeyNeverReused() {
        openEntry();
        conventions::startRow(*dm->Tbl_Alis,
                              {{"TARIH", QDate(2024, 5, 7)}, {"CARI_KART_ID", 10}, {"ISLEM", 1}});
        const int abandoned = dm->Tbl_Alis->value("ID").toInt();
        // Left unposted on purpose: abandon must discard this open edit as well as the row that
        // startRow already wrote.
        dm->Tbl_Alis->setValue("MIKTAR", 3);
        conventions::abandon(dm->Tbl_Alis, dm->Transaction1);
        openRangeList(10);
        QVERIFY(!dm->Tbl_Alis_Liste->locate("ID", abandoned));
        QVERIFY(committedScalar(QString("select count(*) from ALIS where ID = %1").arg(abandoned)).toInt() ==
                0);
        openEntry();
        // Generators stand outside transactions, so the rollback did not give the abandoned key
        // back and the next one is higher. append takes a key without posting, and cancel then
        // removes the row from the dataset.
        dm->Tbl_Alis->append();
        QVERIFY(dm->Tbl_Alis->value("ID").toInt() > abandoned);
        dm->Tbl_Alis->cancel();
        QCOMPARE(dm->Tbl_Alis->rowCount(), 0);
    }

    void rowsInARangeAreListedWithBothEnds() {
        // Rows 1 and 2 lie exactly on the first and last day of the range; row 3 is one day past
        // it and must not be listed.
        committed(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (1, 2, '2024-01-01', 11, 1)");
        committed(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (2, 2, '2024-12-31', 11, 2)");
        committed(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (3, 2, '2025-01-01', 11, 3)");
        dm->Transaction.commitRetaining();
        openRangeList(11);
        dm->Tbl_Alis_Liste->fetchAll();
        QCOMPARE(dm->Tbl_Alis_Liste->rowCount(), 2);
    }

    void openingReadsOnlyWhatTheViewAsksFor() {
        {
            fb::Connection c;
            c.open(settings::companyDatabaseName(dbs.settings().directory, "DS"), dbs.settings().user,
                   dbs.settings().password);
            fb::Transaction t(c);
            fb::Statement st(c, t,
                             "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) "
                             "values (:ID, 2, '2024-06-01', 12, 1)");
            // One prepared insert is run 700 times with keys 5000 to 5699, in a single
            // transaction. All rows have the same date and account.
            for (int i = 0; i < 700; ++i) {
                st.setParam("ID", 5000 + i);
                st.execute(t);
            }
            t.commit();
        }
        dm->Transaction.commitRetaining();
        openRangeList(12);
        // Opening reads one row, enough to know whether there is any; the rest waits until someone
        // asks.
        QCOMPARE(dm->Tbl_Alis_Liste->rowCount(), 1);
        QVERIFY(dm->Tbl_Alis_Liste->canFetchMore());
        DatasetModel model(dm->Tbl_Alis_Liste);
        // The spy is attached before the fetch, so it catches the signals of that batch.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        // The row read on opening plus a batch of 256. The whole batch is announced by one
        // rowsInserted signal, not by one signal per row.
        QCOMPARE(model.rowCount(), 257);
        QCOMPARE(inserted.count(), 1);
        // Reading on through the dataset itself must reach the model as well, since other code can
        // call fetchAll or locate behind a view.
        dm->Tbl_Alis_Liste->fetchAll();
        QCOMPARE(model.rowCount(), 700);
        QVERIFY(!model.canFetchMore({}));
        // A locate reads on until it finds the row.
        openRangeList(12);
        // Reopening dropped the rows read before, so one row is in memory again and this key has
        // to be searched for beyond it.
        QVERIFY(dm->Tbl_Alis_Liste->locate("ID", 5650));
        QCOMPARE(dm->Tbl_Alis_Liste->value("ID").toInt(), 5650);
    }

    void detailsFollowTheirMaster() {
        Dataset *mevki = dm->Tbl_Mevki_Liste;
        Dataset *cari = dm->Tbl_Cari_Liste;
        mevki->open();
        cari->open();
        // Moving the master re-runs the detail with the new key. Location 1 has accounts 10 and
        // 11, location 2 has only account 12.
        QVERIFY(mevki->locate("PR_ID", 1));
        cari->fetchAll();
        QCOMPARE(cari->rowCount(), 2);
        QVERIFY(mevki->locate("PR_ID", 2));
        QCOMPARE(cari->rowCount(), 1);
        QCOMPARE(cari->value("UNVANI").toString(), QString("VELİ ÖZ"));
        // The movement list follows the account list.
        Dataset *alis = dm->Tbl_Alis_Liste;
        // T1 and T2 are not set here: they keep the values of the last openRangeList call, so this
        // part depends on an earlier slot. With the master on account 12, the 700 rows of that
        // account come back.
        alis->close();
        alis->setSql(kRangeQuery);
        alis->setMaster(cari);
        alis->open();
        alis->fetchAll();
        QCOMPARE(alis->rowCount(), 700);
        // One move runs down the whole chain: the location selects account 10, and that account
        // selects its movements. The row found is the one committed by
        // newRowIsWrittenAtOnceAndReadBack.
        QVERIFY(mevki->locate("PR_ID", 1));
        QCOMPARE(cari->value("ID").toInt(), 10);
        QVERIFY(alis->rowCount() >= 1);
        QCOMPARE(alis->value("CARI_KART_ID").toInt(), 10);
        // A location without accounts leaves both details empty.
        committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, -1, 'Boş')");
        // Brings in the new location while location 1 stays current, so the details do not jump.
        mevki->fullRefresh();
        QCOMPARE(mevki->value("PR_ID").toInt(), 1);
        // With no account left there is no key to hand on, and the movement list must become empty
        // too instead of keeping the rows of the previous account.
        QVERIFY(mevki->locate("PR_ID", 3));
        QVERIFY(cari->isEmpty());
        QVERIFY(alis->isEmpty());
        // The link is cut before the master closes, so that the movement list no longer follows a
        // closed dataset.
        alis->setMaster(nullptr);
        cari->close();
        mevki->close();
    }

    void fullRefreshKeepsTheCurrentRow() {
        openRangeList(11);
        QVERIFY(dm->Tbl_Alis_Liste->locate("ID", 2));
        // The new row is dated between rows 1 and 2, so row 2 moves down one place. The refresh
        // must therefore find the current row again by its key; keeping the position would land on
        // row 4.
        committed(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (4, 2, '2024-01-02', 11, 4)");
        dm->Tbl_Alis_Liste->fullRefresh();
        QCOMPARE(dm->Tbl_Alis_Liste->value("ID").toInt(), 2);
        dm->Tbl_Alis_Liste->fetchAll();
        QCOMPARE(dm->Tbl_Alis_Liste->rowCount(), 3);
    }

    void deletingFromAListCommitsOnlyTheList() {
        // A pending location in the edit transaction.
        dm->Tbl_Mevki->open();
        conventions::startRow(*dm->Tbl_Mevki, {{"PR_PARENT", -1}, {"PR_NAME", "Bekleyen"}});
        const int pending = dm->Tbl_Mevki->value("PR_ID").toInt();
        openRangeList(11);
        // Row 4 was committed by fullRefreshKeepsTheCurrentRow.
        QVERIFY(dm->Tbl_Alis_Liste->locate("ID", 4));
        conventions::deleteFromList(*dm->Tbl_Alis_Liste);
        // The delete is committed at once in the list's own transaction. The location posted in
        // the edit transaction must not be committed along with it, hence the count of 0 below.
        QCOMPARE(committedScalar("select count(*) from ALIS where ID = 4").toInt(), 0);
        QCOMPARE(committedScalar(QString("select count(*) from MEVKI where PR_ID = %1").arg(pending)).toInt(),
                 0);
        conventions::abandon(dm->Tbl_Mevki, dm->Transaction1);
        dm->Tbl_Mevki->close();
        QCOMPARE(dm->Tbl_Alis_Liste->rowCount(), 2);
    }

    void rereadDropsALocationDeletedMeanwhile() {
        committed("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (40, -1, 'Geçici')");
        dm->Transaction1.commitRetaining();
        dm->Tbl_Mevki->open();
        QVERIFY(dm->Tbl_Mevki->locate("PR_ID", 40));
        const int before = dm->Tbl_Mevki->rowCount();
        committed("delete from MEVKI where PR_ID = 40");
        // Re-reading a row that no longer exists removes it from the dataset and raises no error.
        dm->Tbl_Mevki->refreshRow();
        QCOMPARE(dm->Tbl_Mevki->rowCount(), before - 1);
        QVERIFY(!dm->Tbl_Mevki->locate("PR_ID", 40));
        dm->Tbl_Mevki->close();
    }

    // The third column is a fragment that the error text has to contain, not the whole text. The
    // date is well formed but does not exist, which a check of the pattern alone would let
    // through.
    void badValuesGiveClearErrorsAndKeepTheRow_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("text for a number") << "MIKTAR" << QVariant("on iki") << "bir sayı değil";
        QTest::newRow("number too large") << "MIKTAR" << QVariant("9999999999999999") << "çok büyük";
        QTest::newRow("text too long") << "EVRAK_NO" << QVariant(QString(200, u'x')) << "çok uzun";
        QTest::newRow("not a date") << "TARIH" << QVariant("31.02.2024") << "bir tarih değil";
    }
    void badValuesGiveClearErrorsAndKeepTheRow() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        openEntry();
        conventions::startRow(*dm->Tbl_Alis,
                              {{"TARIH", QDate(2024, 5, 8)}, {"CARI_KART_ID", 10}, {"ISLEM", 1}});
        // Outside the try block: setValue takes the bad value without complaint, and the error
        // comes when the row is posted.
        dm->Tbl_Alis->setValue(field, value);
        try {
            dm->Tbl_Alis->post();
            QFAIL("accepted");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A plain post leaves the edit open after an error, so the value can be corrected. The
        // functions in conventions differ: they cancel the edit, as the next slot shows.
        QCOMPARE(dm->Tbl_Alis->state(), Dataset::State::Edit);
        // First drops the bad value, then abandon removes the row that startRow had written.
        dm->Tbl_Alis->cancel();
        conventions::abandon(dm->Tbl_Alis, dm->Transaction1);
    }

    // Post-at-once meets a refusal: the pending change is cancelled, so the row shows what is
    // stored, the dataset browses, and a later confirm commits only what the database took.
    void conventionsCancelAWriteTheDatabaseRefuses_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("changed value") << "change";
        QTest::newRow("confirm") << "confirm";
    }
    void conventionsCancelAWriteTheDatabaseRefuses() {
        QFETCH(QString, step);
        openEntry();
        Dataset &entry = *dm->Tbl_Alis;
        conventions::startRow(
            entry, {{"TARIH", QDate(2024, 5, 9)}, {"CARI_KART_ID", 10}, {"ISLEM", 1}, {"STOK_KART_ID", 1}});
        const int id = entry.value("ID").toInt();
        // A good quantity is stored first, so there is something to fall back to: 10 x 14.5 =
        // 145.00.
        entry.setValue("MIKTAR", 10);
        conventions::refreshAfterChange(entry);
        // Created after the good change, so it counts the signals of the refused one alone.
        QSignalSpy changed(&entry, &Dataset::rowChanged);
        entry.setValue("MIKTAR", QStringLiteral("99999999999999"));
        try {
            if (step == "change")
                conventions::refreshAfterChange(entry);
            else
                conventions::confirm(&entry, dm->Transaction1);
            QFAIL("the database took it");
        } catch (const fb::DbError &e) {
            QCOMPARE(e.kind(), fb::DbErrorKind::NumberTooLarge);
        }
        QCOMPARE(entry.state(), Dataset::State::Browse);
        QCOMPARE(entry.value("MIKTAR").value<Decimal>().toString(), QString("10.0000"));
        QCOMPARE(money(entry.value("TUTAR")), QString("145.00"));
        QCOMPARE(changed.count(), 2); // the value typed, then the stored one back
        // The row itself was posted earlier and is still pending. A confirm that fails must not
        // commit it, so other connections still see nothing.
        QCOMPARE(committedScalar(QString("select count(*) from ALIS where ID = %1").arg(id)).toInt(), 0);
        // The same call now succeeds, because the refused value is gone and the row with 10 can be
        // committed.
        conventions::confirm(&entry, dm->Transaction1);
        QCOMPARE(committedScalar(QString("select MIKTAR || ' ' || TUTAR from ALIS where ID = %1").arg(id))
                     .toString(),
                 QString("10.0000 145.00"));
        // The row has been committed, so a rollback can no longer remove it.
        committed(QString("delete from ALIS where ID = %1").arg(id));
        entry.close();
    }

    void startedRowTheDatabaseRefusesIsDropped() {
        openEntry();
        Dataset &entry = *dm->Tbl_Alis;
        try {
            // No account 999 exists, so the foreign key refuses the insert.
            conventions::startRow(entry, {{"TARIH", QDate(2024, 5, 9)}, {"CARI_KART_ID", 999}, {"ISLEM", 1}});
            QFAIL("the database took it");
        } catch (const fb::DbError &e) {
            QCOMPARE(e.kind(), fb::DbErrorKind::MissingReference);
        }
        QCOMPARE(entry.state(), Dataset::State::Browse);
        // The row was never stored, so there is nothing to go back to and it leaves the dataset. A
        // current row of -1 means that there is none.
        QCOMPARE(entry.rowCount(), 0);
        QCOMPARE(entry.currentRow(), -1);
        entry.close();
    }

    void lockConflictFailsAtOnceAndLosesNothing() {
        committed("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (20, 1, 'KİLİT')");
        dm->Transaction1.commitRetaining();
        dm->Tbl_Cari_Kart->close();
        dm->Tbl_Cari_Kart->open();
        QVERIFY(dm->Tbl_Cari_Kart->locate("ID", 20));
        dm->Tbl_Cari_Kart->setValue("UNVANI", "BİRİNCİ");
        // The post takes the lock on the row and keeps it until Transaction1 ends.
        dm->Tbl_Cari_Kart->post(); // pending in our edit transaction

        fb::Connection other;
        other.open(settings::companyDatabaseName(dbs.settings().directory, "DS"), dbs.settings().user,
                   dbs.settings().password);
        fb::Transaction t(other);
        // A write that waited for the lock would wait for Transaction1, which this same thread
        // cannot end meanwhile. The limit of five seconds is loose; it tells an immediate refusal
        // from a wait.
        QElapsedTimer timer;
        timer.start();
        try {
            test::Sql(other, t).exec("update CARI_KART set UNVANI = 'İKİNCİ' where ID = 20");
            QFAIL("no conflict");
        } catch (const fb::Error &e) {
            // details() carries the server's own wording, and either phrase names the same
            // conflict.
            QVERIFY2(e.details().contains("lock conflict") || e.details().contains("deadlock"),
                     qPrintable(e.details()));
        }
        QVERIFY2(timer.elapsed() < 5000, "the conflicting write waited");
        // The losing side ends first. The first writer then commits as if nothing had happened,
        // and its value is the one stored.
        t.rollback();
        conventions::confirm(dm->Tbl_Cari_Kart, dm->Transaction1);
        QCOMPARE(committedScalar("select UNVANI from CARI_KART where ID = 20").toString(),
                 QString("BİRİNCİ"));
        dm->Tbl_Cari_Kart->close();
    }

    // Another desktop changes the row after this one read it: what it changed survives, a
    // change of the same column is refused with a message and the stored value shown, a
    // row deleted meanwhile is said to be gone. Never a silent loss.
    void changesOfAnotherUserAreNotLost_data() {
        // An empty message means that the change must be accepted. stored lists quantity, price,
        // amount and notes separated by spaces, and is empty when the row must be gone.
        QTest::addColumn<QString>("otherWrite");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // Both changes count in the amount that the database computes: 3 x 20 = 60.00.
        QTest::newRow("other column: both kept") << "update ALIS set BIRIM_FIYAT = 20 where ID = 900"
                                                 << "MIKTAR" << QVariant(3) << ""
                                                 << "3.0000 20.000000 60.00 notu";
        // The other user's 7 stays, and 7 x 14.5 = 101.50.
        QTest::newRow("same column: refused, theirs shown")
            << "update ALIS set MIKTAR = 7 where ID = 900"
            << "MIKTAR" << QVariant(3)
            << "Bu kayıt, siz açtıktan sonra başka bir kullanıcı tarafından değiştirilmiş. Kaydın şimdiki "
               "hali gösteriliyor; değişikliğinizi yeniden yapabilirsiniz."
            << "7.0000 14.500000 101.50 notu";
        QTest::newRow("notes changed meanwhile")
            << "update ALIS set NOTLAR = 'onların notu' where ID = 900"
            << "NOTLAR" << QVariant("benim notum")
            << "Bu kayıt, siz açtıktan sonra başka bir kullanıcı tarafından değiştirilmiş. Kaydın şimdiki "
               "hali gösteriliyor; değişikliğinizi yeniden yapabilirsiniz."
            << "2.0000 14.500000 29.00 onların notu";
        QTest::newRow("deleted meanwhile")
            << "delete from ALIS where ID = 900"
            << "MIKTAR" << QVariant(3) << "Bu kayıt başka bir kullanıcı tarafından silinmiş."
            << "";
    }
    void changesOfAnotherUserAreNotLost() {
        QFETCH(QString, otherWrite);
        QFETCH(QString, field);
        QFETCH(QVariant, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Earlier data rows leave row 900 changed or deleted, so it is written anew each time. The
        // price is left out and comes from STOK_KART as 14.5.
        committed("delete from ALIS where ID = 900");
        committed("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, NOTLAR) "
                  "values (900, 1, '2024-06-01', 10, 1, 2, 'notu')");
        dm->Transaction1.commitRetaining();
        openEntry();
        Dataset *alis = dm->Tbl_Alis;
        // Narrows the dataset to the one row; the next openEntry puts the entry statement back.
        alis->setSql({"select * from ALIS where ID = 900"});
        alis->open();
        QCOMPARE(alis->rowCount(), 1);
        // The order matters: the dataset has read the row already, and the other change is
        // committed before ours is written. Only so are the values in memory out of date.
        committedElsewhere(otherWrite);
        alis->setValue(field, typed);
        QString said;
        try {
            conventions::confirm(alis, dm->Transaction1);
        } catch (const Error &e) {
            said = e.message();
        }
        QCOMPARE(said, message);
        // Holds for both outcomes: an accepted change has been posted, a refused one cancelled.
        QVERIFY(!alis->isEditing());
        // A refused change must have left nothing pending, so this commit may not alter the stored
        // row.
        dm->Transaction1.commitRetaining();
        const QVariant row = committedScalar("select MIKTAR || ' ' || BIRIM_FIYAT || ' ' || TUTAR || ' ' || "
                                             "cast(NOTLAR as varchar(100)) from ALIS where ID = 900");
        QCOMPARE(row.isNull() ? QString() : row.toString(), stored);
        if (!stored.isEmpty()) {
            // What the window shows is what is stored.
            QCOMPARE(alis->value("MIKTAR").value<Decimal>().toString(), stored.section(' ', 0, 0));
            // Takes everything from the fourth part on, because the notes can contain a space
            // themselves, as in "onların notu".
            QCOMPARE(alis->value("NOTLAR").toString(), stored.section(' ', 3));
        } else {
            QCOMPARE(alis->rowCount(), 0);
        }
        alis->close();
    }

    // Deleting a row another desktop deleted first says so and drops it from the list.
    void deletingARowDeletedMeanwhileSaysSo() {
        committed("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (30, 1, 'SİLİNECEK')");
        dm->Tbl_Cari_Kart->close();
        dm->Tbl_Cari_Kart->open();
        QVERIFY(dm->Tbl_Cari_Kart->locate("ID", 30));
        const int before = dm->Tbl_Cari_Kart->rowCount();
        committedElsewhere("delete from CARI_KART where ID = 30");
        QString said;
        try {
            // In SQL a delete that matches no row is not an error, so the dataset has to notice by
            // itself that the row was already gone.
            dm->Tbl_Cari_Kart->remove();
        } catch (const Error &e) {
            said = e.message();
        }
        QCOMPARE(said, QString("Bu kayıt başka bir kullanıcı tarafından silinmiş."));
        QCOMPARE(dm->Tbl_Cari_Kart->rowCount(), before - 1);
        QVERIFY(!dm->Tbl_Cari_Kart->locate("ID", 30));
        dm->Transaction1.commitRetaining();
        dm->Tbl_Cari_Kart->close();
    }

    // Two users, each with the data modules of a run on one database (two attachments in
    // this process), edit the same purchase through the same datasets. Every scenario ends
    // with both changes stored or a message to the one whose change was not written; the
    // loser's row shows what is stored and leaves nothing pending.
    void twoUsersOnOneRow_data() {
        // A is the second data module and B is dm. B always types 3 into bField. aCommitsFirst
        // tells whether A's write is committed or still pending when B confirms.
        QTest::addColumn<QString>("aField");
        QTest::addColumn<QVariant>("aValue"); // invalid: A deletes the row
        QTest::addColumn<bool>("aCommitsFirst");
        QTest::addColumn<QString>("bField");
        QTest::addColumn<bool>("bWritesOver"); // B's answer to the conflict
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString changed = "Bu kayıt, siz açtıktan sonra başka bir kullanıcı tarafından değiştirilmiş. "
                                "Kaydın şimdiki hali gösteriliyor; değişikliğinizi yeniden yapabilirsiniz.";
        // Taken from the function that words the database errors, so this table does not repeat
        // that text.
        const QString busy = fb::dbErrorText(fb::DbErrorKind::Conflict);
        QTest::newRow("other column") << "BIRIM_FIYAT" << QVariant(20) << true << "MIKTAR" << false << ""
                                      << "3.0000 20.000000 60.00";
        QTest::newRow("same column, theirs kept")
            << "MIKTAR" << QVariant(7) << true << "MIKTAR" << false << changed << "7.0000 14.500000 101.50";
        // B is told of the conflict and then insists: 3 x 14.5 = 43.50.
        QTest::newRow("same column, mine written over")
            << "MIKTAR" << QVariant(7) << true << "MIKTAR" << true << changed << "3.0000 14.500000 43.50";
        // The lock covers the whole row, so B is refused although the columns differ. Then A
        // commits: 2 x 20 = 40.00.
        QTest::newRow("other column still being edited") << "BIRIM_FIYAT" << QVariant(20) << false << "MIKTAR"
                                                         << false << busy << "2.0000 20.000000 40.00";
        QTest::newRow("same column still being edited")
            << "MIKTAR" << QVariant(7) << false << "MIKTAR" << false << busy << "7.0000 14.500000 101.50";
        // The column name is not used here, since an invalid value makes A delete the row.
        QTest::newRow("deleted") << "ID" << QVariant() << true << "MIKTAR" << false
                                 << "Bu kayıt başka bir kullanıcı tarafından silinmiş."
                                 << "";
    }
    void twoUsersOnOneRow() {
        QFETCH(QString, aField);
        QFETCH(QVariant, aValue);
        QFETCH(bool, aCommitsFirst);
        QFETCH(QString, bField);
        QFETCH(bool, bWritesOver);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        committed("delete from ALIS where ID = 910");
        committed("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                  "values (910, 1, '2024-06-01', 10, 1, 2)");
        // A connection and transactions of its own, so the two modules meet only in the database.
        auto other = std::make_unique<TFrm_DataModule>();
        other->openCompany(dbs.settings(), "DS");
        auto openPurchase = [](TFrm_DataModule &m) {
            Dataset *d = m.Tbl_Alis;
            d->close();
            // The condition is appended as a last line, which requires that alisEntrySql ends
            // where a where clause may follow.
            d->setSql(TFrm_DataModule::alisEntrySql() << "where alis.ID = 910");
            d->open();
            return d;
        };
        // Both sides read the row before either writes, so B later works from values that A has
        // changed.
        Dataset *a = openPurchase(*other);
        Dataset *b = openPurchase(*dm);
        QCOMPARE(a->rowCount(), 1);
        QCOMPARE(b->rowCount(), 1);

        if (!aValue.isValid()) {
            a->remove();
        } else {
            a->setValue(aField, aValue);
            conventions::refreshAfterChange(*a);
        }
        if (aCommitsFirst)
            other->Transaction1.commitRetaining();

        // Changes the row in memory; nothing reaches the database until confirm.
        b->setValue(bField, 3);
        QString said;
        try {
            conventions::confirm(b, dm->Transaction1);
        } catch (const RowConflict &e) {
            // The first message is kept, even if writing over succeeds afterwards.
            said = e.message();
            // Writing over is offered when the row still exists with other values. The comma
            // matters: the text for a deleted row also starts with "Bu kayıt", but without it.
            QCOMPARE(e.canWriteOver(), message.startsWith("Bu kayıt, siz"));
            if (bWritesOver) {
                // After writeOver the second confirm must pass without a new conflict and commit
                // B's value.
                e.writeOver();
                conventions::confirm(b, dm->Transaction1);
            }
        } catch (const Error &e) {
            said = e.message();
        }
        QCOMPARE(said, message);
        QVERIFY(!b->isEditing());
        if (!aCommitsFirst) {
            // B's refused write left nothing behind: B's transaction commits, A's still can.
            dm->Transaction1.commitRetaining();
            other->Transaction1.commitRetaining();
        }
        const QVariant row =
            committedScalar("select MIKTAR || ' ' || BIRIM_FIYAT || ' ' || TUTAR from ALIS where ID = 910");
        QCOMPARE(row.isNull() ? QString() : row.toString(), stored);
        // Where A committed last, B's row is not compared: B read it back while A's change was
        // still pending, so it can show the older values.
        if (stored.isEmpty())
            QCOMPARE(b->rowCount(), 0);
        else if (aCommitsFirst)
            // What B shows is what is stored.
            QCOMPARE(b->value("MIKTAR").value<Decimal>().toString(), stored.section(' ', 0, 0));
        a->close();
        b->close();
    }

    // Deleting from a list a row that another user deleted first says so and reads the list
    // again, so that what else changed meanwhile shows too.
    void listDeleteOfARowGoneReadsTheListAgain() {
        committed(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (920, 2, '2024-07-01', 12, 5)");
        committed(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (921, 2, '2024-07-02', 12, 6)");
        openRangeList(12);
        Dataset *list = dm->Tbl_Alis_Liste;
        // The whole list is in memory before the others change it, so row 922 can appear later
        // only through a new read.
        list->fetchAll();
        QVERIFY(list->locate("ID", 920));
        committedElsewhere("delete from ALIS where ID = 920");
        committedElsewhere(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (922, 2, '2024-07-03', 12, 7)");
        QString said;
        try {
            conventions::deleteFromList(*list);
        } catch (const Error &e) {
            said = e.message();
        }
        QCOMPARE(said, QString("Bu kayıt başka bir kullanıcı tarafından silinmiş."));
        // After the new read the list may again hold only its first rows.
        list->fetchAll();
        QList<int> ids;
        // Account 12 also has the 700 rows numbered from 5000; the filter leaves the keys used
        // here. The list is ordered by date, which puts 921 before 922.
        for (int r = 0; r < list->rowCount(); ++r)
            if (const int id = list->value(r, list->fieldIndex("ID")).toInt(); id >= 920 && id <= 922)
                ids << id;
        QCOMPARE(ids, (QList<int>{921, 922}));
        committed("delete from ALIS where ID in (921, 922)");
        list->close();
    }

    void probeAndReportQuery() {
        // probe answers whether the query finds a row. It gets a value without a name and binds it
        // to the statement's one parameter, called PR_ID here and PARENT in the next call. All
        // locations have -1 as parent, so the second finds nothing.
        QVERIFY(conventions::probe(*dm->Tbl_Tmp, "select * from CARI_KART WHERE CARI_GRUP_ID=:PR_ID", 1));
        QVERIFY(!conventions::probe(*dm->Tbl_Tmp, "select * from MEVKI WHERE PR_PARENT=:PARENT", 2));
        // Closed again after each probe, so the shared scratch dataset is free for the next query.
        QVERIFY(!dm->Tbl_Tmp->isOpen());
        conventions::runQuery(*dm->Tbl_Toplam22,
                              {"select sum(tutar)as atutar ", "from alis",
                               "where islem=2 and cari_kart_id=:acari", "and TARIH BETWEEN :T1 AND :T2"},
                              {{"acari", 11}, {"T1", QDate(2024, 1, 1)}, {"T2", QDate(2024, 12, 31)}});
        // The lines are joined by line breaks and keep their trailing blanks.
        QCOMPARE(dm->Tbl_Toplam22->sqlText(), QString("select sum(tutar)as atutar \nfrom alis\n"
                                                      "where islem=2 and cari_kart_id=:acari\n"
                                                      "and TARIH BETWEEN :T1 AND :T2"));
        // Rows 1 and 2 give 1 + 2 = 3.00. Row 3 lies in 2025, and row 4 was deleted by an earlier
        // slot.
        QCOMPARE(money(dm->Tbl_Toplam22->value("ATUTAR")), QString("3.00"));
    }

    // Has to stay the last slot that uses dm, because it destroys the module.
    void pendingWritesAreCommittedAtTheEnd() {
        dm->Tbl_Mevki->open();
        conventions::startRow(*dm->Tbl_Mevki, {{"PR_PARENT", -1}, {"PR_NAME", "Son"}});
        // The key is read before the reset, which takes the dataset with it.
        const int id = dm->Tbl_Mevki->value("PR_ID").toInt();
        // Nothing was confirmed, yet destroying the module must commit the pending row rather than
        // roll it back.
        dm.reset(); // the end of the program
        QCOMPARE(committedScalar(QString("select PR_NAME from MEVKI where PR_ID = %1").arg(id)).toString(),
                 QString("Son"));
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
