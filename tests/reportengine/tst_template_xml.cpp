/*
 * Checks that a report template survives the way from XML text to a node tree and back, and that
 * text attributes of a node turn into numbers, fonts, frame sides and colours. The parsing tests
 * hand bytes straight to ReportTemplate, while the file tests go through Report, which also
 * remembers the file name and can render the tree. Input that cannot be loaded must still leave a
 * usable empty report with one page. Tests with a _data partner run once per row of it, and each
 * test builds its own objects, so they can run in any order.
 */
#include "TestSupport.h"
#include "reportengine/Styles.h"
#include "reportengine/TemplateModel.h"

#include <QTemporaryDir>

using namespace rpt;

class TemplateXmlTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsUnknownElementsAndAttributes();
    void damagedFilesGiveErrors_data();
    void damagedFilesGiveErrors();
    void missingFileLeavesEmptyReport();
    void numbersWithCommaOrDot_data();
    void numbersWithCommaOrDot();
    void fontHeightWhenSizeAbsent();
    void frameTypAndColours_data();
    void frameTypAndColours();
    void saveWritesBackAndLoadsAgain();
};

void TemplateXmlTest::roundTripKeepsUnknownElementsAndAttributes() {
    // The line break in Text is written as character references because XML turns a literal one
    // inside an attribute into a space. The writer has to emit references as well, or the second
    // load would lose the CR LF checked further down.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9" ScriptLanguage="PascalScript">
  <Datasets><item DataSet="Fr_RU" DataSetName="Fr_RU"/></Datasets>
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" MirrorMargins="True">
    <TfrxMasterData Name="MasterData1" Top="20" Height="18,5" DataSetName="Fr_RU" Columns="2">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="100" Height="18" Text="[Fr_RU.&quot;UNVANI&quot;]&#13;&#10;ikinci satır" Highlight.Font.Color="255"/>
      <TfrxBarCodeView Name="BarCode1" Left="120" Top="0" Width="80" Height="18" BarType="bcCode128" Expression="&lt;Fr_RU.&quot;ID&quot;&gt;"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)";
    ReportTemplate t;
    QString error;
    QVERIFY2(t.loadFromData(xml, &error), qPrintable(error));
    // A copy of the first tree, to be compared with the tree of the second load. Comparing trees
    // rather than text leaves the layout of the written XML open.
    const TemplateNode before = t.root();

    ReportTemplate again;
    QVERIFY2(again.loadFromData(t.toXml(), &error), qPrintable(error));
    QVERIFY(again.root() == before);

    // pages() passes over the TfrxDataPage that stands first in the XML, so index 0 is the
    // TfrxReportPage.
    const TemplateNode &page = *again.pages().at(0);
    QCOMPARE(page.attr("MirrorMargins"), QString("True"));
    const TemplateNode &band = page.children.at(0);
    QCOMPARE(band.attr("Columns"), QString("2"));
    QCOMPARE(band.children.at(1).type, QString("TfrxBarCodeView"));
    QCOMPARE(band.children.at(1).attr("Expression"), QString("<Fr_RU.\"ID\">"));
    QCOMPARE(band.children.at(0).attr("Text"), QString("[Fr_RU.\"UNVANI\"]\r\nikinci satır"));
    // The element before the pages is kept as an ordinary child of the root, in its original
    // place.
    QCOMPARE(again.root().children.at(0).type, QString("Datasets"));

    // Rendering prints the memo and the barcode with its data.
    MemoryDataSource rows({"UNVANI", "ID"}, {{QString("Ayşe Çiftçi"), 1}});
    // rows is declared before the report that gets its address, so it is destroyed after it.
    Report r;
    r.reportTemplate() = again;
    r.setDataSource("Fr_RU", &rows);
    QVERIFY2(r.prepare(&error), qPrintable(error));
    // The CR LF of the template comes out as a single line feed in the prepared text.
    QVERIFY(r.prepared().allText().contains("Ayşe Çiftçi\nikinci satır"));
    // One data row gives one memo and one barcode; the band adds no item of its own.
    QCOMPARE(r.prepared().page(0).items().size(), 2);
    QCOMPARE(r.prepared().page(0).items().at(1).kind, PreparedItem::Barcode);
    QCOMPARE(r.prepared().page(0).items().at(1).text, QString("1"));
}

void TemplateXmlTest::damagedFilesGiveErrors_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("empty") << QByteArray() << "boş";
    QTest::newRow("not xml") << QByteArray("PK\x03\x04\x00\x00 binary junk") << "okunamadı";
    QTest::newRow("foreign root") << QByteArray("<html><body/></html>") << "kök öğe";
    QTest::newRow("truncated") << QByteArray("<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMemoView Text=\"a")
                               << "okunamadı";
    QTest::newRow("unclosed") << QByteArray("<TfrxReport><TfrxReportPage>") << "okunamadı";
    QTest::newRow("two roots") << QByteArray("<TfrxReport/><TfrxReport/>") << "";
    QByteArray deep = "<TfrxReport>";
    // The 200 elements are never closed. The depth error therefore has to be raised while reading,
    // before the missing end tags can fail the load the way they do in "unclosed".
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    QTest::newRow("too deep") << deep << "derin";
}

void TemplateXmlTest::damagedFilesGiveErrors() {
    QFETCH(QByteArray, data);
    QFETCH(QString, errorPart);
    ReportTemplate t;
    QString error;
    QVERIFY(!t.loadFromData(data, &error));
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    // A failed load leaves the empty report, ready to design.
    QCOMPARE(int(t.pages().size()), 1);
    QVERIFY(t.pages()[0]->children.empty());
}

void TemplateXmlTest::missingFileLeavesEmptyReport() {
    Report r;
    // Marks the old content, so that a failed load which kept it would be noticed.
    r.reportTemplate().root().setAttr("Stale", "1");
    QString error;
    QVERIFY(!r.loadFromFile("/nonexistent/Rapor/Alis_Fisi.fr3", &error));
    QVERIFY(r.fileName().isEmpty());
    QVERIFY(!r.reportTemplate().root().hasAttr("Stale"));
    QVERIFY(r.prepare(&error));
    QCOMPARE(r.prepared().pageCount(), 1);
    QCOMPARE(r.prepared().page(0).itemCount(), 0);
}

void TemplateXmlTest::numbersWithCommaOrDot_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("dot") << "18.5" << 18.5;
    QTest::newRow("comma") << "18,5" << 18.5;
    QTest::newRow("blank around") << " 7 " << 7.0;
    QTest::newRow("negative comma") << "-0,25" << -0.25;
    // 99 is the fallback that the test hands to number(), so text that is no number must give it
    // back.
    QTest::newRow("garbage") << "abc" << 99.0;
    // Beyond the range of a double, where conversion ends in infinity; that counts as unreadable
    // and gives the fallback too.
    QTest::newRow("infinite") << "1e999" << 99.0;
}

void TemplateXmlTest::numbersWithCommaOrDot() {
    QFETCH(QString, text);
    QFETCH(double, value);
    TemplateNode n("TfrxMemoView");
    n.setAttr("Height", text);
    QCOMPARE(n.number("Height", 99), value);
}

void TemplateXmlTest::fontHeightWhenSizeAbsent() {
    TemplateNode n("TfrxMemoView");
    n.setAttr("Font.Height", "-16");
    // The height is in pixels and its minus sign is dropped: 16 * 72 / 96 = 12 points.
    QCOMPARE(readItemStyle(n).fontSize, 12.0);
    n.setAttr("Font.Size", "9");
    // Font.Height is still set here, so this also shows that Font.Size wins when both are present.
    QCOMPARE(readItemStyle(n).fontSize, 9.0);
    QCOMPARE(readItemStyle(TemplateNode("TfrxMemoView")).fontSize, 10.0);
    QCOMPARE(readItemStyle(TemplateNode("TfrxMemoView")).fontFamily, QString("Arial"));
}

void TemplateXmlTest::frameTypAndColours_data() {
    QTest::addColumn<QString>("frameTyp");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("rgb");
    QTest::newRow("all sides, red") << "15" << 15 << "255"
                                    << "#ff0000";
    // The sides are bits: left 1 and bottom 8 make 9. Colour numbers keep red in the lowest byte,
    // so 16711680, which is 255 * 65536, is pure blue.
    QTest::newRow("left+bottom, blue") << "9" << 9 << "16711680"
                                       << "#0000ff";
    // Names in brackets add up to the same bits, top 4 and bottom 8 making 12.
    QTest::newRow("set notation, green") << "[ftTop,ftBottom]" << 12 << "clGreen"
                                         << "#008000";
    QTest::newRow("none, white") << "" << 0 << "clWhite"
                                 << "#ffffff";
}

void TemplateXmlTest::frameTypAndColours() {
    QFETCH(QString, frameTyp);
    QFETCH(int, mask);
    QFETCH(QString, color);
    QFETCH(QString, rgb);
    TemplateNode n("TfrxMemoView");
    n.setAttr("Frame.Typ", frameTyp);
    n.setAttr("Color", color);
    const ItemStyle s = readItemStyle(n);
    QCOMPARE(s.frame, mask);
    // QColor built from a QRgb ignores alpha, so only the three colour parts are compared here.
    QCOMPARE(QColor(s.fillColor).name(), rgb);
    // Writing the colour as an attribute and reading it again must give the same value, alpha
    // included.
    QCOMPARE(parseColor(colorToAttr(s.fillColor), 0), s.fillColor);
    QCOMPARE(qAlpha(parseColor("536870911", qRgb(1, 2, 3))), 0); // clNone: no fill
}

void TemplateXmlTest::saveWritesBackAndLoadsAgain() {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.fr3");
    Report r;
    // A new report already has one page, so index 0 exists without loading anything.
    r.reportTemplate().pages()[0]->children.push_back(TemplateNode("TfrxReportTitle"));
    r.reportTemplate().pages()[0]->children.back().setAttr("Name", "ReportTitle1");
    QString error;
    QVERIFY2(r.saveToFile(path, &error), qPrintable(error));
    QCOMPARE(r.fileName(), path);
    // Saving over an existing file replaces it.
    QVERIFY(r.saveToFile(path, &error));
    Report back;
    QVERIFY2(back.loadFromFile(path, &error), qPrintable(error));
    QCOMPARE(back.fileName(), path);
    QVERIFY(back.reportTemplate().root() == r.reportTemplate().root());
    // Defaults stay out of the file.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    QVERIFY(!data.contains("PaperWidth"));
    QVERIFY(!data.contains("LeftMargin"));
}

QTEST_MAIN(TemplateXmlTest)
#include "tst_template_xml.moc"
