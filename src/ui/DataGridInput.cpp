// Keys and clicks on the grid outside in-place editing: a row opened by Enter or a double click, Tab
// leaving the list, the search cell leading down into the rows.
#include "DataGrid.h"

#include "BandView.h"
#include "GridAccessible.h"
#include "GridFilterModel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>

namespace lactora::ui {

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

} // namespace lactora::ui
