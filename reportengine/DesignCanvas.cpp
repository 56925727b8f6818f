/*
 * Draws the page being designed and turns mouse, keyboard and drag input into changes of the
 * shared template tree. Painting and hitTest take their positions from the same rectangle helpers,
 * so what is drawn and what is grabbed agree. A press picks a selection and a drag kind and copies
 * the tree, moves write straight into the nodes, and the release emits edited once with that copy.
 * The selection is held as child indices, since an undo can replace the nodes. A dropped field is
 * only reported; adding it is left to the receiver.
 */
#include "DesignCanvas.h"
#include "Styles.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace rpt {

namespace {
constexpr double kOffset = 20; // paper position on the widget
constexpr double kHandle = 6;  // size of the resize handle
constexpr double kGrid = 4;    // mouse moves snap to this

// Rounds to the nearest multiple of kGrid, halves away from zero: 5 gives 4, 6 gives 8, -6 gives
// -8.
double snap(double v) {
    return std::round(v / kGrid) * kGrid;
}
} // namespace

DesignCanvas::DesignCanvas(ReportTemplate &doc, QWidget *parent) : QWidget(parent), m_doc(doc) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Without tracking, moves arrive only while a button is down, and the cursor would not change
    // over handles and edges.
    setMouseTracking(true);
    resize(sizeHint());
}

// Null for a template without pages; that test must precede std::clamp, which needs a low bound no
// greater than the high one. An m_page past the end reads the last page: 2 with two pages gives 1.
TemplateNode *DesignCanvas::pageNode() {
    auto pages = m_doc.pages();
    if (pages.empty())
        return nullptr;
    return pages[size_t(std::clamp(m_page, 0, int(pages.size()) - 1))];
}

// Clears the selection because its indices belong to the old page. The index is stored as given;
// its readers clamp it.
void DesignCanvas::setPageIndex(int page) {
    m_page = page;
    m_sel = {};
    resize(sizeHint());
    update();
    emit selectionChanged();
}

// Fits sel to the present tree: a band out of range becomes the page, an object past the end
// becomes its band. Passing the current selection again after an edit thus drops stale indices.
// Nothing is emitted when the result equals m_sel, even if the node's values have changed.
void DesignCanvas::setSelection(const DesignSelection &sel) {
    TemplateNode *page = pageNode();
    DesignSelection s = sel;
    if (!page || s.band < 0 || s.band >= int(page->children.size()))
        s = {};
    else if (s.object >= int(page->children[size_t(s.band)].children.size()))
        s.object = -1;
    if (s == m_sel)
        return;
    m_sel = s;
    update();
    emit selectionChanged();
}

// Falls back from object to band to page, so it is null only without pages. The pointer leads into
// the tree; fetch it again after nodes are added, removed or replaced.
TemplateNode *DesignCanvas::selectedNode() {
    TemplateNode *page = pageNode();
    if (!page)
        return nullptr;
    if (m_sel.band < 0 || m_sel.band >= int(page->children.size()))
        return page;
    TemplateNode &band = page->children[size_t(m_sel.band)];
    if (m_sel.object < 0 || m_sel.object >= int(band.children.size()))
        return &band;
    return &band.children[size_t(m_sel.object)];
}

double DesignCanvas::margin(const char *name) const {
    auto pages = m_doc.pages();
    if (pages.empty())
        return mmToPx(10);
    return mmToPx(
        pages[size_t(std::clamp(m_page, 0, int(pages.size()) - 1))]->number(QLatin1String(name), 10));
}

QRectF DesignCanvas::paperRect() const {
    auto pages = m_doc.pages();
    double w = 210, h = 297;
    if (!pages.empty()) {
        const TemplateNode *p = pages[size_t(std::clamp(m_page, 0, int(pages.size()) - 1))];
        w = p->number(QStringLiteral("PaperWidth"), 210);
        h = p->number(QStringLiteral("PaperHeight"), 297);
        // Swaps only while the sides are still upright: 210 x 297 becomes 297 x 210, but a page
        // stored as 297 x 210 stays.
        if (p->attr(QStringLiteral("Orientation")) == QLatin1String("poLandscape") && w < h)
            std::swap(w, h);
    }
    return QRectF(kOffset, kOffset, mmToPx(w), mmToPx(h));
}

QSize DesignCanvas::sizeHint() const {
    const QRectF r = paperRect();
    double bottom = r.bottom();
    auto pages = m_doc.pages();
    if (!pages.empty()) // bands may reach below the paper while they are being arranged
        for (const TemplateNode &b : pages[size_t(std::clamp(m_page, 0, int(pages.size()) - 1))]->children)
            bottom = std::max(bottom, bandRect(b).bottom());
    return QSize(int(r.right() + kOffset), int(bottom + kOffset));
}

// Top counts from the top margin, and the width is the space between the margins, whatever the
// band stores. The 2 px minimum keeps a band of height 0 visible.
QRectF DesignCanvas::bandRect(const TemplateNode &band) const {
    const QRectF paper = paperRect();
    const double left = paper.left() + margin("LeftMargin");
    const double width = paper.width() - margin("LeftMargin") - margin("RightMargin");
    return QRectF(left, paper.top() + margin("TopMargin") + band.number(QStringLiteral("Top"), 0), width,
                  std::max(2.0, band.number(QStringLiteral("Height"), 0)));
}

QRectF DesignCanvas::objectRect(const TemplateNode &band, const TemplateNode &obj) const {
    return obj.geometry().translated(bandRect(band).topLeft());
}

QPointF DesignCanvas::bandOrigin(int band) {
    TemplateNode *page = pageNode();
    if (!page || band < 0 || band >= int(page->children.size()))
        return {};
    return bandRect(page->children[size_t(band)]).topLeft();
}

void DesignCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xA0, 0xA0, 0xA0));
    const QRectF paper = paperRect();
    p.fillRect(paper, Qt::white);
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DashLine));
    p.drawRect(paper.adjusted(margin("LeftMargin"), margin("TopMargin"), -margin("RightMargin"),
                              -margin("BottomMargin")));
    TemplateNode *page = pageNode();
    if (!page)
        return;
    for (int bi = 0; bi < int(page->children.size()); ++bi) {
        const TemplateNode &band = page->children[size_t(bi)];
        // Children that are not bands are skipped but keep their index, so bi matches
        // DesignSelection::band.
        if (band.bandType() == BandType::None)
            continue;
        const QRectF br = bandRect(band);
        const bool bandSelected = m_sel.band == bi && m_sel.object < 0;
        p.fillRect(br, bandSelected ? QColor(0xDD, 0xE8, 0xFF) : QColor(0xF4, 0xF4, 0xF4));
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p.drawLine(br.bottomLeft(), br.bottomRight());
        QFont small = font();
        small.setPointSizeF(7);
        p.setFont(small);
        p.setPen(QColor(0x70, 0x70, 0x90));
        QString label = bandDisplayName(band.bandType()) + QStringLiteral(": ") + band.name();
        const QString ds = band.attr(QStringLiteral("DataSetName"));
        if (!ds.isEmpty())
            label += QStringLiteral(" (") + ds + QLatin1Char(')');
        p.drawText(br.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignTop, label);
        for (int oi = 0; oi < int(band.children.size()); ++oi) {
            const TemplateNode &obj = band.children[size_t(oi)];
            const QRectF r = objectRect(band, obj);
            const ItemStyle st = readItemStyle(obj);
            switch (obj.objectType()) {
            case ObjectType::Memo: {
                if (qAlpha(st.fillColor))
                    p.fillRect(r, QColor(st.fillColor));
                QFont f = st.font();
                // Cancels the screen's resolution so that text keeps its size against the page: 9
                // pt at 120 dpi is set as 7.2 pt, which is 12 px, the same as 9 pt at 96 dpi.
                f.setPointSizeF(st.fontSize * 96.0 / logicalDpiY());
                p.setFont(f);
                p.setPen(QColor(st.textColor));
                p.drawText(r.adjusted(2, 1, -2, -1), int(st.align) | Qt::TextWordWrap,
                           obj.attr(QStringLiteral("Text"), obj.attr(QStringLiteral("Memo.Text"))));
                // A memo without a frame gets a dotted outline, so that an empty one can still be
                // seen.
                p.setPen(QPen(st.frame ? QColor(st.frameColor) : QColor(0xB0, 0xB0, 0xB0), 1,
                              st.frame ? Qt::SolidLine : Qt::DotLine));
                p.drawRect(r);
                break;
            }
            case ObjectType::Line:
                p.setPen(QPen(QColor(st.frameColor), st.frameWidth));
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ObjectType::Shape:
                p.setPen(QPen(QColor(st.frameColor), st.frameWidth));
                p.setBrush(qAlpha(st.fillColor) ? QBrush(QColor(st.fillColor)) : QBrush(Qt::NoBrush));
                if (obj.attr(QStringLiteral("Shape")) == QLatin1String("skEllipse"))
                    p.drawEllipse(r);
                else
                    p.drawRect(r);
                // The brush stays on the painter and would fill the outlines of the objects drawn
                // next.
                p.setBrush(Qt::NoBrush);
                break;
            default:
                p.setPen(QPen(Qt::darkGray, 1, Qt::DashDotLine));
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, obj.type);
                break;
            }
            if (m_sel.band == bi && m_sel.object == oi) {
                p.setPen(QPen(QColor(0x20, 0x60, 0xE0), 1, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(-1, -1, 1, 1));
                p.fillRect(QRectF(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle),
                           QColor(0x20, 0x60, 0xE0));
            }
        }
    }
}

// Tries the objects of every band before any band itself, so an object hanging out of its band can
// still be grabbed. The loops run backwards because later objects are painted over earlier ones
// and the topmost should win. A miss returns no selection and Drag::None.
DesignCanvas::Hit DesignCanvas::hitTest(QPointF pos) {
    Hit hit;
    TemplateNode *page = pageNode();
    if (!page)
        return hit;
    for (int bi = int(page->children.size()) - 1; bi >= 0; --bi) {
        const TemplateNode &band = page->children[size_t(bi)];
        if (band.bandType() == BandType::None)
            continue;
        for (int oi = int(band.children.size()) - 1; oi >= 0; --oi) {
            const QRectF r = objectRect(band, band.children[size_t(oi)]).normalized();
            // Reaches kHandle to each side of the corner, twice the drawn size: for a corner at
            // (100, 50) it spans 94 to 106 by 44 to 56. Tested before the body, which it overlaps.
            const QRectF handle(r.right() - kHandle, r.bottom() - kHandle, 2 * kHandle, 2 * kHandle);
            if (handle.contains(pos))
                return {{bi, oi}, Drag::ResizeObject};
            // The 2 px margin gives a horizontal line of height 0 an area to hit.
            if (r.adjusted(-2, -2, 2, 2).contains(pos))
                return {{bi, oi}, Drag::MoveObject};
        }
    }
    for (int bi = int(page->children.size()) - 1; bi >= 0; --bi) {
        const TemplateNode &band = page->children[size_t(bi)];
        if (band.bandType() == BandType::None)
            continue;
        const QRectF br = bandRect(band);
        // Tested before the body, because the upper part of this 3 px zone lies inside the band.
        if (std::abs(pos.y() - br.bottom()) <= 3 && pos.x() >= br.left() && pos.x() <= br.right())
            return {{bi, -1}, Drag::ResizeBand};
        if (br.contains(pos))
            return {{bi, -1}, Drag::MoveBand};
    }
    return hit;
}

// Any button selects, but only the left one starts a drag. The selection must be set first, as
// selectedNode supplies the start geometry.
void DesignCanvas::mousePressEvent(QMouseEvent *e) {
    setFocus();
    const Hit hit = hitTest(e->position());
    setSelection(hit.sel);
    if (e->button() != Qt::LeftButton || hit.drag == Drag::None)
        return;
    m_drag = hit.drag;
    m_pressPos = e->position();
    m_before = m_doc.root();
    m_changed = false;
    TemplateNode *n = selectedNode();
    m_startGeometry = n ? n->geometry() : QRectF();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *e) {
    if (m_drag == Drag::None) {
        const Drag d = hitTest(e->position()).drag;
        setCursor(d == Drag::ResizeObject ? Qt::SizeFDiagCursor
                  : d == Drag::ResizeBand ? Qt::SizeVerCursor
                  : d == Drag::MoveObject ? Qt::SizeAllCursor
                                          : Qt::ArrowCursor);
        return;
    }
    TemplateNode *n = selectedNode();
    if (!n)
        return;
    // Measured from the press and added to the start geometry. Adding single steps to the last
    // position would let snapping swallow them: 8 plus 1 is 9, which snaps back to 8.
    const QPointF delta = e->position() - m_pressPos;
    QRectF g = m_startGeometry;
    switch (m_drag) {
    case Drag::MoveObject:
        // Snaps the resulting position, not the distance: left 5 moved by 2 gives 7, which lands
        // on 8.
        g.moveTopLeft(QPointF(snap(g.left() + delta.x()), snap(g.top() + delta.y())));
        break;
    case Drag::ResizeObject:
        g.setWidth(std::max(kGrid, snap(g.width() + delta.x())));
        g.setHeight(n->objectType() == ObjectType::Line ? g.height()
                                                        : std::max(kGrid, snap(g.height() + delta.y())));
        break;
    case Drag::MoveBand:
        n->setNumber(QStringLiteral("Top"), std::max(0.0, snap(g.top() + delta.y())));
        m_changed = true;
        resize(sizeHint());
        update();
        return;
    case Drag::ResizeBand:
        n->setNumber(QStringLiteral("Height"), std::max(kGrid, snap(g.height() + delta.y())));
        m_changed = true;
        resize(sizeHint());
        update();
        return;
    case Drag::None:
        return;
    }
    n->setGeometry(g);
    m_changed = true;
    update();
}

// Emits one edit for the whole drag, and none when the tree ends as it began. The drag kind is
// saved before the reset because it names the edit.
void DesignCanvas::mouseReleaseEvent(QMouseEvent *) {
    const Drag d = m_drag;
    m_drag = Drag::None;
    if (!m_changed || m_doc.root() == m_before)
        return;
    m_changed = false;
    emit edited(m_before, d == Drag::ResizeObject || d == Drag::ResizeBand ? QStringLiteral("Boyutlandır")
                                                                           : QStringLiteral("Taşı"));
}

// Works in exact pixels without snapping. The page, which selectedNode returns when nothing is
// selected, is refused.
void DesignCanvas::nudge(int dx, int dy, bool resizing) {
    TemplateNode *n = selectedNode();
    if (!n || n == pageNode())
        return;
    const TemplateNode before = m_doc.root();
    if (m_sel.object < 0) { // bands only move up and down
        const char *attr = resizing ? "Height" : "Top";
        // dx is not used, so the left and right keys leave a band unchanged and emit nothing.
        n->setNumber(QLatin1String(attr), std::max(0.0, n->number(QLatin1String(attr), 0) + dy));
    } else {
        QRectF g = n->geometry();
        if (resizing) {
            g.setWidth(std::max(1.0, g.width() + dx));
            g.setHeight(std::max(n->objectType() == ObjectType::Line ? 0.0 : 1.0, g.height() + dy));
        } else {
            g.translate(dx, dy);
        }
        n->setGeometry(g);
    }
    resize(sizeHint());
    update();
    if (!(m_doc.root() == before))
        emit edited(before, resizing ? QStringLiteral("Boyutlandır") : QStringLiteral("Taşı"));
}

void DesignCanvas::keyPressEvent(QKeyEvent *e) {
    const bool resizing = e->modifiers() & Qt::ShiftModifier;
    const int step = e->modifiers() & Qt::ControlModifier ? int(kGrid) * 2 : 1;
    switch (e->key()) {
    case Qt::Key_Left:
        nudge(-step, 0, resizing);
        break;
    case Qt::Key_Right:
        nudge(step, 0, resizing);
        break;
    case Qt::Key_Up:
        nudge(0, -step, resizing);
        break;
    case Qt::Key_Down:
        nudge(0, step, resizing);
        break;
    default:
        // QWidget ignores the event, so other keys travel on to the parent, such as Escape to a
        // dialog.
        QWidget::keyPressEvent(e);
    }
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent *e) {
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *e) {
    const Hit hit = hitTest(e->position());
    if (e->mimeData()->hasText() && hit.sel.band >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void DesignCanvas::dropEvent(QDropEvent *e) {
    const Hit hit = hitTest(e->position());
    if (hit.sel.band < 0)
        return;
    const QPointF origin = bandOrigin(hit.sel.band);
    // Given relative to the band, then snapped: with the band at (60, 60), a drop at (101, 83) is
    // (41, 23) and becomes (40, 24).
    emit fieldDropped(e->mimeData()->text(), hit.sel.band,
                      QPointF(snap(e->position().x() - origin.x()), snap(e->position().y() - origin.y())));
    e->acceptProposedAction();
}

} // namespace rpt
