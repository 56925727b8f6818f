// The rows: the grid's current row and the dataset's follow each other, rows are read as the view
// needs them, and the rows as shown are read back.
#include "DataGrid.h"

#include "BandView.h"
#include "GridAccessible.h"
#include "GridFilterModel.h"
#include "MessageBox.h"

#include <QHeaderView>
#include <QTimer>

namespace lactora::ui {

int DataGrid::visibleRowCount() const {
    return proxy_->rowCount();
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

} // namespace lactora::ui
