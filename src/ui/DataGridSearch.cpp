// The search row: the texts typed under the columns filter the rows, and the hint shown across the
// empty row leads to the search cell clicked.
#include "DataGrid.h"
#include "DataGrid_p.h"

#include "BandView.h"
#include "GridFilterModel.h"
#include "SearchHeader.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace lactora::ui {

void DataGrid::setSearchRowVisible(bool visible) {
    searchVisible_ = visible;
    // The bands lie side by side, so their search rows are switched together; each view is then
    // laid out again for the changed height of its header.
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
    // With no current cell, or one in a hidden column, the search starts at the first shown
    // column. A result below 0 means no column is shown, and the focus stays where it is.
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

// The order matters. The text is stored first, because isSearching and updateHint read it from the
// columns. A current row is looked for only after the filter has run, and the footers are asked
// for again because they cover just the rows that pass it.
void DataGrid::searchEdited(GridBand band, int logical, const QString &text) {
    for (GridColumn &c : columns_) {
        if (c.band == band && c.source == logical)
            c.search = text;
    }
    // Rows not read yet could match too, so the list is read to its end before filtering. Clearing
    // a text needs no such reading.
    if (!text.isEmpty() && dataset())
        dataset()->fetchAll();
    proxy_->refilter();
    ensureCurrent();
    scheduleFooters();
    updateHint();
}

bool DataGrid::isSearching() const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [](const GridColumn &c) { return !c.search.isEmpty(); });
}

// The hint shows only while the search row is on, a hint text is set, no column holds a search
// text and the focus is outside the headers.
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
    // Starts with the edges crossed over, so that the first visible view sets both. Views at 0 and
    // 100, being 100 and 400 wide, give a hint 500 wide; with no visible view the width is held at
    // 0.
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

// The hint covers the search cells, so it is hidden and the click is handed on by its global
// position. A click that hits no cell goes to the first shown column, counted from the left band.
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

} // namespace lactora::ui
