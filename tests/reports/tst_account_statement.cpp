// The account statement on the demo company: which movements it lists and in which
// order, and every running balance against sums the test makes from the rows itself,
// with "Toplamlar" giving the same period and overall balances.
#include "AccountStatement.h"
#include "Dataset.h"
#include "DemoData.h"
#include "Fb.h"
#include "Settings.h"
#include "TFrm_DataModule.h"
#include "TFrm_Toplam.h"
#include "TestInstallation.h"

#include <QtTest>
#include <algorithm>
#include <map>

using namespace lactora;

namespace {

const QDate kLastDemoDay(2026, 6, 30);

struct Movement {
    char table; // 'A' for ALIS, 'S' for SATIS
    qint64 id;
    int islem;
    QDate date;
    QTime time;
    Decimal tutar, genel;
    // What the movement adds to the balance, read from its own columns.
    Decimal net() const {
        const Decimal zero(0, 2);
        if (table == 'A')
            return islem == 1 ? genel : tutar;
        return zero - tutar;
    }
};

Decimal dec(const QVariant &v) {
    return v.isNull() ? Decimal(0, 2) : v.value<Decimal>();
}

} // namespace

class TestAccountStatement : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    int busy = 0;  // the first producer, with extra movements on and beside the period's ends
    int empty = 0; // a producer without any movement

    // Every movement of the account, read row by row without any sum of the database.
    std::vector<Movement> movementsOf(int account) {
        std::vector<Movement> out;
        fb::Connection c;
        const auto &s = inst->databases().settings();
        c.open(settings::companyDatabaseName(s.directory, "DEMO"), s.user, s.password);
        fb::Transaction tr(c);
        for (const char table : {'A', 'S'}) {
            const QString sql =
                QString("select ID, ISLEM, TARIH, SAAT, TUTAR, %1 from %2 where CARI_KART_ID = %3")
                    .arg(table == 'A' ? "GENEL_TOPLAM" : "TUTAR", table == 'A' ? "ALIS" : "SATIS")
                    .arg(account);
            auto st = c.statement(sql, tr);
            st->open(tr);
            QVector<QVariant> r;
            while (st->fetch()) {
                st->readRow(r);
                out.push_back({table, r[0].toLongLong(), r[1].toInt(), r[2].toDate(), r[3].toTime(),
                               dec(r[4]), dec(r[5])});
            }
        }
        tr.commit();
        c.close();
        return out;
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into TANIMLAR (ID, STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER) "
                      "values (1, 1, 0.2, 0, 2, 0, 0)");
        DemoOptions o;
        o.producers = 12;
        o.lastDay = kLastDemoDay;
        inst->fillDemo(o);
        busy = inst->companyScalar("select min(ID) from CARI_KART").toInt();
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (9001, "
                      "(select min(PR_ID) from MEVKI), 'HAREKETSİZ ÜRETİCİ')");
        empty = 9001;
        // On the ends of April to May and just outside them, at times that put a sale
        // before a purchase of the same day.
        const QString a = "insert into ALIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, MIKTAR, "
                          "BIRIM_FIYAT, TUTAR) values (%1, %2, '%3', '%4', %5, %6, %7, %8, %9)";
        const QString s = "insert into SATIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, MIKTAR, "
                          "BIRIM_FIYAT, TUTAR) values (%1, %2, '%3', '%4', %5, %6, %7, %8, %9)";
        const QString product = inst->companyScalar("select min(ID) from STOK_KART").toString();
        const QString b = QString::number(busy);
        inst->company(a.arg("900001", "1", "2026-04-01", "18:00", b, product, "100", "12.5", "null"));
        inst->company(s.arg("900002", "2", "2026-04-01", "07:30", b, "null", "null", "null", "250"));
        inst->company(a.arg("900003", "2", "2026-05-31", "23:59", b, "null", "null", "null", "75.25"));
        inst->company(s.arg("900004", "1", "2026-05-31", "08:00", b, product, "3", "40", "null"));
        inst->company(a.arg("900005", "1", "2026-03-31", "12:00", b, product, "7", "12.5", "null"));
        inst->company(s.arg("900006", "2", "2026-06-01", "00:00", b, "null", "null", "null", "999"));
        // The last minute of a year and the first of the next.
        inst->company(a.arg("900007", "1", "2025-12-31", "23:59", b, product, "10", "12.5", "null"));
        inst->company(s.arg("900008", "2", "2026-01-01", "00:00", b, "null", "null", "null", "100"));
        inst->openAll();
    }

    void statement_data() {
        QTest::addColumn<bool>("busyAccount");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("movements on both ends") << true << QDate(2026, 4, 1) << QDate(2026, 5, 31);
        QTest::newRow("nothing before the period") << true << QDate(2025, 1, 1) << QDate(2026, 4, 30);
        QTest::newRow("every movement") << true << QDate(2020, 1, 1) << QDate(2030, 12, 31);
        QTest::newRow("one day") << true << QDate(2026, 5, 31) << QDate(2026, 5, 31);
        QTest::newRow("a new year, the old one brought forward")
            << true << QDate(2026, 1, 1) << QDate(2026, 1, 31);
        QTest::newRow("across the new year") << true << QDate(2025, 12, 31) << QDate(2026, 1, 1);
        QTest::newRow("account without movements") << false << QDate(2026, 4, 1) << QDate(2026, 5, 31);
        QTest::newRow("period ends before it starts") << true << QDate(2026, 5, 1) << QDate(2026, 4, 1);
    }
    void statement() {
        QFETCH(bool, busyAccount);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const int account = busyAccount ? busy : empty;
        TFrm_DataModule &dm = inst->dm();
        const statement::Statement st = statement::build(dm.Database, dm.Transaction, account, from, to);

        const std::vector<Movement> all = movementsOf(account);
        Decimal opening(0, 2);
        std::map<std::pair<char, qint64>, Movement> inPeriod;
        for (const Movement &m : all) {
            if (m.date < from)
                opening += m.net();
            else if (m.date <= to)
                inPeriod.emplace(std::pair{m.table, m.id}, m);
        }
        QCOMPARE(st.opening, opening);
        QCOMPARE(st.lines.size(), qsizetype(inPeriod.size()));
        Decimal running = opening;
        for (int i = 0; i < st.lines.size(); ++i) {
            const statement::Line &l = st.lines[i];
            const bool alis = l.kind == statement::Kind::Purchase || l.kind == statement::Kind::Collection;
            const auto found = inPeriod.find({alis ? 'A' : 'S', l.id});
            QVERIFY2(found != inPeriod.end(), qPrintable(QString::number(l.id)));
            const Movement &m = found->second;
            QCOMPARE(static_cast<int>(l.kind), alis ? m.islem : m.islem + 2);
            QCOMPARE(l.date, m.date);
            QCOMPARE(l.net, m.net());
            running += m.net();
            QCOMPARE(l.balance, running);
            if (i > 0) {
                const statement::Line &p = st.lines[i - 1];
                QVERIFY2(std::pair(p.date, p.time.isValid() ? p.time : QTime(0, 0)) <=
                             std::pair(l.date, l.time.isValid() ? l.time : QTime(0, 0)),
                         qPrintable(QString("%1 before %2").arg(p.id).arg(l.id)));
            }
        }
        QCOMPARE(st.closing, running);
        QCOMPARE(st.periodTotal, running - opening);

        // "Toplamlar" with the same inputs gives the same period balance, and the same
        // overall balance when the period holds everything up to the last movement.
        TFrm_Toplam::runQueries(dm, account, from, to);
        TFrm_Toplam w(inst->context());
        w.show();
        QCOMPARE(w.periodBalance(), st.periodTotal);
        if (to >= kLastDemoDay && from <= to)
            QCOMPARE(w.overallBalance(), st.closing);
    }

    // The movements of the period's first and last day are there, a day's movements by
    // their time, and the rows the report sees start with the balance brought forward.
    void endsAndRows() {
        TFrm_DataModule &dm = inst->dm();
        const statement::Statement st =
            statement::build(dm.Database, dm.Transaction, busy, QDate(2026, 4, 1), QDate(2026, 5, 31));
        QVERIFY(st.lines.size() >= 4);
        const auto at = [&](qint64 id) {
            for (int i = 0; i < st.lines.size(); ++i)
                if (st.lines[i].id == id)
                    return i;
            return -1;
        };
        // The payment at 07:30 before the purchase at 18:00 of the first day; a day's
        // movements without a time come first.
        QVERIFY(at(900002) >= 0 && at(900002) < at(900001));
        QCOMPARE(st.lines[at(900002)].kind, statement::Kind::Payment);
        QCOMPARE(st.lines.first().date, QDate(2026, 4, 1));
        QVERIFY(at(900004) >= 0 && at(900004) < at(900003));
        QCOMPARE(st.lines.last().id, 900003);
        QVERIFY(at(900005) < 0 && at(900006) < 0);

        statement::fill(*dm.Tbl_RU, st);
        Dataset &rows = *dm.Tbl_RU;
        QCOMPARE(rows.rowCount(), int(st.lines.size()) + 1);
        QCOMPARE(rows.value(0, rows.fieldIndex("ISLEM_ADI")).toString(), QString("Devreden Bakiye"));
        QCOMPARE(rows.value(0, rows.fieldIndex("BAKIYE")).value<Decimal>(), st.opening);
        const int payment = at(900002) + 1;
        QCOMPARE(rows.value(payment, rows.fieldIndex("ISLEM_ADI")).toString(), QString("Ödeme"));
        QCOMPARE(rows.value(payment, rows.fieldIndex("BORC")).value<Decimal>(), Decimal(25000, 2));
        QVERIFY(rows.value(payment, rows.fieldIndex("ALACAK")).isNull());
        const int last = rows.rowCount() - 1;
        QCOMPARE(rows.value(last, rows.fieldIndex("ALACAK")).value<Decimal>(), Decimal(7525, 2));
        QCOMPARE(rows.value(last, rows.fieldIndex("BAKIYE")).value<Decimal>(), st.closing);
        QCOMPARE(rows.value(last, rows.fieldIndex("KAPANIS")).value<Decimal>(), st.closing);
        rows.close();
    }

    void cleanupTestCase() { inst.reset(); }
};

QTEST_MAIN(TestAccountStatement)
#include "tst_account_statement.moc"
