#include "TestSupport.h"
#include "reportengine/DesignerDialog.h"
#include "reportengine/PreviewDialog.h"
#include "reportengine/PropertyPanel.h"

#include <QComboBox>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace rpt;

class PreviewDesignerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void previewNavigatesAndZooms();
    void previewExportsWithoutAsking();
    void reportShowsPreviewModally();
    void designerEditsUndoesAndSaves();
    void designerMouseAndDrop();
    void designerOnMissingTemplateStartsEmpty();

private:
    QTemporaryDir m_dir;
    MemoryDataSource m_rows{{"NO", "UNVANI"}};
    Report m_report;
};

void PreviewDesignerTest::initTestCase() {
    for (int i = 1; i <= 150; ++i)
        m_rows.addRow({i, QStringLiteral("Üretici %1").arg(i)});
    m_report.reportTemplate().loadFromData(
        reportXml("<TfrxMasterData Name=\"MasterData1\" Top=\"0\" Height=\"18\" DataSetName=\"Fr_RU\">" +
                  memoXml("Memo1", 0, "[Fr_RU.\"NO\"] [Fr_RU.\"UNVANI\"]") + "</TfrxMasterData>"));
    m_report.setDataSource("Fr_RU", &m_rows);
    QString error;
    QVERIFY2(m_report.prepare(&error), qPrintable(error));
    QVERIFY(m_report.prepared().pageCount() >= 3);
}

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
    dlg.zoomIn();
    QCOMPARE(dlg.zoom(), 1.25);
    dlg.zoomOut();
    dlg.zoomOut();
    QCOMPARE(dlg.zoom(), 0.75);
    auto *zoomBox = dlg.findChild<QComboBox *>("zoomBox");
    zoomBox->setCurrentText("Tam Sayfa");
    emit zoomBox->activated(zoomBox->currentIndex());
    QVERIFY(dlg.zoom() < 0.75);
    QVERIFY(!dlg.findChild<QAction *>("printAction")->text().isEmpty());
    QTest::mouseClick(dlg.findChild<QToolBar *>()->widgetForAction(dlg.findChild<QAction *>("closeAction")),
                      Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
}

void PreviewDesignerTest::previewExportsWithoutAsking() {
    PreviewDialog dlg(m_report.prepared());
    const QString path = m_dir.filePath("p.pdf");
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

void PreviewDesignerTest::designerEditsUndoesAndSaves() {
    const QString path = m_dir.filePath("d.fr3");
    QVERIFY(m_report.saveToFile(path));
    Report report;
    QVERIFY(report.loadFromFile(path));
    report.setDataSource("Fr_RU", &m_rows);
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
    memo = dlg.canvas()->selectedNode();
    QCOMPARE(memo->geometry(), QRectF(9, 2, 120, 19));
    QCOMPARE(dlg.undoStack()->count(), 5);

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
    QCOMPARE(dlg.canvas()->selectedNode()->attr("DataSetName"), QString("Fr_RU"));
    dlg.addField("[Fr_RU.\"UNVANI\"]", 0, QPointF(40, 4));
    TemplateNode *memo = dlg.canvas()->selectedNode();
    QCOMPARE(memo->attr("Text"), QString("[Fr_RU.\"UNVANI\"]"));

    // Drag the memo 20 px right with the mouse: one undoable move.
    const QPointF origin = dlg.canvas()->bandOrigin(0);
    const QPoint start = (origin + QPointF(60, 10)).toPoint();
    QTest::mousePress(dlg.canvas(), Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(20, 0)),
                     dlg.canvas()->mapToGlobal(QPointF(start + QPoint(20, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dlg.canvas(), &move);
    QTest::mouseRelease(dlg.canvas(), Qt::LeftButton, {}, start + QPoint(20, 0));
    QCOMPARE(dlg.canvas()->selectedNode()->geometry().left(), 60.0);
    const int count = dlg.undoStack()->count();
    QCOMPARE(dlg.undoStack()->undoText(), QString("Taşı"));
    dlg.undoStack()->undo();
    QCOMPARE(dlg.canvas()->selectedNode()->geometry().left(), 40.0);
    QCOMPARE(dlg.undoStack()->count(), count);

    // The field list hands out the memo text of a field.
    QTreeWidgetItem *field = dlg.fieldTree()->topLevelItem(0)->child(0);
    std::unique_ptr<QMimeData> mime(dlg.fieldTree()->model()->mimeData(
        {dlg.fieldTree()->model()->index(0, 0, dlg.fieldTree()->model()->index(0, 0))}));
    Q_UNUSED(field);
    QVERIFY(mime);
    QCOMPARE(mime->text(), QString("[Fr_RU.\"NO\"]"));
    dlg.undoStack()->setClean();
}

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
