// Producers, their locations and opening balances from a business's own spreadsheet:
// reading each kind of file, recognising the columns, the checks of every row and the
// writing in one transaction.
#include "ChangeHistory.h"
#include "Clock.h"
#include "Error.h"
#include "Fb.h"
#include "ImportFiles.h"
#include "ImportHistory.h"
#include "PhoneNumber.h"
#include "ProducerImport.h"
#include "SqlHelper.h"
#include "TestDatabase.h"
#include "TestInstallation.h"
#include "Workbook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace lactora;
using producers::Field;

namespace {

// The three producers every kind of file in the table below holds, below a title and an
// empty row, columns in the order a business might keep them.
test::SheetRows producerRows() {
    // The header is the third row, so the producers sit on sheet rows 4 to 6. The same kind of
    // value appears in different shapes on purpose: a T.C. number and a phone number as text in
    // one row and as a number in another, a balance as 1250.5 and as the text "-300,25". A reader
    // that handles only one shape fails on one of the rows.
    return {
        {QStringLiteral("2026 üretici listesi")},
        {},
        {QStringLiteral("Sıra"), QStringLiteral("TC No"), QStringLiteral("ADI SOYADI"), QStringLiteral("Köy"),
         QStringLiteral("Toplama Noktası"), QStringLiteral("Cep Telefonu"), QStringLiteral("Bağkur"),
         QStringLiteral("Doğum Tarihi"), QStringLiteral("Devir Bakiyesi")},
        {1, QStringLiteral("10000000146"), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("Çamlıca"),
         QStringLiteral("Üst Mahalle"), QStringLiteral("0532 123 45 67"), QStringLiteral("Evet"),
         QDate(1970, 3, 15), 1250.5},
        {2, 10000000078.0, QStringLiteral("İsmail Işık"), QStringLiteral("ÇAMLICA"), QString(), 5059998877.0,
         QStringLiteral("H"), QVariant(), QStringLiteral("-300,25")},
        {3, QString(), QStringLiteral("Gülşen Öztürk"), QStringLiteral("Kırıkkale Yolu"), QString(),
         QStringLiteral("(542) 987-6543"), QStringLiteral("X"), QVariant(), 0},
    };
}

// The first part is the row as a spreadsheet user counts it, from 1, so the producer right under
// the header is 4. "Çamlıca" and "ÇAMLICA" keep the file's spelling, because matching against
// existing villages comes only with the writing. A balance of 0 gives "0.00", while an empty cell
// would give nothing after the last bar.
const QStringList kExpected = {
    "4|Ayşe Yılmaz|10000000146|Çamlıca/Üst Mahalle|(532)123-4567|E|1970-03-15|1250.50",
    "5|İsmail Işık|10000000078|ÇAMLICA/|(505)999-8877|H||-300.25",
    "6|Gülşen Öztürk||Kırıkkale Yolu/|(542)987-6543|E||0.00",
};

// BAGKUR has three states here: E, H and, for an empty cell, nothing. A missing birth date is an
// invalid QDate, whose text is empty. The texts go into one arg() call, which fills its places in
// a single pass, so a "%3" inside a cell's text could not be taken for a place to fill.
QString describe(const producers::Producer &p) {
    return QStringLiteral("%1|%2|%3|%4/%5|%6|%7|%8|%9")
        .arg(p.row)
        .arg(p.name, p.tcNo, p.village, p.point, p.gsm,
             p.bagkur ? (*p.bagkur ? QStringLiteral("E") : QStringLiteral("H")) : QString(),
             p.birthDate.toString(Qt::ISODate), p.balance ? p.balance->toString() : QString());
}

// Covers only the accepted rows; the refused ones are compared through refusals(), so a test that
// needs both has to look at both.
QStringList describe(const producers::CheckedRows &rows) {
    QStringList out;
    for (const auto &p : rows.producers)
        out << describe(p);
    return out;
}

// One entry for each refused row, not for each fault: a row with several faults has them joined by
// "; " in its reason.
QStringList refusals(const producers::CheckedRows &rows) {
    QStringList out;
    for (const auto &r : rows.refused)
        out << QStringLiteral("%1: %2").arg(r.row).arg(r.reason);
    return out;
}

// A text list's sheet, read as the import reads a file.
sheets::Sheet csvSheet(const test::SheetRows &rows) {
    // An empty row still adds its line end, so the row numbers in the refusals match the position
    // in the list given here, counted from 1.
    QString text;
    for (const QVariantList &r : rows)
        text += test::csvLine(r, u';') + u'\n';
    return sheets::parseCsv(text.toUtf8(), QStringLiteral("liste"));
}

// existing holds the T.C. numbers the company already has, and a row with one of them is refused.
// defaultLocation says that a location will be chosen for rows without one, so an empty village is
// then no fault. The layout is not tested for validity here, so the sheet needs a header row that
// can be recognised.
producers::CheckedRows check(const sheets::Sheet &sheet, const QSet<QString> &existing = {},
                             bool defaultLocation = false) {
    const producers::Layout layout = producers::findLayout(sheet);
    return producers::checkRows(sheet, layout, existing, defaultLocation);
}

// Values given this way take the path of typed text; cells that the spreadsheet keeps as numbers
// are made with ofNumber() and tested apart.
sheets::Cell text(const QString &t) {
    return sheets::Cell::ofText(t);
}

} // namespace

// Needs no database: headers and values are tested on their own, then whole files through
// readWorkbook, findLayout and checkRows. The files are written into dir, which has to outlive the
// data functions because the tests open them later, and which goes with the object.
class TestImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Header variants as lists are written: any letter case, with or without Turkish
    // letters and dots.
    void headersAreRecognised_data() {
        // The field travels as an int, so a failed comparison prints both numbers.
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("field");
        // Some headers contain others yet mean different columns: "Bağkur" is yes or no while
        // "Bağkur No" is a number, and "Telefon" is not the mobile phone that "Cep Telefonu" is.
        // Matching on a part of the header alone would mix them up. The last two stand for columns
        // a list may well have but the import leaves out.
        const QList<QPair<const char *, Field>> cases = {
            {"Adı Soyadı", Field::Name},
            {"ADI SOYADI", Field::Name},
            {"adi soyadi", Field::Name},
            {"Ünvanı", Field::Name},
            {"UNVANI", Field::Name},
            {"Ad Soyad", Field::Name},
            {"Ünvanı/Adı", Field::Name},
            {"T.C. Kimlik No", Field::TcNo},
            {"TC No", Field::TcNo},
            {"TCKN", Field::TcNo},
            {"T.C. KİMLİK NO", Field::TcNo},
            {"Köy", Field::Village},
            {"KÖY", Field::Village},
            {"Mevki", Field::Village},
            {"Köy/Mahalle", Field::Village},
            {"Toplama Noktası", Field::Point},
            {"TOPLAMA NOKTASI", Field::Point},
            {"Cep Telefonu", Field::Gsm},
            {"GSM", Field::Gsm},
            {"Telefon", Field::Phone},
            {"Baba Adı", Field::FatherName},
            {"Doğum Yeri", Field::BirthPlace},
            {"DOĞUM TARİHİ", Field::BirthDate},
            {"Bağkur", Field::Bagkur},
            {"BAGKUR", Field::Bagkur},
            {"Bağkur No", Field::BagkurNo},
            {"Vergi Dairesi", Field::TaxOffice},
            {"Vergi No", Field::TaxNo},
            {"Adres", Field::Address},
            {"Notlar", Field::Notes},
            {"Bakiye", Field::Balance},
            {"Devir", Field::Balance},
            {"Devir Bakiyesi", Field::Balance},
            {"Sıra", Field::None},
            {"Süt Miktarı", Field::None},
        };
        // The header itself names the row, so a failure shows which spelling was not recognised.
        for (const auto &[header, field] : cases)
            QTest::newRow(header) << QString::fromUtf8(header) << int(field);
    }
    void headersAreRecognised() {
        QFETCH(QString, header);
        QFETCH(int, field);
        QCOMPARE(int(producers::fieldOfHeader(header)), field);
    }

    void valuesAreReadTheTurkishWay_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // "!" when refused
        // With both separators in an amount the last one is the decimal: "1.250,50" and
        // "1,234.56". A lone dot before three digits groups thousands, so "1.250" is 1250.00, but
        // "1250.5" has a decimal dot. Phones lose a leading 0 or +90 and must leave ten digits,
        // though "0012345678" shows that ten digits alone are not enough. "5/3/1970" is the fifth
        // of March, the day first, and a day that does not exist is refused.
        const QList<std::array<const char *, 3>> cases = {
            {"amount", "1.250,50", "1250.50"},
            {"amount", "1250.5", "1250.50"},
            {"amount", "1.250", "1250.00"},
            {"amount", "-300,25", "-300.25"},
            {"amount", "1.250,50 TL", "1250.50"},
            {"amount", "(75,00)", "-75.00"},
            {"amount", "1,234.56", "1234.56"},
            {"amount", "on bin", "!"},
            {"amount", "12a", "!"},
            {"phone", "0532 123 45 67", "(532)123-4567"},
            {"phone", "(542) 987-6543", "(542)987-6543"},
            {"phone", "5059998877", "(505)999-8877"},
            {"phone", "0 (555) 111 22 33", "(555)111-2233"},
            {"phone", "+90 532 123 4567", "(532)123-4567"},
            {"phone", "0532-123-45", "!"},
            {"phone", "05321234567x", "!"},
            {"phone", "0012345678", "!"},
            {"bagkur", "Evet", "E"},
            {"bagkur", "EVET", "E"},
            {"bagkur", "e", "E"},
            {"bagkur", "1", "E"},
            {"bagkur", "X", "E"},
            {"bagkur", "Hayır", "H"},
            {"bagkur", "HAYIR", "H"},
            {"bagkur", "H", "H"},
            {"bagkur", "0", "H"},
            {"bagkur", "", ""},
            {"bagkur", "belki", "!"},
            {"date", "15.03.1970", "1970-03-15"},
            {"date", "1970-03-15", "1970-03-15"},
            {"date", "5/3/1970", "1970-03-05"},
            {"date", "31.02.1970", "!"},
        };
        // The kind goes into the name because the same input can stand under two kinds. Qt Test
        // turns the plain char pointer of kind into a QString, which is what the column holds.
        for (const auto &[kind, input, expected] : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind, QString::fromUtf8(input))))
                << kind << QString::fromUtf8(input) << QString::fromUtf8(expected);
    }
    void valuesAreReadTheTurkishWay() {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Starts as refused; a branch below replaces it only when the value could be read, so each
        // kind of refusal ends as the same "!".
        QString got = QStringLiteral("!");
        if (kind == "amount") {
            if (const auto d = producers::values::amount(text(input)))
                got = d->toString();
        } else if (kind == "phone") {
            // Phones are read from the plain string, the other kinds from a cell.
            got = phone::toGsm(input).value_or(QStringLiteral("!"));
        } else if (kind == "bagkur") {
            // The return value tells whether the cell could be read and b what it said. An empty
            // cell is readable and leaves b without a value, so "" is expected for it, while
            // "belki" gives "!".
            std::optional<bool> b;
            if (producers::values::bagkur(text(input), b))
                got = b ? (*b ? QStringLiteral("E") : QStringLiteral("H")) : QString();
        } else if (const auto d = producers::values::date(text(input))) {
            // This is the branch for every kind not named above, so a new kind in the table needs
            // its own branch or its input is read as a date.
            got = d->toString(Qt::ISODate);
        }
        QCOMPARE(got, expected);
    }

    void numberCellsKeepTheirExactValue() {
        // Excel keeps 0.1 as "0.10000000000000001"; a day number is a date.
        QCOMPARE(producers::values::amount(sheets::Cell::ofNumber("1250.5"))->toString(), QString("1250.50"));
        // The tail that binary fractions leave behind is rounded away to two decimals, so it
        // cannot reach a balance.
        QCOMPARE(producers::values::amount(sheets::Cell::ofNumber("0.10000000000000001"))->toString(),
                 QString("0.10"));
        // A number may also be stored with an exponent: 1.2505 times 1000 is 1250.50.
        QCOMPARE(producers::values::amount(sheets::Cell::ofNumber("1.2505E3"))->toString(),
                 QString("1250.50"));
        // A phone number kept as a number must come back as its bare digits, without exponent or
        // decimals, or it could not be read as a phone.
        QCOMPARE(sheets::Cell::ofNumber("5059998877").display(), QString("5059998877"));
        // 1 January 1970 is day 25569; 31 days of January, 28 of February and 14 more make 73, so
        // day 25642 is 15 March.
        QCOMPARE(*producers::values::date(sheets::Cell::ofNumber("25642")), QDate(1970, 3, 15));
        QCOMPARE(sheets::dateOfSerial(1), QDate(1900, 1, 1));
        // By the calendar 1 March 1900 is day 60, but Excel counts a 29 February 1900 that never
        // was. From 61 on the numbers are therefore one ahead, and day 1 and day 61 together hold
        // both sides of that gap.
        QCOMPARE(sheets::dateOfSerial(61), QDate(1900, 3, 1));
    }

    // The same producers from every kind of file: the header row below a title, the
    // sheet chosen by name, numbers, texts and dates as each format keeps them.
    void everyFileKindReadsTheSameProducers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        const test::SheetRows rows = producerRows();
        const QString xlsx = dir.filePath("ureticiler.xlsx");
        // The totals row has a formula in column I, summing rows 4 to 6, and nothing else. It is
        // expected neither among the producers nor among the refusals, so a row like this has to
        // be passed over in silence.
        test::SheetRows withTotals = rows;
        withTotals << QVariantList{QString(), QString(), QString(),
                                   QString(), QString(), QString(),
                                   QString(), QString(), QStringLiteral("=SUM(I4:I6)")};
        // "Kapak" comes first so that the list is not the first sheet; a reader that always takes
        // sheet 0 fails here.
        QVERIFY(test::writeXlsx(xlsx,
                                {{"Kapak", {{QStringLiteral("Süt toplama")}}}, {"Üreticiler", withTotals}}));
        QTest::newRow("xlsx, shared strings, second sheet, totals row") << xlsx << "Üreticiler";
        const QString ods = dir.filePath("ureticiler.ods");
        QVERIFY(
            test::writeOds(ods, {{"Kapak", {{QStringLiteral("Süt toplama")}}}, {"Üreticiler", withTotals}}));
        QTest::newRow("ods, second sheet, totals row") << ods << "Üreticiler";
        const QString utf8 = dir.filePath("ureticiler-utf8.csv");
        // A text file has no sheet names, so its one sheet is called after the file without the
        // extension, which is the name looked for in the second column.
        QVERIFY(test::writeCsv(utf8, rows, u';', false));
        QTest::newRow("csv UTF-8 ;") << utf8 << "ureticiler-utf8";
        const QString ansi = dir.filePath("ureticiler-1254.csv");
        // Here the comma separates the columns, yet the balance "-300,25" holds one itself, so the
        // file also needs quoted cells to be read properly. The Turkish letters are single bytes
        // of Windows-1254 and would be broken if taken for UTF-8.
        QVERIFY(test::writeCsv(ansi, rows, u',', true));
        QTest::newRow("csv Windows-1254 ,") << ansi << "ureticiler-1254";
        // Made once by Debian's python3-xlwt (fixtures/make_xls.py).
        QTest::newRow("xls") << QString(LACTORA_SOURCE_DIR "/tests/import/fixtures/ureticiler.xls")
                             << "Üreticiler";
    }
    void everyFileKindReadsTheSameProducers() {
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        const sheets::Workbook book = sheets::readWorkbook(path);
        // An unknown name gives -1, and the check below stops the test before it is used as an
        // index; its message lists the sheets that were found.
        const qsizetype index = book.sheetNames().indexOf(sheet);
        QVERIFY2(index >= 0, qPrintable(book.sheetNames().join(',')));
        const sheets::Sheet &s = book.sheets[index];
        const producers::Layout layout = producers::findLayout(s);
        // headerRow counts from 0, unlike the row numbers in the refusals and in kExpected: header
        // row 2 here is row 3 there.
        QCOMPARE(layout.headerRow, 2);
        // One entry for each column of the sheet in its own order; "Sıra" keeps its place as None,
        // so the position in the mapping is also the column's index.
        QCOMPARE(layout.mapping,
                 (QVector<Field>{Field::None, Field::TcNo, Field::Name, Field::Village, Field::Point,
                                 Field::Gsm, Field::Bagkur, Field::BirthDate, Field::Balance}));
        const producers::CheckedRows rows = producers::checkRows(s, layout, {}, false);
        // Compared before the producers, so that a failure shows the reasons of the refused rows
        // and not just a shorter list.
        QCOMPARE(refusals(rows), QStringList());
        QCOMPARE(describe(rows), kExpected);
    }

    void unreadableFilesAreRefusedWithAMessage() {
        const QString broken = dir.filePath("bozuk.xlsx");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text begins with the signature of a zip archive, which an xlsx file is, so a look at
        // the first bytes alone would accept it. The space after \x04 matters: without it the "b"
        // would be read as another hexadecimal digit.
        f.write("PK\x03\x04 bu bir excel dosyası değil");
        // Closing writes out what is still buffered; otherwise the reader might find an empty file
        // and the test would pass for another reason.
        f.close();
        QVERIFY_THROWS_EXCEPTION(Error, sheets::readWorkbook(broken));
        QVERIFY_THROWS_EXCEPTION(Error, sheets::readWorkbook(dir.filePath("yok.csv")));
    }

    void headerRowIsNeededToKnowTheColumns() {
        // None of the three headers belongs to a field, so there is no row from which the columns
        // could be known.
        const auto sheet = csvSheet({{"Sıra", "Süt", "Fiyat"}, {"1", "100", "15"}});
        QVERIFY(!producers::findLayout(sheet).isValid());
    }

    // Every refused row with its row number and every reason, before anything is written.
    void refusedRowsAreListedWithTheirNumbers() {
        // The header is row 1. 12345678901 has the right length but fails the check digits:
        // (1+3+5+7+9)*7 - (2+4+6+8) is 155, so the tenth digit would have to be 5. Rows 4 and 5
        // share a number: the first keeps it and the later one is refused. The empty row is
        // neither accepted nor refused but still counts, which makes the last one 13.
        const auto sheet = csvSheet({
            {"Ad Soyad", "TCKN", "Köy", "GSM", "Bakiye", "Bağkur"},
            {"", "", "Yeniköy", "", "", ""},                                 // 2
            {"Ali Kaya", "12345678901", "Yeniköy", "", "", ""},              // 3
            {"Veli Can", "10000000146", "Yeniköy", "", "", ""},              // 4: fine
            {"Can Er", "10000000146", "Yeniköy", "", "", ""},                // 5
            {"Ece Su", "10000000078", "Yeniköy", "", "", ""},                // 6
            {"Nur Ak", "", "Yeniköy", "0532 12", "", ""},                    // 7
            {"Efe Ok", "", "Yeniköy", "", "bin lira", ""},                   // 8
            {"Ela Ay", "", "Yeniköy", "", "", "belki"},                      // 9
            {"Oya Öz", "", "", "", "", ""},                                  // 10
            {"", "123", "", "abc", "x", ""},                                 // 11
            {"", "", "", "", "", ""},                                        // empty
            {"Tan Ün", "", "Yeniköy", "0532 123 45 67", "1.250,50", "Evet"}, // 13: fine
        });
        const producers::CheckedRows rows = check(sheet, {QStringLiteral("10000000078")});
        // Row 11 shows that the checks do not stop at the first fault: all five reasons come in
        // one refusal, so a user can put the row right in one go.
        QCOMPARE(
            refusals(rows),
            (QStringList{
                "2: Ünvanı/Adı boş",
                "3: T.C. No geçersiz: 12345678901",
                "5: T.C. No 4. satırda da var: 10000000146",
                "6: T.C. No şirkette zaten kayıtlı: 10000000078",
                "7: Gsm No okunamadı: 0532 12",
                "8: Bakiye sayı değil: bin lira",
                "9: Bağkur değeri okunamadı: belki (Evet ya da Hayır olmalı)",
                "10: Mevki boş",
                "11: Ünvanı/Adı boş; T.C. No geçersiz: 123; Mevki boş; Gsm No okunamadı: abc; Bakiye sayı "
                "değil: x",
            }));
        // Ten filled rows from 2 to 11 hold one good producer, and row 13 is the second.
        QCOMPARE(rows.producers.size(), 2);
        QCOMPARE(rows.producers[0].row, 4);
        QCOMPARE(rows.producers[1].row, 13);
        // With a location for rows without one, row 10 passes.
        QCOMPARE(check(sheet, {QStringLiteral("10000000078")}, true).refused.size(), 8);
    }

    // Each text is one character over its limit, 101 against 100 and 31 against 30, and is
    // refused, not cut short.
    void textsLongerThanTheirColumnsAreRefused() {
        const auto sheet = csvSheet({{"Ünvanı", "Köy", "Vergi No"},
                                     {QString(101, u'A'), "Yeniköy", ""},
                                     {"Ali", "Yeniköy", QString(31, u'1')}});
        QCOMPARE(refusals(check(sheet)), (QStringList{"2: Ünvanı/Adı en çok 100 karakter olabilir",
                                                      "3: Vergi No en çok 30 karakter olabilir"}));
    }
};

// The writing, against a company database.
class TestImportWriting : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    // The order of these members matters: tx is made on conn and sql on both, and members are
    // destroyed from the last to the first, so the connection goes after what was built on it.
    fb::Connection conn;
    std::unique_ptr<fb::Transaction> tx;
    std::unique_ptr<test::Sql> sql;
    // Numbers the databases, IMPORT1, IMPORT2 and so on, so that each test starts with a company
    // of its own.
    int companies = 0;

    // Runs in the test's own transaction, so it also sees what an import has written and not yet
    // committed.
    QVariant scalar(const QString &q) { return sql->scalar(q); }
    // A table name cannot be a query parameter, so it is put into the text; pass only literal
    // names.
    int count(const QString &table) {
        return scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

    // "Toplamlar"'s overall balance of an account (purchases' net and collections minus
    // sales and payments).
    QString balanceOf(const QString &name) {
        // The sum over no rows is null, and null in one term would make the whole balance null,
        // hence a coalesce around each. For İsmail Işık the only movement is 300.25 in SATIS with
        // islem 2: 0 + 0 - 0 - 300.25 = -300.25.
        return sql
            ->scalar(QStringLiteral(
                         "select coalesce((select sum(genel_toplam) from alis where islem=1 and "
                         "cari_kart_id=c.id), 0)"
                         " + coalesce((select sum(tutar) from alis where islem=2 and cari_kart_id=c.id), 0)"
                         " - coalesce((select sum(tutar) from satis where islem=1 and cari_kart_id=c.id), 0)"
                         " - coalesce((select sum(tutar) from satis where islem=2 and cari_kart_id=c.id), 0)"
                         " from CARI_KART c where UNVANI = :N"),
                     {{"N", name}})
            .toString();
    }

    // The company's T.C. numbers are read anew on each call, so calling this again after an import
    // gives refusals for the same file.
    producers::CheckedRows producerFile() {
        return check(csvSheet(producerRows()), producers::existingTcNos(conn, *tx));
    }

private slots:
    // Runs before each test function. The transaction and the helper of the previous test must go
    // before the connection they use is closed and opened on the next database.
    void init() {
        tx.reset();
        sql.reset();
        if (conn.isOpen())
            conn.close();
        const QString name = QStringLiteral("IMPORT%1").arg(++companies);
        dbs.createCompany(name);
        conn.open(settings::companyDatabaseName(dbs.settings().directory, name), dbs.settings().user,
                  dbs.settings().password);
        // Comes before the transaction starts, so the change log is in place for everything the
        // test does in it.
        history::ensureInstalled(conn);
        tx = std::make_unique<fb::Transaction>(conn);
        sql = std::make_unique<test::Sql>(conn, *tx);
        // An existing village in capitals, and one that only looks alike without the
        // Turkish dotted capital.
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'ÇAMLICA')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, -1, 'KIRIKKALE YOLU')");
        sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, 1, 'ISPARTA YOLU')");
        // The keys 1 to 3 above were given by hand, so the sequence is brought level with them;
        // the next location gets 4, which the tests expect for "Üst Mahalle".
        sql->exec("alter sequence GEN_MEVKI_ID restart with 3");
        // Commits but keeps the transaction open, so sql stays usable. It also sets the point to
        // which a later rollbackRetaining goes back: these three locations remain.
        tx->commitRetaining();
        history::setProgramUser(conn, *tx, QStringLiteral("AYŞE"));
        // Fixes the present day, since the balance date falls back to today when a company has no
        // movements.
        clock::setNow(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    }
    // The time was set for the whole process and not for this object, so it must not stay behind
    // for the tests that follow.
    void cleanup() { clock::setNow({}); }
    void cleanupTestCase() {
        tx.reset();
        sql.reset();
        conn.close();
    }

    void locationsAccountsAndBalancesAreWritten() {
        const producers::CheckedRows rows = producerFile();
        QCOMPARE(rows.refused.size(), 0);
        const QDate day = producers::defaultBalanceDate(conn, *tx);
        QCOMPARE(day, QDate(2026, 6, 15)); // no movements yet: today
        // Two of the three villages exist already, and only the collection point "Üst Mahalle" has
        // to be made. This is asked before the writing and must agree with locationsCreated
        // afterwards.
        QCOMPARE(producers::plannedLocations(conn, *tx, rows.producers, {}), 1);
        // Setting up the company may have left entries of its own in the log; the check of the
        // user names below looks only at those after this one.
        const qint64 logBefore = scalar("select coalesce(max(ID), 0) from CHANGE_LOG").toLongLong();
        QVector<int> progress;
        // The first option is the location for rows without one, empty here because every row has
        // its village. The callback gets the number of rows done, and the total, which is not
        // needed.
        const auto summary = producers::writeProducers(conn, *tx, rows.producers, {{}, day},
                                                       [&](int done, int) { progress << done; });
        // The commit is the caller's; until then the whole import can still be rolled back.
        tx->commitRetaining();
        QCOMPARE(summary.accounts, 3);
        QCOMPARE(summary.locationsCreated, 1);
        // A positive balance counts as a credit and a negative one as a debit; the zero of the
        // third producer is neither.
        QCOMPARE(summary.credits, 1);
        QCOMPARE(summary.debits, 1);
        QCOMPARE(progress.last(), 3);
        // "Çamlıca" and "ÇAMLICA" are the existing village, "Kırıkkale Yolu" the existing
        // "KIRIKKALE YOLU" (I is the capital of ı); "Üst Mahalle" is new below the village.
        QCOMPARE(
            scalar("select list(PR_NAME || '<' || PR_PARENT, ',') from (select * from MEVKI order by PR_ID)")
                .toString(),
            QString("ÇAMLICA<-1,KIRIKKALE YOLU<-1,ISPARTA YOLU<1,Üst Mahalle<1"));
        // Joining null with || gives null, so the columns that may be empty go through coalesce;
        // otherwise one missing birth date would drop the whole account from the list. After the @
        // comes the key of the location: 4 is the new point, 1 and 2 are existing villages.
        QCOMPARE(
            scalar("select list(UNVANI || '@' || CARI_GRUP_ID || '|' || coalesce(TC_NO, '') || '|' || "
                   "GSM_NO || '|' || iif(BAGKUR, 'E', 'H') || '|' || coalesce(DOGUM_TARIHI, ''), ',') "
                   "from (select c.*, m.PR_NAME from CARI_KART c join MEVKI m on m.PR_ID = c.CARI_GRUP_ID "
                   "order by c.ID)")
                .toString(),
            QString("Ayşe Yılmaz@4|10000000146|(532)123-4567|E|1970-03-15,"
                    "İsmail Işık@1|10000000078|(505)999-8877|H|,"
                    "Gülşen Öztürk@2||(542)987-6543|E|"));
        // The balances as "Toplamlar" sums them; a zero balance writes no movement.
        QCOMPARE(balanceOf("Ayşe Yılmaz"), QString("1250.50"));
        QCOMPARE(balanceOf("İsmail Işık"), QString("-300.25"));
        QCOMPARE(balanceOf("Gülşen Öztürk"), QString("0.00"));
        QCOMPARE(count("ALIS") + count("SATIS"), 2);
        QCOMPARE(scalar("select ACIKLAMA || '|' || TARIH || '|' || GENEL_TOPLAM from ALIS").toString(),
                 QString("Devir|2026-06-15|1250.50"));
        // A debit goes into SATIS with ISLEM 2 and a positive amount; the minus comes from the way
        // the balance is summed.
        QCOMPARE(scalar("select ACIKLAMA || '|' || TARIH || '|' || ISLEM from SATIS").toString(),
                 QString("Devir|2026-06-15|2"));
        // One user's changes in the history: the accounts can be found there.
        QCOMPARE(scalar("select count(*) from CHANGE_LOG where TABLE_NAME = 'CARI_KART' and KIND = 'I' and "
                        "USER_NAME = 'AYŞE'")
                     .toInt(),
                 3);
        QCOMPARE(
            sql->scalar("select list(distinct USER_NAME) from CHANGE_LOG where ID > :B", {{"B", logBefore}})
                .toString(),
            QString("AYŞE"));
        // The same file again: every T.C. number is now the company's.
        const producers::CheckedRows again = producerFile();
        // The third producer has no T.C. number, so nothing here recognises it as already
        // imported, and row 6 is missing from the refusals.
        QCOMPARE(refusals(again), (QStringList{"4: T.C. No şirkette zaten kayıtlı: 10000000146",
                                               "5: T.C. No şirkette zaten kayıtlı: 10000000078"}));
    }

    void balanceDateDefaultsToTheDayBeforeTheFirstMovement() {
        sql->exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (900, 1, 'ESKİ')");
        sql->exec(
            "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (1, 2, '2026-03-01', 900, 5)");
        sql->exec(
            "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (1, 2, '2026-05-10', 900, 5)");
        // Both tables have to be searched: the first movement is the one of 1 March in SATIS, not
        // the one of 10 May in ALIS. The day before it is 28 February, as 2026 is no leap year.
        QCOMPARE(producers::defaultBalanceDate(conn, *tx), QDate(2026, 2, 28));
        tx->rollbackRetaining();
    }

    void rowsWithoutALocationGoToTheChosenOne() {
        const auto sheet = csvSheet({{"Adı Soyadı", "Bakiye"}, {"Ali", "10"}, {"Veli", "-5"}});
        const producers::CheckedRows rows = check(sheet, {}, true);
        QCOMPARE(rows.refused.size(), 0);
        // "çamlıca" is the existing "ÇAMLICA".
        producers::writeProducers(conn, *tx, rows.producers, {QStringLiteral("çamlıca"), QDate(2026, 1, 1)});
        // One distinct key shows that both accounts went to village 1, and the count below that no
        // second "çamlıca" was made beside it.
        QCOMPARE(scalar("select list(distinct CARI_GRUP_ID) from CARI_KART").toString(), QString("1"));
        QCOMPARE(count("MEVKI"), 3);
        tx->rollbackRetaining();
    }

    // The highest key of an entry of kind A, so it has to be called before another import is
    // written.
    qint64 importLog() { return scalar("select max(ID) from CHANGE_LOG where KIND = 'A'").toLongLong(); }
    // Gives the message of the refusal, or an empty text when the import was taken back after all;
    // in that case the rows really are gone in this transaction.
    QString undoRefusal(qint64 log) {
        try {
            producers::undoImport(conn, *tx, log);
        } catch (const Error &e) {
            return e.message();
        }
        return {};
    }

    // The import is one row of its own in the history, and taking it back removes the
    // accounts, their opening balances and the locations it made, leaving what was there.
    void anImportIsTakenBackAsOne() {
        const producers::CheckedRows rows = producerFile();
        producers::writeProducers(conn, *tx, rows.producers,
                                  {{}, QDate(2026, 6, 1), QStringLiteral("liste.csv")});
        tx->commitRetaining();
        const qint64 log = importLog();
        QCOMPARE(scalar(QStringLiteral("select USER_NAME || '|' || TABLE_NAME from CHANGE_LOG where ID = %1")
                            .arg(log))
                     .toString(),
                 QString("AYŞE|CARI_KART"));
        // This text is all that is known of the import afterwards: the description is made from
        // it, and the keys of the accounts are read back from it.
        const QString changes =
            scalar(QStringLiteral("select LONG_CHANGES from CHANGE_LOG where ID = %1").arg(log)).toString();
        // Two movements for three accounts, since a zero balance writes none. The file name is the
        // one given as the third option above.
        QCOMPARE(producers::describeImport(changes),
                 QString("Excel'den aktarım (liste.csv): 3 hesap, 2 devir hareketi, 1 yeni mevki"));
        QCOMPARE(producers::importedKeys(changes).accounts,
                 (QVector<int>{1, 2, 3})); // consecutive keys kept as a run

        const producers::UndoSummary undone = producers::undoImport(conn, *tx, log);
        tx->commitRetaining();
        QCOMPARE(undone.accounts, 3);
        QCOMPARE(undone.movements, 2);
        QCOMPARE(undone.locations, 1);
        QCOMPARE(count("CARI_KART"), 0);
        QCOMPARE(count("ALIS") + count("SATIS"), 0);
        QCOMPARE(scalar("select list(PR_NAME) from (select PR_NAME from MEVKI order by PR_ID)").toString(),
                 QString("ÇAMLICA,KIRIKKALE YOLU,ISPARTA YOLU"));
        // Taking back leaves one entry of its own in the log, of kind R, and the entry of the
        // import stays, which is why it can be asked for again below.
        QCOMPARE(
            scalar(QStringLiteral("select count(*) from CHANGE_LOG where KIND = 'R' and ID > %1").arg(log))
                .toInt(),
            1);
        // The second attempt finds the entry but none of its accounts and must say so, not report
        // success with nothing removed.
        QCOMPARE(undoRefusal(log),
                 QString("Bu aktarımın hesaplarından hiçbiri artık yok; aktarım zaten geri alınmış."));
        // A row that is no import is not taken back as one.
        QCOMPARE(undoRefusal(log - 1), QString("Bu değişiklik kaydı bir aktarım değil."));
    }

    // An account used since keeps the import where it is; a location that holds an account
    // of the business's own since stays when the import goes.
    void anImportInUseIsNotTakenBack() {
        const producers::CheckedRows rows = producerFile();
        producers::writeProducers(conn, *tx, rows.producers, {{}, QDate(2026, 6, 1)});
        tx->commitRetaining();
        const qint64 log = importLog();
        const int ayse = scalar("select ID from CARI_KART where UNVANI = 'Ayşe Yılmaz'").toInt();
        // The key comes from the sequence so that it cannot clash with the opening balances just
        // written. ACIKLAMA stays null, while the import writes "Devir" there, and this is how the
        // row is found again for deletion.
        sql->exec(QStringLiteral("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values "
                                 "(gen_id(GEN_SATIS_ID, 1), 2, '2026-06-20', %1, 100)")
                      .arg(ayse));
        tx->commitRetaining();
        QCOMPARE(undoRefusal(log), QString("Aktarılan hesapların aktarımdan sonra girilmiş hareketleri var "
                                           "(Ayşe Yılmaz); aktarım geri alınamaz."));
        // The refusal must come before anything is removed: all three accounts are still there,
        // and so are the two opening balances and the payment.
        QCOMPARE(count("CARI_KART"), 3);
        QCOMPARE(count("ALIS") + count("SATIS"), 3);

        sql->exec(QStringLiteral("delete from SATIS where ACIKLAMA is null"));
        // With the payment gone the accounts are free again, but now an account of the company's
        // own sits in the location the import made.
        sql->exec(
            "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) select gen_id(GEN_CARI_KART_ID, 1), PR_ID, "
            "'SONRADAN' from MEVKI where PR_NAME = 'Üst Mahalle'");
        tx->commitRetaining();
        const producers::UndoSummary undone = producers::undoImport(conn, *tx, log);
        tx->commitRetaining();
        QCOMPARE(undone.accounts, 3);
        QCOMPARE(undone.locations, 0);
        QCOMPARE(scalar("select list(UNVANI) from CARI_KART").toString(), QString("SONRADAN"));
        // The three villages from init and "Üst Mahalle", which stays because removing it would
        // leave SONRADAN without its location.
        QCOMPARE(count("MEVKI"), 4);
    }

    // A failure half-way leaves nothing: not the accounts before it, nor the locations.
    void aFailureHalfWayLeavesNothing() {
        // Committed by itself so that the exception exists before the trigger that names it.
        sql->exec("create exception E_IMPORT_TEST 'yazılamadı'");
        tx->commitRetaining();
        // Fails on the last of the three producers, when two accounts and the new location have
        // already been written; a failure on the first would leave little to roll back.
        sql->exec("create trigger IMPORT_TEST for CARI_KART before insert as begin "
                  "if (new.UNVANI = 'Gülşen Öztürk') then exception E_IMPORT_TEST; end");
        tx->commitRetaining();
        const producers::CheckedRows rows = producerFile();
        bool failed = false;
        try {
            producers::writeProducers(conn, *tx, rows.producers, {{}, QDate(2026, 1, 1)});
        } catch (const fb::Error &) {
            failed = true;
            // Undoes all that was written since the last commit but keeps the transaction open for
            // the counts below.
            tx->rollbackRetaining();
        }
        // Without this the test could not tell an import that failed from a trigger that never
        // fired.
        QVERIFY(failed);
        QCOMPARE(count("CARI_KART"), 0);
        QCOMPARE(count("MEVKI"), 3);
        QCOMPARE(count("ALIS") + count("SATIS"), 0);
        // The trigger was committed before the import, so the rollback above did not remove it.
        sql->exec("drop trigger IMPORT_TEST");
        tx->commitRetaining();
    }
};

// lactora-import: the same checks on the command line, its exit codes and its output.
class TestImportTool : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    QTemporaryDir dir;
    QString output;

    // Starts the real program on the test installation and keeps what it printed in output until
    // the next run that finishes. -1 stands for a program that did not start or took over two
    // minutes, and no test expects it as an exit code.
    int run(const QStringList &args) {
        QProcess tool;
        tool.start(LACTORA_IMPORT_TOOL, QStringList{"--program-dir", inst->programDir()} + args);
        if (!tool.waitForFinished(120000))
            return -1;
        // All of the standard output comes first and then all of the errors, so the order between
        // the two says nothing about when they were printed.
        output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    }
    int count(const QString &table) {
        return inst->companyScalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

private slots:
    // One installation and one list serve all tests here, and Qt Test runs them in the order they
    // are declared. Only the last one writes accounts, while those before it expect none, so a new
    // test that writes belongs at the end. In the list row 2 is good, row 3 has an invalid T.C.
    // number and row 4 has no village.
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>();
        QVERIFY(test::writeCsv(dir.filePath("liste.csv"),
                               {{"Ad Soyad", "TC No", "Köy", "Bakiye"},
                                {"Ali Kaya", "10000000146", "Yeniköy", "100"},
                                {"Veli Can", "123", "Yeniköy", "-20,5"},
                                {"Ayşe Su", "", "", "7"}},
                               u';', false));
    }
    void cleanupTestCase() { inst.reset(); }

    void usageErrorsExitWith2_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no company") << QStringList{dir.filePath("liste.csv")};
        QTest::newRow("no file") << QStringList{"--company", "DEMO"};
        // The option takes a date as 2025-12-31 only, although a cell of the file may well hold
        // 31.12.2025.
        QTest::newRow("bad date") << QStringList{"--company", "DEMO", "--balance-date", "31.12.2025",
                                                 dir.filePath("liste.csv")};
        QTest::newRow("unknown company") << QStringList{"--company", "YOK", dir.filePath("liste.csv")};
        QTest::newRow("missing file") << QStringList{"--company", "DEMO", dir.filePath("yok.xlsx")};
    }
    void usageErrorsExitWith2() {
        QFETCH(QStringList, args);
        QCOMPARE(run(args), 2);
        QCOMPARE(count("CARI_KART"), 0);
    }

    void refusedRowsWriteNothing() {
        // The company's name is given in small letters here and is still found. Exit code 1 means
        // that rows were refused, as against 2 for a wrong call.
        QCOMPARE(run({"--company", "demo", dir.filePath("liste.csv")}), 1);
        QVERIFY2(output.contains("Satır 3: T.C. No geçersiz: 123\n"), qPrintable(output));
        QVERIFY2(output.contains("Satır 4: Mevki boş\n"), qPrintable(output));
        QVERIFY(output.contains("3 satır okundu: 1 doğru, 2 hatalı."));
        QCOMPARE(count("CARI_KART"), 0);
        QCOMPARE(count("MEVKI"), 0);
    }

    void dryRunWritesNothing() {
        // The location settles the row without a village, but the invalid T.C. number remains, so
        // a trial also ends with 1 until such rows are skipped.
        QCOMPARE(run({"--company", "DEMO", "--dry-run", "--location", "Merkez", dir.filePath("liste.csv")}),
                 1);
        QCOMPARE(run({"--company", "DEMO", "--dry-run", "--skip-invalid", "--location", "Merkez",
                      dir.filePath("liste.csv")}),
                 0);
        // Both villages would be new: "Yeniköy" from the file and "Merkez" from the option.
        QVERIFY2(output.contains("Deneme: 2 hesap ve 2 yeni mevki yazılacaktı; hiçbir şey yazılmadı."),
                 qPrintable(output));
        QCOMPARE(count("CARI_KART"), 0);
    }

    void goodRowsAreTakenWhenAsked() {
        QCOMPARE(run({"--company", "DEMO", "--skip-invalid", "--balance-date", "2025-12-31", "--location",
                      "Merkez", "--user", "MEHMET", dir.filePath("liste.csv")}),
                 0);
        QVERIFY2(output.contains("2 hesap aktarıldı, 2 yeni mevki açıldı."), qPrintable(output));
        // 100 and 7 make 107,00. The -20,5 belongs to the skipped row, so there is no debit at
        // all.
        QVERIFY2(output.contains(
                     "Devir (31.12.2025): 2 alacaklı hesap, toplam 107,00; 0 borçlu hesap, toplam 0,00."),
                 qPrintable(output));
        QCOMPARE(inst->companyScalar(
                         "select list(UNVANI || '@' || m.PR_NAME, ',') from (select c.UNVANI, c.CARI_GRUP_ID "
                         "from CARI_KART c order by c.ID) x join MEVKI m on m.PR_ID = x.CARI_GRUP_ID")
                     .toString(),
                 QString("Ali Kaya@Yeniköy,Ayşe Su@Merkez"));
        QCOMPARE(inst->companyScalar("select list(distinct TARIH || ' ' || ACIKLAMA) from ALIS").toString(),
                 QString("2025-12-31 Devir"));
        // The name given with --user must stand on every change, those of the new locations
        // included, so only one is left in the list.
        QCOMPARE(inst->companyScalar("select list(distinct USER_NAME) from CHANGE_LOG").toString(),
                 QString("MEHMET"));
    }
};

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Done before the first test so that the type is known to whatever uses it in all three
    // classes.
    registerDecimalType();
    // The results are joined with a bitwise or, so a failure in one class is kept while the later
    // ones still run. Each object lives in its own block, so its files and databases are gone
    // before the next class starts.
    int status = 0;
    {
        TestImport t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestImportWriting t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestImportTool t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_import.moc"
