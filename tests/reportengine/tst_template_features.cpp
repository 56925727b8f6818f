// Template features of other designers of the same file format: each fixture is a small template whose
// prepared pages are checked item by item.
#include "TestSupport.h"
#include "reportengine/Clock.h"
#include "reportengine/PagePainter.h"
#include "reportengine/PreviewDialog.h"
#include "reportengine/Styles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace rpt;

namespace {

// Carries one report through a test together with its last error text. Tests declare their data
// sources before the Run, because setDataSource receives their addresses and locals are destroyed
// in reverse order, so each source outlives the report that points at it.
struct Run {
    Report report;
    QString error;
    bool ok = false;
};

// Loads the XML and then lays the pages out, so data sources must already be set on run.report. A
// failed QVERIFY2 leaves only this helper, not the calling test; a caller that must stop there
// asks QTest::currentTestFailed(), as barcodeRotation does. ok stays false when loading fails.
void prepare(Run &run, const QByteArray &xml) {
    QVERIFY2(run.report.reportTemplate().loadFromData(xml, &run.error), qPrintable(run.error));
    run.ok = run.report.prepare(&run.error);
    QVERIFY2(run.ok, qPrintable(run.error));
}

// Page items with text, as "text@left,top" rounded to whole pixels.
QStringList placed(const PreparedReport &r, int page) {
    // Items without text, such as plain shapes, are skipped. The order is that of the page's
    // items, so comparing the list checks the printing order as well as the positions.
    QStringList out;
    for (const PreparedItem &it : r.page(page).items())
        if (!it.text.isEmpty())
            out << QStringLiteral("%1@%2,%3")
                       .arg(it.text)
                       .arg(qRound(it.rect.left()))
                       .arg(qRound(it.rect.top()));
    return out;
}

const int kLeft = qRound(mmToPx(10)); // the default margins, 38 px
// Whole offsets can be added to the rounded margin: 37.8 + 20 = 57.8 rounds to 58, the same as 38
// + 20. Offsets in millimetres must be added before rounding.
const int kTop = qRound(mmToPx(10));

// Gives each warning as "object|text" in the order the report lists them. The reason is left out,
// so a change in its wording does not break the lists compared here.
QStringList warningLines(const PreparedReport &r) {
    QStringList out;
    for (const ReportWarning &w : r.warnings())
        out << w.object + QLatin1Char('|') + w.text;
    return out;
}

// Dark pixels of a square item, [y][x] from its top-left corner.
using DarkGrid = QVector<QVector<bool>>;

// Takes one image pixel per item unit, so the image must be rendered at 96 dpi and the rectangle
// must lie inside it. A pixel counts as dark when its lightness is below 128.
DarkGrid darkGrid(const QImage &img, const QRectF &rect) {
    DarkGrid g(qRound(rect.height()), QVector<bool>(qRound(rect.width())));
    for (int y = 0; y < g.size(); ++y)
        for (int x = 0; x < g[y].size(); ++x)
            g[y][x] = img.pixelColor(qRound(rect.left()) + x, qRound(rect.top()) + y).lightness() < 128;
    return g;
}

// Changes between dark and light inside the middle half of the grid, along its rows or along its columns.
int changesInMiddle(const DarkGrid &g, bool alongRows) {
    // For a 200 px grid this gives from = 50 and to = 150: 100 lines of 99 neighbouring pairs
    // each. The row count serves both directions, so the grid must be square.
    const int n = int(g.size()), from = n / 4, to = n - n / 4;
    int changes = 0;
    for (int a = from; a < to; ++a)
        for (int b = from + 1; b < to; ++b)
            changes += alongRows ? g[a][b] != g[a][b - 1] : g[b][a] != g[b - 1][a];
    return changes;
}

// The middle line of a square grid read the way a symbol turned counter-clockwise by quarterTurns reads:
// left to right, bottom to top, right to left, top to bottom.
QVector<bool> readingLine(const DarkGrid &g, int quarterTurns) {
    // For n = 200 the line runs through row or column 100. The caller keeps quarterTurns within 0
    // to 3.
    const int n = int(g.size()), mid = n / 2;
    QVector<bool> line;
    for (int i = 0; i < n; ++i) {
        switch (quarterTurns) {
        case 0:
            line << g[mid][i];
            break;
        case 1:
            // A symbol turned once counter-clockwise starts at the bottom, so i = 0 reads the last
            // row and the index runs upwards.
            line << g[n - 1 - i][mid];
            break;
        case 2:
            line << g[mid][n - 1 - i];
            break;
        // Three quarter turns: the symbol starts at the top and is read downwards.
        default:
            line << g[i][mid];
        }
    }
    return line;
}

// Counts the positions that differ, plus the difference in length, so a line that is cut short
// cannot pass as equal: lengths 200 and 198 add 2.
int mismatches(const QVector<bool> &a, const QVector<bool> &b) {
    int n = 0;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n + int(std::abs(a.size() - b.size()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner ending in
// _data runs once for each row that the partner adds, and fetches the columns by name.
class TemplateFeaturesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function, so the registration is in place for
    // all of them.
    void initTestCase() { registerTestDecimal(); }
    void inlineFormatsAndPageNames_data();
    void inlineFormatsAndPageNames();
    void unreadableExpressionPrintsAsWrittenAndIsListed();
    void olderMemoTextAndSystemText();
    void childBands();
    void subDetailRunsPerDetailRow();
    void pageColumnsFillAcrossThenDown();
    void bandFontsAlignAndGaps();
    void roundRectangleAndPageFrame();
    void inheritedTemplateReadsItsParent();
    void barcodesAreDrawn_data();
    void barcodesAreDrawn();
    void barcodesStayVectorsInPdf();
    void barcodeRotation_data();
    void barcodeRotation();
    void richTextIsFormattedOrPlain();
    void previewListsTheWarnings();
};

// The rows are read against the single record in inlineFormatsAndPageNames: T = 1234.5, D = 5
// March 2024 and B = true.
void TemplateFeaturesTest::inlineFormatsAndPageNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Two decimals with grouping: 1234.5 becomes 1.234,50, with a point between thousands and a
    // comma before the decimals.
    QTest::newRow("printf number") << "[<DS.\"T\"> #n%2.2n]"
                                   << "1.234,50";
    // The pattern writes the comma for grouping and the point for decimals, while the output swaps
    // them: 1234.5 gives 1.234,5. The field stands without angle brackets here, and the text after
    // the closing bracket is kept.
    QTest::newRow("float pattern") << "[DS.\"T\" #f#,##0.0] TL"
                                   << "1.234,5 TL";
    QTest::newRow("date") << "[<DS.\"D\"> #ddd.mm.yyyy]"
                          << "05.03.2024";
    // The format mark may follow the expression without a space, and mmmm prints the Turkish month
    // name.
    QTest::newRow("date no space") << "[<DS.\"D\">#dmmmm yyyy]"
                                   << "Mart 2024";
    // The text for false comes first and the one for true second, so B = true prints "Evet".
    QTest::newRow("boolean") << "[<DS.\"B\"> #bHayır,Evet]"
                             << "Evet";
    QTest::newRow("page names") << "Sayfa [Page] / [TotalPages]"
                                << "Sayfa 1 / 1";
    // The page number is accepted in angle brackets and with a trailing '#', and the page total
    // with a trailing '#' too.
    QTest::newRow("angle page") << "[<Page>]-[Page#]-[TotalPages#]"
                                << "1-1-1";
    // A '#' inside a quoted string must not start a format. B is true, so IIF returns its first
    // text with the '#' intact.
    QTest::newRow("'#' in quotes") << "[IIF(<DS.\"B\">, 'a#nb', 'c')]"
                                   << "a#nb";
}

void TemplateFeaturesTest::inlineFormatsAndPageNames() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MemoryDataSource ds({"T", "D", "B"}, {{money(1234.5), QDate(2024, 3, 5), true}});
    Run run;
    run.report.setDataSource("DS", &ds);
    prepare(run,
            reportXml(band("MasterData", "MasterData1", 0, 20, memoXml("M", 0, text), "DataSetName=\"DS\"")));
    // allText() is compared whole, so anything printed beside the one memo would fail the row.
    QCOMPARE(run.report.prepared().allText(), expected);
    QVERIFY(run.report.prepared().warnings().isEmpty());
}

void TemplateFeaturesTest::unreadableExpressionPrintsAsWrittenAndIsListed() {
    // Three cases in one template: an expression without its right operand, an unsupported object
    // inside a band, and another one outside the bands. The last memo shows that printing goes on
    // after the first two.
    const QString body = band("ReportTitle", "T", 0, 60,
                              memoXml("BozukNot", 0, "Tutar: [1 + ]") +
                                  "<TfrxChartView Name=\"Grafik1\" Width=\"10\" Height=\"10\"/>" +
                                  memoXml("Sonra", 20, "devam [1 + 1]")) +
                         "<TfrxCrossView Name=\"Capraz1\"/>";
    Run run;
    prepare(run, reportXml(body));
    // The broken expression appears with its brackets, as written, while the memo after it is
    // still evaluated: 1 + 1 prints 2.
    QCOMPARE(placed(run.report.prepared(), 0),
             QStringList({QStringLiteral("Tutar: [1 + ]@%1,%2").arg(kLeft).arg(kTop),
                          QStringLiteral("devam 2@%1,%2").arg(kLeft).arg(kTop + 20)}));
    // For an expression the warning quotes its source text; for an unsupported object it names the
    // element.
    QCOMPARE(warningLines(run.report.prepared()),
             QStringList({"BozukNot|[1 + ]", "Grafik1|TfrxChartView", "Capraz1|TfrxCrossView"}));
    for (const ReportWarning &w : run.report.prepared().warnings())
        QVERIFY(!w.reason.isEmpty());
}

void TemplateFeaturesTest::olderMemoTextAndSystemText() {
    MemoryDataSource ds({"T"}, {{money(10)}, {money(5.5)}});
    // The first memo keeps its text in Memo.Text instead of Text, with a carriage return and line
    // feed between the lines. The system memos use names ending in '#', an aggregate over a named
    // band, and the date.
    const QString body =
        band("MasterData", "MasterData1", 0, 20,
             "<TfrxMemoView Name=\"Eski\" Width=\"300\" Height=\"40\" Memo.Text=\"Satır "
             "[DS.&quot;T&quot;]&#13;&#10;ikinci\"/>",
             "DataSetName=\"DS\"") +
        band("ReportSummary", "S", 50, 60,
             "<TfrxSysMemoView Name=\"Sys1\" Width=\"300\" Height=\"18\" Text=\"Sayfa [PAGE#] / "
             "[TOTALPAGES#]\"/>"
             "<TfrxSysMemoView Name=\"Sys2\" Top=\"20\" Width=\"300\" Height=\"18\" "
             "Text=\"[SUM(&lt;DS.&quot;T&quot;&gt;,MasterData1)]\"/>"
             "<TfrxSysMemoView Name=\"Sys3\" Top=\"40\" Width=\"300\" Height=\"18\" Text=\"[DATE]\"/>");
    // [DATE] is the host's day: a leap day given by the host, whatever the machine's.
    rpt::setClock([] { return QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)); });
    // A failing QCOMPARE returns from the test at once. The guard resets the clock on that path
    // too, so the fixed day does not reach later tests.
    const auto restore = qScopeGuard([] { rpt::setClock({}); });
    Run run;
    run.report.setDataSource("DS", &ds);
    prepare(run, reportXml(body));
    // The data band is declared 20 px high but holds a 40 px memo, so the rows lie 40 px apart and
    // the summary starts at 80. The sum is 10 + 5.5 = 15,5, and the line break comes out as a
    // single \n.
    QCOMPARE(placed(run.report.prepared(), 0),
             QStringList(
                 {QStringLiteral("Satır 10\nikinci@%1,%2").arg(kLeft).arg(kTop),
                  QStringLiteral("Satır 5,5\nikinci@%1,%2").arg(kLeft).arg(kTop + 40),
                  QStringLiteral("Sayfa 1 / 1@%1,%2").arg(kLeft).arg(kTop + 80),
                  QStringLiteral("15,5@%1,%2").arg(kLeft).arg(kTop + 100),
                  QStringLiteral("%1@%2,%3").arg(QStringLiteral("29.02.2028")).arg(kLeft).arg(kTop + 120)}));
}

void TemplateFeaturesTest::childBands() {
    MemoryDataSource ds({"AD"}, {{"A"}, {"B"}});
    // The hidden title sets PrintChildIfInvisible, so its child prints; the hidden page header
    // does not, so its child stays away. The data band chains two children, Ek1 and then Ek2,
    // which must follow each row.
    const QString body =
        band("ReportTitle", "Baslik", 0, 20, memoXml("Gizli", 0, "görünmez başlık"),
             "Visible=\"False\" PrintChildIfInvisible=\"True\" Child=\"BaslikEk\"") +
        band("Child", "BaslikEk", 25, 20, memoXml("BE", 0, "başlık eki")) +
        band("MasterData", "MasterData1", 50, 20, memoXml("M", 0, "[DS.\"AD\"]"),
             "DataSetName=\"DS\" Child=\"Ek1\"") +
        band("Child", "Ek1", 75, 10,
             memoXml("E1", 0, "ek [DS.\"AD\"] uzun metin uzun metin uzun metin",
                     "StretchMode=\"smActualHeight\"", 0, 60),
             "Child=\"Ek2\"") +
        band("Child", "Ek2", 100, 20, memoXml("E2", 0, "ikinci ek")) +
        band("PageHeader", "SB", 130, 20, memoXml("Yok", 0, "basılmaz"), "Visible=\"False\" Child=\"SBEk\"") +
        band("Child", "SBEk", 155, 20, memoXml("SE", 0, "sayfa başı eki"));
    Run run;
    run.report.setDataSource("DS", &ds);
    prepare(run, reportXml(body));
    const QVector<PreparedItem> items = run.report.prepared().page(0).items();
    // Line breaks become spaces, so the comparison does not depend on where the narrow stretched
    // memo might be broken.
    QStringList texts;
    for (const PreparedItem &it : items)
        texts << it.text.split('\n').join(' ');
    // Neither hidden band's own text appears, nor does the page header's child. Both rows bring
    // their two children, and the field inside the first child follows the current row.
    QCOMPARE(texts, QStringList({"başlık eki", "A", "ek A uzun metin uzun metin uzun metin", "ikinci ek", "B",
                                 "ek B uzun metin uzun metin uzun metin", "ikinci ek"}));
    // Each band starts where the one before ended; the stretched child pushes its own child down.
    QCOMPARE(qRound(items[0].rect.top()), kTop);
    QCOMPARE(qRound(items[1].rect.top()), kTop + 20);
    QCOMPARE(qRound(items[2].rect.top()), kTop + 40);
    // Ek1 is declared 10 px high, and its text is too long for a memo 60 px wide. A height above
    // 30 shows that the memo grew to take several lines.
    QVERIFY(items[2].rect.height() > 30);
    // Compared without rounding: the second child starts exactly where the stretched memo ends, so
    // the band took the memo's height.
    QCOMPARE(items[3].rect.top(), items[2].rect.bottom());
    QCOMPARE(items[4].rect.top(), items[3].rect.top() + 20);
    QVERIFY(run.report.prepared().warnings().isEmpty());
}

void TemplateFeaturesTest::subDetailRunsPerDetailRow() {
    // The three sets have no fields linking them, so each master row runs through both detail
    // rows, and each of those through both subdetail rows.
    MemoryDataSource m({"AD"}, {{"A"}, {"B"}});
    MemoryDataSource d({"K"}, {{"x"}, {"y"}});
    MemoryDataSource s({"N"}, {{"1"}, {"2"}});
    // The header and footer enclose the subdetail band and must print once for each detail row,
    // around its subdetail rows.
    const QString body =
        band("MasterData", "MasterData1", 0, 20, memoXml("M", 0, "[M.\"AD\"]"), "DataSetName=\"M\"") +
        band("DetailData", "DetailData1", 25, 20, memoXml("D", 0, "[D.\"K\"]", {}, 20), "DataSetName=\"D\"") +
        band("Header", "AltBaslik", 50, 20, memoXml("H", 0, "alt", {}, 40)) +
        band("SubdetailData", "SubdetailData1", 75, 20,
             memoXml("S", 0, "[M.\"AD\"][D.\"K\"][S.\"N\"]", {}, 40), "DataSetName=\"S\"") +
        band("Footer", "AltAltlik", 100, 20, memoXml("F", 0, "adet [COUNT(SubdetailData1)]", {}, 40));
    Run run;
    run.report.setDataSource("M", &m);
    run.report.setDataSource("D", &d);
    run.report.setDataSource("S", &s);
    prepare(run, reportXml(body));
    QStringList expected;
    int y = kTop;
    // Adds one expected line at the running height and moves down by 20 px, the height of every
    // band here, so the calls must come in printing order.
    auto add = [&](const QString &t, int x) {
        expected << QStringLiteral("%1@%2,%3").arg(t).arg(kLeft + x).arg(y);
        y += 20;
    };
    // Each master row gives 1 line plus 2 detail rows of 5 lines, so 11 lines, and the two give
    // 22. At 20 px each that is 440 px, which fits on the first page.
    for (const char *a : {"A", "B"}) {
        add(a, 0);
        for (const char *k : {"x", "y"}) {
            add(k, 20);
            add("alt", 40);
            add(QStringLiteral("%1%2%3").arg(a, k, "1"), 40);
            add(QStringLiteral("%1%2%3").arg(a, k, "2"), 40);
            // The count starts afresh for each detail row: it stays 2 and does not run on to 4, 6
            // and 8.
            add("adet 2", 40);
        }
    }
    const QStringList got = placed(run.report.prepared(), 0);
    // Prints the whole list, since QCOMPARE reports only the first difference between two lists.
    if (got != expected)
        qDebug() << got;
    QCOMPARE(got, expected);
}

void TemplateFeaturesTest::pageColumnsFillAcrossThenDown() {
    MemoryDataSource ds({"NO"});
    for (int i = 1; i <= 5; ++i)
        ds.addRow({i});
    const QString body =
        band("PageHeader", "PH", 0, 20, memoXml("P", 0, "Etiketler")) +
        band("MasterData", "MasterData1", 30, 30, memoXml("M", 0, "Etiket [DS.\"NO\"]", {}, 0, 150),
             "DataSetName=\"DS\" Child=\"Ek\"") +
        band("Child", "Ek", 65, 20, memoXml("E", 0, "alt [DS.\"NO\"]", {}, 0, 150)) +
        band("ReportSummary", "S", 80, 20, memoXml("S", 0, "son"));
    Run run;
    run.report.setDataSource("DS", &ds);
    // Column width and positions are in millimetres; the positions are separated by a line break.
    // The first column starts at the margin and the second 100 mm to its right.
    prepare(run, reportXml(body, "Columns=\"2\" ColumnWidth=\"95\" ColumnPositions.Text=\"0&#13;&#10;100\""));
    // A row and its child band make one cell of 50 px.
    const int second = qRound(kLeft + mmToPx(100));
    QStringList expected{QStringLiteral("Etiketler@%1,%2").arg(kLeft).arg(kTop)};
    for (int i = 1; i <= 5; ++i) {
        // Odd rows go left and even rows right, and the integer division gives both the same
        // height. For i = 3 and i = 4 it gives 1, so they stand at kTop + 20 + 50.
        const int x = i % 2 ? kLeft : second, y = kTop + 20 + (i - 1) / 2 * 50;
        expected << QStringLiteral("Etiket %1@%2,%3").arg(i).arg(x).arg(y)
                 << QStringLiteral("alt %1@%2,%3").arg(i).arg(x).arg(y + 30);
    }
    // Five cells fill three lines of 50 px, the last one only half. With the 20 px header that
    // makes 170, so the summary starts below the whole line, back at the left margin.
    expected << QStringLiteral("son@%1,%2").arg(kLeft).arg(kTop + 170);
    QCOMPARE(placed(run.report.prepared(), 0), expected);

    // Rows that reach the bottom continue on the next page in the first column.
    MemoryDataSource many({"NO"});
    for (int i = 1; i <= 80; ++i)
        many.addRow({i});
    Run big;
    big.report.setDataSource("DS", &many);
    // No ColumnPositions this time, only a column count and width.
    prepare(big, reportXml(band("MasterData", "MasterData1", 0, 30,
                                memoXml("M", 0, "[DS.\"NO\"]", {}, 0, 150), "DataSetName=\"DS\""),
                           "Columns=\"2\" ColumnWidth=\"95\""));
    // The body is 277 mm or about 1046.9 px high, so 34 rows fit in a column and 68 on a page. The
    // 0.01 keeps a rounding error from losing a row that would just fit.
    const int perPage = 2 * int((mmToPx(277) + 0.01) / 30); // two columns of rows of 30 px
    // Division rounded up: (80 + 67) / 68 = 2 pages.
    QCOMPARE(big.report.prepared().pageCount(), (80 + perPage - 1) / perPage);
    // The second page must open with row 69. value(0) returns an empty string if the page has no
    // text, so that case fails the comparison instead of indexing past the end.
    QCOMPARE(placed(big.report.prepared(), 1).value(0),
             QStringLiteral("%1@%2,%3").arg(perPage + 1).arg(kLeft).arg(kTop));
}

void TemplateFeaturesTest::bandFontsAlignAndGaps() {
    // The band sets a font that its memos may inherit, replace in part or refuse. The Align memos
    // are given positions that differ from the expected ones, so an ignored alignment shows.
    const QString body = band("ReportTitle", "T", 0, 40,
                              memoXml("Miras", 0, "a") + memoXml("Kendi", 0, "b", "Font.Size=\"8\"") +
                                  memoXml("Ayri", 0, "c", "ParentFont=\"False\"") +
                                  memoXml("Sag", 0, "d", "Align=\"baRight\"", 0, 50) +
                                  memoXml("Orta", 0, "e", "Align=\"baCenter\"", 0, 100) +
                                  memoXml("Genis", 0, "f", "Align=\"baWidth\"", 0, 10) +
                                  memoXml("Alt", 0, "g", "Align=\"baBottom\"", 0, 10) +
                                  memoXml("Sol", 0, "h", "Align=\"baLeft\"", 200, 30) +
                                  memoXml("Bosluk", 0, "i", "GapX=\"7\" GapY=\"4\""),
                              "Font.Name=\"Courier New\" Font.Size=\"14\" Font.Style=\"1\"");
    Run run;
    prepare(run, reportXml(body, "LeftMargin=\"20\" RightMargin=\"10\""));
    const PreparedReport &r = run.report.prepared();
    const QVector<PreparedItem> items = r.page(0).items();
    // The checks below pick items by their order in the template, so the count is fixed first.
    QCOMPARE(items.size(), 9);
    auto style = [&](int i) { return r.style(items[i].style); };
    // A memo without font attributes takes family, size and style from its band.
    QCOMPARE(style(0).fontFamily, QString("Courier New"));
    QCOMPARE(style(0).fontSize, 14.0);
    QCOMPARE(style(0).fontStyle, 1);
    // Setting only the size keeps the rest of the band's font.
    QCOMPARE(style(1).fontFamily, QString("Courier New"));
    QCOMPARE(style(1).fontSize, 8.0);
    // With ParentFont off the memo falls back to the default font, not the band's.
    QCOMPARE(style(2).fontFamily, QString("Arial"));
    QCOMPARE(style(2).fontSize, 10.0);
    // The printable width is 210 - 20 - 10 = 180 mm; the unequal margins would expose an alignment
    // measured from the wrong edge.
    const double left = mmToPx(20), width = mmToPx(180);
    // The right edge of the 50 px memo meets the right margin, so its left edge is the body's end
    // less 50.
    QCOMPARE(items[3].rect.left(), float(left + width - 50));
    QCOMPARE(items[4].rect.left(), float(left + (width - 100) / 2));
    QCOMPARE(items[5].rect.left(), float(left));
    QCOMPARE(items[5].rect.width(), float(width));
    // Bottom alignment is taken within the 40 px band: an 18 px memo starts 22 px below the band's
    // top.
    QCOMPARE(items[6].rect.top(), float(mmToPx(10) + 40 - 18));
    QCOMPARE(items[7].rect.left(), float(left));
    QCOMPARE(style(8).gapX, 7.0);
    QCOMPARE(style(8).gapY, 4.0);
    // A memo that sets no gap keeps the default of 2, so the values above come from its own
    // attributes.
    QCOMPARE(style(0).gapX, 2.0);
}

void TemplateFeaturesTest::roundRectangleAndPageFrame() {
    // 60 rows of 30 px need 1800 px, more than one page holds, so the frame is also checked on a
    // page without the title.
    MemoryDataSource ds({"NO"});
    for (int i = 0; i < 60; ++i)
        ds.addRow({i});
    const QString body =
        band("ReportTitle", "T", 0, 40,
             "<TfrxShapeView Name=\"Kutu\" Left=\"10\" Width=\"100\" Height=\"40\" "
             "Shape=\"skRoundRectangle\"/>"
             "<TfrxShapeView Name=\"Kare\" Left=\"120\" Width=\"40\" Height=\"40\"/>") +
        band("MasterData", "MasterData1", 50, 30, memoXml("M", 0, "[DS.\"NO\"]"), "DataSetName=\"DS\"");
    Run run;
    run.report.setDataSource("DS", &ds);
    // The frame belongs to the page here, not to a band or memo; 15 sets all four sides.
    prepare(run, reportXml(body, "Frame.Typ=\"15\" Frame.Width=\"2\""));
    const PreparedReport &r = run.report.prepared();
    QVERIFY(r.pageCount() >= 2);
    for (int p = 0; p < r.pageCount(); ++p) {
        // The frame comes before all other items of its page, which shifts the indexes of the
        // title's shapes by one further down.
        const PreparedItem frame = r.page(p).items().first();
        QCOMPARE(frame.kind, PreparedItem::Text);
        // The frame runs along the margins: 210 - 10 = 200 mm to the right and 297 - 10 = 287 mm
        // down, even if the rows end higher.
        const QRectF want(QPointF(mmToPx(10), mmToPx(10)), QPointF(mmToPx(200), mmToPx(287)));
        QVERIFY(qAbs(frame.rect.left() - want.left()) < 0.01 && qAbs(frame.rect.top() - want.top()) < 0.01);
        QVERIFY(qAbs(frame.rect.right() - want.right()) < 0.01 &&
                qAbs(frame.rect.bottom() - want.bottom()) < 0.01);
        QCOMPARE(r.style(frame.style).frame, 15);
        QCOMPARE(r.style(frame.style).frameWidth, 2.0);
    }
    const QVector<PreparedItem> items = r.page(0).items();
    // The shape without a Shape attribute comes out as a plain rectangle, while the named one gets
    // its own kind and a radius.
    QCOMPARE(items[1].kind, PreparedItem::RoundRect);
    QVERIFY(r.style(items[1].style).radius > 0);
    QCOMPARE(items[2].kind, PreparedItem::Rect);
    // The rounded corner leaves the paper white where a square one would be drawn.
    const QImage img = renderPageImage(r, 0, 96);
    // One pixel in from the bounding corner lies outside the arc. The point is (48.8, 38.8), so
    // pixel (49, 39) is read.
    const QPoint corner = (items[1].rect.topLeft() + QPointF(1, 1)).toPoint();
    const QPoint square = (items[2].rect.topLeft() + QPointF(0.5, 0.5)).toPoint();
    QCOMPARE(img.pixelColor(corner), QColor(Qt::white));
    QVERIFY(img.pixelColor(square).lightness() < 200);
}

void TemplateFeaturesTest::inheritedTemplateReadsItsParent() {
    QTemporaryDir dir;
    const QByteArray parent =
        reportXml(band("ReportTitle", "Baslik", 0, 40,
                       memoXml("Firma", 0, "Ana firma") + memoXml("Tarih", 20, "ana tarih")));
    {
        // The inner block closes the file at its end, so the text is fully written before the
        // report reads it.
        QFile f(dir.filePath("Ana_Sablon.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(parent);
    }
    // The child names its parent in other letter case than the file on disk and without a folder.
    // It enlarges the band, changes one memo and adds another; the memo "Tarih" is not mentioned
    // at all.
    const QByteArray child =
        "<?xml version=\"1.0\"?><inherited ParentReport=\"ana_sablon.fr3\">"
        "<inherited Name=\"Page1\"><inherited Name=\"Baslik\" Height=\"60\">"
        "<inherited Name=\"Firma\" Text=\"Şube firma\"/>"
        "<TfrxMemoView Name=\"Yeni\" Top=\"40\" Width=\"300\" Height=\"18\" Text=\"yeni satır\"/>"
        "</inherited></inherited></inherited>";
    {
        QFile f(dir.filePath("Sube.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(child);
    }
    Report report;
    QString error;
    QVERIFY2(report.loadFromFile(dir.filePath("Sube.fr3"), &error), qPrintable(error));
    QVERIFY2(report.prepare(&error), qPrintable(error));
    // The parent's untouched memo keeps its place and text, the changed one takes only the new
    // text, and the added one follows them at its own Top of 40.
    QCOMPARE(placed(report.prepared(), 0),
             QStringList({QStringLiteral("Şube firma@%1,%2").arg(kLeft).arg(kTop),
                          QStringLiteral("ana tarih@%1,%2").arg(kLeft).arg(kTop + 20),
                          QStringLiteral("yeni satır@%1,%2").arg(kLeft).arg(kTop + 40)}));

    // With the parent gone the child must fail to load rather than print the part it holds. The
    // message has to name the parent as the child writes it.
    QFile::remove(dir.filePath("Ana_Sablon.fr3"));
    Report orphan;
    QVERIFY(!orphan.loadFromFile(dir.filePath("Sube.fr3"), &error));
    QVERIFY2(error.contains("\"ana_sablon.fr3\"") && error.contains("bulunamadı"), qPrintable(error));
}

void TemplateFeaturesTest::barcodesAreDrawn_data() {
    QTest::addColumn<QString>("barType");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("twoD");
    QTest::newRow("Code 128") << "bcCode128"
                              << "KETA-123" << false;
    // Twelve digits without the check digit; the EAN-8 row likewise has seven. The prepared item
    // must still carry the data as given.
    QTest::newRow("EAN-13") << "bcCodeEAN13"
                            << "869012345678" << false;
    QTest::newRow("EAN-8") << "bcCodeEAN8"
                           << "1234567" << false;
    QTest::newRow("Code 39") << "bcCode39"
                             << "SUT42" << false;
    // The letters outside ASCII make sure that such text can be encoded too.
    QTest::newRow("QR") << "bcCodeQR"
                        << "https://örnek.test/fiş?no=7" << true;
    QTest::newRow("Data Matrix") << "bcCodeDataMatrix"
                                 << "ALIS 2024/000017" << true;
}

void TemplateFeaturesTest::barcodesAreDrawn() {
    QFETCH(QString, barType);
    QFETCH(QString, data);
    QFETCH(bool, twoD);
    MemoryDataSource ds({"KOD"}, {{data}});
    // Linear and two-dimensional symbols are different elements, but both take their data from
    // Expression.
    const QString element = twoD ? "TfrxBarcode2DView" : "TfrxBarCodeView";
    const QString body = band("MasterData", "MasterData1", 0, 120,
                              QStringLiteral("<%1 Name=\"Barkod1\" Left=\"20\" Width=\"200\" Height=\"100\" "
                                             "BarType=\"%2\" Expression=\"&lt;DS.&quot;KOD&quot;&gt;\"/>")
                                  .arg(element, barType),
                              "DataSetName=\"DS\"");
    Run run;
    run.report.setDataSource("DS", &ds);
    prepare(run, reportXml(body));
    const PreparedReport &r = run.report.prepared();
    const QVector<PreparedItem> items = r.page(0).items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].kind, PreparedItem::Barcode);
    QCOMPARE(items[0].text, data);
    // The item stands 20 px right of the margin and keeps its declared size, whatever the size of
    // the symbol within.
    QVERIFY((items[0].rect.topLeft() - QPointF(mmToPx(10) + 20, mmToPx(10))).manhattanLength() < 0.01);
    QCOMPARE(items[0].rect.size(), QSizeF(200, 100));
    QVERIFY(r.warnings().isEmpty());
    // Bars: many changes between dark and light along the middle line of the symbol.
    const QImage img = renderPageImage(r, 0, 96);
    int changes = 0;
    // The changes are added up over three scan lines. Each starts as light, so a dark first pixel
    // counts as one change.
    for (int y : {30, 45, 60}) {
        bool dark = false;
        for (int x = qRound(items[0].rect.left()); x < qRound(items[0].rect.right()); ++x) {
            const bool d = img.pixelColor(x, qRound(items[0].rect.top()) + y).lightness() < 128;
            changes += d != dark;
            dark = d;
        }
    }
    // A blank or solid area gives 3 changes at most, one for each scan line, so 20 can only come
    // from a pattern.
    QVERIFY2(changes >= 20, qPrintable(QString::number(changes)));
}

void TemplateFeaturesTest::barcodesStayVectorsInPdf() {
    MemoryDataSource ds({"KOD"}, {{"869012345678"}});
    Run run;
    run.report.setDataSource("DS", &ds);
    prepare(run,
            reportXml(band("MasterData", "MasterData1", 0, 120,
                           "<TfrxBarCodeView Name=\"B\" Width=\"200\" Height=\"100\" BarType=\"bcCodeEAN13\" "
                           "Expression=\"&lt;DS.&quot;KOD&quot;&gt;\"/>",
                           "DataSetName=\"DS\"")));
    QTemporaryDir dir;
    const QString path = dir.filePath("barkod.pdf");
    QVERIFY2(run.report.exportTo(ExportFormat::Pdf, path, &run.error), qPrintable(run.error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    // A barcode placed as a picture would leave an image object in the file, and its dictionary is
    // readable even when its data is compressed.
    QVERIFY(!pdf.contains("/Subtype /Image"));
    // An almost empty file would also contain no image, so a minimum size is required as well.
    QVERIFY(pdf.size() > 1000);
}

void TemplateFeaturesTest::barcodeRotation_data() {
    QTest::addColumn<QString>("rotation"); // null: no Rotation attribute
    QTest::addColumn<int>("quarterTurns"); // how the picture must stand
    QTest::addColumn<bool>("warned");
    // A null string stands for the missing attribute, which must behave like an explicit 0.
    QTest::newRow("absent") << QString() << 0 << false;
    QTest::newRow("0") << "0" << 0 << false;
    QTest::newRow("90") << "90" << 1 << false;
    QTest::newRow("180") << "180" << 2 << false;
    QTest::newRow("270") << "270" << 3 << false;
    // Angles are taken modulo 360: -90 is the same as 270, three quarter turns, and 450 is 90, one
    // turn.
    QTest::newRow("-90") << "-90" << 3 << false;
    QTest::newRow("450") << "450" << 1 << false;
    // An angle that is no multiple of 90 is not rounded to the nearest one: the symbol stays
    // upright and a warning is listed.
    QTest::newRow("45: upright, listed") << "45" << 0 << true;
    QTest::newRow("unreadable: upright, listed") << "dik" << 0 << true;
}

void TemplateFeaturesTest::barcodeRotation() {
    QFETCH(QString, rotation);
    QFETCH(int, quarterTurns);
    QFETCH(bool, warned);
    // An attribute the engine reads must not be called ignored on the console either.
    QTest::failOnWarning(QRegularExpression("Rotation"));
    // A square object at whole pixels, so that the turned picture covers the same pixels.
    auto render = [](const QString &rotationAttr, Run &run) {
        // isNull() tells a missing attribute from an empty one, so the first row really leaves
        // Rotation out of the XML.
        const QString attr =
            rotationAttr.isNull() ? QString() : QStringLiteral("Rotation=\"%1\"").arg(rotationAttr);
        prepare(run,
                reportXml(band("ReportTitle", "T", 0, 220,
                               QStringLiteral("<TfrxBarCodeView Name=\"DonenBarkod\" Left=\"20\" Top=\"10\" "
                                              "Width=\"200\" Height=\"200\" BarType=\"bcCode128\" "
                                              "Text=\"KETA-123\" %1/>")
                                   .arg(attr)),
                          "LeftMargin=\"0\" TopMargin=\"0\""));
    };
    // The upright symbol is drawn afresh for each row as the reference for the turned one.
    Run upright, run;
    render(QString(), upright);
    render(rotation, run);
    // A failure inside the lambda or prepare does not end this function, and without prepared
    // pages there would be nothing to index below.
    if (QTest::currentTestFailed())
        return;
    const PreparedReport &r = run.report.prepared();
    const QVector<PreparedItem> items = r.page(0).items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].kind, PreparedItem::Barcode);
    // The turn must leave the object's rectangle alone. Both grids below are cut with this same
    // rectangle.
    QCOMPARE(items[0].rect, QRectF(20, 10, 200, 200));
    // A refused angle gives exactly one warning, which names the object and quotes the value as
    // written.
    if (warned) {
        QCOMPARE(r.warnings().size(), 1);
        QCOMPARE(r.warnings()[0].object, QString("DonenBarkod"));
        QVERIFY2(r.warnings()[0].text.contains(rotation), qPrintable(r.warnings()[0].text));
        QVERIFY(!r.warnings()[0].reason.isEmpty());
    } else {
        QVERIFY2(r.warnings().isEmpty(), qPrintable(warningLines(r).join(", ")));
    }

    const DarkGrid reference = darkGrid(renderPageImage(upright.report.prepared(), 0, 96), items[0].rect);
    const DarkGrid grid = darkGrid(renderPageImage(r, 0, 96), items[0].rect);
    // Bars stand upright at 0 and 180 degrees (each column one colour), lie across at 90 and 270.
    const bool across = quarterTurns % 2 == 1;
    // For upright bars the colour changes along the rows and never along the columns; a quarter
    // turn swaps the two, so the direction flag follows across.
    const int changesAcross = changesInMiddle(grid, !across), changesAlong = changesInMiddle(grid, across);
    QVERIFY2(changesAcross >= 20 && changesAlong == 0,
             qPrintable(QStringLiteral("%1 changes across the bars, %2 along them")
                            .arg(changesAcross)
                            .arg(changesAlong)));
    // Read in the turned direction, the bars are the upright symbol's; read the opposite way they are not,
    // so a turn by 180 degrees is told from none and 90 from 270.
    const QVector<bool> code = readingLine(reference, 0);
    // Up to 6 differing pixels are allowed, since turning may move a bar's edge by a pixel.
    const int same = mismatches(readingLine(grid, quarterTurns), code);
    // Adding two quarter turns reverses the reading direction: 1 becomes 3, and 3 becomes (3 + 2)
    // % 4 = 1.
    const int opposite = mismatches(readingLine(grid, (quarterTurns + 2) % 4), code);
    QVERIFY2(same <= 6 && opposite >= 20,
             qPrintable(QStringLiteral("%1 pixels differ read as turned, %2 read the opposite way")
                            .arg(same)
                            .arg(opposite)));
}

void TemplateFeaturesTest::richTextIsFormattedOrPlain() {
    const QString rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Sayın \\b Kal\\'fdn\\b0  üretici\\par \\i ikinci\\i0  "
        "sat\\u305?r\\par}";
    // The first object holds the RTF itself, escaped for the attribute. The second holds the hex
    // digits of UTF-8 bytes that are not RTF, so it must come out as a plain text item.
    const QString body = band(
        "ReportTitle", "T", 0, 100,
        QStringLiteral("<TfrxRichView Name=\"Zengin\" Width=\"300\" Height=\"50\" RichEdit=\"%1\"/>"
                       "<TfrxRichView Name=\"Duz\" Top=\"60\" Width=\"300\" Height=\"20\" RichEdit=\"%2\"/>")
            .arg(QString(rtf).toHtmlEscaped(), QString::fromLatin1(QString("düz metin").toUtf8().toHex())));
    Run run;
    prepare(run, reportXml(body));
    const QVector<PreparedItem> items = run.report.prepared().page(0).items();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].kind, PreparedItem::RichText);
    QVERIFY2(items[0].text.contains("Sayın <b>Kalın</b> üretici"), qPrintable(items[0].text));
    QVERIFY2(items[0].text.contains("<i>ikinci</i> satır"), qPrintable(items[0].text));
    // The font table is part of the RTF header and must not leak into the text.
    QVERIFY(!items[0].text.contains("Arial"));
    QCOMPARE(items[1].kind, PreparedItem::Text);
    QCOMPARE(items[1].text, QString("düz metin"));
    // Text exports carry the rich text's words.
    const QStringList lines = textLines(run.report.prepared());
    QVERIFY2(lines.join('\n').contains("Sayın Kalın üretici"), qPrintable(lines.join('\n')));
    // The formatted text reaches the page.
    const QImage img = renderPageImage(run.report.prepared(), 0, 96);
    // Counts dark pixels in a 200 by 40 px area from the object's corner, so an item that was
    // prepared but not drawn would fail.
    int dark = 0;
    for (int x = kLeft; x < kLeft + 200; ++x)
        for (int y = kTop; y < kTop + 40; ++y)
            dark += img.pixelColor(x, y).lightness() < 128;
    QVERIFY(dark > 30);
}

void TemplateFeaturesTest::previewListsTheWarnings() {
    Report report;
    QString error;
    // One broken expression in a band and one unsupported object outside it give two warnings of
    // different kinds.
    QVERIFY(report.reportTemplate().loadFromData(
        reportXml(band("ReportTitle", "T", 0, 40, memoXml("BozukNot", 0, "[<DS.\"A\"> +]")) +
                  "<TfrxGaugeView Name=\"Gosterge1\"/>"),
        &error));
    QVERIFY2(report.prepare(&error), qPrintable(error));
    PreviewDialog dlg(report.prepared());
    // isVisible() is true only once the window that holds the panel is shown, so show() must come
    // before the check.
    dlg.show();
    auto *panel = dlg.findChild<QTreeWidget *>("warningsPanel");
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->topLevelItemCount(), 2);
    // The columns hold the object, the text and the reason, in the order in which the warnings
    // were found.
    QCOMPARE(panel->topLevelItem(0)->text(0), QString("BozukNot"));
    QCOMPARE(panel->topLevelItem(0)->text(1), QString("[<DS.\"A\"> +]"));
    QVERIFY(!panel->topLevelItem(0)->text(2).isEmpty());
    QCOMPARE(panel->topLevelItem(1)->text(0), QString("Gosterge1"));
    QCOMPARE(panel->topLevelItem(1)->text(1), QString("TfrxGaugeView"));

    // Without warnings the panel still exists, as findChild is used directly, but it must be
    // hidden even though the dialog is shown.
    Report clean;
    QVERIFY(clean.reportTemplate().loadFromData(
        reportXml(band("ReportTitle", "T", 0, 40, memoXml("A", 0, "x"))), &error));
    QVERIFY(clean.prepare(&error));
    PreviewDialog quiet(clean.prepared());
    quiet.show();
    QVERIFY(!quiet.findChild<QTreeWidget *>("warningsPanel")->isVisible());
}

// Supplies main() with the application object that the preview's widgets need.
QTEST_MAIN(TemplateFeaturesTest)
#include "tst_template_features.moc"
