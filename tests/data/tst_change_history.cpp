// The database records every change of the company's records, and a deleted movement
// comes back exactly as it was.
#include "ChangeHistory.h"
#include "Error.h"
#include "Fb.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace lactora;

namespace {
// Every column of a movement row, as text, for exact comparisons.
const QString kAlisRow = QStringLiteral(
    "select ID || '|' || coalesce(ISLEM, '') || '|' || coalesce(TARIH, '') || '|' || coalesce(SAAT, '') || "
    "'|' || "
    "coalesce(EVRAK_NO, '') || '|' || coalesce(EVRAK_TIPI, '') || '|' || coalesce(CARI_KART_ID, '') || '|' "
    "|| "
    "coalesce(STOK_KART_ID, '') || '|' || coalesce(MIKTAR, '') || '|' || coalesce(BIRIM, '') || '|' || "
    "coalesce(BIRIM_FIYAT, '') || '|' || coalesce(TUTAR, '') || '|' || coalesce(GUN, '') || '|' || "
    "coalesce(AY, '') || '|' || coalesce(YIL, '') || '|' || coalesce(NOTLAR, '<null>') || '|' || "
    "coalesce(ACIKLAMA, '') || '|' || coalesce(STOPAJ, '') || '|' || coalesce(BORSA, '') || '|' || "
    "coalesce(FON, '') || '|' || coalesce(BAGKUR, '') || '|' || coalesce(SSDF, '') || '|' || "
    "coalesce(DIGER, '') || '|' || coalesce(STOPAJ_ORAN, '') || '|' || coalesce(BORSA_ORAN, '') || '|' || "
    "coalesce(FON_ORAN, '') || '|' || coalesce(BAGKUR_ORAN, '') || '|' || coalesce(SSDF_ORAN, '') || '|' || "
    "coalesce(DIGER_ORAN, '') || '|' || coalesce(KESINTI_TOPLAM, '') || '|' || coalesce(GENEL_TOPLAM, '') "
    "from ALIS where ID = :ID");
// In SQL a null operand makes a whole || chain null, so each column but ID goes through coalesce,
// here and in the ALIS query. NOTLAR alone falls back to '<null>' instead of empty text, so a null
// note can be told from an empty one; in the other columns the two read alike.
const QString kSatisRow = QStringLiteral(
    "select ID || '|' || coalesce(TARIH, '') || '|' || coalesce(SAAT, '') || '|' || coalesce(EVRAK_NO, '') "
    "|| "
    "'|' || coalesce(CARI_KART_ID, '') || '|' || coalesce(STOK_KART_ID, '') || '|' || coalesce(MIKTAR, '') "
    "|| "
    "'|' || coalesce(BIRIM, '') || '|' || coalesce(BIRIM_FIYAT, '') || '|' || coalesce(TUTAR, '') || '|' || "
    "coalesce(ACIKLAMA, '') || '|' || coalesce(NOTLAR, '<null>') || '|' || coalesce(ISLEM, '') || '|' || "
    "coalesce(EVRAK_TIPI, '') from SATIS where ID = :ID");

// Each change becomes COLUMN:before>after, with ∅ for a side that holds no value: a phone number
// going from null to 555 reads TEL_NO_1:∅>555.
QString describe(const QVector<history::ColumnChange> &changes) {
    QStringList out;
    // The three values go into one arg call, so a %2 inside a recorded value is not taken for a
    // place marker.
    for (const auto &c : changes)
        out << QStringLiteral("%1:%2>%3")
                   .arg(c.column, c.before.value_or(QStringLiteral("∅")),
                        c.after.value_or(QStringLiteral("∅")));
    // Sorting frees the result from the order in which the columns were recorded; the expected
    // texts in the data rows must therefore list their columns alphabetically.
    out.sort();
    return out.join(QLatin1Char(' '));
}
} // namespace

// Most tests share one company database, one connection and one transaction, and Qt Test runs the
// slots in the order they are declared. They stay apart by using their own key ranges: 501 to 507,
// 601 to 605, 700 and 701. Rows 1, 10 and 11 belong to setUp, and a test that changes them has to
// put them back.
class TestChangeHistory : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    QString name;
    // Members are destroyed in reverse order, so sql and tx go before the connection they were
    // built on, and the connection before dbs.
    fb::Connection conn;
    std::unique_ptr<fb::Transaction> tx;
    std::unique_ptr<test::Sql> sql;

    // The highest key stands for the newest entry, so this has to be read straight after the write
    // in question, before another recorded write adds its own entry.
    qint64 lastLog() { return sql->scalar("select max(ID) from CHANGE_LOG").toLongLong(); }
    // The column text is pasted into the statement, which lets callers pass an expression such as
    // coalesce(LONG_CHANGES, CHANGES); just the key is bound. Trimming removes padding, so a kind
    // compares equal to "I", and a null reads as empty text, which is what the rows without an
    // account expect.
    QString logged(qint64 id, const QString &column) {
        return sql
            ->scalar(QStringLiteral("select %1 from CHANGE_LOG where ID = :ID").arg(column), {{"ID", id}})
            .toString()
            .trimmed();
    }
    // The long text is taken when the entry has one, otherwise the ordinary one, so callers need
    // not know where a change list was stored.
    QString changesOf(qint64 id) {
        return describe(history::parseChanges(logged(id, "coalesce(LONG_CHANGES, CHANGES)")));
    }

    // Lays down the rows that the later tests lean on. The order counts: the database has to exist
    // before it is opened, and the program user is set before the first write so that the entries
    // can carry a name.
    void setUp() {
        name = settings::companyDatabaseName(dbs.settings().directory, "COMPANY");
        dbs.createCompany("COMPANY");
        conn.open(name, dbs.settings().user, dbs.settings().password);
        tx = std::make_unique<fb::Transaction>(conn);
        // Called once for the whole run. Entries written after many commitRetaining calls are
        // still expected to carry this name.
        history::setProgramUser(conn, *tx, QStringLiteral("AYŞE"));
        sql = std::make_unique<test::Sql>(conn, *tx);
        // These percentages and the product price of 14.5 below are the source of the amounts
        // expected from purchases that give neither.
        sql->exec("insert into TANIMLAR (ID, STOPAJ, BAGKUR, BORSA, FON, SSDF, DIGER) values (1, 1, 2, 0.2, "
                  "0.5, 0, 0)");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        sql->exec(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 14.5)");
        // Account 10 has BAGKUR set and account 11 leaves it out, so purchases can be tried with
        // and without that deduction.
        sql->exec(
            "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, BAGKUR) values (10, 1, 'ALİ KAYA', true)");
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (11, 1, 'VELİ')");
        // A retaining commit keeps the transaction open, so sql, which was built on it, can go on
        // being used by the tests.
        tx->commitRetaining();
    }

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails. The work sits in
    // setUp so that a database error thrown anywhere in it ends here with the engine's text.
    void initTestCase() {
        try {
            setUp();
        } catch (const fb::DbError &e) {
            QFAIL(qPrintable(e.engineText()));
        }
    }
    // Who changed which column from what to what, for each kind of change and table.
    void everyKindOfChangeIsRecorded_data() {
        // The first three columns are the statements to run, in that order; the rest are what the
        // log must then say. The account is text, so that an empty value can stand for an entry
        // without one.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("updated");
        // The quantity alone is written, and the money follows: 10 x 14.5 = 145.00, less 1.45,
        // 2.90, 0.29 and 0.73, which is 5.37 in deductions and 139.63 net. At 12.5 the amount is
        // 181.25, the deductions 1.81, 3.63, 0.36 and 0.91 make 6.71, and 174.54 is left. The
        // derived columns must appear in the entry beside the two that the statement names.
        QTest::newRow("purchase")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (501, 1, "
               "'2026-12-01', 10, 1, 10)"
            << "update ALIS set MIKTAR = 12.5, ACIKLAMA = 'düzeltme' where ID = 501"
            << "delete from ALIS where ID = 501"
            << "ALIS" << 501 << "10"
            << "ACIKLAMA:∅>düzeltme BAGKUR:2.90>3.63 BORSA:0.29>0.36 FON:0.73>0.91 "
               "GENEL_TOPLAM:139.63>174.54 "
               "KESINTI_TOPLAM:5.37>6.71 MIKTAR:10.0000>12.5000 STOPAJ:1.45>1.81 TUTAR:145.00>181.25";
        // The amount is set to null, so the after side must be missing and not recorded as empty
        // text or zero.
        QTest::newRow("payment")
            << "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (502, 2, "
               "'2026-12-02', 11, 100)"
            << "update SATIS set TUTAR = null where ID = 502"
            << "delete from SATIS where ID = 502"
            << "SATIS" << 502 << "11"
            << "TUTAR:100.00>∅";
        // An account's entry names the account itself, so ACCOUNT_ID equals the row key. The
        // boolean is expected as the words FALSE and TRUE.
        QTest::newRow("account") << "insert into CARI_KART (ID, UNVANI, BAGKUR) values (503, 'YENİ', false)"
                                 << "update CARI_KART set TEL_NO_1 = '555', BAGKUR = true where ID = 503"
                                 << "delete from CARI_KART where ID = 503"
                                 << "CARI_KART" << 503 << "503"
                                 << "BAGKUR:FALSE>TRUE TEL_NO_1:∅>555";
        // The key column here is PR_ID and not ID, yet it must arrive in ROW_KEY like the others.
        QTest::newRow("location") << "insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (504, -1, 'A')"
                                  << "update MEVKI set PR_NAME = 'B' where PR_ID = 504"
                                  << "delete from MEVKI where PR_ID = 504"
                                  << "MEVKI" << 504 << ""
                                  << "PR_NAME:A>B";
        // The values are recorded with the decimals of their column: 15 is expected as 15.000000
        // here, while STOPAJ in the definitions row has four decimals.
        QTest::newRow("special price")
            << "insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (505, 1, 1, 15)"
            << "update OZEL_FIYAT set FIYAT = 15.25 where ID = 505"
            << "delete from OZEL_FIYAT where ID = 505"
            << "OZEL_FIYAT" << 505 << ""
            << "FIYAT:15.000000>15.250000";
        QTest::newRow("product") << "insert into STOK_KART (ID, STOK_ADI) values (506, 'YEM')"
                                 << "update STOK_KART set BIRIM = 'KG' where ID = 506"
                                 << "delete from STOK_KART where ID = 506"
                                 << "STOK_KART" << 506 << ""
                                 << "BIRIM:∅>KG";
        QTest::newRow("definitions") << "insert into TANIMLAR (ID, STOPAJ) values (507, 1)"
                                     << "update TANIMLAR set STOPAJ = 2 where ID = 507"
                                     << "delete from TANIMLAR where ID = 507"
                                     << "TANIMLAR" << 507 << ""
                                     << "STOPAJ:1.0000>2.0000";
    }
    void everyKindOfChangeIsRecorded() {
        QFETCH(QString, insert);
        QFETCH(QString, update);
        QFETCH(QString, remove);
        QFETCH(QString, table);
        QFETCH(int, key);
        QFETCH(QString, account);
        QFETCH(QString, updated);
        // Marks where the log stood, so that the count further down takes in this data row's
        // entries alone.
        const qint64 before = lastLog();
        sql->exec(insert);
        const qint64 inserted = lastLog();
        sql->exec(update);
        const qint64 changed = lastLog();
        // Writing the same values again is no change.
        sql->exec(update);
        // Run again, the update finds its values already in place, so the newest key must not
        // move.
        QCOMPARE(lastLog(), changed);
        sql->exec(remove);
        const qint64 deleted = lastLog();
        tx->commitRetaining();
        // Three entries for four statements: the insert, the first update and the delete. A write
        // that also logged a second entry would be caught here, even if the newest one looked
        // right.
        QCOMPARE(sql->scalar("select count(*) from CHANGE_LOG where ID > :ID", {{"ID", before}}).toInt(), 3);
        const QStringList kinds{"I", "U", "D"};
        const QList<qint64> ids{inserted, changed, deleted};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(logged(ids[i], "KIND"), kinds[i]);
            QCOMPARE(logged(ids[i], "USER_NAME"), QString("AYŞE"));
            QCOMPARE(logged(ids[i], "TABLE_NAME"), table);
            QCOMPARE(logged(ids[i], "ROW_KEY").toInt(), key);
            QCOMPARE(logged(ids[i], "ACCOUNT_ID"), account);
        }
        QCOMPARE(changesOf(changed), updated);
        // An insert shows every value it wrote as new; a delete every value it removed as old.
        for (const auto &c : history::parseChanges(logged(inserted, "coalesce(LONG_CHANGES, CHANGES)")))
            QVERIFY2(!c.before && c.after, qPrintable(c.column));
        for (const auto &c : history::parseChanges(logged(deleted, "coalesce(LONG_CHANGES, CHANGES)")))
            QVERIFY2(c.before && !c.after, qPrintable(c.column));
    }

    void restoredMovementIsTheDeletedRow_data() {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        // SAAT carries fractions of a second, and account 10 brings the BAGKUR deduction, so the
        // time and the derived amounts must both survive the round trip.
        QTest::newRow("purchase with notes and a Bağkur rate")
            << "insert into ALIS (ID, ISLEM, TARIH, SAAT, EVRAK_NO, CARI_KART_ID, STOK_KART_ID, MIKTAR, "
               "ACIKLAMA, "
               "NOTLAR) values (601, 1, '2026-02-28', '06:45:12.3456', 'A-1', 10, 1, 73.6, 'sabah', :NOTE)"
            << "ALIS" << 601;
        // The price differs from the product's 14.5, so a restore that looked the price up again
        // would be noticed.
        QTest::newRow("purchase with its own price") << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, "
                                                        "STOK_KART_ID, MIKTAR, BIRIM_FIYAT) values (602, "
                                                        "1, '2026-12-01', 11, 1, 0.5, 13.123456)"
                                                     << "ALIS" << 602;
        // A collection has no product or quantity; those columns must come back null and not
        // filled in.
        QTest::newRow("collection")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (603, 2, "
               "'2026-12-01', 10, 250.75)"
            << "ALIS" << 603;
        QTest::newRow("sale") << "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                                 "values (604, 1, '2026-12-03', 10, 1, 3)"
                              << "SATIS" << 604;
        QTest::newRow("payment")
            << "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, NOTLAR) values "
               "(605, 2, '2026-12-03', 11, 99.99, :NOTE)"
            << "SATIS" << 605;
    }
    void restoredMovementIsTheDeletedRow() {
        QFETCH(QString, insert);
        QFETCH(QString, table);
        QFETCH(int, key);
        // Longer than any text column, with the separators' neighbours and Turkish letters.
        const QString note = QString("Çiğ süt; ").repeated(5000) + QChar(0x1D) + "son";
        // The note is bound only where the statement has the marker, and then runs to 45,004
        // characters: 9 x 5000, the control character and "son".
        sql->exec(insert, insert.contains(":NOTE") ? QVariantMap{{"NOTE", note}} : QVariantMap{});
        const QString rowSql = table == "ALIS" ? kAlisRow : kSatisRow;
        // Read back from the table instead of built from the statement, so it includes whatever
        // the database filled in on insert.
        const QString original = sql->scalar(rowSql, {{"ID", key}}).toString();
        sql->exec(QStringLiteral("delete from %1 where ID = :ID").arg(table), {{"ID", key}});
        // Has to be taken before the two updates below, since they write log entries of their own.
        const qint64 deletion = lastLog();
        // Today's definitions and prices differ from those the row was written with.
        sql->exec("update TANIMLAR set STOPAJ = 9, BAGKUR = 9 where ID = 1");
        sql->exec("update STOK_KART set BIRIM_FIYAT = 99 where ID = 1");
        tx->commitRetaining();

        history::restoreDeleted(conn, *tx, deletion);
        tx->commitRetaining();
        QCOMPARE(sql->scalar(rowSql, {{"ID", key}}).toString(), original);
        const qint64 restore = lastLog();
        QCOMPARE(logged(restore, "KIND"), QString("R"));
        QCOMPARE(logged(restore, "ROW_KEY").toInt(), key);
        QCOMPARE(logged(restore, "USER_NAME"), QString("AYŞE"));
        // The restore entry repeats the deletion's change text unaltered, so it too lists the
        // row's values on the before side.
        QCOMPARE(logged(restore, "coalesce(LONG_CHANGES, CHANGES)"),
                 logged(deletion, "coalesce(LONG_CHANGES, CHANGES)"));
        // Once back, it cannot come back twice.
        QVERIFY_THROWS_EXCEPTION(Error, history::restoreDeleted(conn, *tx, deletion));
        // Later writes are recorded again.
        sql->exec(QStringLiteral("update %1 set ACIKLAMA = 'sonra' where ID = :ID").arg(table),
                  {{"ID", key}});
        QCOMPARE(logged(lastLog(), "KIND"), QString("U"));
        // Put back for the next data row: if 9 and 99 stayed, its movement would be written with
        // them, and the updates above would no longer set its values apart from the current ones.
        sql->exec("update TANIMLAR set STOPAJ = 1, BAGKUR = 2 where ID = 1");
        sql->exec("update STOK_KART set BIRIM_FIYAT = 14.5 where ID = 1");
        sql->exec(QStringLiteral("delete from %1 where ID = :ID").arg(table), {{"ID", key}});
        tx->commitRetaining();
    }

    // Makes one entry for each reason to refuse. The movement is deleted before its account, so
    // that by the time of the restore the account it points to is gone.
    void restoreRefusesWhatItCannotBringBack() {
        sql->exec("insert into CARI_KART (ID, UNVANI) values (700, 'GEÇİCİ')");
        sql->exec(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (701, 2, '2026-12-01', 700, 5)");
        const qint64 inserted = lastLog();
        sql->exec("delete from ALIS where ID = 701");
        const qint64 deletedMovement = lastLog();
        sql->exec("delete from CARI_KART where ID = 700");
        const qint64 deletedAccount = lastLog();
        // The preparation has to be committed first, because the helper below rolls back after
        // each refusal and would otherwise undo it.
        tx->commitRetaining();
        // Gives the message of the refusal, or empty text if the restore went through; as no
        // expected text is empty, an unwanted success fails the comparison.
        const auto message = [&](qint64 id) {
            try {
                history::restoreDeleted(conn, *tx, id);
            } catch (const Error &e) {
                // Drops anything the restore did before it refused, so each call starts from the
                // same state.
                tx->rollbackRetaining();
                return e.message();
            }
            return QString();
        };
        QCOMPARE(message(deletedMovement), QString("Hareketin hesabı silinmiş; hareket geri alınamaz."));
        // The two entries fail for different reasons but share a message: one is a deletion of an
        // account, the other belongs to a movement but is an insert.
        QCOMPARE(message(deletedAccount),
                 QString("Yalnız silinmiş alış, tahsilat, satış ve ödemeler geri alınabilir."));
        QCOMPARE(message(inserted),
                 QString("Yalnız silinmiş alış, tahsilat, satış ve ödemeler geri alınabilir."));
        QCOMPARE(message(999999), QString("Bu değişiklik kaydı bulunamadı."));
        QVERIFY(sql->scalar("select count(*) from ALIS where ID = 701").toInt() == 0);
    }

    // A period is a range of keys; found by halving, whatever the number of rows.
    void periodIsARangeOfKeys() {
        // A database of its own, because the log is emptied and refilled with chosen keys and
        // times.
        test::TestDatabases other;
        const QString db = settings::companyDatabaseName(other.settings().directory, "KEYS");
        other.createCompany("KEYS");
        fb::Connection c;
        c.open(db, other.settings().user, other.settings().password);
        fb::Transaction t(c);
        // On the new database, before the test writes a row, the answer is 0.
        QCOMPARE(history::firstLogAt(c, t, QDateTime(QDate(2026, 1, 1), QTime(0, 0))), qint64(0));
        test::Sql s(c, t);
        // Keys 1000..1999, one minute apart from 2026-12-01 00:00, two rows per minute near the end.
        s.exec("delete from CHANGE_LOG");
        // Row n gets key 999 + n and minute n - 1, so key 1100 falls at 01:40. Past row 900 half
        // the excess is taken off with whole-number division: rows 901 and 902 both land on minute
        // 900, which is 15:00, and the last row on 15:49. Times therefore never fall as keys rise,
        // but they repeat.
        s.exec("insert into CHANGE_LOG (ID, CHANGED_AT, TABLE_NAME, KIND) select first 1000 "
               "999 + row_number() over (), dateadd(minute, (row_number() over ()) - 1 - "
               "iif(row_number() over () > 900, (row_number() over () - 900) / 2, 0), "
               "timestamp '2026-12-01 00:00:00'), 'ALIS', 'I' from rdb$types a cross join rdb$types b");
        // As the triggers would have drawn them.
        s.exec("set generator GEN_CHANGE_LOG_ID to 1999");
        const auto firstAt = [&](const char *at) {
            return history::firstLogAt(c, t, QDateTime::fromString(at, "yyyy-MM-dd HH:mm:ss"));
        };
        QCOMPARE(firstAt("2026-11-30 23:59:59"), qint64(1000));
        QCOMPARE(firstAt("2026-12-01 00:00:00"), qint64(1000));
        // One second past the first row already leaves it out; the next key is the one at 00:01.
        QCOMPARE(firstAt("2026-12-01 00:00:01"), qint64(1001));
        QCOMPARE(firstAt("2026-12-01 01:40:00"), qint64(1100));
        for (const char *at : {"2026-12-01 15:00:00", "2026-12-01 15:20:30", "2026-12-01 15:40:00"}) {
            const qint64 first = firstAt(at);
            // Counts the rows on the wrong side of the boundary: earlier ones at or above the key,
            // and later or equal ones below it. Zero proves the key exact even where two rows
            // share a minute, as at 15:00, where it must be the lower of 1900 and 1901.
            const QString sql =
                QString("select count(*) from CHANGE_LOG where CHANGED_AT < '%1' and ID >= %2 "
                        "or CHANGED_AT >= '%1' and ID < %2")
                    .arg(at)
                    .arg(first);
            QCOMPARE(s.scalar(sql).toInt(), 0);
        }
        // Past the last row the answer is one more than the highest key, so a range that ends
        // before it still takes in 1999.
        QCOMPARE(firstAt("2027-01-01 00:00:00"), qint64(2000));
    }

    // A database made before the history existed gets it when the program opens it; one of
    // an older version gets the current triggers.
    void olderDatabasesGetTheHistory() {
        const QString older = settings::companyDatabaseName(dbs.settings().directory, "OLDER");
        dbs.createCompany("OLDER");
        {
            // The inner scope ends this connection before the loop opens the database anew.
            fb::Connection c;
            c.open(older, dbs.settings().user, dbs.settings().password);
            fb::Transaction t(c);
            // The triggers go first and are committed, because the table and the sequence cannot
            // be dropped while triggers depend on them.
            for (const QString &table : history::trackedTables())
                c.executeImmediate(QStringLiteral("drop trigger %1_HISTORY").arg(table), t);
            t.commit();
            c.executeImmediate("drop table CHANGE_LOG", t);
            c.executeImmediate("drop sequence GEN_CHANGE_LOG_ID", t);
            t.commit();
        }
        // The first pass meets a database without any history. Its last lines then leave the table
        // in place but without the MEVKI trigger and marked as an old version, which is what the
        // second pass meets.
        for (const char *step : {"missing", "older version"}) {
            fb::Connection c;
            c.open(older, dbs.settings().user, dbs.settings().password);
            history::ensureInstalled(c);
            fb::Transaction t(c);
            test::Sql s(c, t);
            // The row is deleted again, so the second pass can insert the same key.
            s.exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'X')");
            s.exec("delete from MEVKI where PR_ID = 1");
            QVERIFY2(s.scalar("select count(*) from CHANGE_LOG where TABLE_NAME = 'MEVKI'").toInt() > 0,
                     step);
            // With the log emptied, entries found in the second pass can come only from a trigger
            // that was put back.
            s.exec("delete from CHANGE_LOG");
            c.executeImmediate("drop trigger MEVKI_HISTORY", t);
            // The table's comment carries the version of the history. Without this mark the table
            // would look current even though a trigger is missing.
            c.executeImmediate("comment on table CHANGE_LOG is 'history 0'", t);
            t.commit();
        }
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in a .cpp and not
// in a header.
QTEST_MAIN(TestChangeHistory)
#include "tst_change_history.moc"
