// Editing in place: the focused cell's editor opened and closed, values committed or refused, and the
// keys that move the editor from cell to cell.
#include "DataGrid.h"
#include "DataGrid_p.h"

#include "BandView.h"
#include "GridDelegate.h"
#include "GridFilterModel.h"
#include "MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace lactora::ui {

void DataGrid::setEditable(bool editable) {
    editable_ = editable;
    // Tab moves from cell to cell only while editing in place; a list is left with it.
    for (BandView *v : views_)
        v->setTabKeyNavigation(editable);
    // The model is switched before an editor is opened, because openEditor() asks the proxy's
    // flags whether the cell may be edited.
    if (model_)
        model_->setEditable(editable);
    const QModelIndex current = bandView(GridBand::Middle)->currentIndex();
    if (editable && current.isValid())
        openEditor(current);
    else if (!editable)
        closeEditor();
}

// Fails for an unknown or unbound field and for a row outside the shown ones. True means that the
// cell was made current, not that an editor is open: a read-only grid has none.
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
        // An editor may be a line edit itself or a widget with one inside. Either way its text is
        // selected, so that typing replaces it.
        if (auto *line = editor->findChild<QLineEdit *>(); line && !qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        else if (auto *own = qobject_cast<QLineEdit *>(editor))
            own->selectAll();
    }
    return true;
}

// The widget is looked up each time instead of being kept, so no pointer can outlast a closed
// editor. The column's band tells which view holds it.
QWidget *DataGrid::cellEditor() const {
    if (!editorIndex_.isValid())
        return nullptr;
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(editorIndex_).column());
    return c ? bandView(c->band)->indexWidget(editorIndex_) : nullptr;
}

// The outcome comes back through lastCommitOk_: setModelData() leads the delegate to commitValue()
// or rejectValue(), which set it. It starts as true, so a delegate that calls neither counts as
// success, as does having no editor open.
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
    // Copied, because c is a pointer to a column and slots run by the write could change the
    // columns before the name is used.
    const QString field = c->field;
    // The signal is emitted inside the guard too, so the guard's result covers the listeners as
    // well as the write.
    lastCommitOk_ = MessageBox::guard([&] {
        proxy_->setData(index, value, Qt::EditRole);
        emit valueCommitted(field);
    });
}

void DataGrid::rejectValue(const QModelIndex &index, const QString &problem) {
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
    // Both flags are set before the message is shown, so whatever runs while it is open already
    // sees the refusal.
    lastCommitOk_ = false;
    inputRefused_ = true;
    MessageBox::warning(this, QStringLiteral("%1: %2").arg(c ? c->caption : QString(), problem));
    // The user is put back into the cell with the text selected, unless the grid is already on its
    // way back there.
    if (QWidget *editor = returningToCell_ ? nullptr : cellEditor()) {
        editor->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
    }
}

// Closing the previous editor commits its value first. At most one editor is open, and
// editorIndex_ names its cell.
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
        // The editor takes the focus only when the keyboard is already in the grid. A row changed
        // from outside thus opens an editor without pulling the user away from another widget.
        if (view->hasFocus() || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
            editor->setFocus();
        // What is typed into a cell just reached replaces its value.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
    }
}

// Commits, then closes even if the value was refused. Code that has to stay in the cell on a
// refusal commits beforehand and stops, as moveCell() and moveRow() do.
void DataGrid::closeEditor() {
    if (!editorIndex_.isValid()) {
        editorIndex_ = QPersistentModelIndex();
        return;
    }
    const QPersistentModelIndex index = editorIndex_;
    commitEditor();
    editorIndex_ = QPersistentModelIndex();
    // The commit may have removed or filtered out the row. The persistent copy shows this by
    // becoming invalid, and then there is nothing left to close.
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

// The order in which Tab visits the cells of a row, as source columns. With 4 in the first band, 0
// and a read-only 2 in the second and 1 in the third, the result is 4, 0, 1.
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

// Finds the target first, commits next and moves last, so a refused value leaves the current cell
// where it is. With the order 4, 0, 1, a step forward from column 1 of row 5 leads to column 4 of
// row 6, and a step back from column 4 of row 5 to column 1 of row 4.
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

// Does nothing at the first or last row. An entry column that cannot be focused falls through to
// the column being left.
bool DataGrid::moveRow(int step) {
    const QModelIndex current = bandView(GridBand::Middle)->currentIndex();
    if (!current.isValid())
        return false;
    const int row = current.row() + step;
    if (row < 0 || row >= proxy_->rowCount())
        return false;
    if (!commitEditor())
        return false;
    if (!rowEntryColumn_.isEmpty() && focusCell(row, rowEntryColumn_))
        return true;
    bandView(GridBand::Middle)
        ->selectionModel()
        ->setCurrentIndex(proxy_->index(row, current.column()),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool DataGrid::editorKey(QWidget *editor, QKeyEvent *key) {
    const GridColumn *c =
        editorIndex_.isValid() ? proxy_->columnAt(proxy_->mapToSource(editorIndex_).column()) : nullptr;
    // False leaves the key to the editor: an open popup needs the arrows and Enter for itself, and
    // combinations with Alt or Ctrl are not cell movement.
    if (!c || c->editing.isPoppedUp(editor) || (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // At the last editable cell moveCell() returns before it commits, so the value is written
        // here and the editor stays open.
        if (!moveCell(1))
            commitEditor();
        return true;
    case Qt::Key_Backtab:
        if (!moveCell(-1))
            commitEditor();
        return true;
    case Qt::Key_Down:
        if (editorIndex_.row() == proxy_->rowCount() - 1) {
            // A new row is asked for only once the value in the last one has been accepted.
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
        // Escape loads the model's value back into the editor, which drops what was typed but
        // keeps the cell open.
        delegateFor(editorIndex_)->setEditorData(editor, editorIndex_);
        return true;
    default:
        return false;
    }
}

GridDelegate *DataGrid::delegateFor(const QModelIndex &index) const {
    const GridColumn *c = proxy_->columnAt(proxy_->mapToSource(index).column());
    return delegates_[static_cast<int>(c ? c->band : GridBand::Middle)];
}

} // namespace lactora::ui
