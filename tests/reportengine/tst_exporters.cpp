/*
 * Exports reports to a temporary directory and reads the files back to compare them with what was
 * printed. Many of the tests share one report of 80 rows, prepared in initTestCase; the ones on
 * dates, sums and empty cells build their own. For empty cells, a reader per format turns the file
 * into a Table, so one expected table serves five formats. Text and HTML carry just positions, so
 * their readers return placed texts that columnsByHeader sorts into columns, while the CSV and
 * spreadsheet readers take the columns from the file.
 */
#include "TestSupport.h"
#include "XlsxReadBack.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace rpt;

namespace {
// A file that cannot be opened reads as empty, so a missing export shows up as a failed comparison
// in the test.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A table as an export shows it: the rows top to bottom, each row's cells by column.
using Table = QList<QStringList>;

// Text placed on a line (in characters) or on a page (in pixels).
struct Placed {
    // The end lies just past the text, so the width is end minus start in both units.
    double start, end;
    QString text;
};
using PlacedRows = QList<QList<Placed>>;

// A number as the report prints it with "#,##0.00".
QString printed(double v) {
    // Spreadsheet files store plain numbers such as 96878.09. Written this way, "96.878,09", they
    // can be compared with the same expected table as the text formats.
    return QLocale(QLocale::Turkish).toString(v, 'f', 2);
}

// Rows of placed text as columns: a text belongs to the column whose header it lines up with
// (left-aligned columns by their start, right-aligned ones by their end); a text that lines up
// with no header goes past the last column, where no cell is expected. A text as wide as the
// table lines up with both ends: it is the first column's.
Table columnsByHeader(const PlacedRows &rows, const QStringList &header, const QList<bool> &rightAligned) {
    // One position per header, taken from the first row that begins with the first header's text:
    // the left edge, or the right edge for a right-aligned column. Without such a row the list
    // stays empty, and all texts then land past the last column.
    QList<double> anchors;
    for (const QList<Placed> &row : rows)
        if (!row.isEmpty() && row.first().text == header.first()) {
            for (const Placed &p : row)
                anchors << (rightAligned.value(int(anchors.size())) ? p.end : p.start);
            break;
        }
    Table table;
    for (const QList<Placed> &row : rows) {
        QStringList cells;
        for (const Placed &p : row) {
            // Starts with a column beyond the headers. With six headers, a first text that matches
            // nothing goes to index 6, which makes the row too long and the comparison fail.
            int col = int(header.size()) + int(cells.size());
            // Runs from right to left without stopping, so the leftmost match wins. A group title
            // from 0 to 718 matches the last column by its end and the first by its start, and
            // ends up in the first.
            for (int k = int(anchors.size()) - 1; k >= 0; --k)
                if (std::abs((rightAligned[k] ? p.end : p.start) - anchors[k]) < 0.5)
                    col = k;
            // Columns that printed nothing are filled with empty strings, so that an index in the
            // row means the same column throughout the table.
            while (cells.size() <= col)
                cells << QString();
            cells[col] = p.text;
        }
        table << cells;
    }
    return table;
}

// Splits at each semicolon without regard to quotes, so it suits data whose fields hold no
// semicolon, quote or line break. Quoting has its own test.
Table csvTable(const QString &path) {
    Table table;
    for (const QString &line : QString::fromUtf8(readAll(path)).split("\r\n", Qt::SkipEmptyParts))
        table << line.split(';');
    return table;
}

// Words separated by single blanks make one text; wider gaps separate the texts of a line.
PlacedRows textRows(const QString &path) {
    static const QRegularExpression text("\\S+(?: \\S+)*");
    PlacedRows rows;
    for (const QString &line : QString::fromUtf8(readAll(path)).split('\n')) {
        QList<Placed> row;
        for (auto it = text.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // capturedEnd is the position after the last character, so right-aligned figures of
            // different lengths share the same end.
            row << Placed{double(m.capturedStart()), double(m.capturedEnd()), m.captured()};
        }
        // A blank line stays in as an empty row; columnsByHeader therefore tests for an empty row
        // before it looks at the first text.
        rows << row;
    }
    return rows;
}

// The text boxes of the page (lines and shapes have no font), grouped into rows by their tops.
PlacedRows htmlRows(const QString &path) {
    static const QRegularExpression box("<div class=\"t\" style=\"left:([\\d.]+)px;top:([\\d.]+)px;"
                                        "width:([\\d.]+)px;[^\"]*font-family[^\"]*\">([^<]*)</div>");
    // The map sorts by top, which puts the rows in reading order whatever their order in the file.
    // The boxes of a row have to carry exactly the same top to be grouped.
    QMap<double, QList<Placed>> byTop;
    for (auto it = box.globalMatch(QString::fromUtf8(readAll(path))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString t = m.captured(4);
        // The ampersand is replaced last. Done first, an escaped "&amp;lt;" would turn into "&lt;"
        // and then wrongly into "<".
        t.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
        const double left = m.captured(1).toDouble();
        byTop[m.captured(2).toDouble()] << Placed{left, left + m.captured(3).toDouble(), t};
    }
    PlacedRows rows;
    for (QList<Placed> row : byTop) {
        // The boxes of a row may stand in the file in any order; the readers' callers expect them
        // from left to right.
        std::sort(row.begin(), row.end(), [](const Placed &a, const Placed &b) { return a.start < b.start; });
        rows << row;
    }
    return rows;
}

Table excelXmlTable(const QString &path) {
    const QString ss = "urn:schemas-microsoft-com:office:spreadsheet";
    Table table;
    QXmlStreamReader x(readAll(path));
    // Stands before the first column, because a cell advances it before its data is read.
    int col = -1;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The namespace is checked because an element called Row can belong to another vocabulary,
        // and such a row holds no cells.
        if (x.name() == QLatin1String("Row") && x.namespaceUri() == ss) {
            table << QStringList();
            col = -1;
        } else if (x.name() == QLatin1String("Cell")) {
            // Index counts from one and lets the file leave out empty cells: a cell with Index 4
            // goes to column 3 here, and the next one without an index to column 4.
            const auto index = x.attributes().value(ss, "Index");
            col = index.isEmpty() ? col + 1 : index.toInt() - 1;
        } else if (x.name() == QLatin1String("Data") && !table.isEmpty()) {
            const bool number = x.attributes().value(ss, "Type") == QLatin1String("Number");
            const QString v = x.readElementText();
            QStringList &cells = table.last();
            while (cells.size() <= col)
                cells << QString();
            cells[col] = number ? printed(v.toDouble()) : v;
        }
    }
    return table;
}

// The sheet's rows; every printed sum must also add up the cells its formula names.
Table xlsxTable(const QString &path) {
    const lactora::test::XlsxBook book = lactora::test::readXlsx(path);
    // Understands references with one column letter, A to Z. A cell further right gives an empty
    // table, which the caller reports as having no header row.
    static const QRegularExpression ref("^([A-Z])(\\d+)$");
    // Creates all rows up to the last one in advance, since the cells are stored by reference and
    // rows without any cell must still count.
    Table table(book.lastRow);
    for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it) {
        const QRegularExpressionMatch m = ref.match(it.key());
        if (!m.hasMatch())
            return {};
        const lactora::test::XlsxCell &c = it.value();
        // A formula is worked out again from the cells it names and compared with the stored
        // value. A mismatch returns a table of one cell with the explanation; it lacks the header,
        // so the caller's failure message prints it.
        if (!c.formula.isEmpty() && lactora::test::evaluateSum(book, c.formula) != c.number())
            return {{QString("%1: %2 does not add up to %3").arg(it.key(), c.formula, c.value)}};
        // Sheet rows count from one and the table from zero, so "C5" becomes row 4, column 2.
        QStringList &cells = table[m.captured(2).toInt() - 1];
        const int col = m.captured(1).at(0).unicode() - 'A';
        while (cells.size() <= col)
            cells << QString();
        cells[col] = c.isText() || c.value.isEmpty() ? c.value : printed(c.number());
    }
    return table;
}

// Cuts empty cells at the end of a row, for formats that do not write them. Empty cells between
// filled ones stay, as they hold the later values in place.
QStringList withoutTrailingEmpties(QStringList cells) {
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}
} // namespace

// The shared report is prepared once and the tests on it merely export it, each to a file name of
// its own, so their order does not matter. The functions ending in _data supply the rows for the
// tests of the same name.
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
    void emptyCellsKeepTheirColumns_data();
    void emptyCellsKeepTheirColumns();
    void textKeepsColumnsAndPages();
    void htmlAndRtf();
    void picturesOnePerPage_data();
    void picturesOnePerPage();
    void exportOverwritesAndReportsBadPath();

private:
    QTemporaryDir m_dir;
    // The report is given a pointer to these rows. Being declared first, they are destroyed after
    // the report.
    MemoryDataSource m_rows{{"UNVANI", "TUTAR", "NOT"}};
    Report m_report;
};

void ExportersTest::initTestCase() {
    registerTestDecimal();
    // This row carries a semicolon and quotes to force CSV quoting, and it is the one row with a
    // note.
    m_rows.addRow({"Ali; Veli", money(1234.5), "tırnak \"iç\""});
    // Adds "Üretici 2" to "Üretici 80", 79 rows whose amount equals their number. Together with
    // the first row they fill more than one page, which the page break checks need.
    for (int i = 2; i <= 80; ++i)
        m_rows.addRow({QStringLiteral("Üretici %1").arg(i), money(i), QString()});
    // The note column has neither header nor frame, so its empty cells print nothing. Amounts are
    // right-aligned between 300 and 420, under their header. The line and the ellipse in the
    // footer add objects without text to the exports.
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
    // With a single page, the checks for "pages minus one" breaks would prove nothing.
    QVERIFY(m_report.prepared().pageCount() >= 2);
}

void ExportersTest::csvUsesSemicolonsAndQuotesOnlyWhenNeeded() {
    const QString path = m_dir.filePath("r.csv");
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat::Csv, path, &error), qPrintable(error));
    const QStringList lines = QString::fromUtf8(readAll(path)).split("\r\n");
    QCOMPARE(lines[0], QString("Ünvan;Tutar"));
    // The name is quoted for its semicolon and the note for its quotes, which are doubled inside.
    // The amount needs no quotes, as its comma is not the separator.
    QCOMPARE(lines[1], QString("\"Ali; Veli\";1.234,50;\"tırnak \"\"iç\"\"\""));
    // Just two fields: the empty, unframed note leaves no trailing semicolon.
    QCOMPARE(lines[2], QString("Üretici 2;2,00"));
    QVERIFY(lines.contains("Sayfa 2"));
}

void ExportersTest::pdfIsValidWithOnePagePerPage() {
    const QString path = m_dir.filePath("r.pdf");
    QString error;
    int progressCalls = 0;
    // The callback counts its calls and returns true from the first one on, so it measures
    // progress without cancelling the export. One call per page is expected.
    QVERIFY2(
        m_report.exportTo(ExportFormat::Pdf, path, &error, [&](int, int) { return ++progressCalls > 0; }),
        qPrintable(error));
    const QByteArray pdf = readAll(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    // The character after "Page" must not be an s, which keeps the page tree node "/Pages" out of
    // the count. Latin-1 maps each byte to one character, so binary parts of the file do no harm
    // to the search.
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
    // The value is stored as a bare number and its look separately as a format, so the sheet can
    // calculate with 1234.5 while showing two decimals.
    QCOMPARE(book.cells["B2"].type, QString("n"));
    QCOMPARE(book.cells["B2"].number(), 1234.5);
    QCOMPARE(book.cells["B2"].numberFormat, QString("#,##0.00"));
    QCOMPARE(book.cell("C2"), QString("tırnak \"iç\""));
    QCOMPARE(book.cell("A3"), QString("Üretici 2"));
    QCOMPARE(book.cells["B3"].number(), 2.0);
    // Every list row of every page is there, with the page header and footer between.
    int listed = 0;
    // Looks through column A for the names beginning with "Üretici ". The first row has another
    // name, which leaves 79 of the 80.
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
    // A date is stored as a day number. 1 January 2026 is 46023, and 15 March is 73 days later, so
    // 46096; the format makes it readable as a date.
    QTest::newRow("date") << QVariant(QDate(2026, 3, 15))
                          << "DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"dd.mm.yyyy\""
                          << "n"
                          << "46096"
                          << "dd.mm.yyyy";
    // The cell keeps 12.5 without padding; the third decimal comes from the format alone.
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
    // Begins like a date but goes on with a word, so it must stay text and get no number format.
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
    // The data rows reuse this file name, so each export replaces the one before it.
    const QString path = m_dir.filePath("v.xlsx");
    QVERIFY2(report.exportTo(ExportFormat::Xlsx, path, &error), qPrintable(error));
    const lactora::test::XlsxBook book = lactora::test::readXlsx(path);
    const bool text = book.cells["A1"].isText();
    // Text is reported as "inlineStr" in whichever way the file stores it, so the test does not
    // depend on that choice.
    QCOMPARE(text ? QString("inlineStr") : book.cells["A1"].type, type);
    QCOMPARE(book.cell("A1"), cellValue);
    QCOMPARE(book.cells["A1"].numberFormat, numberFormat);
}

// Printed sums of a column become SUM formulas over the cells they added up, across
// groups too; a sum of something no column shows stays a number.
void ExportersTest::xlsxSumsBecomeFormulas() {
    // Three groups of two, one and two rows. The last row has no amount, to see what a null does
    // to the formulas. Printed, they give the headers in row 1, the groups from rows 2, 6 and 9,
    // their totals in rows 5, 8 and 12 and the grand total in row 13.
    MemoryDataSource rows({"MEVKI", "UNVANI", "TUTAR"}, {
                                                            {"Aköy", "Ali", money(10)},
                                                            {"Aköy", "Ayşe", money(20.5)},
                                                            {"Beyköy", "Bekir", money(100)},
                                                            {"Cevizli", "Cemal", money(1000)},
                                                            {"Cevizli", "Cemile", QVariant()},
                                                        });
    const QString money2 = "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0.00\"";
    const QString sum = "[SUM(<Fr_RU.\"TUTAR\">, MasterData1)]";
    // The group footer holds the plain sum under the amounts and, further right, a sum of doubled
    // amounts. No column prints doubled amounts, so that one has no cells to refer to and must
    // remain a number, such as 61 for 30.5.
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
    // Covers the amounts and all sums. "B12" names just B10, because the null row prints no amount
    // in B11. "B13" lists the detail cells and leaves out the group totals, which would count the
    // amounts twice: 30.5 + 100 + 1000 = 1130.5.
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
        // value() gives a blank cell for a missing reference. Its type is then empty, and the next
        // check fails with the reference in the message.
        const lactora::test::XlsxCell c = book.cells.value(e.ref);
        QVERIFY2(c.type == "n" || c.type == "str", e.ref);
        QCOMPARE(c.formula, QString(e.formula));
        QCOMPARE(c.number(), e.value);
        QCOMPARE(c.numberFormat, QString("#,##0.00"));
    }
    QCOMPARE(book.cell("A11"), QString("Cemile"));
    // A null amount leaves the cell empty instead of showing 0.
    QVERIFY(book.cells.value("B11").value.isEmpty());
    // The column headers stay in view; the groups scroll.
    QCOMPARE(book.frozenRows, 1);
}

// A balance list whose rows have empty cells in the first, a middle and the last column: every
// export keeps each value under its column's header; the group rows keep their figures under the
// columns they are printed under. "Telefon" has no frame, so its empty cells print nothing at all;
// the other cells are framed, so an empty one prints its frame.
void ExportersTest::emptyCellsKeepTheirColumns_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("trailingEmptyFields"); // a row keeps fields up to its last framed cell
    // CSV is compared exactly, down to the empty last field that the framed balance cell leaves
    // behind. The other formats are compared after trailing empties are cut.
    QTest::newRow("csv") << int(ExportFormat::Csv) << true;
    QTest::newRow("text") << int(ExportFormat::Text) << false;
    QTest::newRow("html") << int(ExportFormat::Html) << false;
    QTest::newRow("excel xml") << int(ExportFormat::Excel) << false;
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx) << false;
}

void ExportersTest::emptyCellsKeepTheirColumns() {
    QFETCH(int, format);
    QFETCH(bool, trailingEmptyFields);
    // Empty strings and nulls are spread so that a value would slide to the left if an export
    // skipped them: the name is missing in the second row, the balance in the third, phones and
    // sales in the fourth.
    MemoryDataSource rows(
        {"MEVKI", "UNVANI", "TELEFON", "GSM", "ALIS", "SATIS", "BAKIYE"},
        {
            {"Aköy", "ÇETİN KURT", "", "(595)780-2161", money(96878.09), money(31446.25), money(65431.84)},
            {"Aköy", "", "(312)555-0101", "(532)111-2233", money(10), money(20), money(-10)},
            {"Beyköy", "AYŞE ŞAHİN", "(312)555-0199", "(533)444-5566", money(100), money(50), QVariant()},
            {"Beyköy", "ALİ VELİ", "", "", money(5), QVariant(), money(5)},
        });
    const QStringList header = {"Hesap Adı", "Telefon", "GSM", "Alış", "Satış", "Bakiye"};
    const QList<bool> rightAligned = {false, false, false, true, true, true};
    // The group totals skip nulls: the second group's balance is 5,00 from one value. Sales have
    // no total, so an empty cell must stand between the two figures. The total's caption spans
    // three columns and is expected in the first, with two empty cells after it.
    const Table expected = {
        header,
        {"Mevki: Aköy"},
        {"ÇETİN KURT", "", "(595)780-2161", "96.878,09", "31.446,25", "65.431,84"},
        {"", "(312)555-0101", "(532)111-2233", "10,00", "20,00", "-10,00"},
        {"Mevki Toplamı", "", "", "96.888,09", "", "65.421,84"},
        {"Mevki: Beyköy"},
        {"AYŞE ŞAHİN", "(312)555-0199", "(533)444-5566", "100,00", "50,00", ""},
        {"ALİ VELİ", "", "", "5,00", "", "5,00"},
        {"Mevki Toplamı", "", "", "105,00", "", "5,00"},
    };
    // Seven edges for six columns; a width is the distance to the next edge, so the phone column
    // is 320 - 200 = 120 wide. The last edge, 718, is also the width of the titles.
    const double left[] = {0, 200, 320, 430, 530, 620, 718};
    const QString framed = "Frame.Typ=\"15\"";
    const QString figure = framed + " HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" "
                                    "DisplayFormat.FormatStr=\"#,##0.00\"";
    const QStringList fields = {"UNVANI", "TELEFON", "GSM", "ALIS", "SATIS", "BAKIYE"};
    QString heads, cells;
    for (int k = 0; k < 6; ++k) {
        const double width = left[k + 1] - left[k];
        heads += memoXml("H" + QString::number(k), 0, header[k],
                         rightAligned[k] ? framed + " HAlign=\"haRight\"" : framed, left[k], width);
        QString look = rightAligned[k] ? figure : framed;
        // Without a frame an empty phone prints nothing at all, so the export has to work out the
        // gap from the positions of its neighbours.
        if (fields[k] == "TELEFON")
            look.clear();
        cells += memoXml("D" + QString::number(k), 0, QString("[Fr_RU.\"%1\"]").arg(fields[k]), look, left[k],
                         width);
    }
    const QString body =
        // The date and the page number stand where no column starts, as in the program's lists.
        band("ReportTitle", "T", 0, 40,
             memoXml("T1", 0, "Tarih: 15.03.2026", "HAlign=\"haRight\"", 518, 200) +
                 memoXml("T2", 18, "BAKİYE LİSTESİ", "HAlign=\"haCenter\"", 0, 718)) +
        band("Header", "H", 50, 18, heads) +
        band("GroupHeader", "GH", 80, 18, memoXml("G", 0, "Mevki: [Fr_RU.\"MEVKI\"]", {}, 0, 718),
             "Condition=\"Fr_RU.&quot;MEVKI&quot;\"") +
        band("MasterData", "MasterData1", 110, 18, cells, "DataSetName=\"Fr_RU\"") +
        band("GroupFooter", "GF", 140, 18,
             memoXml("F0", 0, "Mevki Toplamı", framed, 0, 430) +
                 memoXml("F3", 0, "[SUM(<Fr_RU.\"ALIS\">, MasterData1)]", figure, 430, 100) +
                 memoXml("F5", 0, "[SUM(<Fr_RU.\"BAKIYE\">, MasterData1)]", figure, 620, 98)) +
        band("PageFooter", "PF", 200, 18, memoXml("P", 0, "Sayfa [Page#]", "HAlign=\"haRight\"", 518, 200));
    Report report;
    QString error;
    QVERIFY(report.reportTemplate().loadFromData(reportXml(body), &error));
    report.setDataSource("Fr_RU", &rows);
    QVERIFY2(report.prepare(&error), qPrintable(error));
    const QString path = m_dir.filePath("bakiye." + exportSuffix(ExportFormat(format)));
    QVERIFY2(report.exportTo(ExportFormat(format), path, &error), qPrintable(error));

    Table table;
    // Picks the reader for the format under test. The default branch serves xlsx, the one
    // remaining format in the data table.
    switch (ExportFormat(format)) {
    case ExportFormat::Csv:
        table = csvTable(path);
        break;
    case ExportFormat::Text:
        table = columnsByHeader(textRows(path), header, rightAligned);
        break;
    case ExportFormat::Html:
        table = columnsByHeader(htmlRows(path), header, rightAligned);
        break;
    case ExportFormat::Excel:
        table = excelXmlTable(path);
        break;
    default:
        table = xlsxTable(path);
        break;
    }
    // The title and date rows come before the header and are not compared. If no header is found,
    // the check below prints the whole table that was read.
    qsizetype first = 0;
    while (first < table.size() && table[first].value(0) != header[0])
        ++first;
    QStringList shown;
    for (const QStringList &row : table)
        shown << row.join(" | ");
    QVERIFY2(first < table.size(), qPrintable("no header row:\n" + shown.join('\n')));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // value() returns an empty row past the end, so a missing row appears as a failed
        // comparison rather than an access out of range.
        const QStringList got = table.value(first + i);
        const QStringList want = expected[i];
        // Joined, so that a failure shows the whole row.
        if (trailingEmptyFields)
            QCOMPARE(got.join(" | "), want.join(" | "));
        else
            QCOMPARE(withoutTrailingEmpties(got).join(" | "), withoutTrailingEmpties(want).join(" | "));
    }
}

void ExportersTest::excelXmlIsWellFormedWithNumbers() {
    const QString path = m_dir.filePath("r.xml");
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat::Excel, path, &error), qPrintable(error));
    QXmlStreamReader x(readAll(path));
    int rows = 0, numbers = 0, breaks = 0;
    bool sawWorkbook = false, firstNumberOk = false;
    // atEnd is also true after a parse error, so the loop ends on broken XML as well. The check of
    // hasError after it tells the two cases apart.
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
            // The counter is still zero at the first number, so this tests the first row's amount,
            // which must be written with a point and without thousands separators.
            if (numbers++ == 0)
                firstNumberOk = v == QLatin1String("1234.5");
        }
    }
    QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
    QVERIFY(sawWorkbook);
    QVERIFY(firstNumberOk);
    // One number per list row. A page number in the footer is part of a text, "Sayfa 2", and must
    // not be counted.
    QCOMPARE(numbers, 80);
    QCOMPARE(breaks, m_report.prepared().pageCount() - 1);
    // Headers and footers take rows as well, so there are more rows than the 80 of the list.
    QVERIFY(rows > 80);
}

void ExportersTest::textKeepsColumnsAndPages() {
    const QString path = m_dir.filePath("r.txt");
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat::Text, path, &error), qPrintable(error));
    const QString text = QString::fromUtf8(readAll(path));
    // Form feeds stand between pages, one fewer than there are pages.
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
    // Braces group RTF, so they must balance. Those escaped with a backslash are text and are
    // taken off both counts.
    QCOMPARE(r.count("{") - r.count("\\{"), r.count("}") - r.count("\\}"));
    // RTF writes the letter by its code, 220, followed by a question mark for readers that cannot
    // show it.
    QVERIFY(r.contains("\\u220?retici 2")); // Ü
    QCOMPARE(int(r.count("\\page")), m_report.prepared().pageCount() - 1);
}

void ExportersTest::picturesOnePerPage_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    // Kept apart from the suffix because the names differ for two formats: "jpg" files are read as
    // "jpeg" and "tif" files as "tiff".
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
    // Some formats come as Qt plugins, so a machine without one skips that data row instead of
    // failing.
    if (!QImageReader::supportedImageFormats().contains(readerFormat))
        QSKIP("image format plugin not installed");
    const QString path = m_dir.filePath("sayfa." + suffix);
    QString error;
    QVERIFY2(m_report.exportTo(ExportFormat(format), path, &error), qPrintable(error));
    // Each page goes to a file of its own; imageFileNames gives the names the export is expected
    // to have used.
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
    // Looks at every second pixel in both directions and stops at the first dark one. Grey runs
    // from 0 for black to 255 for white, so below 100 means printed text or lines.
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
    // The old content is much longer than the new export. If the file were not cut on opening, a
    // run of x would remain behind the new text and the next check would find it.
    f.write(QByteArray(100000, 'x'));
    f.close();
    QString error;
    QVERIFY(m_report.exportTo(ExportFormat::Csv, path, &error));
    QVERIFY(!readAll(path).contains("xxxx"));
    // The directory does not exist, so the export must return false and explain itself. PDF is
    // tried as well as CSV, since a failure to open the file has to be reported there too.
    QVERIFY(!m_report.exportTo(ExportFormat::Csv, "/nonexistent/dir/r.csv", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!m_report.exportTo(ExportFormat::Pdf, "/nonexistent/dir/r.pdf", &error));
}

QTEST_MAIN(ExportersTest)
#include "tst_exporters.moc"
