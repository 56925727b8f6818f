/*
 * Answers Qt's requests for accessible interfaces: a grid becomes a table, and its band views
 * become invisible go-betweens. Table and cells both work from the same list of shown columns, so
 * a column number means the same in each of them. Cells are made on demand by a cache that lives
 * as a child of the grid, are registered with Qt, and are dropped when rows change because they
 * stand for a place and not for a record. The factory has to be installed before a grid is first
 * queried; after that, announceCurrentCell names the current cell to Qt by its child number in the
 * table.
 */
#include "GridAccessible.h"

#include "DataGrid.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>

namespace lactora::ui {

namespace {

// The columns a user sees, in the order they are drawn: band by band, each in the order added.
std::vector<const GridColumn *> shownColumns(const DataGrid *grid) {
    // The pointers lead into the grid's own column list, so callers use them within one call and
    // do not keep them.
    std::vector<const GridColumn *> out;
    for (GridBand band : {GridBand::Left, GridBand::Middle, GridBand::Right}) {
        for (const GridColumn &c : grid->columns()) {
            // A source below 0 means the field has not been found in the dataset, so there is no
            // model column to read.
            if (c.band == band && c.visible && c.source >= 0)
                out.push_back(&c);
        }
    }
    return out;
}

QRect globalRect(const QTableView *view, const QRect &inViewport) {
    // Qt gives a null rectangle for an index that is not laid out. Mapped to the screen it would
    // look like a real place, so it stays null, which state() reads as off screen.
    if (inViewport.isNull())
        return {};
    return QRect(view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

bool gridHasFocus(const DataGrid *grid) {
    const QWidget *f = QApplication::focusWidget();
    // The focus usually sits on a widget inside the grid, such as a band view or an open cell
    // editor, so descendants count too.
    return f && (f == grid || grid->isAncestorOf(f));
}

QString captionOf(const DataGrid *grid) {
    if (!grid->accessibleName().isEmpty())
        return grid->accessibleName();
    // The label that names it in its window ("Mevki Seçiniz :").
    for (const QLabel *label : grid->window()->findChildren<QLabel *>()) {
        if (label->buddy() == grid) {
            QString text = label->text();
            // Drops the mnemonic mark and then the trailing colon and spaces: "&Mevki Seçiniz :"
            // is read as "Mevki Seçiniz".
            text.remove(u'&');
            while (text.endsWith(u':') || text.endsWith(u' '))
                text.chop(1);
            return text.trimmed();
        }
    }
    // A list of one column is named by it; any other grid by its window.
    return grid->columns().size() == 1 ? grid->columns().front().caption : grid->window()->windowTitle();
}

class GridInterface;

// A cell (or, on row -1, a column's header) of the grid, by its place among the shown rows
// and columns. Made when first asked for and kept until the rows change.
class CellInterface : public QAccessibleInterface,
                      public QAccessibleTableCellInterface,
                      public QAccessibleActionInterface {
public:
    // `column` counts among the shown columns and is not the dataset's field index; column()
    // translates it on each call.
    CellInterface(DataGrid *grid, int row, int column) : grid_(grid), row_(row), column_(column) {}

    // Row -1 passes the row test even in an empty grid, so a header is valid as long as its column
    // is shown.
    bool isValid() const override { return grid_ && column() && row_ < grid_->visibleRowCount(); }
    // A cell has no QObject of its own, which is why events about it are sent for the grid with a
    // child number.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QString text(QAccessible::Text t) const override {
        const GridColumn *c = column();
        if (!c || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        // A header has its caption as name and no value; a cell gives its displayed text for both.
        if (row_ < 0)
            return t == QAccessible::Name ? c->caption : QString();
        return grid_->cellText(row_, c->field);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        const GridColumn *c = column();
        if (!c)
            return {};
        const QTableView *view = grid_->view(c->band);
        if (row_ < 0) {
            const QHeaderView *h = view->horizontalHeader();
            const int x = h->sectionViewportPosition(c->source);
            if (h->isHidden() || x < 0)
                return {};
            return QRect(h->viewport()->mapToGlobal(QPoint(x, 0)),
                         QSize(h->sectionSize(c->source), h->height()));
        }
        // The model's columns are the dataset's fields, so the index takes the source number and
        // not the place among the shown columns.
        return globalRect(view, view->visualRect(grid_->rowsModel()->index(row_, c->source)));
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const GridColumn *c = column();
        if (!c)
            return s;
        const QTableView *view = grid_->view(c->band);
        // Headers are drawn in their own viewport, so each kind of cell is measured against the
        // area it can appear in.
        const QWidget *area = row_ < 0 ? view->horizontalHeader()->viewport() : view->viewport();
        const QRect shown(area->mapToGlobal(QPoint(0, 0)), area->size());
        const QRect r = rect();
        // Scrolled out of sight, or a grid not shown: there, but not showing.
        s.offscreen = r.isNull() || !shown.intersects(r) || !view->isVisible();
        if (row_ < 0)
            return s;
        s.focusable = true;
        s.selectable = true;
        const QModelIndex current = view->currentIndex();
        // Selection goes by row and focus by cell: with the current index at row 4, source 2, the
        // cells of row 4 are selected, but just the one with source 2 can be focused.
        s.selected = current.isValid() && current.row() == row_;
        s.focused = s.selected && current.column() == c->source && gridHasFocus(grid_);
        s.readOnly = !grid_->isEditable() || c->readOnly;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        // The casts matter: with several base classes the interfaces lie at different addresses,
        // and a bare `this` turned into void* would point at the wrong one.
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The table cell interface.
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // Pressing a cell, or giving it the focus, makes it the grid's current cell as a click does.
    QStringList actionNames() const override {
        return row_ < 0 ? QStringList() : QStringList{pressAction(), setFocusAction()};
    }
    void doAction(const QString &name) override {
        // The column is looked up again because it may have gone since the cell was made.
        if (row_ >= 0 && (name == pressAction() || name == setFocusAction()) && column())
            grid_->focusCell(row_, column()->field);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Null when the grid is gone or fewer columns are shown than when the cell was made; the
    // callers then answer with nothing.
    const GridColumn *column() const {
        if (!grid_)
            return nullptr;
        const auto columns = shownColumns(grid_);
        return column_ >= 0 && column_ < int(columns.size()) ? columns[column_] : nullptr;
    }
    // Turns null when the grid is destroyed, so that isValid() can say no.
    QPointer<DataGrid> grid_;
    int row_;
    int column_;
};

// The cells made so far, dropped when the rows or the columns change (a screen reader asks
// again); owned by the grid.
class CellCache : public QObject {
public:
    explicit CellCache(DataGrid *grid) : QObject(grid), grid_(grid) {
        setObjectName(name());
        QAbstractItemModel *rows = grid->rowsModel();
        // An inserted, removed or reordered row would leave cells speaking for another record.
        // Changed values need no signal here, as text() asks the grid each time.
        connect(rows, &QAbstractItemModel::modelReset, this, &CellCache::clear);
        connect(rows, &QAbstractItemModel::layoutChanged, this, &CellCache::clear);
        connect(rows, &QAbstractItemModel::rowsInserted, this, &CellCache::clear);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, &CellCache::clear);
    }
    // The interfaces belong to no QObject, so Qt would not drop them along with the grid; they are
    // deleted here by id.
    ~CellCache() override { clear(); }

    // Makes the cache on first use. The cast relies on no other direct child of the grid bearing
    // this name.
    static CellCache *of(DataGrid *grid) {
        // Found by its name: the class has no meta-object of its own to be cast to.
        auto *cache =
            static_cast<CellCache *>(grid->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
        return cache ? cache : new CellCache(grid);
    }
    QAccessibleInterface *cell(int row, int column) {
        // Row and column share one key, the row raised by one so that the header row -1 becomes 0.
        // Row 2, column 3 gives 3 in the upper half and 3 in the lower; the header of column 3
        // gives 0 and 3.
        const quint64 key = (quint64(quint32(row + 1)) << 32) | quint32(column);
        if (auto it = ids_.constFind(key); it != ids_.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *cell = new CellInterface(grid_, row, column);
        // Registering hands the cell over to Qt, so from here on it is released through its id and
        // not with delete.
        ids_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // Pointers handed out earlier are dead after this; a caller has to ask for the cell again.
    void clear() {
        for (QAccessible::Id id : std::as_const(ids_))
            QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
    }

private:
    static QString name() { return QStringLiteral("lactora_accessible_cells"); }
    DataGrid *grid_;
    QHash<quint64, QAccessible::Id> ids_;
};

// The grid as a table: first a header cell per shown column, then the rows' cells.
class GridInterface : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridInterface(DataGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    // The cast holds because the factory makes this interface for a DataGrid and nothing else.
    DataGrid *grid() const { return static_cast<DataGrid *>(widget()); }
    int columnCount() const override { return int(shownColumns(grid()).size()); }
    int rowCount() const override { return grid()->visibleRowCount(); }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? captionOf(grid()) : QAccessibleWidget::text(t);
    }
    // The extra row is the header: 4 columns and 10 rows make 44 children.
    int childCount() const override { return columnCount() * (rowCount() + 1); }
    QAccessibleInterface *child(int index) const override {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        // Children run row by row from the header. With 4 columns, index 9 gives row 9 / 4 - 1 = 1
        // and column 9 % 4 = 1; indexOfChild() must stay the exact reverse, (1 + 1) * 4 + 1 = 9.
        return CellCache::of(grid())->cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const auto *cell = child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
        // Refuses what is no table cell, and the cells of another grid.
        if (!cell || child->parent() != this)
            return -1;
        return (cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        const QPoint global(x, y);
        const auto columns = shownColumns(grid());
        for (int i = 0; i < int(columns.size()); ++i) {
            const QTableView *view = grid()->view(columns[i]->band);
            // The point comes in screen coordinates and is tried in the view of each column's
            // band. The viewport test keeps a point outside that view from matching a cell
            // scrolled out beyond its edge.
            const QPoint at = view->viewport()->mapFromGlobal(global);
            const QModelIndex index = view->indexAt(at);
            if (view->viewport()->rect().contains(at) && index.isValid() &&
                index.column() == columns[i]->source)
                return cellAt(index.row(), i);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        // The middle view's current index stands for the whole grid, even when the current column
        // is drawn in another band.
        const QTableView *view = grid()->view(GridBand::Middle);
        const QModelIndex current = view->currentIndex();
        if (!current.isValid() || !gridHasFocus(grid()))
            return nullptr;
        const auto columns = shownColumns(grid());
        for (int i = 0; i < int(columns.size()); ++i) {
            if (columns[i]->source == current.column())
                return cellAt(current.row(), i);
        }
        // The current column is not shown, as with a hidden key column: the first shown cell
        // speaks for the row.
        return columns.empty() ? nullptr : cellAt(current.row(), 0);
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table interface: one row is selected, the current one.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override {
        // The header row is refused here, unlike in child(), because table rows count from 0.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return CellCache::of(grid())->cell(row, column);
    }
    QString columnDescription(int column) const override {
        const auto columns = shownColumns(grid());
        return column >= 0 && column < int(columns.size()) ? columns[column]->caption : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedCellCount() const override { return selectedRows().isEmpty() ? 0 : columnCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface *> selectedCells() const override {
        QList<QAccessibleInterface *> out;
        for (int row : selectedRows()) {
            for (int c = 0; c < columnCount(); ++c)
                out << cellAt(row, c);
        }
        return out;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        const int row = grid()->currentVisibleRow();
        return row >= 0 ? QList<int>{row} : QList<int>();
    }
    bool isColumnSelected(int) const override { return false; }
    // A negative current row means none, so a question about row -1 must not match it.
    bool isRowSelected(int row) const override { return row >= 0 && row == grid()->currentVisibleRow(); }
    bool selectRow(int row) override {
        const auto columns = shownColumns(grid());
        // The current cell moves to the first shown column, and the result is what focusCell()
        // reports.
        return !columns.empty() && grid()->focusCell(row, columns.front()->field);
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt passes table model change events here, a second way besides the model's signals to drop
    // outdated cells.
    void modelChange(QAccessibleTableModelChangeEvent *) override { CellCache::of(grid())->clear(); }
};

QList<QAccessibleInterface *> CellInterface::columnHeaderCells() const {
    if (row_ < 0 || !grid_)
        return {};
    // Row -1 of the same column is its header.
    return {CellCache::of(grid_)->cell(-1, column_)};
}

// The band views draw the grid's cells: assistive technology meets those cells in the grid.
// A view's own events about its current cell are told of the grid's current cell.
class BandInterface : public QAccessibleWidget {
public:
    explicit BandInterface(QWidget *view) : QAccessibleWidget(view, QAccessible::Client) {}
    int childCount() const override { return 0; }
    // The index is ignored: a view numbers its cells by its own columns, hidden ones included, so
    // its child numbers would not fit the grid's.
    QAccessibleInterface *child(int) const override {
        QAccessibleInterface *grid = parent();
        return grid ? grid->focusChild() : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        QAccessibleInterface *grid = parent();
        return grid ? grid->focusChild() : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface *factory(const QString &, QObject *object) {
    if (auto *grid = qobject_cast<DataGrid *>(object))
        return new GridInterface(grid);
    auto *view = qobject_cast<QTableView *>(object);
    // Table views outside a data grid get null, which leaves them to Qt's own interfaces.
    if (view && qobject_cast<DataGrid *>(view->parentWidget()))
        return new BandInterface(view);
    return nullptr;
}

} // namespace

void installGridAccessibility() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
}

void announceCurrentCell(DataGrid *grid, const QModelIndex &current) {
    // Checked first so that no interfaces or cells are built when nobody listens.
    if (!QAccessible::isActive() || !current.isValid() || !gridHasFocus(grid))
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    // The cell comes from the view's current index and not from `current`, so that index must have
    // moved before this call.
    QAccessibleInterface *cell = table ? table->focusChild() : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    // With 4 shown columns, the first cell of the first row is child 4, after the headers 0 to 3.
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

} // namespace lactora::ui
