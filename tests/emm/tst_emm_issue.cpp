// e-Müstahsil Makbuzu issued from the stored purchases: every document validates against the
// UBL 2.1 CreditNote schema and shows the sums of the rows it covers; refusals write nothing;
// issued purchases are protected; cancelling and issuing again; numbers without gaps when two
// desktops issue at once.
#include "Clock.h"
#include "CreditNoteXml.h"
#include "Decimal.h"
#include "DemoData.h"
#include "EmmSchema.h"
#include "Fb.h"
#include "Issuing.h"
#include "SqlHelper.h"
#include "TcKimlikNo.h"
#include "TestInstallation.h"
#include "XmlSchema.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <thread>

using namespace lactora;

namespace {

// The period most tests issue for, with both ends belonging to it. It lies wholly before the fixed
// day of initTestCase, 5 December 2026.
const QDate kFrom(2026, 11, 1);
const QDate kTo(2026, 11, 30);

// What a test reads back from a document: the values of the elements it checks.
struct Parsed {
    // Kept as the text in the document, so the comparisons also catch a wrong number of decimals.
    QString id, uuid, lineCount, lineExtension, payable, taxAmount, xslt;
    QMap<QString, Decimal> taxByCode; // document-level subtotals summed by tax type code
    // Counted from the CreditNoteLine elements, whereas lineCount is what the document says about
    // itself; the two are checked separately.
    int lines = 0;
};

// Reads the document as a stream and keeps the names of the open elements in `path`, so a value is
// recognised by its full place: the ID of a line is not taken for the ID of the document. name()
// leaves out the namespace prefix, so the paths hold none.
Parsed parse(const QByteArray &xml) {
    Parsed p;
    QXmlStreamReader r(xml);
    QStringList path;
    QString code;
    // Holds the amount of the current tax subtotal until its type code is reached. This relies on
    // TaxAmount coming before TaxCategory within a subtotal.
    Decimal amount;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            const QString where = path.join(u'/');
            if (where == QLatin1String("CreditNote/CreditNoteLine"))
                ++p.lines;
            if (where.startsWith(QLatin1String("CreditNote/AdditionalDocumentReference")) &&
                r.name() == QLatin1String("EmbeddedDocumentBinaryObject")) {
                // The stylesheet is embedded as base64 and is decoded here to be compared with the
                // original. readElementText() also consumes the end tag, so the branch at the
                // bottom never sees it and the name has to be taken off `path` by hand.
                p.xslt = QString::fromUtf8(QByteArray::fromBase64(r.readElementText().toLatin1()));
                path.removeLast();
                continue;
            }
            // Reads the text and removes the element from `path` in one step, because the end tag
            // is consumed with the text. Without the removal, the UUID after the ID would be seen
            // as "CreditNote/ID/UUID" and no later path would match.
            const auto text = [&] {
                const QString t = r.readElementText();
                path.removeLast();
                return t;
            };
            if (where == QLatin1String("CreditNote/ID"))
                p.id = text();
            else if (where == QLatin1String("CreditNote/UUID"))
                p.uuid = text();
            else if (where == QLatin1String("CreditNote/LineCountNumeric"))
                p.lineCount = text();
            else if (where == QLatin1String("CreditNote/LegalMonetaryTotal/LineExtensionAmount"))
                p.lineExtension = text();
            else if (where == QLatin1String("CreditNote/LegalMonetaryTotal/PayableAmount"))
                p.payable = text();
            else if (where == QLatin1String("CreditNote/TaxTotal/TaxAmount"))
                p.taxAmount = text();
            else if (where == QLatin1String("CreditNote/TaxTotal/TaxSubtotal/TaxAmount"))
                amount = *Decimal::parse(text());
            else if (where ==
                     QLatin1String("CreditNote/TaxTotal/TaxSubtotal/TaxCategory/TaxScheme/TaxTypeCode")) {
                code = text();
                // Subtotals with the same code add up: 1.20 and 0.80 under one code give 2.00. The
                // first one starts from a zero with two decimals.
                p.taxByCode[code] = p.taxByCode.value(code, Decimal(0, 2)) + amount;
            }
        } else if (r.isEndElement()) {
            // Reached only for elements whose text was not read above, so each name is removed
            // exactly once.
            path.removeLast();
        }
    }
    // An error also ends the loop. It is only logged here; the fields not reached stay empty and
    // fail the caller's comparisons.
    if (r.hasError())
        qWarning() << "XML error" << r.errorString();
    return p;
}

// Brings a stored amount to two decimals as text, the form in which the document's amounts are
// compared: 12.5 becomes "12.50".
QString money(const QVariant &v) {
    return v.value<Decimal>().rescaled(2)->toString();
}

} // namespace

// Each test, and each data row, works on an installation of its own, so document numbers start
// from 1 every time and the tests may spoil the data freely.
class TestEmmIssue : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> inst;
    // The company's database holds purchases and documents; the registry holds the firm's own
    // data, from which the supplier is read.
    fb::Connection company, registry;

    QString companyName() const {
        return settings::companyDatabaseName(inst->databases().settings().directory, QStringLiteral("DEMO"));
    }
    void openConnections() {
        const DatabaseSettings &s = inst->databases().settings();
        company.open(companyName(), s.user, s.password);
        registry.open(settings::registryDatabaseName(s.directory), s.user, s.password);
    }
    // Reads the supplier at the moment of the call, so changes to the registry must be made before
    // it. "ALI" is the user that cancelAndIssueAgain later finds as the one who cancelled.
    emm::Issuer issuer() {
        return emm::Issuer(company, emm::readSupplier(registry, QStringLiteral("DEMO")), "ALI");
    }
    // Uses a transaction of its own for each call, so it sees what other transactions have
    // committed so far and leaves nothing open.
    QVariant scalar(const QString &sql, const QVariantMap &params = {}) {
        fb::Transaction tr(company);
        const QVariant v = test::Sql(company, tr).scalar(sql, params);
        tr.commit();
        return v;
    }
    // When the statement is refused, the exception leaves before commit(), and the caller decides
    // whether that was expected.
    void exec(const QString &sql, const QVariantMap &params = {}) {
        fb::Transaction tr(company);
        test::Sql(company, tr).exec(sql, params);
        tr.commit();
    }
    // One village, milk in litres, and producers 1 and 2 with two purchases each in November.
    void smallCompany() {
        // Updates the row if it is there and inserts it otherwise. SSDF and DIGER are zero on
        // purpose: a purchase with either deduction cannot be issued, as two rows of refusals_data
        // show.
        exec("update or insert into TANIMLAR (ID, STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER) "
             "values (1, 1, 0.2, 0, 2, 0, 0) matching (ID)");
        exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        exec("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 14.5)");
        // Only producer 1 has BAGKUR set. Both names have two words and both T.C. numbers are
        // completed from nine digits, because the issuer refuses one-word names and invalid
        // numbers.
        for (int id : {1, 2}) {
            exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TC_NO, BAGKUR) values (:ID, 1, :U, :TC, "
                 ":B)",
                 {{"ID", id},
                  {"U", id == 1 ? QStringLiteral("AYŞE NUR ÇELİK") : QStringLiteral("MEHMET ÖZTÜRK")},
                  {"TC", tckimlik::complete(QStringLiteral("12345678%1").arg(id))},
                  {"B", id == 1}});
            // Gives purchases 10 and 11 to producer 1 and 20 and 21 to producer 2, dated 4 and 14
            // November (kFrom plus 3 and plus 13 days). The tests below name these rows by ID.
            for (int n = 0; n < 2; ++n)
                exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                     "values (:ID, 1, :T, :C, 1, :Q)",
                     {{"ID", id * 10 + n}, {"T", kFrom.addDays(3 + 10 * n)}, {"C", id}, {"Q", "123.5"}});
        }
        // Without a series nothing can be issued; the "no series" row takes it away again.
        emm::setSeries(company, QStringLiteral("EMM"));
    }

private slots:
    void initTestCase() {
        // Amounts travel inside QVariant as Decimal, so the type is registered before the first
        // test reads one.
        registerDecimalType();
        // Documents are numbered by the year they are issued in.
        clock::setNow(QDateTime(QDate(2026, 12, 5), QTime(10, 15, 30)));
    }
    void cleanupTestCase() { clock::setNow({}); }

    void init() {
        inst = std::make_unique<test::TestInstallation>();
        openConnections();
    }
    // Both connections are closed before the installation that holds their databases goes away.
    void cleanup() {
        company.close();
        registry.close();
        inst.reset();
    }

    // Issues a month of demo purchases in one batch and compares three sources for each document:
    // the rows in ALIS, the XML, and the header stored in EMM_BELGE.
    void demoDocumentsValidateAndShowTheStoredSums() {
        // The company is closed while the demo data is filled in and opened again afterwards. The
        // series is set after that, on the filled database.
        company.close();
        DemoOptions o;
        o.producers = 12;
        o.months = 2;
        o.lastDay = QDate(2026, 11, 30);
        inst->fillDemo(o);
        company.open(companyName(), inst->databases().settings().user, inst->databases().settings().password);
        emm::setSeries(company, QStringLiteral("EMM"));
        emm::Issuer is = issuer();
        const QVector<QVariant> producers = is.producersWithPurchases({}, kFrom, kTo);
        QVERIFY(producers.size() >= 10);
        int reported = 0;
        // `reported` keeps the last progress value, which must end at the number of producers. The
        // total passed along has to match that number at each step.
        const QVector<emm::Issued> issued = is.issueAll(producers, kFrom, kTo, [&](int done, int total) {
            reported = done;
            return total == producers.size();
        });
        QCOMPARE(issued.size(), producers.size());
        QCOMPARE(reported, producers.size());

        test::XmlFiles files;
        for (int i = 0; i < issued.size(); ++i) {
            // The position in the result gives the expected number, so the documents must come
            // back in the order they were numbered: index 0 is EMM2026000000001, the series, the
            // year and nine digits.
            const emm::Issued &d = issued[i];
            // Numbers follow each other from the first of the year.
            QCOMPARE(d.number, QStringLiteral("EMM2026%1").arg(i + 1, 9, 10, QLatin1Char('0')));
            const QByteArray xml = emm::storedXml(company, d.id);
            const Parsed p = parse(xml);
            QCOMPARE(p.id, d.number);
            // Lower case and without braces, which is stricter than what QUuid would accept.
            QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                        .match(p.uuid)
                        .hasMatch());
            QCOMPARE(p.xslt.toUtf8(), emm::viewXslt());

            fb::Transaction tr(company);
            // ISLEM = 1 keeps collections out, and `between` includes both ends of the period, so
            // exactly the rows the document should cover are summed.
            const QVariantMap sums =
                test::Sql(company, tr)
                    .row("select count(*) N, sum(TUTAR) TUTAR, sum(GENEL_TOPLAM) NET, sum(KESINTI_TOPLAM) "
                         "KESINTI, "
                         "sum(STOPAJ) STOPAJ, sum(BORSA) BORSA, sum(BAGKUR) BAGKUR from ALIS "
                         "where CARI_KART_ID = :C and ISLEM = 1 and TARIH between :T1 and :T2",
                         {{"C", d.account}, {"T1", kFrom}, {"T2", kTo}});
            const QVariantMap stored = test::Sql(company, tr)
                                           .row("select TUTAR, GENEL_TOPLAM, KESINTI_TOPLAM, SATIR_SAYISI "
                                                "from EMM_BELGE where ID = :ID",
                                                {{"ID", d.id}});
            tr.commit();
            // The number of lines the document states and the number it contains are each held
            // against the rows, so a dropped line can't hide behind a correct count.
            QCOMPARE(p.lineCount, sums["N"].toString());
            QCOMPARE(p.lines, sums["N"].toInt());
            QCOMPARE(p.lineExtension, money(sums["TUTAR"]));
            QCOMPARE(p.payable, money(sums["NET"]));
            QCOMPARE(p.taxAmount, money(sums["KESINTI"]));
            // A deduction that was not withheld may have no subtotal at all; the default of 0.00
            // then meets the zero sum of the rows.
            QCOMPARE(p.taxByCode.value("0003", Decimal(0, 2)).toString(), money(sums["STOPAJ"]));
            QCOMPARE(p.taxByCode.value("8001", Decimal(0, 2)).toString(), money(sums["BORSA"]));
            QCOMPARE(p.taxByCode.value("SGK_PRIM", Decimal(0, 2)).toString(), money(sums["BAGKUR"]));
            QCOMPARE(money(stored["TUTAR"]), p.lineExtension);
            QCOMPARE(money(stored["GENEL_TOPLAM"]), p.payable);
            QCOMPARE(stored["SATIR_SAYISI"].toInt(), p.lines);

            QVERIFY(files.add(d.number + ".xml", xml));
        }
        // The files are collected in the loop and validated together here; an empty text means
        // that none of them failed against the schema.
        const QString failures = files.failures(test::creditNoteSchema());
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    // Each row spoils one thing in the small company, by SQL on the registry or on the company's
    // database, and gives a part of the sentence the refusal must contain. Several statements are
    // separated by semicolons, so no SQL text here may have one inside a literal.
    void refusals_data() {
        QTest::addColumn<QString>("registrySql");
        QTest::addColumn<QString>("companySql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no tax number") << "update FIRMA_TANIM set VERGI_NO = null"
                                       << ""
                                       << "vergi numarası (VKN) girilmemiş";
        QTest::newRow("wrong tax number") << "update FIRMA_TANIM set VERGI_NO = '1234567891'"
                                          << ""
                                          << "(1234567891) geçerli bir VKN";
        QTest::newRow("no series") << ""
                                   << "delete from EMM_AYAR"
                                   << "serisi belirlenmemiş";
        QTest::newRow("no T.C. number") << ""
                                        << "update CARI_KART set TC_NO = null where ID = 1"
                                        << "AYŞE NUR ÇELİK: T.C. Kimlik No girilmemiş";
        QTest::newRow("wrong T.C. number") << ""
                                           << "update CARI_KART set TC_NO = '12345678901' where ID = 1"
                                           << "AYŞE NUR ÇELİK: T.C. Kimlik No (12345678901) geçerli değil";
        QTest::newRow("one-word name") << ""
                                       << "update CARI_KART set UNVANI = 'AYŞE' where ID = 1"
                                       << "AYŞE: adı ve soyadı ayrılamıyor";
        // Raising the rate comes first; purchase 10 is then turned into a collection and back, so
        // that it is written again under the new rate. Its two neighbours work in the same way,
        // the next row with purchase 11.
        QTest::newRow("SSDF withheld")
            << ""
            << "update TANIMLAR set SSDF = 1; update ALIS set ISLEM = 2 where ID = 10; "
               "update ALIS set ISLEM = 1 where ID = 10"
            << "SSDF kesintisi var";
        QTest::newRow("other deduction withheld")
            << ""
            << "update TANIMLAR set DIGER = 0.5; update ALIS set ISLEM = 2 where ID = 11; "
               "update ALIS set ISLEM = 1 where ID = 11"
            << "Diğer kesintisi var";
        QTest::newRow("unknown unit") << ""
                                      << "update ALIS set BIRIM = 'KOVA' where ID = 10"
                                      << "\"KOVA\" birimi için e-belge birim kodu yok";
        // Both purchases of producer 1 go, while producer 2 keeps his, so the batch has one
        // producer it could issue for.
        QTest::newRow("no purchases") << ""
                                      << "delete from ALIS where CARI_KART_ID = 1"
                                      << "AYŞE NUR ÇELİK: 01.11.2026 - 30.11.2026 döneminde alış yok";
    }
    void refusals() {
        QFETCH(QString, registrySql);
        QFETCH(QString, companySql);
        QFETCH(QString, expected);
        // The sound company is made first and then spoiled, so the one change is the only reason
        // for a refusal.
        smallCompany();
        if (!registrySql.isEmpty())
            inst->registry(registrySql);
        for (const QString &s : companySql.split(';', Qt::SkipEmptyParts))
            exec(s.trimmed());
        // Created after the registry was changed, since the supplier is read here. It stands
        // outside the try block: reading a spoiled supplier must succeed, and the refusal must
        // come from issuing.
        emm::Issuer is = issuer();
        try {
            is.issue(1, kFrom, kTo);
            QFAIL("issued");
        } catch (const emm::Refusal &r) {
            QVERIFY2(r.message().contains(expected), qPrintable(r.message()));
        }
        // The batch refuses the same before issuing anyone, the good producer 2 included.
        try {
            is.issueAll({1, 2}, kFrom, kTo);
            QFAIL("issued");
        } catch (const emm::Refusal &r) {
            QVERIFY2(r.message().contains(expected), qPrintable(r.message()));
        }
        // Neither a document nor a counter row may remain. A counter that had moved on would leave
        // a gap in the numbers of the next documents.
        QCOMPARE(scalar("select count(*) from EMM_BELGE").toInt(), 0);
        QCOMPARE(scalar("select count(*) from EMM_SAYAC").toInt(), 0);
    }

    void issuedPurchasesAreProtected() {
        smallCompany();
        emm::Issuer is = issuer();
        // Covers purchases 10 and 11. Producer 2 stays without a document, so his rows serve as
        // the counter-example below.
        const emm::Issued d = is.issue(1, kFrom, kTo);
        // Expects the database to turn the statement down as a broken rule, not as some other
        // error. `words` differs between changing a covered row and adding one to a closed period.
        const auto refused = [&](const QString &sql, const QString &words) {
            try {
                exec(sql);
                QFAIL(qPrintable("written: " + sql));
            } catch (const fb::DbError &e) {
                QCOMPARE(e.kind(), fb::DbErrorKind::RuleRefused);
                // The sentence the error box shows names the document and the way out.
                QVERIFY2(e.message().contains(d.number) && e.message().contains(words) &&
                             e.message().contains("iptal ediniz"),
                         qPrintable(e.message()));
            }
        };
        refused("update ALIS set MIKTAR = 200 where ID = 10", "değiştirilemez ve silinemez");
        // Moving a purchase out of the period is refused as well, because the document already
        // counts it.
        refused("update ALIS set TARIH = '2026-12-01' where ID = 11", "değiştirilemez ve silinemez");
        refused("delete from ALIS where ID = 10", "değiştirilemez ve silinemez");
        refused("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                "values (99, 1, '2026-11-20', 1, 1, 5)",
                "döneme alış eklenemez");
        // A collection moved to a purchase inside the period counts as an added purchase.
        exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (98, 2, '2026-11-20', 1, 50)");
        refused("update ALIS set ISLEM = 1, STOK_KART_ID = 1, MIKTAR = 1 where ID = 98",
                "döneme alış eklenemez");
        // Notes are not on the document; another producer and other months stay free.
        exec("update ALIS set ACIKLAMA = 'sabah sütü' where ID = 10");
        // Purchase 20 belongs to producer 2, who has no document, and 1 December is the day after
        // the period's end; both statements must pass.
        exec("update ALIS set MIKTAR = 200 where ID = 20");
        exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
             "values (97, 1, '2026-12-01', 1, 1, 5)");
        // An overlapping period is refused by name.
        try {
            // Shares 15 to 30 November with the issued document without being the same period. The
            // very same period would give the existing document back instead, as
            // cancelAndIssueAgain shows.
            is.issue(1, QDate(2026, 11, 15), QDate(2026, 12, 15));
            QFAIL("issued");
        } catch (const emm::Refusal &r) {
            QVERIFY2(r.message().contains(d.number + " numaralı makbuz var"), qPrintable(r.message()));
        }
        // The document itself is kept as issued.
        try {
            exec("update EMM_BELGE set GENEL_TOPLAM = 1 where ID = :ID", {{"ID", d.id}});
            QFAIL("rewritten");
        } catch (const fb::DbError &e) {
            QCOMPARE(e.kind(), fb::DbErrorKind::RuleRefused);
        }
        try {
            exec("delete from EMM_BELGE where ID = :ID", {{"ID", d.id}});
            QFAIL("deleted");
        } catch (const fb::DbError &e) {
            QVERIFY2(e.message().contains("yalnızca iptal edilebilir"), qPrintable(e.message()));
        }
    }

    void cancelAndIssueAgain() {
        smallCompany();
        emm::Issuer is = issuer();
        const emm::Issued first = is.issue(1, kFrom, kTo);
        QCOMPARE(first.number, QStringLiteral("EMM2026000000001"));
        QVERIFY(!first.existing);
        // Kept to show further down that neither the cancelling nor the corrected purchase alters
        // the stored text of the first document.
        const QByteArray xml = emm::storedXml(company, first.id);
        // The same producer and period give the same document back.
        const emm::Issued again = is.issue(1, kFrom, kTo);
        QVERIFY(again.existing);
        QCOMPARE(again.id, first.id);
        QCOMPARE(emm::storedXml(company, first.id), xml);

        is.cancel(first.id);
        // 'I' marks a cancelled document; the row itself stays.
        QCOMPARE(scalar("select DURUM from EMM_BELGE where ID = :ID", {{"ID", first.id}}).toString(), "I");
        QCOMPARE(scalar("select IPTAL_EDEN from EMM_BELGE where ID = :ID", {{"ID", first.id}}).toString(),
                 "ALI");
        try {
            is.cancel(first.id);
            QFAIL("cancelled twice");
        } catch (const emm::Refusal &r) {
            QVERIFY(r.message().contains("zaten iptal"));
        }
        // The purchase may be corrected now, and the new document shows the correction.
        exec("update ALIS set MIKTAR = 200 where ID = 10");
        // The cancelled document no longer blocks the period, but its number is not used again, so
        // the new one gets 2.
        const emm::Issued second = is.issue(1, kFrom, kTo);
        QCOMPARE(second.number, QStringLiteral("EMM2026000000002"));
        QVERIFY(second.id != first.id);
        QCOMPARE(emm::storedXml(company, first.id), xml);
        const Parsed p = parse(emm::storedXml(company, second.id));
        // The sum is read after purchase 10 was set to 200, so a document built from the earlier
        // quantities would not match.
        QCOMPARE(p.lineExtension,
                 money(scalar("select sum(TUTAR) from ALIS where CARI_KART_ID = 1 and ISLEM = 1")));
        QVERIFY(p.uuid != parse(xml).uuid);
        QCOMPARE(scalar("select count(*) from EMM_BELGE where CARI_KART_ID = 1").toInt(), 2);
        // The series is fixed once numbers were taken from it.
        try {
            emm::setSeries(company, QStringLiteral("ABC"));
            QFAIL("series changed");
        } catch (const fb::DbError &e) {
            QVERIFY2(e.message().contains("seri değiştirilemez"), qPrintable(e.message()));
        }
        // Arrives as emm::Refusal and not as a database error, so this text is turned down as a
        // series in itself, whereas "ABC" gets as far as the database's rule on used series.
        QVERIFY_THROWS_EXCEPTION(emm::Refusal, emm::setSeries(company, QStringLiteral("em1")));
    }

    void cancelledTwiceOver_data() {
        QTest::addColumn<int>("version"); // the version the database was made with; 0: current
        QTest::newRow("new database") << 0;
        QTest::newRow("database of the first version") << 1;
        QTest::newRow("database of the second version") << 2;
    }
    // A producer's period issued, cancelled, issued and cancelled again, three times over: every
    // cancelled document stays, and the last one issued is the only valid one.
    void cancelledTwiceOver() {
        QFETCH(int, version);
        // Takes a new database back to the second version's state, so that ensureInstalled() has
        // something to bring up to date.
        if (version > 0) {
            // Before the third version, documents had no quality difference and nothing
            // protected a posted one.
            for (const char *sql :
                 {"drop trigger KALITE_FARK_EMM_KORUMA", "drop trigger EMM_BELGE_KORUMA",
                  "alter table EMM_BELGE drop KALITE_FARKI", "comment on table EMM_BELGE is 'emm 2'"})
                exec(sql);
        }
        // Comes on top of the step above: a database of the first version also lacks what the
        // second one lacks. The table's comment is written last, so it ends as 'emm 1'.
        if (version == 1) {
            // The first version's keys, which took two cancelled documents of one period for
            // duplicates.
            for (const char *sql :
                 {"drop index UX_EMM_BELGE_DONEM", "drop index UX_EMM_BELGE_SATIR_ALIS",
                  "drop index IX_EMM_BELGE_SATIR_ALIS",
                  "create unique index UX_EMM_BELGE_DONEM on EMM_BELGE (CARI_KART_ID, TARIH1, TARIH2, AKTIF)",
                  "create unique index UX_EMM_BELGE_SATIR_ALIS on EMM_BELGE_SATIR (ALIS_ID, AKTIF)",
                  "comment on table EMM_BELGE is 'emm 1'"})
                exec(sql);
        }
        // Opening the company again brings it up to date.
        if (version > 0)
            emm::ensureInstalled(company);
        smallCompany();
        emm::Issuer is = issuer();
        QList<qint64> ids;
        // The second round is the first to leave two cancelled documents for one period, and the
        // third shows that the number is not limited to two.
        for (int round = 0; round < 3; ++round) {
            const emm::Issued d = is.issue(1, kFrom, kTo);
            // A cancelled document must not be handed back as the existing one for the period.
            QVERIFY(!d.existing);
            ids << d.id;
            is.cancel(d.id);
        }
        const emm::Issued last = is.issue(1, kFrom, kTo);
        QVERIFY(!ids.contains(last.id));
        // Three cancelled and one active make four documents in all. AKTIF = 1 must be found once,
        // or two documents would cover the same purchases.
        QCOMPARE(scalar("select count(*) from EMM_BELGE where CARI_KART_ID = 1 and DURUM = 'I'").toInt(), 3);
        QCOMPARE(scalar("select count(*) from EMM_BELGE where CARI_KART_ID = 1 and AKTIF = 1").toInt(), 1);
        // The valid one still protects its purchases.
        try {
            exec("update ALIS set MIKTAR = 1 where ID = 10");
            QFAIL("a purchase of a valid document was changed");
        } catch (const fb::DbError &e) {
            QVERIFY2(e.message().contains(last.number), qPrintable(e.message()));
        }
        // And the document itself, its quality difference too.
        QVERIFY_THROWS_EXCEPTION(
            fb::DbError, exec("update EMM_BELGE set KALITE_FARKI = 1 where ID = :ID", {{"ID", last.id}}));
        // Exactly one: the upgrade has to put back the trigger that the older versions lack, and a
        // new database has it from the start.
        QCOMPARE(scalar("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'KALITE_FARK_EMM_KORUMA'")
                     .toInt(),
                 1);
    }

    // Two desktops issue at the same moment, each its own producers, and both the same one:
    // numbers are distinct and consecutive, and that producer gets one document.
    void numbersWithTwoDesktopsAtOnce() {
        smallCompany();
        // Adds producers 3 to 24 to the two of the small company. Each name has two words, and the
        // ID is filled to two digits so that nine digits go into the T.C. number: 3 gives
        // 200000003.
        for (int id = 3; id <= 24; ++id) {
            exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TC_NO) values (:ID, 1, :U, :TC)",
                 {{"ID", id},
                  {"U", QStringLiteral("ÜRETİCİ NO%1").arg(id)},
                  {"TC", tckimlik::complete(QStringLiteral("2000000%1").arg(id, 2, 10, QLatin1Char('0')))}});
            // IDs 103 to 124 stay clear of the small company's purchases 10, 11, 20 and 21.
            exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                 "values (:ID, 1, '2026-11-10', :C, 1, 10)",
                 {{"ID", 100 + id}, {"C", id}});
        }
        // Settings and supplier are read before the threads start, so the threads share only these
        // values and not the test's connections.
        const DatabaseSettings s = inst->databases().settings();
        const emm::Supplier supplier = emm::readSupplier(registry, QStringLiteral("DEMO"));
        QStringList errors;
        QMutex mutex;
        // Desktop 0 issues for the twelve even IDs and for 1, desktop 1 for the twelve odd ones,
        // which include 1. That makes 25 calls for 24 documents, with both threads beginning at
        // producer 1.
        const auto desktop = [&](int parity) {
            try {
                // Each thread opens its own connection, as two separate desktops would.
                fb::Connection c;
                c.open(companyName(), s.user, s.password);
                emm::Issuer is(c, supplier, QStringLiteral("MASA%1").arg(parity));
                for (int id = 1; id <= 24; ++id)
                    if (id % 2 == parity || id == 1)
                        is.issue(id, kFrom, kTo);
            } catch (const std::exception &e) {
                // Both threads may fail at once, so the shared list is locked. The exception has
                // to be caught inside the thread, since one that escaped would end the whole
                // process.
                QMutexLocker l(&mutex);
                errors << QString::fromUtf8(e.what());
            }
        };
        std::thread a(desktop, 0), b(desktop, 1);
        // Both threads are finished before `errors` is read without the lock and before the
        // transaction below starts, which can then see every document they committed.
        a.join();
        b.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        fb::Transaction tr(company);
        // The zero-filled numbers have the same length, so sorting them as text sorts them by
        // value.
        auto st = company.statement("select BELGE_NO from EMM_BELGE order by BELGE_NO", tr);
        st->open(tr);
        QStringList numbers;
        while (st->fetch())
            numbers << st->value(0).toString();
        tr.commit();
        QStringList expected;
        for (int n = 1; n <= 24; ++n)
            expected << QStringLiteral("EMM2026%1").arg(n, 9, 10, QLatin1Char('0'));
        // One comparison covers it all: a duplicate, a gap or a missing document would each make
        // the list differ from 1 to 24.
        QCOMPARE(numbers, expected);
        QCOMPARE(scalar("select count(*) from EMM_BELGE where CARI_KART_ID = 1").toInt(), 1);
        // The counter stands at 24 and not at 25, so the second request for producer 1 used up no
        // number.
        QCOMPARE(scalar("select SON_NO from EMM_SAYAC where SERI = 'EMM' and YIL = 2026").toInt(), 24);
    }
};

// Runs with a QCoreApplication, without a display: these tests open no windows.
QTEST_GUILESS_MAIN(TestEmmIssue)
#include "tst_emm_issue.moc"
