/*
 * Drives the preview and designer dialogs with key presses, mouse clicks and edits, and checks
 * pages, exports, undo and saved templates. initTestCase() fills the rows and prepares the report
 * that later tests share, so it has to succeed first. Background layout is brought to its end by
 * processing events; tests fix its slice size to catch it unfinished. Modal previews are closed by
 * a zero timer queued before showPreview() blocks. The folder of the last export carries over from
 * one dialog to the next, so the order of the tests matters.
 */
#include "TestSupport.h"
#include "reportengine/BackgroundLayout.h"
#include "reportengine/DesignerDialog.h"
#include "reportengine/PreviewDialog.h"
#include "reportengine/PropertyPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace rpt;

namespace {

// Counts reads, to tell whether anything still reads the rows after the preview is gone.
class CountingSource : public MemoryDataSource {
public:
    using MemoryDataSource::MemoryDataSource;
    // Counts the read, then forwards to the stored rows. The method is const, which is why the
    // counter is mutable.
    QVariant value(int row, int field) const override {
        ++reads;
        return MemoryDataSource::value(row, field);
    }
    mutable int reads = 0;
};

// A list of rows with the page number and the page total in the page footer.
QByteArray numberedListXml() {
    // The 60 px rows spread the list over many pages, so the first page can be looked at long
    // before the last exists. Page number and total stand in both header and footer, so a late
    // total has to reach both places.
    return reportXml(
        "<TfrxPageHeader Name=\"PH\" Top=\"0\" Height=\"20\">" +
        memoXml("Head", 0, "Sayfa [Page#] / [TotalPages#]") +
        "</TfrxPageHeader>"
        "<TfrxMasterData Name=\"MasterData1\" Top=\"40\" Height=\"60\" DataSetName=\"Fr_RU\">" +
        memoXml("Memo1", 0, "[Fr_RU.\"NO\"] [Fr_RU.\"UNVANI\"]") +
        "</TfrxMasterData>"
        "<TfrxPageFooter Name=\"PF\" Top=\"400\" Height=\"20\">" +
        memoXml("Foot", 0, "Sayfa [Page#] / [TotalPages#] toplam [SUM(<Fr_RU.\"NO\">,MasterData1)]") +
        "</TfrxPageFooter>");
}

// The layout needs the event loop to advance, and the same loop lets an open preview follow its
// progress.
void finishLayout(BackgroundLayout &layout) {
    while (!layout.isFinished())
        QCoreApplication::processEvents();
}

// Slices of a fixed size for one test, whatever the machine's speed.
struct FixedSlices {
    // The slice size is a static setting shared by all layouts, so it has to be set before the
    // layout under test starts.
    explicit FixedSlices(int rows) { BackgroundLayout::setFixedSliceRows(rows); }
    // Zero turns the fixed size off. Doing this in the destructor also covers the early return of
    // a failed QVERIFY, so the setting does not leak into the next test. An enclosing FixedSlices
    // would lose its size here, so don't nest them.
    ~FixedSlices() { BackgroundLayout::setFixedSliceRows(0); }
};

} // namespace

class PreviewDesignerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void previewNavigatesAndZooms();
    void previewExportsWithoutAsking();
    void reportShowsPreviewModally();
    void previewShowsFirstPageBeforeLayoutEnds_data();
    void previewShowsFirstPageBeforeLayoutEnds();
    void closingPreviewMidLayoutStopsIt();
    void suggestedExportName_data();
    void suggestedExportName();
    void exportTellsWhereItSaved();
    void designerEditsUndoesAndSaves();
    void designerMouseAndDrop();
    void designerOnMissingTemplateStartsEmpty();

private:
    QTemporaryDir m_dir;
    // Declared before m_report, which is given a pointer to it, so the rows are destroyed after
    // the report.
    MemoryDataSource m_rows{{"NO", "UNVANI"}};
    Report m_report;
};

// The home folder check must stay ahead of any export, because a successful export changes the
// folder offered by later dialogs as well.
void PreviewDesignerTest::initTestCase() {
    // Until something is exported, exports are offered in the home folder.
    QCOMPARE(
        QFileInfo(PreviewDialog(m_report.prepared()).suggestedExportPath(ExportFormat::Pdf)).absolutePath(),
        QDir::home().absolutePath());
    for (int i = 1; i <= 150; ++i)
        m_rows.addRow({i, QStringLiteral("Üretici %1").arg(i)});
    m_report.reportTemplate().loadFromData(
        reportXml("<TfrxMasterData Name=\"MasterData1\" Top=\"0\" Height=\"18\" DataSetName=\"Fr_RU\">" +
                  memoXml("Memo1", 0, "[Fr_RU.\"NO\"] [Fr_RU.\"UNVANI\"]") + "</TfrxMasterData>"));
    m_report.setDataSource("Fr_RU", &m_rows);
    QString error;
    QVERIFY2(m_report.prepare(&error), qPrintable(error));
    // Navigation needs several pages, so that the second page is not also the last one.
    QVERIFY(m_report.prepared().pageCount() >= 3);
}

// currentPage() counts from 0 while the page box counts from 1: typing 2 into the box gives page
// 1, and on the last page the box equals pageCount().
void PreviewDesignerTest::previewNavigatesAndZooms() {
    PreviewDialog dlg(m_report.prepared());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("Önizleme"));
    QCOMPARE(dlg.currentPage(), 0);
    QTest::keyClick(&dlg, Qt::Key_PageDown);
    QCOMPARE(dlg.currentPage(), 1);
    dlg.lastPage();
    QCOMPARE(dlg.currentPage(), dlg.pageCount() - 1);
    dlg.nextPage(); // stays on the last page
    QCOMPARE(dlg.currentPage(), dlg.pageCount() - 1);
    auto *pageBox = dlg.findChild<QSpinBox *>("pageBox");
    QCOMPARE(pageBox->value(), dlg.pageCount());
    pageBox->setValue(2);
    QCOMPARE(dlg.currentPage(), 1);
    dlg.firstPage();
    QCOMPARE(pageBox->value(), 1);

    QCOMPARE(dlg.zoom(), 1.0);
    // One step is 0.25 here: 1.0 goes up to 1.25, then two steps down end at 0.75.
    dlg.zoomIn();
    QCOMPARE(dlg.zoom(), 1.25);
    dlg.zoomOut();
    dlg.zoomOut();
    QCOMPARE(dlg.zoom(), 0.75);
    auto *zoomBox = dlg.findChild<QComboBox *>("zoomBox");
    // Qt emits activated only when the user picks an entry, so after setting the text in code the
    // signal has to be sent by hand for the dialog to react.
    zoomBox->setCurrentText("Tam Sayfa");
    emit zoomBox->activated(zoomBox->currentIndex());
    QVERIFY(dlg.zoom() < 0.75);
    QVERIFY(!dlg.findChild<QAction *>("printAction")->text().isEmpty());
    // Clicks the button the tool bar made for the action instead of triggering the action, so the
    // path from button to closing is covered too.
    QTest::mouseClick(dlg.findChild<QToolBar *>()->widgetForAction(dlg.findChild<QAction *>("closeAction")),
                      Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
}

void PreviewDesignerTest::previewExportsWithoutAsking() {
    PreviewDialog dlg(m_report.prepared());
    const QString path = m_dir.filePath("p.pdf");
    // An older file already stands at the path. Finding %PDF- in the first five bytes shows that
    // it was replaced, not appended to.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski");
    old.close();
    QVERIFY(dlg.exportToFile(ExportFormat::Pdf, path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
}

void PreviewDesignerTest::reportShowsPreviewModally() {
    // The preview blocks until closed; close it from inside its own event loop.
    bool sawPreview = false;
    // The timer can fire only once an event loop runs, which is the one inside showPreview(). The
    // result is checked after that call returns, since a failed QVERIFY in the lambda would leave
    // before accept() and keep the preview open.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewDialog *>(w); p && p->isVisible()) {
                sawPreview = p->isModal() && p->pageCount() == m_report.prepared().pageCount();
                p->accept();
            }
    });
    m_report.showPreview();
    QVERIFY(sawPreview);
}

void PreviewDesignerTest::previewShowsFirstPageBeforeLayoutEnds_data() {
    QTest::addColumn<bool>("withTotal");
    QTest::newRow("page total") << true;
    QTest::newRow("one pass") << false;
}

// The preview opens on the first page while the rest is laid out; the finished report is the one a
// plain prepare gives, and it cannot be printed or exported before then.
void PreviewDesignerTest::previewShowsFirstPageBeforeLayoutEnds() {
    QFETCH(bool, withTotal);
    // The reference: the same template and rows laid out in one blocking call, to compare page
    // count, text and exported bytes with.
    Report sync;
    QByteArray xml = numberedListXml();
    // Removes the total from header and footer alike, so page 1 starts with Sayfa 1 instead of
    // Sayfa 1 / …
    if (!withTotal)
        xml.replace(" / [TotalPages#]", "");
    sync.reportTemplate().loadFromData(xml);
    sync.setDataSource("Fr_RU", &m_rows);
    QVERIFY(sync.prepare());
    const int total = sync.prepared().pageCount();
    QVERIFY(total >= 5);

    Report async;
    async.reportTemplate().loadFromData(xml);
    async.setDataSource("Fr_RU", &m_rows);
    // Declared before the layout that fills it, and the layout before the dialog that shows it.
    // Destruction runs the other way round, so neither outlives what it refers to.
    PreparedReport out;
    // Three rows at a time cut 150 rows into about 50 slices, which keeps the layout unfinished
    // while the window appears and the checks below run.
    FixedSlices slices(3);
    BackgroundLayout layout(async.reportTemplate(), {{"fr_ru", &m_rows}}, {}, {}, out);
    QString error;
    QVERIFY2(layout.start(&error), qPrintable(error));
    QVERIFY(!layout.isFinished());

    PreviewDialog dlg(layout);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(!dlg.isComplete());
    // The page count grows during the layout: at least one page is ready, but fewer than the
    // reference has.
    QVERIFY(dlg.pageCount() >= 1 && dlg.pageCount() < total);
    QCOMPARE(dlg.pageTotalText(), QString("/ …"));
    QVERIFY2(dlg.statusText().startsWith("Rapor hazırlanıyor… "), qPrintable(dlg.statusText()));
    const QRegularExpression first(withTotal ? "^Sayfa 1 / …\n1 Üretici 1\n" : "^Sayfa 1\n1 Üretici 1\n");
    // Page 1 must already hold its real rows. Where the total is printed, … stands in for it until
    // the number is known.
    const PreparedReport *shown = layout.reportForPage(0);
    QVERIFY(shown);
    QVERIFY2(first.match(textLines(*shown).join('\n')).hasMatch(), qPrintable(textLines(*shown).join('\n')));
    QVERIFY(!dlg.findChild<QAction *>("printAction")->isEnabled());
    QVERIFY(!dlg.findChild<QToolButton *>("exportButton")->isEnabled());
    const QString early = m_dir.filePath("early.txt");
    // The refusal must also leave no file behind, not even an empty one.
    QVERIFY(!dlg.exportToFile(ExportFormat::Text, early));
    QVERIFY(!QFile::exists(early));

    // Pages that are ready can be looked at while the rest follows.
    QTest::keyClick(&dlg, Qt::Key_PageDown);
    // How many pages are ready at this moment is not fixed. With one page PageDown stays at index
    // 0, with two or more it reaches 1.
    QCOMPARE(dlg.currentPage(), std::min(1, dlg.pageCount() - 1));
    finishLayout(layout);
    QVERIFY(dlg.isComplete());
    QCOMPARE(dlg.pageCount(), total);
    QCOMPARE(dlg.pageTotalText(), QString("/ %1").arg(total));
    QCOMPARE(dlg.statusText(), QString());
    QVERIFY(dlg.findChild<QAction *>("printAction")->isEnabled());
    QVERIFY(dlg.findChild<QToolButton *>("exportButton")->isEnabled());
    // Once finished, page 0 is served from out itself, and its text equals the reference, so
    // slicing has not changed the result.
    QCOMPARE(layout.reportForPage(0), &out);
    QCOMPARE(textLines(out), textLines(sync.prepared()));
    // arg() fills both %1 marks, so a report of 9 pages is searched for Sayfa 9 / 9.
    if (withTotal)
        QVERIFY(reportToText(out).contains(QString("Sayfa %1 / %1").arg(total)));

    const QString late = m_dir.filePath("late.txt"), direct = m_dir.filePath("direct.txt");
    // The preview and the report must write the same bytes for the same pages.
    QVERIFY(dlg.exportToFile(ExportFormat::Text, late));
    QVERIFY(sync.exportTo(ExportFormat::Text, direct));
    QFile a(late), b(direct);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
    // The successful export left its message open without blocking, so the test closes it.
    dlg.findChild<QMessageBox *>("exportMessage")->close();
}

// Closing the preview while the report is being laid out stops the layout: nothing reads the rows
// afterwards, and the engine is left without a half-made report.
void PreviewDesignerTest::closingPreviewMidLayoutStopsIt() {
    CountingSource rows({"NO", "UNVANI"});
    for (int i = 1; i <= 400; ++i)
        rows.addRow({i, QStringLiteral("Üretici %1").arg(i)});
    Report report;
    report.reportTemplate().loadFromData(numberedListXml());
    report.setDataSource("Fr_RU", &rows);
    report.setExportName("Üretici Listesi");
    // Two rows at a time out of 400 leave the layout far from done when the timer fires.
    FixedSlices slices(2);
    QString shownTotal, suggested;
    bool sawPreview = false;
    // The values are copied out while the dialog exists and compared after showPreview() returns;
    // a failed check in here would skip the click that closes the preview.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewDialog *>(w); p && p->isVisible()) {
                sawPreview = p->isModal() && !p->isComplete() && p->pageCount() >= 1;
                shownTotal = p->pageTotalText();
                suggested = QFileInfo(p->suggestedExportPath(ExportFormat::Excel)).fileName();
                QTest::mouseClick(
                    p->findChild<QToolBar *>()->widgetForAction(p->findChild<QAction *>("closeAction")),
                    Qt::LeftButton);
            }
    });
    report.showPreview();
    QVERIFY(sawPreview);
    QCOMPARE(shownTotal, QString("/ …"));
    // The name set on the report reaches the preview, and the Excel format is saved with the
    // suffix xml.
    QCOMPARE(suggested, QString("Üretici Listesi.xml"));
    QCOMPARE(report.prepared().pageCount(), 0);
    // Taken once showPreview() has returned. A slice still queued would run during the wait below
    // and raise the count.
    const int reads = rows.reads;
    QTest::qWait(20);
    QCoreApplication::processEvents();
    QCOMPARE(rows.reads, reads);

    // The next preview starts afresh and runs to the end.
    BackgroundLayout::setFixedSliceRows(0);
    // This time the lambda processes events itself until all pages are ready and only then
    // accepts, so the report keeps a full result that ends with row 400.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewDialog *>(w); p && p->isVisible()) {
                while (!p->isComplete())
                    QCoreApplication::processEvents();
                p->accept();
            }
    });
    report.showPreview();
    QVERIFY(report.prepared().pageCount() > 5);
    QVERIFY(report.prepared().allText().contains("400 Üretici 400"));
}

// An empty name or one of spaces falls back to Rapor. Characters not allowed in file names, and
// control characters, become one underscore each without merging, so a question mark followed by a
// quote gives two.
void PreviewDesignerTest::suggestedExportName_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("none") << QString() << int(ExportFormat::Pdf) << "Rapor.pdf";
    QTest::newRow("blank") << "   " << int(ExportFormat::Csv) << "Rapor.csv";
    QTest::newRow("turkish") << "Süt Alım Listesi" << int(ExportFormat::Excel) << "Süt Alım Listesi.xml";
    QTest::newRow("not allowed") << "Ekstre 01/02/2024: \"A*B?\" <x>|y\\z" << int(ExportFormat::Html)
                                 << "Ekstre 01_02_2024_ _A_B__ _x__y_z.html";
    QTest::newRow("control") << QString("a\tb") << int(ExportFormat::Text) << "a_b.txt";
}

void PreviewDesignerTest::suggestedExportName() {
    QFETCH(QString, base);
    QFETCH(int, format);
    QFETCH(QString, fileName);
    PreviewDialog dlg(m_report.prepared());
    // Before a name is set the dialog offers Rapor with the suffix of the format, the same
    // fallback an empty name gets.
    QCOMPARE(QFileInfo(dlg.suggestedExportPath(ExportFormat(format))).fileName(),
             QString("Rapor.") + exportSuffix(ExportFormat(format)));
    dlg.setExportName(base);
    QCOMPARE(QFileInfo(dlg.suggestedExportPath(ExportFormat(format))).fileName(), fileName);
}

// A finished export says where the file went, without blocking; the next export is offered in the same
// folder. A failure shows why.
void PreviewDesignerTest::exportTellsWhereItSaved() {
    QVERIFY(QDir(m_dir.path()).mkpath("cikti"));
    const QString path = m_dir.filePath("cikti/liste.csv");
    PreviewDialog dlg(m_report.prepared());
    dlg.setExportName("Liste");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.exportToFile(ExportFormat::Csv, path));
    auto *box = dlg.findChild<QMessageBox *>("exportMessage");
    QVERIFY(box);
    // The message opens without blocking and may appear only after events have run. QTRY_VERIFY
    // keeps processing them until it is visible or the time is up.
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), "Rapor kaydedildi:\n" + QDir::toNativeSeparators(path));
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(dlg.statusText(), "Rapor kaydedildi: " + QDir::toNativeSeparators(path));
    box->close();
    // The folder follows the last successful export while the name stays with the dialog: this one
    // offers Liste, and a new dialog offers Rapor in the same folder.
    QCOMPARE(dlg.suggestedExportPath(ExportFormat::Pdf), m_dir.filePath("cikti/Liste.pdf"));
    PreviewDialog other(m_report.prepared());
    QCOMPARE(other.suggestedExportPath(ExportFormat::Text), m_dir.filePath("cikti/Rapor.txt"));

    // The folders yok/klasor do not exist, so the file cannot be opened for writing.
    const QString bad = m_dir.filePath("yok/klasor/liste.txt");
    QVERIFY(!dlg.exportToFile(ExportFormat::Text, bad));
    QTRY_VERIFY(dlg.findChild<QMessageBox *>("exportMessage"));
    // Looked up again, since this is the message of the second export and the earlier pointer
    // belongs to the first.
    box = dlg.findChild<QMessageBox *>("exportMessage");
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QVERIFY2(box->text().startsWith("Dosya yazılamadı: " + bad), qPrintable(box->text()));
    // A failed export must not move the offered folder to the one that could not be written.
    QCOMPARE(dlg.suggestedExportPath(ExportFormat::Pdf), m_dir.filePath("cikti/Liste.pdf"));
    box->close();
}

void PreviewDesignerTest::designerEditsUndoesAndSaves() {
    const QString path = m_dir.filePath("d.fr3");
    QVERIFY(m_report.saveToFile(path));
    Report report;
    QVERIFY(report.loadFromFile(path));
    report.setDataSource("Fr_RU", &m_rows);
    // The source is keyed in lower case, while the last argument carries the name as the template
    // spells it.
    DesignerDialog dlg(report.reportTemplate(), {{"fr_ru", &m_rows}}, {"Fr_RU"});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), "Tasarımcı - " + path);
    QCOMPARE(dlg.fieldTree()->topLevelItem(0)->child(1)->text(0), QString("UNVANI"));

    dlg.addBand(BandType::ReportTitle);
    dlg.addObject(ObjectType::Memo);
    TemplateNode *memo = dlg.canvas()->selectedNode();
    QCOMPARE(memo->type, QString("TfrxMemoView"));
    dlg.setProperty("Text", "BAŞLIK");
    dlg.canvas()->setFocus();
    QTest::keyClick(dlg.canvas(), Qt::Key_Right);
    QTest::keyClick(dlg.canvas(), Qt::Key_Down, Qt::ShiftModifier);
    // Read again instead of reusing the earlier pointer, so the check does not depend on a node
    // surviving the edits.
    memo = dlg.canvas()->selectedNode();
    // The memo started at 8, 2 with size 120 x 18. The Right key moved it by 1, and Shift with
    // Down made it 1 taller instead of moving it.
    QCOMPARE(memo->geometry(), QRectF(9, 2, 120, 19));
    // Five steps: band, memo, text, move and resize. Each edit has to be one step of its own for
    // the undo checks below to hold.
    QCOMPARE(dlg.undoStack()->count(), 5);

    // Two undos take back the resize and the move, in that order. The single redo then brings back
    // only the move, so left is 9 again.
    dlg.undoStack()->undo();
    dlg.undoStack()->undo();
    QCOMPARE(dlg.canvas()->selectedNode()->geometry(), QRectF(8, 2, 120, 18));
    dlg.undoStack()->redo();
    QCOMPARE(dlg.canvas()->selectedNode()->geometry().left(), 9.0);
    const int row = dlg.properties()->rowOf("Text");
    QCOMPARE(dlg.properties()->item(row, 1)->text(), QString("BAŞLIK"));
    // Editing a value in the panel is an edit like any other; emptying it restores the default.
    dlg.properties()->item(dlg.properties()->rowOf("Font.Size"), 1)->setText("14");
    QCOMPARE(dlg.canvas()->selectedNode()->attr("Font.Size"), QString("14"));
    dlg.properties()->item(dlg.properties()->rowOf("Font.Size"), 1)->setText("");
    QVERIFY(!dlg.canvas()->selectedNode()->hasAttr("Font.Size"));

    // Saving also has to update the template the dialog was opened on, so the report in memory and
    // the file agree, and it marks the undo stack clean.
    QVERIFY(dlg.save());
    QVERIFY(dlg.undoStack()->isClean());
    QCOMPARE(report.reportTemplate().root(), dlg.document().root());
    dlg.close();

    // The next print reads the saved layout.
    Report again;
    QVERIFY(again.loadFromFile(path));
    again.setDataSource("Fr_RU", &m_rows);
    QVERIFY(again.prepare());
    QVERIFY(again.prepared().allText().startsWith("BAŞLIK\n1 Üretici 1"));

    // Deleting the band takes its objects with it, and undo brings both back.
    DesignerDialog second(again.reportTemplate(), {}, {});
    const size_t bands = second.document().pages()[0]->children.size();
    // The first number is the band's index on the page. The -1 means no object within it, so the
    // band as a whole is selected.
    second.canvas()->setSelection({int(bands) - 1, -1});
    second.deleteSelection();
    QCOMPARE(second.document().pages()[0]->children.size(), bands - 1);
    second.undoStack()->undo();
    QCOMPARE(second.document().root(), again.reportTemplate().root());
}

void PreviewDesignerTest::designerMouseAndDrop() {
    ReportTemplate t;
    DesignerDialog dlg(t, {{"fr_ru", &m_rows}}, {"Fr_RU"});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.addBand(BandType::MasterData);
    // A new data band is given the dataset offered to the designer, so it has rows to print
    // without further setup.
    QCOMPARE(dlg.canvas()->selectedNode()->attr("DataSetName"), QString("Fr_RU"));
    dlg.addField("[Fr_RU.\"UNVANI\"]", 0, QPointF(40, 4));
    TemplateNode *memo = dlg.canvas()->selectedNode();
    QCOMPARE(memo->attr("Text"), QString("[Fr_RU.\"UNVANI\"]"));

    // Drag the memo 20 px right with the mouse: one undoable move.
    const QPointF origin = dlg.canvas()->bandOrigin(0);
    // The memo was dropped at left 40, so 60, 10 from the band's origin is 20 px inside it and the
    // press grabs the memo, not the band.
    const QPoint start = (origin + QPointF(60, 10)).toPoint();
    QTest::mousePress(dlg.canvas(), Qt::LeftButton, {}, start);
    // Built by hand because the event must say that the left button is held during the move;
    // otherwise the canvas could not tell a drag from plain hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(20, 0)),
                     dlg.canvas()->mapToGlobal(QPointF(start + QPoint(20, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dlg.canvas(), &move);
    QTest::mouseRelease(dlg.canvas(), Qt::LeftButton, {}, start + QPoint(20, 0));
    QCOMPARE(dlg.canvas()->selectedNode()->geometry().left(), 60.0);
    // count() includes undone steps, so it stays the same after undo(). One undo returning left
    // from 60 to 40 shows that the whole drag is a single step.
    const int count = dlg.undoStack()->count();
    QCOMPARE(dlg.undoStack()->undoText(), QString("Taşı"));
    dlg.undoStack()->undo();
    QCOMPARE(dlg.canvas()->selectedNode()->geometry().left(), 40.0);
    QCOMPARE(dlg.undoStack()->count(), count);

    // The field list hands out the memo text of a field.
    QTreeWidgetItem *field = dlg.fieldTree()->topLevelItem(0)->child(0);
    // The model hands over a new QMimeData that the caller owns, hence the unique_ptr. Index 0, 0
    // under the first dataset is its first field, NO.
    std::unique_ptr<QMimeData> mime(dlg.fieldTree()->model()->mimeData(
        {dlg.fieldTree()->model()->index(0, 0, dlg.fieldTree()->model()->index(0, 0))}));
    Q_UNUSED(field);
    QVERIFY(mime);
    QCOMPARE(mime->text(), QString("[Fr_RU.\"NO\"]"));
    dlg.undoStack()->setClean();
}

// Loading fails, yet the designer opens on one blank page. Neither the title nor the document
// carries the path that could not be read.
void PreviewDesignerTest::designerOnMissingTemplateStartsEmpty() {
    Report report;
    QVERIFY(!report.loadFromFile(m_dir.filePath("yok.fr3")));
    DesignerDialog dlg(report.reportTemplate(), {}, {});
    QCOMPARE(dlg.windowTitle(), QString("Tasarımcı"));
    const auto pages = dlg.document().pages();
    QCOMPARE(int(pages.size()), 1);
    QVERIFY(pages[0]->children.empty());
    // A4 portrait with 10 mm margins and Arial 10 pt are what an empty page means.
    QVERIFY(!pages[0]->hasAttr("PaperWidth"));
    QVERIFY(dlg.document().fileName().isEmpty());
}

QTEST_MAIN(PreviewDesignerTest)
#include "tst_preview_designer.moc"
