// Columns set up by field and placed in their bands at their widths, the fixed bands as wide as their
// columns, the row indicator and the look of the rows.
#include "DataGrid.h"
#include "DataGrid_p.h"

#include "BandView.h"
#include "GridDelegate.h"
#include "GridFilterModel.h"
#include "GridFooter.h"
#include "NumberFormat.h"
#include "SearchHeader.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace lactora::ui {

namespace {
// The row indicator: an empty strip with a small triangle beside the current row.
class RowIndicator : public QHeaderView {
public:
    // Fixed sections keep the user from dragging row heights, which would put this band out of
    // line with the others.
    explicit RowIndicator(QTableView *view) : QHeaderView(Qt::Vertical, view), view_(view) {
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(14);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The current index comes from the selection model shared by the bands, so the row is
        // marked even when the current cell lies in another band.
        if (view_->currentIndex().isValid() && view_->currentIndex().row() == logicalIndex) {
            const QPoint c = rect.center();
            // Half the triangle's height: a quarter of the smaller side, but at least 2. In a
            // strip 14 wide with rows 22 high it is 14 / 4 = 3, so the triangle runs from 3 above
            // to 3 below the centre, with its tip 3 to the right.
            const int h = std::max(2, std::min(rect.width(), rect.height()) / 4);
            const QPoint points[] = {QPoint(c.x() - h / 2, c.y() - h), QPoint(c.x() - h / 2, c.y() + h),
                                     QPoint(c.x() + h, c.y())};
            painter->setBrush(palette().text());
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(points, 3);
        }
        painter->restore();
    }

private:
    // Not owned. The view is the header's parent and so outlives it.
    QTableView *view_;
};
} // namespace

// Field names are compared without regard to case, and the first match wins. The pointer leads
// into columns_ and must not be kept across addColumn(), which may move the elements.
GridColumn *DataGrid::column(const QString &field) {
    for (GridColumn &c : columns_) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const GridColumn *DataGrid::column(const QString &field) const {
    // Casting const away selects the other overload, which itself changes nothing.
    return const_cast<DataGrid *>(this)->column(field);
}

void DataGrid::addColumn(const QString &field, const QString &caption, int width, GridBand band,
                         const EditorSpec &editor) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.band = band;
    c.editing = editor;
    columns_.push_back(c);
    // A changed number format alters how values read, so the rows are filtered again, the totals
    // renewed and all bands repainted.
    if (editor.format)
        connect(editor.format, &NumberFormat::changed, this, [this] {
            proxy_->refilter();
            scheduleFooters();
            for (BandView *v : views_)
                v->viewport()->update();
        });
    applyColumns();
}

// Only the flag is set here; editableColumns() reads it the next time a key moves the editor. An
// unknown field is ignored.
void DataGrid::setColumnReadOnly(const QString &field, bool readOnly) {
    if (GridColumn *c = column(field))
        c->readOnly = readOnly;
}

void DataGrid::setColumnVisible(const QString &field, bool visible) {
    if (GridColumn *c = column(field)) {
        c->visible = visible;
        applyColumns();
    }
}

namespace {
// The narrowest a column may be so that its caption shows whole, with the header's margins.
int captionWidth(const QHeaderView *head, const QString &caption) {
    const int margin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
    return head->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
}
} // namespace

// Brings the views into line with columns_ and can be run again at any time: it binds fields to
// source columns, then hides, orders and sizes the sections band by band. Every change to the set
// of columns or their visibility ends here.
void DataGrid::applyColumns() {
    Dataset *d = dataset();
    bool anyFooter = false;
    for (GridColumn &c : columns_) {
        // A source of -1 marks a column without a field behind it; such columns are passed over
        // below and by the code that moves the cell.
        c.source = d && model_ ? model_->columnOf(c.field) : -1;
        anyFooter = anyFooter || c.aggregate != GridAggregate::None;
    }
    const int count = proxy_->columnCount();
    bool indicatorPlaced = false;
    for (GridBand band : kBands) {
        BandView *view = bandView(band);
        SearchHeader *head = header(band);
        int shown = 0;
        // Each view holds every column of the proxy and hides those that belong elsewhere,
        // including dataset fields for which no grid column was added.
        for (int s = 0; s < count; ++s) {
            const GridColumn *c = proxy_->columnAt(s);
            view->setColumnHidden(s, !(c && c->visible && c->band == band));
        }
        for (const GridColumn &c : columns_) {
            if (c.source < 0 || c.band != band || !c.visible)
                continue;
            // moveSection() counts in visual positions, which shift with every move, so the
            // position is looked up afresh each time. With sources 2 and 0 added in that order, 2
            // goes to place 0 and then 0 to place 1.
            head->moveSection(head->visualIndex(c.source), shown++);
            view->setColumnWidth(c.source, std::max(c.width, captionWidth(head, c.caption)));
            QLineEdit *edit = head->searchEdit(c.source);
            // Repeating this on later runs is harmless: Qt keeps a filter object once per watched
            // object.
            edit->installEventFilter(this);
            // Putting the stored text back must not be reported as typing, which would start a
            // search in the middle of the layout.
            QSignalBlocker block(edit);
            edit->setText(c.search);
        }
        head->layoutSearchEdits();
        // The middle band stays even without columns, because it carries the focus, the stretch
        // and the ranges of the shared scroll bars.
        view->setVisible(shown > 0 || band == GridBand::Middle);
        // The indicator stands at the left of the leftmost band that shows columns.
        const bool indicator = rowIndicator_ && !indicatorPlaced;
        if (indicator && !view->isHidden()) {
            indicatorPlaced = true;
            // The strip is created once and then only shown or hidden. It takes over the row
            // height of the header it replaces, so the rows keep level with the other bands.
            if (!dynamic_cast<RowIndicator *>(view->verticalHeader())) {
                const int rowHeight = view->verticalHeader()->defaultSectionSize();
                auto *strip = new RowIndicator(view);
                view->setVerticalHeader(strip);
                strip->setDefaultSectionSize(rowHeight);
            }
            view->verticalHeader()->show();
        } else {
            view->verticalHeader()->hide();
        }
        // Not isVisible(): the grid is usually set up before its window is shown.
        footer(band)->setVisible(anyFooter && !view->isHidden());
    }
    updateBandWidths();
    updateHint();
}

// The outer bands get the sum of their shown columns plus the frame: columns of 80 and 120 without
// a frame make 200. The middle band takes what is left. It also runs whenever a header section is
// resized, and the hint is placed again because the bands have shifted.
void DataGrid::updateBandWidths() {
    for (GridBand band : {GridBand::Left, GridBand::Right}) {
        BandView *view = bandView(band);
        int width = 0;
        for (int s = 0; s < proxy_->columnCount(); ++s) {
            if (!view->isColumnHidden(s))
                width += view->columnWidth(s);
        }
        view->setFixedWidth(width + 2 * view->frameWidth());
        footer(band)->setFixedWidth(view->width());
    }
    placeHint();
}

void DataGrid::setHorizontalLines(bool on) {
    for (GridDelegate *d : delegates_)
        d->setHorizontalLines(on);
    // The delegates only change how cells are painted, so the views have to be told to repaint.
    for (BandView *v : views_)
        v->viewport()->update();
}

void DataGrid::setRowIndicator(bool on) {
    rowIndicator_ = on;
    applyColumns();
}

void DataGrid::setAlternatingRowColors(bool on) {
    for (BandView *v : views_)
        v->setAlternatingRowColors(on);
}

void DataGrid::setHeaderVisible(bool visible) {
    for (BandView *v : views_)
        v->horizontalHeader()->setVisible(visible);
}

// Goes band by band and, within a band, in the order the columns were added. Returns the source
// column, or -1 when nothing bound is shown.
int DataGrid::firstShownColumn() const {
    for (GridBand band : kBands) {
        for (const GridColumn &c : columns_) {
            if (c.band == band && c.visible && c.source >= 0)
                return c.source;
        }
    }
    return -1;
}

} // namespace lactora::ui
