// Errors of the database engine, provoked for real on a company database: each keeps its
// codes and the engine's own text, and says in Turkish what went wrong.
#include "Fb.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <ibase.h>

using namespace lactora;

namespace {
// How a row of the table makes the engine fail.
enum class Provoke {
    Statement,        // the statement, on the test's connection
    SecondWriter,     // the statement on a second connection, while the first holds the row
    KilledAttachment, // the statement on a connection another one has cut off meanwhile
    OtherProcess,     // an attach to a file another process holds through its own engine
    Attach,           // an attach to the database named by the statement column
};
} // namespace
// addColumn and QFETCH carry the enum in a QVariant, which needs this declaration. The macro
// specialises a Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Provoke)

class TestDbErrors : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    // What createCompany returned for the seeded database. The cases that need a second or third
    // attachment open this same name again.
    QString company;
    // Shared by the cases that need one connection and by the client refusal test. initTestCase
    // opens it and cleanupTestCase closes it. Declared after dbs, it is also destroyed before it.
    fb::Connection conn;

    // Returns the connection it was given, so that a Transaction can be built on it in the same
    // expression, after the attach has succeeded.
    fb::Connection &open(fb::Connection &c, const QString &database) {
        c.open(database, dbs.settings().user, dbs.settings().password);
        return c;
    }

    // Runs the case; the error it ends with, or a failed check when there is none.
    void provoke(Provoke how, const QString &sql) {
        // The engine's exception is meant to leave this function. What a case holds is therefore
        // tied to its block, and unwinding releases it in reverse order of declaration.
        switch (how) {
        case Provoke::Statement: {
            // The guard rolls back when exec throws and also when it succeeds, so an accepted
            // statement cannot change the seeded rows for the rows of the table that follow.
            fb::Transaction t(conn);
            auto rollback = qScopeGuard([&] { t.rollback(); });
            test::Sql(conn, t).exec(sql);
            break;
        }
        case Provoke::SecondWriter: {
            // The first transaction updates the row and stays open, so the second meets an
            // uncommitted version. The second has to fail and not wait: both run on this one
            // thread, and the first is released only when the block is left, so an endless wait
            // would never end.
            fb::Transaction first(conn);
            auto rollback = qScopeGuard([&] { first.rollback(); });
            test::Sql(conn, first).exec(sql);
            fb::Connection other;
            fb::Transaction second(open(other, company));
            test::Sql(other, second).exec(sql);
            break;
        }
        // The victim reads its own attachment number first, because the killer can only pick it
        // out by that number. The killer commits and goes out of scope before the victim is used
        // again, so the victim's next statement is the one that meets the cut.
        case Provoke::KilledAttachment: {
            fb::Connection victim;
            fb::Transaction t(open(victim, company));
            const QVariant id = test::Sql(victim, t).scalar("select current_connection from rdb$database");
            {
                fb::Connection killer;
                fb::Transaction k(open(killer, company));
                test::Sql(killer, k).exec("delete from mon$attachments where mon$attachment_id = :id",
                                          {{"id", id}});
                k.commit();
            }
            test::Sql(victim, t).exec(sql);
            break;
        }
        // The other process has to be attached before this one tries. Started is not enough, so
        // the case asks isql for a word and waits until that word comes back, which proves that
        // the file is open there.
        case Provoke::OtherProcess: {
            const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
            const QString held = dbs.createCompany(QStringLiteral("HELD"));
            QProcess holder;
            holder.start(isql, {"-user", dbs.settings().user, "-password", dbs.settings().password, held});
            QVERIFY(holder.waitForStarted());
            holder.write("select 'HOLDING' from rdb$database;\n");
            QByteArray out;
            // waitForReadyRead returns false on a timeout or when the process ends, so a holder
            // that never answers ends the loop. The check below then fails and shows what was
            // printed.
            while (!out.contains("HOLDING") && holder.waitForReadyRead())
                out += holder.readAllStandardOutput();
            QVERIFY2(out.contains("HOLDING"), out.constData());
            // Closing its input lets isql come to an end, and waiting for that frees the file
            // before the test goes on. The guard also runs when open throws, which is the expected
            // way out of this case.
            auto release = qScopeGuard([&] {
                holder.closeWriteChannel();
                holder.waitForFinished();
            });
            fb::Connection c;
            open(c, held);
            break;
        }
        // Here the sql column holds a database name and not a statement; the failure has to come
        // from open itself.
        case Provoke::Attach: {
            fb::Connection c;
            open(c, sql);
            break;
        }
        }
    }

private slots:
    // Seeds one product, one account and one purchase, all with ID 1, which the cases below
    // duplicate, update or try to delete. The purchase comes last because it refers to the other
    // two.
    void initTestCase() {
        company = dbs.createCompany(QStringLiteral("DE"));
        open(conn, company);
        fb::Transaction t(conn);
        test::Sql sql(conn, t);
        sql.exec(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 12.5)");
        sql.exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (1, 1, 'ALİ KAYA')");
        sql.exec("insert into ALIS (ID, CARI_KART_ID, ISLEM, STOK_KART_ID, MIKTAR, TARIH) "
                 "values (1, 1, 1, 1, 10, '2024-05-08')");
        // Without the commit the other connections would not see the rows, and SecondWriter would
        // have no row to fight over.
        t.commit();
    }

    // The code column is one that must occur somewhere in the engine's list of codes. The message
    // is compared whole, while engineSays is only a fragment of the engine's text.
    void engineErrorsSayInTurkishWhatWentWrong_data() {
        QTest::addColumn<Provoke>("how");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qlonglong>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("engineSays");

        QTest::newRow("duplicate primary key")
            << Provoke::Statement
            << "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (1, 1, 'İKİNCİ')"
            << qlonglong(isc_unique_key_violation)
            << "Bu anahtar değeriyle bir kayıt zaten var; aynı kayıt ikinci kez yazılamaz."
            << "PRIMARY or UNIQUE KEY";
        QTest::newRow("account that is not there")
            << Provoke::Statement
            << "insert into ALIS (ID, CARI_KART_ID, ISLEM, TARIH) values (2, 999, 2, '2024-05-08')"
            << qlonglong(isc_foreign_key)
            << "Kaydın bağlı olduğu kayıt bulunamadı; başka bir kullanıcı silmiş olabilir."
            << "FOREIGN KEY";
        // Account 1 is still referred to by purchase 1. This is the opposite direction of the
        // foreign key from the row above, with its own code and its own message.
        QTest::newRow("account with movements deleted")
            << Provoke::Statement << "delete from CARI_KART where ID = 1"
            << qlonglong(isc_foreign_key_references_present)
            << "Bu kayda bağlı başka kayıtlar var; kayıt silinemez."
            << "FOREIGN KEY";
        QTest::newRow("text too long")
            << Provoke::Statement
            << QString("update ALIS set EVRAK_NO = '%1' where ID = 1").arg(QString(40, u'7'))
            << qlonglong(isc_string_truncation) << "Metin çok uzun: alanına sığmıyor."
            << "string right truncation";
        // Multiplying this quantity by the price is what overflows. LINE_AMOUNT in the engine's
        // text shows that the error came from the calculation and not from storing MIKTAR.
        QTest::newRow("amount overflows in the purchase trigger")
            << Provoke::Statement << "update ALIS set MIKTAR = 99999999999999 where ID = 1"
            << qlonglong(isc_exception_integer_overflow)
            << "Sayı çok büyük: girilen değer ya da ondan hesaplanan tutar veri tabanına sığmıyor."
            << "LINE_AMOUNT";
        // The cast gives the engine a double far beyond what MIKTAR holds, so the assignment
        // itself fails. Its code differs from the row above, yet both must lead to the same
        // message.
        QTest::newRow("number out of range")
            << Provoke::Statement << "update ALIS set MIKTAR = cast(1e30 as double precision) where ID = 1"
            << qlonglong(isc_numeric_out_of_range)
            << "Sayı çok büyük: girilen değer ya da ondan hesaplanan tutar veri tabanına sığmıyor."
            << "out of range";
        QTest::newRow("row changed by another transaction")
            << Provoke::SecondWriter << "update CARI_KART set UNVANI = 'DEĞİŞEN' where ID = 1"
            << qlonglong(isc_update_conflict)
            << "Kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor; değişiklik kaydedilemedi. Biraz "
               "sonra yeniden deneyiniz."
            << "update conflicts with concurrent update";
        QTest::newRow("connection cut off")
            << Provoke::KilledAttachment << "update CARI_KART set UNVANI = 'KOPUK' where ID = 1"
            << qlonglong(isc_att_shutdown)
            << "Veri tabanı bağlantısı koptu; işlem yapılamadı. Programı kapatıp yeniden açınız."
            << "connection shutdown";
        // This row and the next share isc_io_error, so the code alone cannot choose the message.
        // What tells them apart is the operation the engine names, \"lock\" here and \"open\"
        // there.
        QTest::newRow("file held by another program")
            << Provoke::OtherProcess << QString() << qlonglong(isc_io_error)
            << "Veri tabanı dosyası başka bir program tarafından kullanılıyor."
            << "\"lock\" operation";
        QTest::newRow("file that is not there")
            << Provoke::Attach << QString() << qlonglong(isc_io_error) << "Veri tabanı dosyası açılamadı."
            << "\"open\" operation";
        // The host and port in the name send the attach over the network, so it fails at
        // connecting, before a file is looked for.
        QTest::newRow("no server to reach")
            << Provoke::Attach << "127.0.0.1/1:/YOK.FDB" << qlonglong(isc_net_connect_err)
            << "Veri tabanı sunucusuna bağlanılamadı."
            << "network request";
        // A code with no message of its own falls back to the general sentence; the missing
        // table's name must still be found in the engine's text.
        QTest::newRow("anything else") << Provoke::Statement << "update NO_SUCH_TABLE set X = 1"
                                       << qlonglong(isc_dsql_error) << "Veri tabanı işlemi yapılamadı."
                                       << "NO_SUCH_TABLE";
    }
    void engineErrorsSayInTurkishWhatWentWrong() {
        QFETCH(Provoke, how);
        QFETCH(QString, sql);
        QFETCH(qlonglong, code);
        QFETCH(QString, message);
        QFETCH(QString, engineSays);
        // The name depends on the directory of dbs, so the table leaves it empty and it is
        // completed here. No company YOK is created, hence there is no file to open.
        if (how == Provoke::Attach && sql.isEmpty())
            sql = settings::companyDatabaseName(dbs.settings().directory, QStringLiteral("YOK"));
        // QSKIP only returns from the function it stands in. Inside provoke it would come back
        // here as a normal return, so both conditions are tested before the call.
        if (how == Provoke::OtherProcess && dbs.serverMode())
            QSKIP("a server shares its files among its clients");
        if (how == Provoke::OtherProcess &&
            QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
            QSKIP("isql-fb (firebird3.0-utils) is not installed");
        try {
            provoke(how, sql);
            // A failed QVERIFY in provoke returns without throwing. Only a return with no failure
            // recorded means that the engine took the statement.
            if (!QTest::currentTestFailed())
                QFAIL("the engine accepted it");
        } catch (const fb::DbError &e) {
            // One error carries several codes, and the wanted one need not be the first: for a
            // text too long, isc_arith_except comes before isc_string_truncation.
            QVERIFY2(e.hasCode(code), qPrintable(e.details()));
            QCOMPARE(e.message(), message);
            QVERIFY2(e.details().contains(engineSays), qPrintable(e.details()));
            QCOMPARE(e.engineText(), e.details());
            QCOMPARE(e.sqlState().size(), 5);
        }
    }

    void codesKeepTheEngineOrderAndArguments() {
        try {
            provoke(Provoke::Statement,
                    QString("update ALIS set EVRAK_NO = '%1' where ID = 1").arg(QString(40, u'7')));
            QFAIL("the engine accepted it");
        } catch (const fb::DbError &e) {
            // The engine goes from the general to the particular: an arithmetic error, then the
            // truncation, then the limits that carry the numbers.
            const std::vector<fb::StatusCode> expected = {isc_arith_except, isc_string_truncation,
                                                          isc_trunc_limits};
            QVERIFY(e.codes() == expected);
            // 30 is the length the column takes and 40 the number of sevens sent. Both arguments
            // are kept as text, in the order the engine gave them.
            QCOMPARE(e.arguments(isc_trunc_limits), QStringList({"30", "40"}));
            QCOMPARE(e.kind(), fb::DbErrorKind::TextTooLong);
            QCOMPARE(e.sqlState(), QString("22001"));
        }
    }

    // Our own refusals keep their Turkish text and have nothing behind it.
    void clientRefusalsStayAsTheyAre() {
        fb::Transaction t(conn);
        auto st = conn.statement("update ALIS set MIKTAR = :m where ID = 1", t);
        // setParam stands outside the try, so it has to accept the text; the refusal is expected
        // from execute, when the value is to become a number.
        st->setParam("m", QStringLiteral("on iki"));
        try {
            st->execute(t);
            QFAIL("accepted");
        } catch (const fb::DbError &) {
            QFAIL("the engine was asked");
        } catch (const fb::Error &e) {
            // The refusal quotes the typed text, and its details are empty because no engine error
            // lies behind it.
            QCOMPARE(e.message(), QString("\"on iki\" bir sayı değil."));
            QVERIFY(e.details().isEmpty());
        }
        t.rollback();
    }

    void cleanupTestCase() { conn.close(); }
};

QTEST_MAIN(TestDbErrors)
#include "tst_db_errors.moc"
