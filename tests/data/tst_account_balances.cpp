// Every account's totals kept by the database: after any write, folded or not, the balance
// list read from them shows what the movements' own sums show, account by account.
#include "AccountBalances.h"
#include "Decimal.h"
#include "Fb.h"
#include "SmallCompany.h"
#include "SqlHelper.h"
#include "SummaryQueries.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace lactora;

namespace {

// "account purchases sales" per account, from the balance list as the program reads it.
QStringList listed(fb::Connection &c, fb::Transaction &tr) {
    // The query text is the one the program builds, so a change to it is tested here without
    // touching this file.
    const summary::Query q = summary::accountList(summary::ListKind::Balances, {});
    auto st = c.statement(q.lines.join(u'\n'), tr);
    st->open(tr);
    QStringList out;
    // NULL prints as "-" so that an account without movements stays apart from one whose amounts
    // add up to zero.
    const auto text = [](const QVariant &v) {
        return v.isNull() ? QStringLiteral("-") : v.value<Decimal>().toString();
    };
    while (st->fetch())
        out << QStringLiteral("%1 %2 %3")
                   .arg(st->value(st->columnIndex(QStringLiteral("ID"))).toString(),
                        text(st->value(st->columnIndex(QStringLiteral("AGT")))),
                        text(st->value(st->columnIndex(QStringLiteral("SGT")))));
    // The query of summed() states no order, so both lists are sorted as text before they are
    // compared position by position.
    out.sort();
    return out;
}

// The same from the movements themselves.
QStringList summed(fb::Connection &c, fb::Transaction &tr) {
    // Two subqueries, not two joins: joined, an account with two purchases and one sale would
    // count its sale twice. A sum over no rows is NULL, which becomes "-".
    auto st = c.statement(QStringLiteral("select c.ID, (select sum(a.GENEL_TOPLAM) from ALIS a where "
                                         "a.CARI_KART_ID = c.ID), (select sum(s.TUTAR) from SATIS s where "
                                         "s.CARI_KART_ID = c.ID) from CARI_KART c"),
                          tr);
    st->open(tr);
    QStringList out;
    const auto text = [](const QVariant &v) {
        return v.isNull() ? QStringLiteral("-") : v.value<Decimal>().toString();
    };
    while (st->fetch())
        out << QStringLiteral("%1 %2 %3")
                   .arg(st->value(0).toString(), text(st->value(1)), text(st->value(2)));
    out.sort();
    return out;
}

} // namespace

class TestAccountBalances : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    QString name;
    fb::Connection conn;
    // Declared after the connection and before the statements' helper: members are destroyed in
    // reverse, so the helper goes first, then the transaction, then the connection.
    std::unique_ptr<fb::Transaction> tx;
    std::unique_ptr<test::Sql> sql;

    // A failed QCOMPARE returns from here only; the calling test goes on and is still reported as
    // failed. Both lists are printed whole because QCOMPARE shows just the first difference.
    void compare() {
        const QStringList expected = summed(conn, *tx);
        const QStringList actual = listed(conn, *tx);
        if (actual != expected)
            qWarning().noquote() << "list:" << actual << "\nmovements:" << expected;
        QCOMPARE(actual, expected);
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        name = test::openSmallCompany(dbs, "BAKIYE", conn, tx, sql);
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (10, 1, 'ALİ KAYA')");
        sql->exec(
            "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, BAGKUR) values (11, 1, 'AYŞE DEMİR', true)");
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (12, 1, 'HAREKETSİZ HESAP')");
        tx->commitRetaining();
    }

    // Each step is one write; the list is compared after it, then folded and compared again.
    void everyWriteKeepsTheBalances_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("purchase")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
               "values (1, 1, '2026-01-31', 10, 1, 100.5)";
        QTest::newRow("collection") << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) "
                                       "values (2, 2, '2026-01-15', 10, 500)";
        QTest::newRow("row without an amount")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID) values (3, null, '2026-01-15', 11)";
        QTest::newRow("sale") << "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, "
                                 "BIRIM_FIYAT) values (1, 1, '2026-01-20', 11, 1, 3, 40)";
        QTest::newRow("payment") << "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) "
                                    "values (2, 2, '2026-01-25', 10, 250.75)";
        // Purchase 1 goes from 100.5 to 99.9999: the old amount has to be taken back as well as
        // the new one counted.
        QTest::newRow("quantity changed") << "update ALIS set MIKTAR = 99.9999 where ID = 1";
        QTest::newRow("payment changed") << "update SATIS set TUTAR = 300 where ID = 2";
        // One write changes two accounts here: account 10 loses purchase 1 and account 11 gains
        // it.
        QTest::newRow("other producer (rates taken again)")
            << "update ALIS set CARI_KART_ID = 11 where ID = 1";
        QTest::newRow("sale to another producer") << "update SATIS set CARI_KART_ID = 10 where ID = 1";
        QTest::newRow("amount given") << "update ALIS set ISLEM = 2, TUTAR = 12.5 where ID = 3";
        // Purchase 2 was the last one of account 10, since purchase 1 has moved to 11. Its
        // purchases must read "-" again, not zero, and no other account may gain the 500.
        QTest::newRow("account taken away") << "update ALIS set CARI_KART_ID = null where ID = 2";
        QTest::newRow("nothing counted changed") << "update ALIS set ACIKLAMA = 'not' where ID = 1";
        QTest::newRow("deleted") << "delete from SATIS where ID = 2";
        // One statement removes several rows at once, among them purchase 2, which has no account
        // by now.
        QTest::newRow("all deleted") << "delete from ALIS";
        QTest::newRow("back again") << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, "
                                       "MIKTAR) values (6, 1, '2026-01-31', 10, 1, 1)";
    }
    void everyWriteKeepsTheBalances() {
        QFETCH(QString, write);
        try {
            sql->exec(write);
        } catch (const fb::DbError &e) {
            QFAIL(qPrintable(e.engineText()));
        }
        // Committed before the fold, because the difference of a write still open would be left
        // out of it.
        tx->commitRetaining();
        compare();
        // Only a negative result fails; a fold that finds nothing to merge is accepted.
        QVERIFY(balances::fold(conn) >= 0);
        compare();
        // One row per account at most, none for an account left without movements.
        QCOMPARE(sql->scalar("select count(*) from (select CARI_KART_ID from CARI_BAKIYE group by "
                             "CARI_KART_ID having count(*) > 1)")
                     .toInt(),
                 0);
        // Counts are asked for along with the amounts, so a row whose amounts cancel out while its
        // counts do not is allowed to stay.
        QCOMPARE(sql->scalar("select count(*) from CARI_BAKIYE where ALIS_ADET = 0 and SATIS_ADET = 0 and "
                             "ALIS_GENEL = 0 and SATIS_TUTAR = 0")
                     .toInt(),
                 0);
    }

    // Folding while another desktop has a write not yet committed: that write's difference
    // stays and counts once it is committed.
    void foldBesideAnUncommittedWrite() {
        // Stands for the other desktop. Its 40 for account 12 stays uncommitted while this
        // connection commits 2 for the same account and folds.
        fb::Connection other;
        other.open(name, dbs.settings().user, dbs.settings().password);
        fb::Transaction otherTx(other);
        test::Sql(other, otherTx)
            .exec("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (9, 2, '2026-02-01', 12, "
                  "40)");
        sql->exec(
            "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (10, 2, '2026-02-01', 12, 2)");
        tx->commitRetaining();
        QVERIFY(balances::fold(conn) >= 0);
        // Committed only after the fold. The list must now show 42 for account 12, the folded 2
        // and the 40 still apart; a fold that lost the open difference would show 2. The second
        // fold must keep the 42.
        otherTx.commit();
        other.close();
        tx->commitRetaining();
        compare();
        QVERIFY(balances::fold(conn) >= 0);
        compare();
    }

    // A database made before the totals existed gets them, filled from its movements, when the
    // program opens it.
    void installedIntoAnOlderDatabase() {
        const QString older = settings::companyDatabaseName(dbs.settings().directory, "ESKI");
        dbs.createCompany("ESKI");
        fb::Connection c;
        c.open(older, dbs.settings().user, dbs.settings().password);
        {
            fb::Transaction tr(c);
            // The table goes last, since Firebird refuses to drop one that a trigger or procedure
            // still uses. Each drop is committed before the next because the change takes effect
            // at commit.
            for (const char *drop : {"drop trigger ALIS_BAKIYE_IZLE", "drop trigger SATIS_BAKIYE_IZLE",
                                     "drop procedure CARI_BAKIYE_BIRLESTIR", "drop table CARI_BAKIYE"}) {
                c.executeImmediate(QString::fromLatin1(drop), tr);
                tr.commitRetaining();
            }
            test::Sql s(c, tr);
            // With the triggers gone nothing follows these movements, so their totals can only
            // come from the filling done by ensureInstalled().
            s.exec("insert into CARI_KART (ID, UNVANI) values (1, 'ESKİ HESAP')");
            s.exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (20, 2, '2026-03-01', 1, "
                   "7)");
            s.exec("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (20, 2, '2026-03-02', "
                   "1, 3)");
            tr.commit();
        }
        balances::ensureInstalled(c);
        fb::Transaction tr(c);
        QCOMPARE(listed(c, tr), summed(c, tr));
        // Fixed figures as well, so that two lists wrong in the same way do not pass. The purchase
        // was given as TUTAR 7 and is summed from GENEL_TOPLAM.
        QCOMPARE(listed(c, tr), QStringList{"1 7.00 3.00"});
        // Shows that new writes are followed again after the installation, not just that the old
        // ones were filled in. It is read within the same transaction and then rolled back.
        test::Sql(c, tr).exec("update ALIS set TUTAR = 8 where ID = 20");
        QCOMPARE(listed(c, tr), QStringList{"1 8.00 3.00"});
        tr.rollback();
        c.close();
    }
};

QTEST_MAIN(TestAccountBalances)
#include "tst_account_balances.moc"
