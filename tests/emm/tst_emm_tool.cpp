// lactora-emm, as a month-end script runs it: wrong arguments (2), a refusal that writes
// nothing (1), the documents issued and written as <number>.xml (0), the same files again on
// a second run; and, on a server, two of them issuing at the same moment.
#include "Fb.h"
#include "Issuing.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "TcKimlikNo.h"
#include "TestInstallation.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace lactora;

namespace {

// Result of one finished run. A status of -1 means there is no exit code to judge: the tool did
// not start, did not end in time or crashed.
struct Run {
    int status = -1;
    QString out, err;
};

// Blocks until the tool ends, for at most five minutes. Output is read only after that, so both
// texts are complete.
Run runTool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(LACTORA_EMM_TOOL), args);
    Run r;
    if (!p.waitForFinished(300000))
        return r;
    // An exit code means something only after a normal exit, so a crash becomes -1, which matches
    // none of the codes the tests expect.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one installation and one
// output folder. The order matters: the refusal needs a company without a series and an empty
// folder, and the next test sets the series and expects numbering to start at 1.
class TestEmmTool : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    QTemporaryDir out;

    // The November 2026 run for the whole company; further options go at the end, such as a
    // location to narrow it.
    QStringList args(const QStringList &more = {}) {
        return QStringList{"--program-dir", inst->programDir(), "--company", "demo",
                           "--from",        "2026-11-01",       "--to",      "2026-11-30",
                           "--out",         out.path()} +
               more;
    }
    // Expected numbers carry the year in which the test runs, not the year of the delivery period
    // in args().
    QString year() const { return QString::number(QDate::currentDate().year()); }

private slots:
    void initTestCase() {
        registerDecimalType();
        inst = std::make_unique<test::TestInstallation>();
        // Matching on ID makes this work whether or not row 1 already exists.
        inst->company("update or insert into TANIMLAR (ID, STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER) "
                      "values (1, 1, 0.2, 0, 2, 0, 0) matching (ID)");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        // The parent is row 1, so a run for Yeniköy is expected to take in producer 3 as well.
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, 1, 'Yeniköy Çeşme')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, -1, 'Karaağaç')");
        inst->company(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 14.5)");
        // Producers 1 to 3 in Yeniköy and its collection point, 4 to 13 in Karaağaç.
        for (int id = 1; id <= 13; ++id) {
            // The number is padded to two digits, so complete() gets nine digits for each
            // producer: 300000007 for 7, 300000013 for 13.
            inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TC_NO) values (:ID, :G, :U, :TC)",
                          {{"ID", id},
                           {"G", id <= 2   ? 1
                                 : id == 3 ? 2
                                           : 3},
                           {"U", QString("ÜRETİCİ NO%1").arg(id)},
                           {"TC", tckimlik::complete(QString("3000000%1").arg(id, 2, 10, QChar('0')))}});
            // One delivery per producer, dated inside the period, so a full run has exactly
            // thirteen documents to issue. The same :ID serves as delivery key and as producer.
            inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                          "values (:ID, 1, '2026-11-05', :ID, 1, 10)",
                          {{"ID", id}});
        }
    }
    void cleanupTestCase() { inst.reset(); }

    void wrongArgumentsAreUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no folder") << QStringList{"--company",  "DEMO", "--from",
                                                  "2026-11-01", "--to", "2026-11-30"};
        // November has 30 days, so this date is well formed but does not exist.
        QTest::newRow("bad date") << QStringList{"--company", "DEMO",       "--from", "2026-11-31",
                                                 "--to",      "2026-11-30", "--out",  "x"};
        QTest::newRow("period backwards")
            << QStringList{"--company", "DEMO", "--from", "2026-12-01", "--to", "2026-11-30", "--out", "x"};
        QTest::newRow("unknown option") << QStringList{"--company",  "DEMO",  "--from", "2026-11-01", "--to",
                                                       "2026-11-30", "--out", "x",      "--sign"};
    }
    void wrongArgumentsAreUsage() {
        QFETCH(QStringList, arguments);
        // The program folder is put in front of every row, so its absence is never the reason for
        // the 2.
        QCOMPARE(runTool(QStringList{"--program-dir", inst->programDir()} + arguments).status, 2);
    }

    void refusalWritesNothing() {
        // No series has been set yet, and that is the refusal expected here.
        const Run r = runTool(args());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("serisi belirlenmemiş"), qPrintable(r.err));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 0);
        QCOMPARE(inst->companyScalar("select count(*) from EMM_BELGE").toInt(), 0);
        // The series is still missing, yet the message expected is the one about the location.
        const Run unknown = runTool(args({"--location", "Yok Köy"}));
        QCOMPARE(unknown.status, 1);
        QVERIFY2(unknown.err.contains("Böyle bir mevki yok: Yok Köy"), qPrintable(unknown.err));
    }

    void issuesALocationAndGivesItBack() {
        inst->company("update or insert into EMM_AYAR (ID, SERI) values (1, 'EMM') matching (ID)");
        // Yeniköy with its collection point: producers 1 to 3.
        const Run r = runTool(args({"--location", "Yeniköy"}));
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        // In 2026 the second name would be EMM2026000000002.xml. The zero padding makes order by
        // name equal to order by number, which the sorted folder listing relies on. Starting at 1
        // also shows that the refused runs used up no number.
        QStringList expected;
        for (int n = 1; n <= 3; ++n)
            expected << QString("EMM%1%2.xml").arg(year()).arg(n, 9, 10, QChar('0'));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), expected);
        QVERIFY2(r.out.contains("3 makbuz düzenlendi, 0 makbuz daha önce düzenlenmişti; 3 dosya yazıldı."),
                 qPrintable(r.out));
        // Dropping the four characters of ".xml" gives the document number to look up. The file is
        // opened without text translation, so it has to match the stored XML byte for byte in
        // UTF-8.
        for (const QString &file : expected) {
            QFile f(QDir(out.path()).filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(),
                     inst->companyScalar(
                             QString("select XML from EMM_BELGE where BELGE_NO = '%1'").arg(file.chopped(4)))
                         .toString()
                         .toUtf8());
        }
        const Run again = runTool(args({"--location", "Yeniköy"}));
        QCOMPARE(again.status, 0);
        QVERIFY2(again.out.contains("0 makbuz düzenlendi, 3 makbuz daha önce düzenlenmişti"),
                 qPrintable(again.out));
        QCOMPARE(inst->companyScalar("select count(*) from EMM_BELGE").toInt(), 3);
    }

    // Two month-end jobs on two desktops at once: every number once, none skipped.
    void twoToolsAtOnceOnTheServer() {
        if (!inst->databases().serverMode())
            QSKIP("the embedded engine lets one program open a database");
        // Set again so that this test does not depend on the one before: the second job covers all
        // thirteen producers, so the totals below are the same either way.
        inst->company("update or insert into EMM_AYAR (ID, SERI) values (1, 'EMM') matching (ID)");
        QTemporaryDir a, b;
        QProcess first, second;
        // start() returns at once, so both tools run together. This one takes the ten producers of
        // Karaağaç, the other the whole company, so they compete for the same ten. Swapping the
        // path gives this job a folder of its own.
        first.start(LACTORA_EMM_TOOL,
                    args({"--location", "Karaağaç"}).replaceInStrings(out.path(), a.path()));
        second.start(LACTORA_EMM_TOOL,
                     QStringList{"--program-dir", inst->programDir(), "--company", "DEMO", "--from",
                                 "2026-11-01", "--to", "2026-11-30", "--out", b.path()});
        QVERIFY(first.waitForFinished(300000) && second.waitForFinished(300000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        // Thirteen documents for thirteen different producers mean nobody was given two, although
        // both jobs had producers 4 to 13 in their range.
        QCOMPARE(inst->companyScalar("select count(*) from EMM_BELGE").toInt(), 13);
        QCOMPARE(inst->companyScalar("select count(distinct CARI_KART_ID) from EMM_BELGE").toInt(), 13);
        // A number drawn and then lost would push the highest number or the counter past 13. The
        // maximum of a text column works here because the numbers have equal length.
        QCOMPARE(inst->companyScalar("select max(BELGE_NO) from EMM_BELGE").toString(),
                 QString("EMM%1%2").arg(year()).arg(13, 9, 10, QChar('0')));
        QCOMPARE(inst->companyScalar("select SON_NO from EMM_SAYAC").toInt(), 13);
    }
};

// Runs without a display. The moc output is included below because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(TestEmmTool)
#include "tst_emm_tool.moc"
