#include "DataGrid.h"

#include "BandView.h"
#include "GridAccessible.h"
#include "GridDelegate.h"
#include "GridFilterModel.h"
#include "GridFooter.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "SearchHeader.h"
#include "reportengine/Exporters.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace lactora::ui {

namespace {
constexpr std::array<GridBand, 3> kBands = {GridBand::Left, GridBand::Middle, GridBand::Right};

// The row indicator: an empty strip with a small triangle beside the current row.
class RowIndicator : public QHeaderView {
public:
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
        if (view_->currentIndex().isValid() && view_->currentIndex().row() == logicalIndex) {
            const QPoint c = rect.center();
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
    QTableView *view_;
};

int patternDecimals(const QString &pattern) {
    const QString section = pattern.section(u';', 0, 0);
    const qsizetype dot = section.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
        ++n;
    return n;
}
} // namespace

DataGrid::DataGrid(QWidget *parent) : QWidget(parent) {
    installGridAccessibility();
    proxy_ = new GridFilterModel(columns_, this);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (GridBand band : kBands) {
        const int i = static_cast<int>(band);
        auto *view = new BandView(this);
        auto *head = new SearchHeader(view);
        view->setHorizontalHeader(head);
        head->setSearchVisible(searchVisible_);
        view->verticalHeader()->hide();
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setAlternatingRowColors(true);
        view->setShowGrid(false);
        view->setWordWrap(false);
        view->setTabKeyNavigation(false);
        view->viewport()->installEventFilter(this);
        auto *delegate = new GridDelegate(proxy_, view);
        delegate->keyHandler = [this](QWidget *editor, QKeyEvent *key) { return editorKey(editor, key); };
        delegate->commitHandler = [this](const QModelIndex &index, const QVariant &value) {
            commitValue(index, value);
        };
        delegate->rejectHandler = [this](const QModelIndex &index, const QString &problem) {
            rejectValue(index, problem);
        };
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
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            // Not exec(): the menu stays open while the caller's event loop runs on.
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("GridContextMenu"));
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
        connect(head, &QHeaderView::sectionClicked, this, [this, band](int logical) {
            SearchHeader *h = header(band);
            const Qt::SortOrder order =
                h->sortIndicatorSection() == logical && h->sortIndicatorOrder() == Qt::AscendingOrder
                    ? Qt::DescendingOrder
                    : Qt::AscendingOrder;
            if (Dataset *d = dataset())
                d->fetchAll();
            for (GridBand other : kBands) {
                header(other)->setSortIndicatorShown(other == band);
                if (other == band)
                    header(other)->setSortIndicator(logical, order);
            }
            proxy_->sort(logical, order);
        });
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            vScroll_->setValue(v);
            scheduleFetch();
        });
    }
    layout->setColumnStretch(1, 1);
    auto *excel = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")), this);
    excel->setContext(Qt::WidgetWithChildrenShortcut);
    connect(excel, &QShortcut::activated, this, &DataGrid::exportToExcel, Qt::QueuedConnection);
    vScroll_ = new QScrollBar(Qt::Vertical, this);
    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    layout->addWidget(vScroll_, 0, 3);
    layout->addWidget(hScroll_, 2, 1);
    hScroll_->hide();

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
        hScroll_->setVisible(max > min);
    });
    connect(hScroll_, &QScrollBar::valueChanged, middleH, &QScrollBar::setValue);
    connect(middleH, &QScrollBar::valueChanged, hScroll_, &QScrollBar::setValue);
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

    setFocusProxy(bandView(GridBand::Middle));
    // A stop of its own in the window's tab order (setTabOrder passes over widgets without
    // a focus policy), entered through the rows.
    setFocusPolicy(Qt::StrongFocus);
    for (GridFooter *f : footers_)
        f->hide();
}

Dataset *DataGrid::dataset() const {
    return model_ ? model_->dataset() : nullptr;
}

SearchHeader *DataGrid::header(GridBand band) const {
    return static_cast<SearchHeader *>(bandView(band)->horizontalHeader());
}

void DataGrid::setModel(DatasetModel *model) {
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    if (dataset())
        disconnect(dataset(), nullptr, this, nullptr);
    model_ = model;
    proxy_->setSourceModel(model);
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
    applyColumns();
    if (Dataset *d = dataset())
        followDataset(d->currentRow());
    scheduleFooters();
    scheduleFetch();
}

GridColumn *DataGrid::column(const QString &field) {
    for (GridColumn &c : columns_) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const GridColumn *DataGrid::column(const QString &field) const {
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
    if (editor.format)
        connect(editor.format, &NumberFormat::changed, this, [this] {
            proxy_->refilter();
            scheduleFooters();
            for (BandView *v : views_)
                v->viewport()->update();
        });
    applyColumns();
}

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

void DataGrid::setFooter(const QString &field, GridAggregate aggregate, const QString &pattern) {
    if (GridColumn *c = column(field)) {
        c->aggregate = aggregate;
        c->footerPattern = pattern;
    }
    applyColumns();
    scheduleFooters();
}

namespace {
// The narrowest a column may be so that its caption shows whole, with the header's margins.
int captionWidth(const QHeaderView *head, const QString &caption) {
    const int margin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
    return head->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
}
} // namespace

void DataGrid::applyColumns() {
    Dataset *d = dataset();
    bool anyFooter = false;
    for (GridColumn &c : columns_) {
        c.source = d && model_ ? model_->columnOf(c.field) : -1;
        anyFooter = anyFooter || c.aggregate != GridAggregate::None;
    }
    const int count = proxy_->columnCount();
    bool indicatorPlaced = false;
    for (GridBand band : kBands) {
        BandView *view = bandView(band);
        SearchHeader *head = header(band);
        int shown = 0;
        for (int s = 0; s < count; ++s) {
            const GridColumn *c = proxy_->columnAt(s);
            view->setColumnHidden(s, !(c && c->visible && c->band == band));
        }
        for (const GridColumn &c : columns_) {
            if (c.source < 0 || c.band != band || !c.visible)
                continue;
            head->moveSection(head->visualIndex(c.source), shown++);
            view->setColumnWidth(c.source, std::max(c.width, captionWidth(head, c.caption)));
            QLineEdit *edit = head->searchEdit(c.source);
            edit->installEventFilter(this);
            QSignalBlocker block(edit);
            edit->setText(c.search);
        }
        head->layoutSearchEdits();
        view->setVisible(shown > 0 || band == GridBand::Middle);
        // The indicator stands at the left of the leftmost band that shows columns.
        const bool indicator = rowIndicator_ && !indicatorPlaced;
        if (indicator && !view->isHidden()) {
            indicatorPlaced = true;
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

void DataGrid::setSearchRowVisible(bool visible) {
    searchVisible_ = visible;
    for (GridBand band : kBands) {
        header(band)->setSearchVisible(visible);
        bandView(band)->relayout();
    }
    updateHint();
}

void DataGrid::setSearchHint(const QString &hint) {
    hintText_ = hint;
    hint_->setText(hint);
    updateHint();
}

void DataGrid::setCaseSensitivity(Qt::CaseSensitivity cs) {
    proxy_->setCaseSensitivity(cs);
    proxy_->refilter();
}

void DataGrid::setSearchText(const QString &field, const QString &text) {
    if (QLineEdit *edit = searchEditor(field))
        edit->setText(text);
}

QLineEdit *DataGrid::searchEditor(const QString &field) const {
    const GridColumn *c = column(field);
    if (!c || c->source < 0)
        return nullptr;
    return header(c->band)->searchEdit(c->source);
}

void DataGrid::focusSearch() {
    const QModelIndex current = bandView(GridBand::Middle)->currentIndex();
    const GridColumn *c =
        current.isValid() ? proxy_->columnAt(proxy_->mapToSource(current).column()) : nullptr;
    if (!c || !c->visible) {
        const int first = firstShownColumn();
        c = first >= 0 ? proxy_->columnAt(first) : nullptr;
    }
    if (!c || !searchVisible_)
        return;
    QLineEdit *edit = header(c->band)->searchEdit(c->source);
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
}

void DataGrid::focusRows() {
    ensureCurrent();
    const QModelIndex current = bandView(GridBand::Middle)->currentIndex();
    const GridColumn *c =
        current.isValid() ? proxy_->columnAt(proxy_->mapToSource(current).column()) : nullptr;
    bandView(c ? c->band : GridBand::Middle)->setFocus(Qt::OtherFocusReason);
}

void DataGrid::leave(bool forward) {
    // Walks the window's focus chain from the rows, passing over the grid's own parts.
    QWidget *start = bandView(GridBand::Middle);
    QWidget *w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return;
        if (w == this || isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isEnabled() || !w->isVisibleTo(window()))
            continue;
        // A composite widget (another list, a date field) is entered through its focus proxy.
        QWidget *target = w;
        for (QWidget *p = w->parentWidget(); p && p != window(); p = p->parentWidget()) {
            if (p->focusProxy() && !p->isAncestorOf(this))
                target = p;
        }
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void DataGrid::searchEdited(GridBand band, int logical, const QString &text) {
    for (GridColumn &c : columns_) {
        if (c.band == band && c.source == logical)
            c.search = text;
    }
    if (!text.isEmpty() && dataset())
        dataset()->fetchAll();
    proxy_->refilter();
    ensureCurrent();
    scheduleFooters();
    updateHint();
}

void DataGrid::setHorizontalLines(bool on) {
    for (GridDelegate *d : delegates_)
        d->setHorizontalLines(on);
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

void DataGrid::setEditable(bool editable) {
    editable_ = editable;
    // Tab moves from cell to cell only while editing in place; a list is left with it.
    for (BandView *v : views_)
        v->setTabKeyNavigation(editable);
    if (model_)
        model_->setEditable(editable);
    const QModelIndex current = bandView(GridBand::Middle)->currentIndex();
    if (editable && current.isValid())
        openEditor(current);
    else if (!editable)
        closeEditor();
}

int DataGrid::visibleRowCount() const {
    return proxy_->rowCount();
}

QAbstractItemModel *DataGrid::rowsModel() const {
    return proxy_;
}

QString DataGrid::exportName() const {
    return rpt::safeFileName(exportName_.isEmpty() ? window()->windowTitle() : exportName_,
                             QStringLiteral("Liste"));
}

QString DataGrid::cellText(int visibleRow, const QString &field) const {
    const GridColumn *c = column(field);
    if (!c || c->source < 0)
        return {};
    return proxy_->index(visibleRow, c->source).data(Qt::DisplayRole).toString();
}

int DataGrid::currentVisibleRow() const {
    const QModelIndex i = bandView(GridBand::Middle)->currentIndex();
    return i.isValid() ? i.row() : -1;
}

bool DataGrid::focusCell(int visibleRow, const QString &field) {
    const GridColumn *c = column(field);
    if (!c || c->source < 0 || visibleRow < 0 || visibleRow >= proxy_->rowCount())
        return false;
    const QModelIndex index = proxy_->index(visibleRow, c->source);
    bandView(c->band)->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
    bandView(c->band)->setFocus();
    if (QWidget *editor = cellEditor()) {
        editor->setFocus();
        if (auto *line = editor->findChild<QLineEdit *>(); line && !qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        else if (auto *own = qobject_cast<QLineEdit *>(editor))
            own->selectAll();
    }
    return true;
}

QWidget *DataGrid::cellEditor() const {
    if (!editorIndex_.isValid())
        return nullptr;
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(editorIndex_).column());
    return c ? bandView(c->band)->indexWidget(editorIndex_) : nullptr;
}

bool DataGrid::commitEditor() {
    QWidget *editor = cellEditor();
    if (!editor)
        return true;
    lastCommitOk_ = true;
    delegateFor(editorIndex_)->setModelData(editor, proxy_, editorIndex_);
    return lastCommitOk_;
}

void DataGrid::commitValue(const QModelIndex &index, const QVariant &value) {
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
    if (!c)
        return;
    const QString field = c->field;
    lastCommitOk_ = MessageBox::guard([&] {
        proxy_->setData(index, value, Qt::EditRole);
        emit valueCommitted(field);
    });
}

void DataGrid::rejectValue(const QModelIndex &index, const QString &problem) {
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
    lastCommitOk_ = false;
    inputRefused_ = true;
    MessageBox::warning(this, QStringLiteral("%1: %2").arg(c ? c->caption : QString(), problem));
    if (QWidget *editor = returningToCell_ ? nullptr : cellEditor()) {
        editor->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
    }
}

void DataGrid::openEditor(const QModelIndex &index) {
    closeEditor();
    if (!editable_ || !index.isValid() || !(proxy_->flags(index) & Qt::ItemIsEditable))
        return;
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
    if (!c)
        return;
    BandView *view = bandView(c->band);
    editorIndex_ = index;
    view->openPersistentEditor(index);
    if (QWidget *editor = view->indexWidget(index)) {
        if (view->hasFocus() || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
            editor->setFocus();
        // What is typed into a cell just reached replaces its value.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
    }
}

void DataGrid::closeEditor() {
    if (!editorIndex_.isValid()) {
        editorIndex_ = QPersistentModelIndex();
        return;
    }
    const QPersistentModelIndex index = editorIndex_;
    commitEditor();
    editorIndex_ = QPersistentModelIndex();
    if (!index.isValid())
        return;
    if (const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column())) {
        // The keyboard stays in the grid: a focused editor that is closed would otherwise
        // hand the focus on as a Tab, and the view would move its current cell once more.
        QWidget *editor = bandView(c->band)->indexWidget(index);
        QWidget *focus = QApplication::focusWidget();
        if (editor && focus && (focus == editor || editor->isAncestorOf(focus)))
            bandView(c->band)->setFocus();
        bandView(c->band)->closePersistentEditor(index);
    }
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &) {
    if (returningToCell_)
        return;
    if (editable_ && editorIndex_.isValid() && current != QModelIndex(editorIndex_)) {
        // A click elsewhere must not lose text that was refused: its cell stays current
        // with the text kept for correction (the message has been shown).
        inputRefused_ = false;
        returningToCell_ = true; // the editor is focused again below, once the cell is back
        const bool committed = commitEditor();
        returningToCell_ = false;
        if (!committed && inputRefused_) {
            const QModelIndex back = editorIndex_;
            const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(back).column());
            returningToCell_ = true;
            bandView(c ? c->band : GridBand::Middle)
                ->selectionModel()
                ->setCurrentIndex(back, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            returningToCell_ = false;
            if (QWidget *editor = cellEditor())
                editor->setFocus(Qt::OtherFocusReason);
            // A mouse press selects the clicked row after moving the current cell.
            QTimer::singleShot(0, this, [this, back = QPersistentModelIndex(back)] {
                if (back.isValid() && back == editorIndex_)
                    bandView(GridBand::Middle)
                        ->selectionModel()
                        ->select(back, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            });
            return;
        }
    }
    for (BandView *v : views_) {
        if (!v->verticalHeader()->isHidden())
            v->verticalHeader()->viewport()->update();
    }
    if (editable_)
        closeEditor();
    if (!syncing_ && current.isValid() && dataset()) {
        const int row = proxy_->mapToSource(current).row();
        syncing_ = true;
        MessageBox::guard([&] { dataset()->setCurrentRow(row); });
        syncing_ = false;
    }
    if (current.isValid()) {
        const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(current).column());
        if (c)
            bandView(c->band)->scrollTo(current);
    }
    if (editable_)
        openEditor(current);
    announceCurrentCell(this, current);
}

void DataGrid::followDataset(int row) {
    if (syncing_ || !model_)
        return;
    QItemSelectionModel *selection = bandView(GridBand::Middle)->selectionModel();
    if (!selection)
        return;
    const QModelIndex current = selection->currentIndex();
    const int column = current.isValid() ? current.column() : firstShownColumn();
    const QModelIndex target =
        row >= 0 && column >= 0 ? proxy_->mapFromSource(model_->index(row, column)) : QModelIndex();
    if (!target.isValid() && row >= 0 && column >= 0 && !current.isValid() && isSearching()) {
        // The search hides the dataset's row (a list read again under a search text).
        ensureCurrent();
        return;
    }
    if (!target.isValid() || target == current)
        return;
    syncing_ = true;
    selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

void DataGrid::ensureCurrent() {
    QItemSelectionModel *selection = bandView(GridBand::Middle)->selectionModel();
    if (!selection)
        return;
    if (proxy_->rowCount() == 0) {
        // Nothing shown, nothing current: no action may reach a row that the search hides.
        Dataset *d = dataset();
        if (d && d->currentRow() >= 0) {
            syncing_ = true;
            MessageBox::guard([d] { d->setCurrentRow(-1); });
            syncing_ = false;
        }
        return;
    }
    if (!selection->currentIndex().isValid()) {
        selection->setCurrentIndex(proxy_->index(0, std::max(0, firstShownColumn())),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

bool DataGrid::isSearching() const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [](const GridColumn &c) { return !c.search.isEmpty(); });
}

int DataGrid::firstShownColumn() const {
    for (GridBand band : kBands) {
        for (const GridColumn &c : columns_) {
            if (c.band == band && c.visible && c.source >= 0)
                return c.source;
        }
    }
    return -1;
}

std::vector<int> DataGrid::editableColumns() const {
    std::vector<int> result;
    for (GridBand band : kBands) {
        for (const GridColumn &c : columns_) {
            if (c.band == band && c.visible && !c.readOnly && c.source >= 0)
                result.push_back(c.source);
        }
    }
    return result;
}

bool DataGrid::moveCell(int step) {
    const QModelIndex current =
        editorIndex_.isValid() ? QModelIndex(editorIndex_) : bandView(GridBand::Middle)->currentIndex();
    if (!current.isValid())
        return false;
    const std::vector<int> order = editableColumns();
    const auto at = std::find(order.begin(), order.end(), current.column());
    if (at == order.end() || order.empty())
        return false;
    int position = static_cast<int>(at - order.begin());
    int row = current.row();
    // Cells that a row does not let the user change are passed over.
    for (std::size_t tries = 0; tries <= 2 * order.size(); ++tries) {
        position += step;
        if (position >= static_cast<int>(order.size())) {
            position = 0;
            ++row;
        } else if (position < 0) {
            position = static_cast<int>(order.size()) - 1;
            --row;
        }
        if (row < 0 || row >= proxy_->rowCount())
            return false;
        if (proxy_->flags(proxy_->index(row, order[position])) & Qt::ItemIsEditable)
            break;
    }
    if (!commitEditor())
        return false;
    bandView(GridBand::Middle)
        ->selectionModel()
        ->setCurrentIndex(proxy_->index(row, order[position]),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool DataGrid::moveRow(int step) {
    const QModelIndex current = bandView(GridBand::Middle)->currentIndex();
    if (!current.isValid())
        return false;
    const int row = current.row() + step;
    if (row < 0 || row >= proxy_->rowCount())
        return false;
    if (!commitEditor())
        return false;
    bandView(GridBand::Middle)
        ->selectionModel()
        ->setCurrentIndex(proxy_->index(row, current.column()),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool DataGrid::editorKey(QWidget *editor, QKeyEvent *key) {
    const GridColumn *c =
        editorIndex_.isValid() ? proxy_->columnAt(proxy_->mapToSource(editorIndex_).column()) : nullptr;
    if (!c || c->editing.isPoppedUp(editor) || (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (!moveCell(1))
            commitEditor();
        return true;
    case Qt::Key_Backtab:
        if (!moveCell(-1))
            commitEditor();
        return true;
    case Qt::Key_Down:
        if (editorIndex_.row() == proxy_->rowCount() - 1) {
            if (commitEditor())
                MessageBox::guard([this] { emit appendRequested(); });
        } else {
            moveRow(1);
        }
        return true;
    case Qt::Key_Up:
        moveRow(-1);
        return true;
    case Qt::Key_Escape:
        delegateFor(editorIndex_)->setEditorData(editor, editorIndex_);
        return true;
    default:
        return false;
    }
}

void DataGrid::scheduleFetch() {
    if (fetchScheduled_)
        return;
    fetchScheduled_ = true;
    QMetaObject::invokeMethod(this, &DataGrid::fetchForView, Qt::QueuedConnection);
}

void DataGrid::fetchForView() {
    fetchScheduled_ = false;
    if (!model_ || !dataset())
        return;
    BandView *view = bandView(GridBand::Middle);
    const int rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
    // Rows above the top of the view, the rows that fit in it, and one more so that the
    // scroll bar shows there is more to come.
    const int top = std::max(0, view->rowAt(0));
    const int wanted = top + view->viewport()->height() / rowHeight + 2;
    MessageBox::guard([&] {
        while (proxy_->rowCount() < wanted && model_->canFetchMore({}))
            model_->fetchMore({});
    });
}

void DataGrid::scheduleFooters() {
    footersDirty_ = true;
    if (footersScheduled_)
        return;
    footersScheduled_ = true;
    QMetaObject::invokeMethod(this, &DataGrid::updateFooters, Qt::QueuedConnection);
}

void DataGrid::updateFooters() {
    footersScheduled_ = false;
    if (!footersDirty_)
        return;
    footersDirty_ = false;
    footerTexts_.clear();
    for (GridFooter *f : footers_)
        f->clearTexts();
    bool any = false;
    for (const GridColumn &c : columns_)
        any = any || (c.aggregate != GridAggregate::None && c.source >= 0);
    if (!any || !model_)
        return;
    // Totals are over the whole list, not the rows read so far.
    if (Dataset *d = dataset())
        d->fetchAll();
    for (const GridColumn &c : columns_) {
        if (c.aggregate == GridAggregate::None || c.source < 0)
            continue;
        QString text;
        if (c.aggregate == GridAggregate::Count) {
            const Decimal count = Decimal::fromInt(proxy_->rowCount());
            text = c.footerPattern.isEmpty()
                       ? QString::number(proxy_->rowCount())
                       : NumberFormat::formatWithPattern(count, c.footerPattern, 0, NumberFormat::turkish());
        } else {
            Decimal sum;
            bool overflow = false;
            for (int r = 0; r < proxy_->rowCount() && !overflow; ++r) {
                const auto v = toDecimal(proxy_->index(r, c.source).data(Qt::EditRole));
                if (!v)
                    continue;
                const auto next = sum.plus(*v);
                overflow = !next;
                sum = next.value_or(sum);
            }
            if (!c.footerPattern.isEmpty())
                text = NumberFormat::formatWithPattern(sum, c.footerPattern, patternDecimals(c.footerPattern),
                                                       NumberFormat::turkish());
            else
                text = c.editing.displayText(QVariant::fromValue(sum));
        }
        footerTexts_.insert(c.field.toUpper(), text);
        footer(c.band)->setText(c.source, text, c.editing.effectiveAlignment());
        // A total wider than its column widens the column rather than losing digits.
        const int needed = footer(c.band)->widthFor(text, c.editing.effectiveAlignment());
        if (bandView(c.band)->columnWidth(c.source) < needed)
            bandView(c.band)->setColumnWidth(c.source, needed);
    }
}

QString DataGrid::footerText(const QString &field) {
    if (footersDirty_)
        updateFooters();
    return footerTexts_.value(field.toUpper());
}

void DataGrid::updateHint() {
    bool empty = true;
    for (const GridColumn &c : columns_)
        empty = empty && c.search.isEmpty();
    QWidget *focus = QApplication::focusWidget();
    bool searching = false;
    for (GridBand band : kBands) {
        if (focus && header(band)->isAncestorOf(focus))
            searching = true;
    }
    hint_->setVisible(searchVisible_ && !hintText_.isEmpty() && empty && !searching);
    placeHint();
}

void DataGrid::placeHint() {
    if (!hint_->isVisible())
        return;
    int left = width(), right = 0;
    for (BandView *v : views_) {
        if (!v->isVisible())
            continue;
        left = std::min(left, v->x());
        right = std::max(right, v->x() + v->width());
    }
    const SearchHeader *head = header(GridBand::Middle);
    const int top = bandView(GridBand::Middle)->y() + (head->isVisible() ? head->captionHeight() : 0);
    hint_->setGeometry(left, top, std::max(0, right - left), head->searchHeight());
    hint_->raise();
}

void DataGrid::hintClicked(const QPoint &pos) {
    hint_->hide();
    const QPoint global = hint_->mapToGlobal(pos);
    QLineEdit *target = nullptr;
    for (GridBand band : kBands) {
        for (const GridColumn &c : columns_) {
            if (c.band != band || c.source < 0 || !c.visible)
                continue;
            QLineEdit *edit = header(band)->searchEdit(c.source);
            if (!target)
                target = edit;
            if (edit->isVisible() && edit->rect().contains(edit->mapFromGlobal(global)))
                target = edit;
        }
    }
    if (target)
        target->setFocus(Qt::MouseFocusReason);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == hint_ && event->type() == QEvent::MouseButtonPress) {
        hintClicked(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && !editable_) {
        for (BandView *view : views_) {
            const QModelIndex at =
                watched == view->viewport()
                    ? view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint())
                    : QModelIndex();
            if (at.isValid()) {
                view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
                emit rowActivated();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress && !editable_) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool inView = std::find(views_.begin(), views_.end(), watched) != views_.end();
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            leave(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // Enter opens the row where someone listens; elsewhere it stays the window's (its
        // default button).
        if (inView && plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            currentVisibleRow() >= 0 && isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowActivated))) {
            emit rowActivated();
            return true;
        }
        // From the search cell down into the rows it left.
        if (!inView && qobject_cast<QLineEdit *>(watched) && plain &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down)) {
            focusRows();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto *view = qobject_cast<QTableView *>(watched))
            announceCurrentCell(this, view->currentIndex());
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show)
        placeHint();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeHint();
    scheduleFetch();
}

void DataGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    scheduleFetch();
}

GridDelegate *DataGrid::delegateFor(const QModelIndex &index) const {
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
    return delegates_[static_cast<int>(c ? c->band : GridBand::Middle)];
}

QTableView *DataGrid::view(GridBand band) const {
    return bandView(band);
}

GridFooter *DataGrid::footerBar(GridBand band) const {
    return footer(band);
}

} // namespace lactora::ui
