// The grid put together: its three bands with their search headers and footers, the shared scroll
// bars, the search hint and the context menu; the dataset it shows.
#include "DataGrid.h"
#include "DataGrid_p.h"

#include "BandView.h"
#include "GridAccessible.h"
#include "GridDelegate.h"
#include "GridFilterModel.h"
#include "GridFooter.h"
#include "SearchHeader.h"
#include "reportengine/Exporters.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>

namespace lactora::ui {

// The three bands are full table views over one proxy model, so a row has the same index in each
// of them. The handlers connected in the loop reach vScroll_ through this when they run, not when
// they are connected. The bar is created only after the loop, so nothing may scroll a band before
// that.
DataGrid::DataGrid(QWidget *parent) : QWidget(parent) {
    installGridAccessibility();
    proxy_ = new GridFilterModel(columns_, this);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The band's number serves both as index into views_, footers_ and delegates_ and as the
    // layout column, so array order and screen order are the same.
    for (GridBand band : kBands) {
        const int i = static_cast<int>(band);
        auto *view = new BandView(this);
        auto *head = new SearchHeader(view);
        view->setHorizontalHeader(head);
        head->setSearchVisible(searchVisible_);
        view->verticalHeader()->hide();
        // The views' own bars are hidden but keep working: the shared bars below drive them and
        // take their ranges from them.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setAlternatingRowColors(true);
        view->setShowGrid(false);
        view->setWordWrap(false);
        view->setTabKeyNavigation(false);
        // Mouse events arrive at a view's viewport and key events at the view itself, so the
        // grid's event filter is installed on both.
        view->viewport()->installEventFilter(this);
        auto *delegate = new GridDelegate(proxy_, view);
        delegate->keyHandler = [this](QWidget *editor, QKeyEvent *key) { return editorKey(editor, key); };
        delegate->commitHandler = [this](const QModelIndex &index, const QVariant &value) {
            commitValue(index, value);
        };
        delegate->rejectHandler = [this](const QModelIndex &index, const QString &problem) {
            rejectValue(index, problem);
        };
        // The delegate hands in a proxy index, while the columns are known by their source column,
        // hence the mapping. The answer is -1 when the column is unknown, no dataset is set or the
        // field is not bound.
        delegate->scaleOf = [this](const QModelIndex &index) {
            const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
            return c && dataset() && c->source >= 0 ? dataset()->fieldScale(c->source) : -1;
        };
        delegate->lengthOf = [this](const QModelIndex &index) {
            const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
            return c && dataset() && c->source >= 0 ? dataset()->fieldCharLength(c->source) : -1;
        };
        delegates_[i] = delegate;
        view->setItemDelegate(delegate);
        view->setFrameShape(QFrame::NoFrame);
        // Each band takes its row height by the same rule, so that the rows of the three views
        // line up side by side.
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            // Not exec(): the menu stays open while the caller's event loop runs on.
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("GridContextMenu"));
            // popup() returns at once and nobody keeps the pointer, so the menu deletes itself
            // when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            QAction *excel = menu->addAction(QStringLiteral("Excel'e Aktar"), this, &DataGrid::exportToExcel);
            excel->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
            excel->setEnabled(dataset() && dataset()->isOpen());
            menu->popup(view->viewport()->mapToGlobal(pos));
        });
        views_[i] = view;
        footers_[i] = new GridFooter(head, this);
        layout->addWidget(view, 0, i);
        layout->addWidget(footers_[i], 1, i);
        connect(head, &SearchHeader::searchEdited, this,
                [this, band](int logical, const QString &text) { searchEdited(band, logical, text); });
        connect(head, &QHeaderView::sectionResized, this, &DataGrid::updateBandWidths);
        // The first click on a column sorts it ascending and the next one turns the order: with
        // the indicator on section 3 ascending, a click on 3 gives descending and another gives
        // ascending again.
        connect(head, &QHeaderView::sectionClicked, this, [this, band](int logical) {
            SearchHeader *h = header(band);
            const Qt::SortOrder order =
                h->sortIndicatorSection() == logical && h->sortIndicatorOrder() == Qt::AscendingOrder
                    ? Qt::DescendingOrder
                    : Qt::AscendingOrder;
            // The proxy can only order rows that have been read, so the rest is fetched before
            // sorting.
            if (Dataset *d = dataset())
                d->fetchAll();
            // Each band has a header of its own, so the arrow has to be taken off the other two by
            // hand.
            for (GridBand other : kBands) {
                header(other)->setSortIndicatorShown(other == band);
                if (other == band)
                    header(other)->setSortIndicator(logical, order);
            }
            proxy_->sort(logical, order);
        });
        // A band scrolled by itself, by wheel or keyboard, passes its position to the shared bar,
        // which passes it to all three views. The round ends there, because setValue() emits
        // nothing for a value already held.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            vScroll_->setValue(v);
            scheduleFetch();
        });
    }
    // Only the middle band takes up spare width.
    layout->setColumnStretch(1, 1);
    auto *excel = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")), this);
    // The shortcut works while the focus is on the grid or a child such as a cell editor, so two
    // grids in one window do not compete for it.
    excel->setContext(Qt::WidgetWithChildrenShortcut);
    // Queued, so the export starts from the event loop after the key event has been dealt with.
    connect(excel, &QShortcut::activated, this, &DataGrid::exportToExcel, Qt::QueuedConnection);
    vScroll_ = new QScrollBar(Qt::Vertical, this);
    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    layout->addWidget(vScroll_, 0, 3);
    layout->addWidget(hScroll_, 2, 1);
    hScroll_->hide();

    // The middle band alone supplies the vertical range, since it is the one band that is never
    // hidden by applyColumns().
    QScrollBar *middleV = bandView(GridBand::Middle)->verticalScrollBar();
    connect(middleV, &QScrollBar::rangeChanged, this, [this, middleV](int min, int max) {
        vScroll_->setRange(min, max);
        vScroll_->setPageStep(middleV->pageStep());
    });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        for (BandView *view : views_)
            view->verticalScrollBar()->setValue(v);
    });
    QScrollBar *middleH = bandView(GridBand::Middle)->horizontalScrollBar();
    connect(middleH, &QScrollBar::rangeChanged, this, [this, middleH](int min, int max) {
        hScroll_->setRange(min, max);
        hScroll_->setPageStep(middleH->pageStep());
        // An empty range, where max equals min, means that all columns fit, and the bar gives its
        // place back to the rows.
        hScroll_->setVisible(max > min);
    });
    // Tied in both directions: dragging the bar moves the columns, and a view that scrolls to its
    // current cell moves the bar.
    connect(hScroll_, &QScrollBar::valueChanged, middleH, &QScrollBar::setValue);
    connect(middleH, &QScrollBar::valueChanged, hScroll_, &QScrollBar::setValue);
    // The footer is a separate widget and has to be repainted as the columns slide, or its totals
    // would stand under the wrong ones.
    connect(middleH, &QScrollBar::valueChanged, footer(GridBand::Middle), qOverload<>(&QWidget::update));

    hint_ = new QLabel(this);
    hint_->setAutoFillBackground(true);
    hint_->setBackgroundRole(QPalette::Base);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    hint_->setContentsMargins(4, 0, 4, 0);
    hint_->setCursor(Qt::IBeamCursor);
    hint_->installEventFilter(this);
    hint_->hide();
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::updateHint);

    // Focus given to the grid as a whole goes to the rows of the middle band.
    setFocusProxy(bandView(GridBand::Middle));
    // A stop of its own in the window's tab order (setTabOrder passes over widgets without
    // a focus policy), entered through the rows.
    setFocusPolicy(Qt::StrongFocus);
    // Footers stay hidden until applyColumns() finds a column with an aggregate.
    for (GridFooter *f : footers_)
        f->hide();
}

// Null before a model is set and also after the model has been destroyed, because model_ is a
// QPointer. Callers have to check the result.
Dataset *DataGrid::dataset() const {
    return model_ ? model_->dataset() : nullptr;
}

// The cast holds because the constructor gives every band a SearchHeader.
SearchHeader *DataGrid::header(GridBand band) const {
    return static_cast<SearchHeader *>(bandView(band)->horizontalHeader());
}

void DataGrid::setModel(DatasetModel *model) {
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    // This has to come before model_ is replaced, since dataset() looks through model_ and would
    // otherwise answer with the new one.
    if (dataset())
        disconnect(dataset(), nullptr, this, nullptr);
    model_ = model;
    proxy_->setSourceModel(model);
    // All three views share the selection model of the first. That gives them one current cell and
    // one selected row, and lets the moving code set a cell of any band through the middle view.
    QItemSelectionModel *shared = nullptr;
    for (BandView *view : views_) {
        QItemSelectionModel *old = view->selectionModel();
        view->setModel(proxy_);
        if (!shared)
            shared = view->selectionModel();
        else
            view->setSelectionModel(shared);
        if (old && old != shared)
            old->deleteLater();
    }
    for (BandView *view : views_) {
        if (view->selectionModel() != shared)
            view->selectionModel()->deleteLater();
    }
    connect(shared, &QItemSelectionModel::currentChanged, this, &DataGrid::currentChanged);
    // A reset may bring other fields, so the columns are bound to their source columns again
    // before totals and further rows are asked for.
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        scheduleFooters();
        scheduleFetch();
    });
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleFooters);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::scheduleFooters);
    connect(proxy_, &QAbstractItemModel::dataChanged, this, &DataGrid::scheduleFooters);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &DataGrid::scheduleFooters);
    // A filter that hides rows leaves room for more.
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::scheduleFetch);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &DataGrid::scheduleFetch);
    if (Dataset *d = dataset()) {
        connect(d, &Dataset::currentRowChanged, this, &DataGrid::followDataset);
        connect(d, &Dataset::resetDone, this, [this] {
            // The search texts hold over a re-read; they need every row to match against.
            bool searching = false;
            for (const GridColumn &c : columns_)
                searching = searching || !c.search.isEmpty();
            if (searching && dataset())
                dataset()->fetchAll();
        });
    }
    // On the first call the reset caused by setSourceModel() came before the connections above, so
    // the same work is done here directly. The columns come first, because the later steps rely on
    // their source numbers.
    applyColumns();
    if (Dataset *d = dataset())
        followDataset(d->currentRow());
    scheduleFooters();
    scheduleFetch();
}

QAbstractItemModel *DataGrid::rowsModel() const {
    return proxy_;
}

// A name set with setExportName() wins. The window title is read on each call, so a title changed
// later is still picked up.
QString DataGrid::exportName() const {
    return rpt::safeFileName(exportName_.isEmpty() ? window()->windowTitle() : exportName_,
                             QStringLiteral("Liste"));
}

// The hint is placed by hand and not by the layout, so it must follow each change of size. A
// taller grid may also have room for rows not read yet.
void DataGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeHint();
    scheduleFetch();
}

// A grid filled before its window appears may get its real height only now, so the need for rows
// is looked at again.
void DataGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    scheduleFetch();
}

QTableView *DataGrid::view(GridBand band) const {
    return bandView(band);
}

GridFooter *DataGrid::footerBar(GridBand band) const {
    return footer(band);
}

} // namespace lactora::ui
