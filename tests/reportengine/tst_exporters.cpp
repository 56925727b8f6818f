#include "TestSupport.h"
#include "XlsxReadBack.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace rpt;

namespace {
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class ExportersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void csvUsesSemicolonsAndQuotesOnlyWhenNeeded();
    void pdfIsValidWithOnePagePerPage();
    void excelXmlIsWellFormedWithNumbers();
    void xlsxHasNumbersInTheirFormatAndTurkishText();
    void xlsxDatesAndFormats_data();
    void xlsxDatesAndFormats();
    void xlsxSumsBecomeFormulas();
    void textKeepsColumnsAndPages();
    void htmlAndRtf();
    void picturesOnePerPage_data();
    void picturesOnePerPage();
    void exportOverwritesAndReportsBadPath();

private:
    QTemporaryDir m_dir;
    MemoryDataSource m_rows{{"UNVANI", "TUTAR", "NOT"}};
    Report m_report;
};

void ExportersTest::initTestCase() {
    registerTestDecimal();
    m_rows.addRow({"Ali; Veli", money(1234.5), "tırnak \"iç\""});
    for (int i = 2; i <= 80; ++i)
        m_rows.addRow({QStringLiteral("Üretici %1").arg(i), money(i), QString()});
    const QString body =
        QStringLiteral("<TfrxPageHeader Name=\"PH\" Top=\"0\" Height=\"20\">%1%2</TfrxPageHeader>")
            .arg(memoXml("H1", 0, "Ünvan", "Font.Style=\"1\"", 0, 200),
                 memoXml("H2", 0, "Tutar", "HAlign=\"haRight\"", 300, 120)) +
        QStringLiteral("<TfrxMasterData Name=\"MasterData1\" Top=\"30\" Height=\"18\" "
                       "DataSetName=\"Fr_RU\">%1%2%3</TfrxMasterData>")
            .arg(memoXml("D1", 0, "[Fr_RU.\"UNVANI\"]", "Frame.Typ=\"15\"", 0, 200),
                 memoXml("D2", 0, "[Fr_RU.\"TUTAR\"]",
                         "HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" "
                         "DisplayFormat.FormatStr=\"#,##0.00\"",
                         300, 120),
                 memoXml("D3", 0, "[Fr_RU.\"NOT\"]", {}, 440, 200)) +
        QStringLiteral("<TfrxPageFooter Name=\"PF\" Top=\"60\" Height=\"20\">%1"
                       "<TfrxLineView Name=\"L\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"0\"/>"
                       "<TfrxShapeView Name=\"S\" Left=\"650\" Top=\"2\" Width=\"10\" Height=\"10\" "
                       "Shape=\"skEllipse\"/>"
                       "</TfrxPageFooter>")
            .arg(memoXml("F", 2, "Sayfa [Page#]"));
    QString error;
    QVERIFY(m_report.reportTemplate().loadFromData(reportXml(body), &error));
    m_report.setDataSource("Fr_RU", &m_rows);
    QVERIFY2(m_report.prepare(&error), qPrintable(error));
    QVERIFY(m_report.prepared().pageCount() >= 2);
}

void ExportersTest::csvUsesSemicolonsAndQuotesOnlyWhenNeeded() {
    const QString path = m_dir.filePath("r.csv");
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat::Csv, path, &error), qPrintable(error));
    const QStringList lines = QString::fromUtf8(readAll(path)).split("\r\n");
    QCOMPARE(lines[0], QString("Ünvan;Tutar"));
    QCOMPARE(lines[1], QString("\"Ali; Veli\";1.234,50;\"tırnak \"\"iç\"\"\""));
    QCOMPARE(lines[2], QString("Üretici 2;2,00"));
    QVERIFY(lines.contains("Sayfa 2"));
}

void ExportersTest::pdfIsValidWithOnePagePerPage() {
    const QString path = m_dir.filePath("r.pdf");
    QString error;
    int progressCalls = 0;
    QVERIFY2(
        m_report.exportTo(ExportFormat::Pdf, path, &error, [&](int, int) { return ++progressCalls > 0; }),
        qPrintable(error));
    const QByteArray pdf = readAll(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    const auto pages = QRegularExpression("/Type\\s*/Page[^s]").globalMatch(QString::fromLatin1(pdf));
    int count = 0;
    for (auto it = pages; it.hasNext(); it.next())
        ++count;
    QCOMPARE(count, m_report.prepared().pageCount());
    QCOMPARE(progressCalls, m_report.prepared().pageCount());
}

void ExportersTest::xlsxHasNumbersInTheirFormatAndTurkishText() {
    const QString path = m_dir.filePath("r.xlsx");
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat::Xlsx, path, &error), qPrintable(error));
    const lactora::test::XlsxBook book = lactora::test::readXlsx(path);
    QVERIFY(book.ok);
    QCOMPARE(book.cell("A1"), QString("Ünvan"));
    QCOMPARE(book.cell("B1"), QString("Tutar"));
    QCOMPARE(book.cell("A2"), QString("Ali; Veli"));
    QVERIFY(book.cells["A2"].isText());
    QCOMPARE(book.cells["B2"].type, QString("n"));
    QCOMPARE(book.cells["B2"].number(), 1234.5);
    QCOMPARE(book.cells["B2"].numberFormat, QString("#,##0.00"));
    QCOMPARE(book.cell("C2"), QString("tırnak \"iç\""));
    QCOMPARE(book.cell("A3"), QString("Üretici 2"));
    QCOMPARE(book.cells["B3"].number(), 2.0);
    // Every list row of every page is there, with the page header and footer between.
    int listed = 0;
    for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it)
        listed += it.key().startsWith('A') && it.value().value.startsWith("Üretici ");
    QCOMPARE(listed, 79);
}

void ExportersTest::xlsxDatesAndFormats_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cellValue");
    QTest::addColumn<QString>("numberFormat");
    QTest::newRow("date") << QVariant(QDate(2026, 3, 15))
                          << "DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"dd.mm.yyyy\""
                          << "n"
                          << "46096"
                          << "dd.mm.yyyy";
    QTest::newRow("three decimals")
        << money(12.5) << "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0.000\""
        << "n"
        << "12.5"
        << "#,##0.000";
    QTest::newRow("thousands without decimals")
        << money(1250) << "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0\""
        << "n"
        << "1250"
        << "#,##0";
    QTest::newRow("text stays text") << QVariant("12.03.2026 sabah") << QString() << "inlineStr"
                                     << "12.03.2026 sabah"
                                     << "";
}

void ExportersTest::xlsxDatesAndFormats() {
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, type);
    QFETCH(QString, cellValue);
    QFETCH(QString, numberFormat);
    MemoryDataSource rows{{"V"}};
    rows.addRow({value});
    Report report;
    QString error;
    QVERIFY(report.reportTemplate().loadFromData(
        reportXml(QStringLiteral("<TfrxMasterData Name=\"MasterData1\" Top=\"0\" Height=\"18\" "
                                 "DataSetName=\"Fr_RU\">%1</TfrxMasterData>")
                      .arg(memoXml("D1", 0, "[Fr_RU.\"V\"]", format, 0, 200))),
        &error));
    report.setDataSource("Fr_RU", &rows);
    QVERIFY2(report.prepare(&error), qPrintable(error));
    const QString path = m_dir.filePath("v.xlsx");
    QVERIFY2(report.exportTo(ExportFormat::Xlsx, path, &error), qPrintable(error));
    const lactora::test::XlsxBook book = lactora::test::readXlsx(path);
    const bool text = book.cells["A1"].isText();
    QCOMPARE(text ? QString("inlineStr") : book.cells["A1"].type, type);
    QCOMPARE(book.cell("A1"), cellValue);
    QCOMPARE(book.cells["A1"].numberFormat, numberFormat);
}

// Printed sums of a column become SUM formulas over the cells they added up, across
// groups too; a sum of something no column shows stays a number.
void ExportersTest::xlsxSumsBecomeFormulas() {
    MemoryDataSource rows({"MEVKI", "UNVANI", "TUTAR"}, {
                                                            {"Aköy", "Ali", money(10)},
                                                            {"Aköy", "Ayşe", money(20.5)},
                                                            {"Beyköy", "Bekir", money(100)},
                                                            {"Cevizli", "Cemal", money(1000)},
                                                            {"Cevizli", "Cemile", QVariant()},
                                                        });
    const QString money2 = "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0.00\"";
    const QString sum = "[SUM(<Fr_RU.\"TUTAR\">, MasterData1)]";
    const QString body =
        QStringLiteral("<TfrxHeader Name=\"H\" Top=\"0\" Height=\"18\">%1%2</TfrxHeader>")
            .arg(memoXml("H1", 0, "Ünvan", {}, 0, 200), memoXml("H2", 0, "Tutar", {}, 300, 120)) +
        QStringLiteral("<TfrxGroupHeader Name=\"GH\" Top=\"20\" Height=\"18\" "
                       "Condition=\"Fr_RU.&quot;MEVKI&quot;\">%1</TfrxGroupHeader>")
            .arg(memoXml("G", 0, "Mevki: [Fr_RU.\"MEVKI\"]", {}, 0, 200)) +
        QStringLiteral("<TfrxMasterData Name=\"MasterData1\" Top=\"40\" Height=\"18\" "
                       "DataSetName=\"Fr_RU\">%1%2</TfrxMasterData>")
            .arg(memoXml("D1", 0, "[Fr_RU.\"UNVANI\"]", {}, 0, 200),
                 memoXml("D2", 0, "[Fr_RU.\"TUTAR\"]", money2, 300, 120)) +
        QStringLiteral("<TfrxGroupFooter Name=\"GF\" Top=\"60\" Height=\"18\">%1%2%3</TfrxGroupFooter>")
            .arg(memoXml("F1", 0, "Toplam", {}, 0, 200), memoXml("F2", 0, sum, money2, 300, 120),
                 memoXml("F3", 0, "[SUM(<Fr_RU.\"TUTAR\"> * 2,MasterData1)]", money2, 440, 120)) +
        QStringLiteral("<TfrxReportSummary Name=\"RS\" Top=\"80\" Height=\"18\">%1</TfrxReportSummary>")
            .arg(memoXml("S", 0, sum, money2, 300, 120));
    Report report;
    QString error;
    QVERIFY(report.reportTemplate().loadFromData(reportXml(body), &error));
    report.setDataSource("Fr_RU", &rows);
    QVERIFY2(report.prepare(&error), qPrintable(error));
    const QString path = m_dir.filePath("sums.xlsx");
    QVERIFY2(report.exportTo(ExportFormat::Xlsx, path, &error), qPrintable(error));
    const lactora::test::XlsxBook book = lactora::test::readXlsx(path);
    QVERIFY(book.ok);
    const struct {
        const char *ref, *formula;
        double value;
    } expected[] = {
        {"B3", "", 10},
        {"B4", "", 20.5},
        {"B5", "SUM(B3:B4)", 30.5},
        {"C5", "", 61},
        {"B7", "", 100},
        {"B8", "SUM(B7)", 100},
        {"B10", "", 1000},
        {"B12", "SUM(B10)", 1000},
        {"C12", "", 2000},
        {"B13", "SUM(B3:B4,B7,B10)", 1130.5},
    };
    for (const auto &e : expected) {
        const lactora::test::XlsxCell c = book.cells.value(e.ref);
        QVERIFY2(c.type == "n" || c.type == "str", e.ref);
        QCOMPARE(c.formula, QString(e.formula));
        QCOMPARE(c.number(), e.value);
        QCOMPARE(c.numberFormat, QString("#,##0.00"));
    }
    QCOMPARE(book.cell("A11"), QString("Cemile"));
    QVERIFY(book.cells.value("B11").value.isEmpty());
    // The column headers stay in view; the groups scroll.
    QCOMPARE(book.frozenRows, 1);
}

void ExportersTest::excelXmlIsWellFormedWithNumbers() {
    const QString path = m_dir.filePath("r.xml");
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat::Excel, path, &error), qPrintable(error));
    QXmlStreamReader x(readAll(path));
    int rows = 0, numbers = 0, breaks = 0;
    bool sawWorkbook = false, firstNumberOk = false;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("Workbook"))
            sawWorkbook = x.namespaceUri() == QLatin1String("urn:schemas-microsoft-com:office:spreadsheet");
        else if (x.name() == QLatin1String("Row") && x.namespaceUri().endsWith(QLatin1String("spreadsheet")))
            ++rows;
        else if (x.name() == QLatin1String("RowBreak"))
            ++breaks;
        else if (x.name() == QLatin1String("Data") &&
                 x.attributes().value("urn:schemas-microsoft-com:office:spreadsheet", "Type") ==
                     QLatin1String("Number")) {
            const QString v = x.readElementText();
            if (numbers++ == 0)
                firstNumberOk = v == QLatin1String("1234.5");
        }
    }
    QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
    QVERIFY(sawWorkbook);
    QVERIFY(firstNumberOk);
    QCOMPARE(numbers, 80);
    QCOMPARE(breaks, m_report.prepared().pageCount() - 1);
    QVERIFY(rows > 80);
}

void ExportersTest::textKeepsColumnsAndPages() {
    const QString path = m_dir.filePath("r.txt");
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat::Text, path, &error), qPrintable(error));
    const QString text = QString::fromUtf8(readAll(path));
    QCOMPARE(text.count('\f'), m_report.prepared().pageCount() - 1);
    const QStringList lines = text.split('\n');
    const QString row = lines.value(1);
    QVERIFY2(row.startsWith("Ali; Veli"), qPrintable(row));
    // Right-aligned amounts end in one column.
    const int end = int(row.indexOf("1.234,50")) + 8;
    QCOMPARE(int(lines.value(2).indexOf("2,00")) + 4, end);
}

void ExportersTest::htmlAndRtf() {
    QString error;
    const QString html = m_dir.filePath("r.html");
    QVERIFY2(m_report.exportTo(ExportFormat::Html, html, &error), qPrintable(error));
    const QString h = QString::fromUtf8(readAll(html));
    QVERIFY(h.startsWith("<!DOCTYPE html>"));
    QCOMPARE(h.count("class=\"page\""), m_report.prepared().pageCount());
    QVERIFY(h.contains("tırnak &quot;iç&quot;"));
    const QString rtf = m_dir.filePath("r.rtf");
    QVERIFY2(m_report.exportTo(ExportFormat::Rtf, rtf, &error), qPrintable(error));
    const QByteArray r = readAll(rtf);
    QVERIFY(r.startsWith("{\\rtf1"));
    QVERIFY(r.trimmed().endsWith("}"));
    QCOMPARE(r.count("{") - r.count("\\{"), r.count("}") - r.count("\\}"));
    QVERIFY(r.contains("\\u220?retici 2")); // Ü
    QCOMPARE(int(r.count("\\page")), m_report.prepared().pageCount() - 1);
}

void ExportersTest::picturesOnePerPage_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("readerFormat");
    QTest::newRow("png") << int(ExportFormat::Png) << "png" << QByteArray("png");
    QTest::newRow("jpeg") << int(ExportFormat::Jpeg) << "jpg" << QByteArray("jpeg");
    QTest::newRow("bmp") << int(ExportFormat::Bmp) << "bmp" << QByteArray("bmp");
    QTest::newRow("tiff") << int(ExportFormat::Tiff) << "tif" << QByteArray("tiff");
}

void ExportersTest::picturesOnePerPage() {
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, readerFormat);
    if (!QImageReader::supportedImageFormats().contains(readerFormat))
        QSKIP("image format plugin not installed");
    const QString path = m_dir.filePath("sayfa." + suffix);
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat(format), path, &error), qPrintable(error));
    const QStringList files = imageFileNames(path, m_report.prepared().pageCount());
    QCOMPARE(files.size(), m_report.prepared().pageCount());
    for (const QString &f : files) {
        QImageReader reader(f);
        QCOMPARE(reader.format(), readerFormat);
        const QImage img = reader.read();
        QVERIFY(!img.isNull());
        QVERIFY(img.height() > img.width()); // A4 portrait
    }
    // The first page shows text: it is not blank white.
    const QImage first(files[0]);
    bool dark = false;
    for (int y = 0; y < first.height() && !dark; y += 2)
        for (int x = 0; x < first.width() && !dark; x += 2)
            dark = qGray(first.pixel(x, y)) < 100;
    QVERIFY(dark);
}

void ExportersTest::exportOverwritesAndReportsBadPath() {
    const QString path = m_dir.filePath("eski.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'x'));
    f.close();
    QString error;
    QVERIFY(m_report.exportTo(ExportFormat::Csv, path, &error));
    QVERIFY(!readAll(path).contains("xxxx"));
    QVERIFY(!m_report.exportTo(ExportFormat::Csv, "/nonexistent/dir/r.csv", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!m_report.exportTo(ExportFormat::Pdf, "/nonexistent/dir/r.pdf", &error));
}

QTEST_MAIN(ExportersTest)
#include "tst_exporters.moc"
