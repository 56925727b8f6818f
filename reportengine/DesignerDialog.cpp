/*
 * Edits a private copy of the report template and writes it to the caller's only after a
 * successful save. A change from the canvas, the property panel or the toolbar is made on the copy
 * first and then pushed as a pair of whole-tree snapshots. Pushing runs redo at once, which
 * assigns the same tree again and calls refresh, so doing, undoing and redoing reach the widgets
 * by one path. The stack's clean mark, set by save, decides whether closing asks.
 */
#include "DesignerDialog.h"
#include "PropertyPanel.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rpt {

namespace {

// One undoable edit: the document before and after.
class SnapshotCommand : public QUndoCommand {
public:
    // Both trees are copies, so later edits cannot reach them. root is held by reference and must
    // outlive the command.
    SnapshotCommand(TemplateNode &root, TemplateNode before, TemplateNode after, const QString &text,
                    std::function<void()> changed)
        : QUndoCommand(text), m_root(root), m_before(std::move(before)), m_after(std::move(after)),
          m_changed(std::move(changed)) {}
    // Assigning keeps the root's address but replaces what is under it, so m_changed must fetch
    // child nodes anew.
    void undo() override {
        m_root = m_before;
        m_changed();
    }
    // QUndoStack::push calls this as well, when the edit is already in the document; that first
    // run only rewrites the same tree and refreshes.
    void redo() override {
        m_root = m_after;
        m_changed();
    }

private:
    TemplateNode &m_root;
    TemplateNode m_before, m_after;
    std::function<void()> m_changed;
};

// Dragging a field gives the memo text that prints it.
class FieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // A source row has no parent and gives null, so only fields can be dragged. Field Total under
    // Orders gives [Orders."Total"]. The caller owns the result.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override {
        if (items.isEmpty() || !items.first()->parent())
            return nullptr;
        auto *data = new QMimeData;
        data->setText(
            QStringLiteral("[%1.\"%2\"]").arg(items.first()->parent()->text(0), items.first()->text(0)));
        return data;
    }
};

double defaultBandHeight(BandType t) {
    switch (t) {
    case BandType::ReportTitle:
    case BandType::ReportSummary:
        return 60;
    default:
        return 24;
    }
}

const BandType kBandMenu[] = {BandType::ReportTitle, BandType::PageHeader, BandType::Header,
                              BandType::GroupHeader, BandType::MasterData, BandType::DetailData,
                              BandType::GroupFooter, BandType::Footer,     BandType::ReportSummary,
                              BandType::PageFooter};
} // namespace

DesignerDialog::DesignerDialog(ReportTemplate &target, const DataSourceMap &sources,
                               const QStringList &sourceNames, QWidget *parent)
    : QDialog(parent), m_target(target), m_doc(target) {
    setWindowTitle(QStringLiteral("Tasarımcı") +
                   (m_doc.fileName().isEmpty() ? QString() : QStringLiteral(" - ") + m_doc.fileName()));
    setModal(true);
    setSizeGripEnabled(true);
    resize(1200, 800);
    // Added before the canvas is built and without an undo command, so a new report has a page and
    // still counts as unchanged.
    if (m_doc.pages().empty())
        m_doc.root().children.push_back(ReportTemplate::newPage(1));

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *saveAct = bar->addAction(QStringLiteral("Kaydet"), this, [this] { save(); });
    saveAct->setShortcut(QKeySequence::Save);
    saveAct->setObjectName(QStringLiteral("saveAction"));
    QAction *undoAct = m_undo.createUndoAction(this, QStringLiteral("Geri Al"));
    undoAct->setText(QStringLiteral("Geri Al"));
    undoAct->setShortcut(QKeySequence::Undo);
    QAction *redoAct = m_undo.createRedoAction(this, QStringLiteral("Yinele"));
    redoAct->setText(QStringLiteral("Yinele"));
    redoAct->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The stack names the edit in the action text; the toolbar keeps the short words.
    connect(&m_undo, &QUndoStack::indexChanged, this, [undoAct, redoAct] {
        undoAct->setText(QStringLiteral("Geri Al"));
        redoAct->setText(QStringLiteral("Yinele"));
    });
    bar->addAction(undoAct);
    bar->addAction(redoAct);
    bar->addSeparator();

    auto *bandButton = new QToolButton(bar);
    bandButton->setText(QStringLiteral("Bant Ekle"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    for (BandType t : kBandMenu)
        bandMenu->addAction(bandDisplayName(t), this, [this, t] { addBand(t); });
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    bar->addAction(QStringLiteral("Metin"), this, [this] { addObject(ObjectType::Memo); });
    bar->addAction(QStringLiteral("Çizgi"), this, [this] { addObject(ObjectType::Line); });
    bar->addAction(QStringLiteral("Şekil"), this, [this] { addObject(ObjectType::Shape); });
    QAction *deleteAct = bar->addAction(QStringLiteral("Sil"), this, &DesignerDialog::deleteSelection);
    deleteAct->setShortcut(QKeySequence::Delete);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Sayfa "), bar));
    m_pageBox = new QComboBox(bar);
    bar->addWidget(m_pageBox);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Kapat"), this, &DesignerDialog::reject);

    m_fields = new FieldTree(this);
    m_fields->setHeaderLabel(QStringLiteral("Veri Alanları"));
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    fillFieldTree(sources, sourceNames);

    // Needs no parent, as setWidget hands it to the scroll area. By default the area does not
    // resize its widget, so the canvas has to size itself.
    m_canvas = new DesignCanvas(m_doc);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    m_props = new PropertyPanel(this);

    auto *split = new QSplitter(this);
    split->addWidget(m_fields);
    split->addWidget(scroll);
    split->addWidget(m_props);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 760, 280});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    connect(m_canvas, &DesignCanvas::selectionChanged, this,
            [this] { m_props->showNode(m_canvas->selectedNode()); });
    connect(m_canvas, &DesignCanvas::edited, this, [this](const TemplateNode &before, const QString &text) {
        // The canvas has already changed the document, so the present root is the after state.
        m_undo.push(new SnapshotCommand(m_doc.root(), before, m_doc.root(), text, [this] { refresh(); }));
    });
    connect(m_canvas, &DesignCanvas::fieldDropped, this, &DesignerDialog::addField);
    connect(m_props, &PropertyPanel::propertyEdited, this, &DesignerDialog::setProperty);
    connect(m_pageBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_canvas->setPageIndex(i);
    });
    refresh();
}

// Keeps the order of names. The map is looked up by lower-case name, and a name without a source
// is passed over.
void DesignerDialog::fillFieldTree(const DataSourceMap &sources, const QStringList &names) {
    for (const QString &name : names) {
        ReportDataSource *src = sources.value(name.toLower());
        if (!src)
            continue;
        auto *top = new QTreeWidgetItem(m_fields, {name});
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString &f : src->fieldNames())
            new QTreeWidgetItem(top, {f});
    }
    m_fields->expandAll();
}

void DesignerDialog::refresh() {
    const auto pages = m_doc.pages();
    {
        // Refilling the box would otherwise emit currentIndexChanged, and the canvas would lose
        // its selection and jump to the first page.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->clear();
        for (const TemplateNode *p : pages)
            m_pageBox->addItem(p->name());
        m_pageBox->setCurrentIndex(std::min(m_canvas->pageIndex(), int(pages.size()) - 1));
    }
    m_canvas->setSelection(m_canvas->selection()); // drops a selection the edit removed
    m_canvas->resize(m_canvas->sizeHint());
    m_canvas->update();
    // Called outright, because setSelection stays silent when the selection is the same although
    // the node's values may differ.
    m_props->showNode(m_canvas->selectedNode());
}

// Runs change on the current page between two snapshots and pushes them as one undo step. A change
// that leaves the tree equal pushes nothing, so change can refuse by returning early. Its page
// reference must not be kept, as the push reassigns the tree.
void DesignerDialog::applyEdit(const QString &text, const std::function<void(TemplateNode &page)> &change) {
    TemplateNode *page = m_canvas->pageNode();
    if (!page)
        return;
    const TemplateNode before = m_doc.root();
    change(*page);
    if (m_doc.root() == before)
        return;
    m_undo.push(new SnapshotCommand(m_doc.root(), before, m_doc.root(), text, [this] { refresh(); }));
}

// Takes the lowest free number after prefix, searching the whole report without letter case: with
// Memo1 and memo3 present it gives Memo2.
QString DesignerDialog::uniqueName(const QString &prefix) const {
    QSet<QString> used;
    std::function<void(const TemplateNode &)> walk = [&](const TemplateNode &n) {
        used.insert(n.name().toLower());
        for (const TemplateNode &c : n.children)
            walk(c);
    };
    walk(m_doc.root());
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!used.contains(name.toLower()))
            return name;
    }
}

void DesignerDialog::addBand(BandType type) {
    const QString name = uniqueName(bandElementName(type).mid(4));
    applyEdit(QStringLiteral("Bant Ekle"), [&](TemplateNode &page) {
        double bottom = 0;
        for (const TemplateNode &b : page.children)
            if (b.bandType() != BandType::None)
                bottom = std::max(bottom,
                                  b.number(QStringLiteral("Top"), 0) + b.number(QStringLiteral("Height"), 0));
        TemplateNode band(bandElementName(type));
        band.setAttr(QStringLiteral("Name"), name);
        // Starts 4 px under the lowest band edge: a band at Top 60 with Height 24 ends at 84, so
        // the new one gets 88.
        band.setNumber(QStringLiteral("Top"), bottom + 4);
        band.setNumber(QStringLiteral("Height"), defaultBandHeight(type));
        if (isDataBand(type) && m_fields->topLevelItemCount() > 0)
            band.setAttr(QStringLiteral("DataSetName"), m_fields->topLevelItem(0)->text(0));
        page.children.push_back(band);
        // Has to follow push_back, since setSelection rejects an index that the tree does not have
        // yet.
        m_canvas->setSelection({int(page.children.size()) - 1, -1});
    });
    refresh();
}

// Uses the band of the selection, or the page's first band when nothing is selected.
void DesignerDialog::addObject(ObjectType type) {
    TemplateNode *page = m_canvas->pageNode();
    int band = m_canvas->selection().band;
    if (page && band < 0)
        for (int i = 0; i < int(page->children.size()) && band < 0; ++i)
            if (page->children[size_t(i)].bandType() != BandType::None)
                band = i;
    if (!page || band < 0) {
        QMessageBox::information(this, QStringLiteral("Tasarımcı"), QStringLiteral("Önce bir bant ekleyin."));
        return;
    }
    // A type missing here would leave element empty, so a new toolbar action for an object needs
    // its entry too.
    static const std::pair<ObjectType, const char *> names[] = {{ObjectType::Memo, "TfrxMemoView"},
                                                                {ObjectType::Line, "TfrxLineView"},
                                                                {ObjectType::Shape, "TfrxShapeView"},
                                                                {ObjectType::Picture, "TfrxPictureView"}};
    QString element;
    for (const auto &[t, n] : names)
        if (t == type)
            element = QLatin1String(n);
    // Cuts four characters at each end: TfrxMemoView has 12, so mid(4, 4) gives Memo and the first
    // free name is Memo1.
    const QString name = uniqueName(element.mid(4, element.size() - 8));
    applyEdit(QStringLiteral("Nesne Ekle"), [&](TemplateNode &p) {
        TemplateNode obj(element);
        obj.setAttr(QStringLiteral("Name"), name);
        const bool line = type == ObjectType::Line;
        obj.setGeometry(QRectF(8, 2, line ? 200 : 120, line ? 0 : 18));
        if (type == ObjectType::Memo)
            obj.setAttr(QStringLiteral("Text"), QStringLiteral("Metin"));
        auto &kids = p.children[size_t(band)].children;
        kids.push_back(obj);
        m_canvas->setSelection({band, int(kids.size()) - 1});
    });
    refresh();
}

// Handles a drop on the canvas: text becomes the memo text unchanged, and pos counts from the
// band's corner. A band out of range leaves the tree equal, so no undo step appears.
void DesignerDialog::addField(const QString &text, int band, QPointF pos) {
    const QString name = uniqueName(QStringLiteral("Memo"));
    applyEdit(QStringLiteral("Alan Ekle"), [&](TemplateNode &page) {
        if (band < 0 || band >= int(page.children.size()))
            return;
        TemplateNode obj(QStringLiteral("TfrxMemoView"));
        obj.setAttr(QStringLiteral("Name"), name);
        obj.setGeometry(QRectF(std::max(0.0, pos.x()), std::max(0.0, pos.y()), 120, 18));
        obj.setAttr(QStringLiteral("Text"), text);
        auto &kids = page.children[size_t(band)].children;
        kids.push_back(obj);
        m_canvas->setSelection({band, int(kids.size()) - 1});
    });
    refresh();
}

// Removes the selected object, or the selected band with its objects. The page cannot be deleted
// this way, as it has no band index.
void DesignerDialog::deleteSelection() {
    const DesignSelection sel = m_canvas->selection();
    if (sel.band < 0)
        return;
    applyEdit(QStringLiteral("Sil"), [&](TemplateNode &page) {
        auto &bands = page.children;
        if (sel.band >= int(bands.size()))
            return;
        if (sel.object >= 0) {
            auto &kids = bands[size_t(sel.band)].children;
            if (sel.object < int(kids.size()))
                kids.erase(kids.begin() + sel.object);
            // Selects the band, because the next object slides into the freed index and would
            // otherwise appear selected.
            m_canvas->setSelection({sel.band, -1});
        } else {
            bands.erase(bands.begin() + sel.band);
            m_canvas->setSelection({});
        }
    });
    refresh();
}

// Goes to the selected node, which may be the page itself. An empty value removes the attribute,
// so that reads fall back to their defaults. Entering the value already there makes no undo step.
void DesignerDialog::setProperty(const QString &name, const QString &value) {
    TemplateNode *node = m_canvas->selectedNode();
    if (!node)
        return;
    const TemplateNode before = m_doc.root();
    if (value.isEmpty())
        node->removeAttr(name);
    else
        node->setAttr(name, value);
    if (m_doc.root() == before)
        return;
    m_undo.push(new SnapshotCommand(m_doc.root(), before, m_doc.root(), QStringLiteral("Özellik"),
                                    [this] { refresh(); }));
}

// True only once the file is written. A cancelled file dialog or a write error returns before the
// target, the file name and the clean mark change.
bool DesignerDialog::save() {
    QString path = m_doc.fileName();
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Farklı Kaydet"), QString(),
                                            QStringLiteral("Rapor şablonu (*.fr3)"));
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
            path += QStringLiteral(".fr3");
    }
    QString error;
    if (!m_doc.saveToFile(path, &error)) {
        QMessageBox::warning(this, QStringLiteral("Kaydet"), error);
        return false;
    }
    // Set before the copy below, so that the target receives the path too.
    m_doc.setFileName(path);
    m_target = m_doc;
    // Closing now asks nothing until the next edit; undoing back to this point counts as unchanged
    // again.
    m_undo.setClean();
    setWindowTitle(QStringLiteral("Tasarımcı - ") + path);
    return true;
}

// Escape and the window's close button arrive here too, through QDialog. Yes closes only if save
// succeeds, No drops the edits since the last save, and Cancel stays. The result is Rejected even
// after a save, so it does not tell the caller whether the target changed.
void DesignerDialog::reject() {
    if (!m_undo.isClean()) {
        const auto answer = QMessageBox::question(this, QStringLiteral("Onay"),
                                                  QStringLiteral("Değişiklikler kaydedilsin mi?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}

} // namespace rpt
