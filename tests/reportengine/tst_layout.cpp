/*
 * Lays out small templates written as XML and checks what they print: band order, aggregates, page
 * breaks, growing memos, cancelling and errors. A test binds any source it needs to the report
 * inside a Run, then calls prepare(), which loads the template and runs the layout. The outcome is
 * read back from the prepared report, either as joined text or item by item. Sources and callbacks
 * must be set before prepare(), because rows and variables are read during that call.
 */
#include "TestSupport.h"

using namespace rpt;

namespace {
// Delivers its rows ten at a time, as a database cursor would.
class LazySource : public ReportDataSource {
public:
    explicit LazySource(int total) : m_total(total) {}
    QStringList fieldNames() const override { return {"NO", "TUTAR"}; }
    // Counts only the rows fetched so far, so it is 0 at first although rows exist. A reader has
    // to ask canFetchMore() before taking the count as final.
    int rowCount() const override { return m_fetched; }
    QVariant value(int row, int field) const override {
        return field == 0 ? QVariant(row + 1) : money(row + 1);
    }
    bool canFetchMore() const override { return m_fetched < m_total; }
    // The last batch may be short: with 95 rows the count goes from 90 to 95.
    void fetchMore() override {
        m_fetched = std::min(m_total, m_fetched + 10);
        ++fetches;
    }
    int fetches = 0;

private:
    int m_total;
    int m_fetched = 0;
};

struct Run {
    Report report;
    QString error;
    bool ok = false;
};

// QVERIFY2 returns from this helper only, not from the test that called it. After a load failure
// ok keeps its initial false, and the caller's own check on run.ok ends the test.
void prepare(Run &run, const QByteArray &xml) {
    QVERIFY2(run.report.reportTemplate().loadFromData(xml, &run.error), qPrintable(run.error));
    run.ok = run.report.prepare(&run.error);
}

const QString kMoney = "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0.00\"";
} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerTestDecimal(); }
    void groupsAndAggregates();
    void pageBreaksRepeatHeadersAndCountPages();
    void memoGrowsWithWrappedText();
    void lazySourceIsReadToTheEnd();
    void progressCanCancel();
    void variablesAndCurrentRows();
    void detailBandRunsPerMasterRow();
    void unboundDatasetPrintsNothing();
    void expressionErrorNamesTheObject();
};

// The rows are already sorted by MEVKI, and a new group starts where that value changes, so five
// rows make three groups. Cemile's null amount separates counting rows from counting values.
void LayoutTest::groupsAndAggregates() {
    MemoryDataSource rows({"MEVKI", "UNVANI", "TUTAR"}, {
                                                            {"Aköy", "Ali", money(10)},
                                                            {"Aköy", "Ayşe", money(20.5)},
                                                            {"Beyköy", "Bekir", money(100)},
                                                            {"Cevizli", "Cemal", money(1000)},
                                                            {"Cevizli", "Cemile", QVariant()},
                                                        });
    // The same SUM over MasterData1 gives the group's total in GroupFooter and the grand total in
    // Footer. GroupFooter has no money format, so it prints 30,5 where a formatted memo would
    // print 30,50.
    const QString xml =
        band("Header", "Header1", 0, 18, memoXml("H", 0, "BAŞLIK")) +
        band("GroupHeader", "GroupHeader1", 20, 18, memoXml("G", 0, "Mevki: [Fr_RU.\"MEVKI\"]"),
             "Condition=\"Fr_RU.&quot;MEVKI&quot;\"") +
        band("MasterData", "MasterData1", 40, 18,
             memoXml("D", 0, "[Fr_RU.\"UNVANI\"] [Fr_RU.\"TUTAR\"]", kMoney), "DataSetName=\"Fr_RU\"") +
        band("GroupFooter", "GroupFooter1", 60, 18,
             memoXml("GF", 0,
                     "[Fr_RU.\"MEVKI\"] toplam [SUM(<Fr_RU.\"TUTAR\">,MasterData1)] adet "
                     "[COUNT(MasterData1)]")) +
        band("Footer", "Footer1", 80, 18,
             memoXml("F", 0,
                     "Genel [SUM(<Fr_RU.\"TUTAR\">,MasterData1)] ort [AVG(<Fr_RU.\"TUTAR\">,MasterData1)] "
                     "en az [MIN(<Fr_RU.\"TUTAR\">,MasterData1)] en çok [MAX(<Fr_RU.\"TUTAR\">)]",
                     kMoney, 0, 600)) +
        band("ReportSummary", "ReportSummary1", 100, 18, memoXml("S", 0, "Kayıt: [COUNT(MasterData1)]"));
    Run run;
    run.report.setDataSource("fr_ru", &rows); // bound under another letter case
    prepare(run, reportXml(xml));
    QVERIFY2(run.ok, qPrintable(run.error));
    // The null amount prints as nothing and is left out of AVG: 1130.5 / 4 = 282.625, shown as
    // 282,63; dividing by five rows would give 226,10. COUNT does include that row, hence 2 for
    // Cevizli and 5 in the summary.
    QCOMPARE(run.report.prepared().allText().split('\n'),
             QStringList({"BAŞLIK", "Mevki: Aköy", "Ali 10,00", "Ayşe 20,50", "Aköy toplam 30,5 adet 2",
                          "Mevki: Beyköy", "Bekir 100,00", "Beyköy toplam 100 adet 1", "Mevki: Cevizli",
                          "Cemal 1.000,00", "Cemile ", "Cevizli toplam 1000 adet 2",
                          "Genel 1.130,50 ort 282,63 en az 10,00 en çok 1.000,00", "Kayıt: 5"}));
}

// Carries next and pageSums across the pages, so a row lost, repeated or reordered at a page break
// shows up in the numbering or the totals.
void LayoutTest::pageBreaksRepeatHeadersAndCountPages() {
    MemoryDataSource rows({"NO", "TUTAR"});
    for (int i = 1; i <= 130; ++i)
        rows.addRow({i, money(i)});
    const QString xml =
        band("PageHeader", "PageHeader1", 0, 20, memoXml("PH", 0, "SAYFA BAŞI")) +
        band("Header", "Header1", 22, 18, memoXml("H", 0, "Sıra"), "ReprintOnNewPage=\"True\"") +
        band("MasterData", "MasterData1", 44, 18, memoXml("D", 0, "Satır [Fr_RU.\"NO\"]"),
             "DataSetName=\"Fr_RU\"") +
        band("PageFooter", "PageFooter1", 70, 20,
             memoXml("PF", 0,
                     "Sayfa [Page#] / [TotalPages#] ara toplam [SUM(<Fr_RU.\"TUTAR\">,MasterData1)]"));
    Run run;
    run.report.setDataSource("Fr_RU", &rows);
    prepare(run, reportXml(xml));
    QVERIFY2(run.ok, qPrintable(run.error));
    const PreparedReport &r = run.report.prepared();
    QVERIFY(r.pageCount() >= 3);
    int next = 1;
    double pageSums = 0;
    for (int p = 0; p < r.pageCount(); ++p) {
        QStringList texts;
        double bottomOfRows = 0;
        for (const PreparedItem &it : r.page(p).items()) {
            texts << it.text;
            if (it.text.startsWith("Satır"))
                bottomOfRows = std::max(bottomOfRows, double(it.rect.bottom()));
        }
        QCOMPARE(texts.value(0), QString("SAYFA BAŞI"));
        QCOMPARE(texts.value(1), QString("Sıra"));
        for (const QString &t : texts)
            if (t.startsWith("Satır "))
                QCOMPARE(t, QStringLiteral("Satır %1").arg(next++));
        // The page total must be right on page 1 too, although later pages are laid out after it.
        const QString footer = texts.last();
        QVERIFY2(footer.startsWith(QStringLiteral("Sayfa %1 / %2 ").arg(p + 1).arg(r.pageCount())),
                 qPrintable(footer));
        pageSums += footer.section(' ', -1).remove('.').replace(',', '.').toDouble();
        // Rows stay above the page footer, which sits at the bottom margin.
        QVERIFY(bottomOfRows <= mmToPx(297) - mmToPx(10) - 20 + 0.5);
    }
    // next ends one past the last row. The subtotals add up to 130 * 131 / 2 = 8515 only if SUM
    // restarts on each page; a running total would count early rows again.
    QCOMPARE(next, 131);
    QCOMPARE(pageSums, 130.0 * 131 / 2);
}

void LayoutTest::memoGrowsWithWrappedText() {
    const QString longText = QString("Süt toplama merkezine teslim edilen ürünün bedeli ").repeated(6);
    const QString xml = band("ReportTitle", "ReportTitle1", 0, 20,
                             memoXml("Long", 0, longText, "StretchMode=\"smActualHeight\"", 0, 200)) +
                        band("ReportSummary", "ReportSummary1", 30, 18, memoXml("After", 0, "SONRA"));
    Run run;
    prepare(run, reportXml(xml));
    QVERIFY2(run.ok, qPrintable(run.error));
    const QVector<PreparedItem> items = run.report.prepared().page(0).items();
    QCOMPARE(items.size(), 2);
    QVERIFY(items[0].text.count('\n') >= 5);
    QVERIFY(items[0].rect.height() > 80);
    for (const QString &line : items[0].text.split('\n'))
        QVERIFY(!line.isEmpty());
    // Wrapping may drop a space at a line break but must not lose, split or reorder words.
    // simplified() evens out the spacing on both sides.
    QCOMPARE(items[0].text.split('\n').join(' ').simplified(), longText.simplified());
    QVERIFY(items[1].rect.top() >= items[0].rect.bottom() - 0.5);
}

void LayoutTest::lazySourceIsReadToTheEnd() {
    LazySource src(95);
    const QString xml =
        band("MasterData", "MasterData1", 0, 18, memoXml("D", 0, "[Fr_RU.\"NO\"]"), "DataSetName=\"Fr_RU\"") +
        band("ReportSummary", "S", 20, 18, memoXml("S", 0, "[SUM(<Fr_RU.\"TUTAR\">,MasterData1)]"));
    Run run;
    run.report.setDataSource("Fr_RU", &src);
    prepare(run, reportXml(xml));
    QVERIFY2(run.ok, qPrintable(run.error));
    const QStringList lines = run.report.prepared().allText().split('\n');
    // 95 row lines and the summary make 96, and the sum is 95 * 96 / 2 = 4560. Ten fetches, nine
    // of 10 rows and one of 5, show that nothing was fetched after the last row.
    QCOMPARE(lines.size(), 96);
    QCOMPARE(lines[94], QString("95"));
    QCOMPARE(lines[95], QString("4560"));
    QCOMPARE(src.fetches, 10);
}

void LayoutTest::progressCanCancel() {
    MemoryDataSource rows({"NO"});
    for (int i = 0; i < 2000; ++i)
        rows.addRow({i});
    Run run;
    run.report.setDataSource("Fr_RU", &rows);
    int calls = 0, lastExpected = 0;
    // Returning false stops the layout, here once 1000 rows are done.
    run.report.setProgressCallback([&](int done, int expected, int) {
        ++calls;
        lastExpected = expected;
        return done < 1000;
    });
    prepare(run, reportXml(band("MasterData", "M", 0, 18, memoXml("D", 0, "[Fr_RU.\"NO\"]"),
                                "DataSetName=\"Fr_RU\"")));
    // Cancelling makes prepare() fail with a message and leaves no pages, so a partial report is
    // not kept.
    QVERIFY(!run.ok);
    QVERIFY(run.error.contains("iptal"));
    QVERIFY(calls >= 3);
    QCOMPARE(lastExpected, 2000);
    QCOMPARE(run.report.prepared().pageCount(), 0);
}

void LayoutTest::variablesAndCurrentRows() {
    // The trailing 1 makes the second row current, counting from zero. The title band names no
    // dataset, so its field reads that row.
    MemoryDataSource firma({"UNVANI"}, {{"Birinci"}, {"Keta Süt"}}, 1);
    const QString xml = band("ReportTitle", "ReportTitle1", 0, 60,
                             memoXml("A", 0, "[Fr_Firma.\"UNVANI\"]") +
                                 memoXml("B", 20, "[TAHSILAT_YAZIYLA]") + memoXml("C", 40, "<[Bilinmeyen]>"));
    Run run;
    run.report.setDataSource("Fr_Firma", &firma);
    QStringList asked;
    run.report.setVariableCallback([&](const QString &name, QVariant &value) {
        asked << name;
        if (name.compare("Tahsilat_Yaziyla", Qt::CaseInsensitive) != 0)
            return false;
        value = QString("YÜZ.TL / .Kr ");
        return true;
    });
    // Has to come before prepare(); Qt Test also fails the test if the expected warning never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Bilinmeyen"));
    prepare(run, reportXml(xml));
    QVERIFY2(run.ok, qPrintable(run.error));
    QCOMPARE(run.report.prepared().allText().split('\n'), QStringList({"Keta Süt", "YÜZ.TL / .Kr ", "<>"}));
    // The callback is asked once for each of the two variables and not for the dataset field.
    QCOMPARE(asked, QStringList({"TAHSILAT_YAZIYLA", "Bilinmeyen"}));
}

// Nothing links the two sources, so the detail rows start again from the first for both masters. A
// detail memo can also read the current master row.
void LayoutTest::detailBandRunsPerMasterRow() {
    MemoryDataSource masters({"AD"}, {{"A"}, {"B"}});
    MemoryDataSource details({"KALEM"}, {{"x"}, {"y"}});
    const QString xml =
        band("MasterData", "MasterData1", 0, 18, memoXml("M", 0, "[Fr_R.\"AD\"]"), "DataSetName=\"Fr_R\"") +
        band("DetailData", "DetailData1", 20, 18, memoXml("D", 0, "- [Fr_R1.\"KALEM\"] [Fr_R.\"AD\"]"),
             "DataSetName=\"Fr_R1\"") +
        band("Footer", "Footer1", 40, 18, memoXml("F", 0, "kalem [COUNT(DetailData1)]"));
    Run run;
    run.report.setDataSource("Fr_R", &masters);
    run.report.setDataSource("Fr_R1", &details);
    prepare(run, reportXml(xml));
    QVERIFY2(run.ok, qPrintable(run.error));
    // The footer closes the detail run of one master, and COUNT restarts with it: 2 both times,
    // not 4 at the end.
    QCOMPARE(run.report.prepared().allText().split('\n'),
             QStringList({"A", "- x A", "- y A", "kalem 2", "B", "- x B", "- y B", "kalem 2"}));
}

// With no source bound, a field prints as empty text and a band naming the dataset prints no rows,
// yet prepare() succeeds. Band N names no dataset and repeats by its RowCount instead.
void LayoutTest::unboundDatasetPrintsNothing() {
    const QString xml =
        band("ReportTitle", "T", 0, 18, memoXml("A", 0, "Firma: [Fr_Firma.\"UNVANI\"]")) +
        band("MasterData", "M", 20, 18, memoXml("D", 0, "[Fr_RU.\"X\"]"), "DataSetName=\"Fr_RU\"") +
        band("MasterData", "N", 40, 18, memoXml("E", 0, "satır [Line#]"), "RowCount=\"2\"");
    Run run;
    prepare(run, reportXml(xml));
    QVERIFY2(run.ok, qPrintable(run.error));
    QCOMPARE(run.report.prepared().allText().split('\n'), QStringList({"Firma: ", "satır 1", "satır 2"}));
}

void LayoutTest::expressionErrorNamesTheObject() {
    Run run;
    prepare(run, reportXml(band("ReportTitle", "T", 0, 18, memoXml("BozukNot", 0, "[1 + ]"))));
    // The rest of the report prints; the object shows what it holds and the warning names it.
    QVERIFY2(run.ok, qPrintable(run.error));
    QCOMPARE(run.report.prepared().allText(), QString("[1 + ]"));
    // Checked before indexing: on a mismatch QCOMPARE returns, so [0] is not reached on an empty
    // list.
    QCOMPARE(run.report.prepared().warnings().size(), 1);
    QCOMPARE(run.report.prepared().warnings()[0].object, QString("BozukNot"));
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
