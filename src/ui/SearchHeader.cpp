/*
 * Draws a table header in two bands: the captions on top and, when switched on, a strip of line
 * edits below. captionHeight and searchHeight give the size hint, the painting and the placing of
 * the edits their heights, so these three agree. The edits are children of the viewport, made on
 * demand, and layoutSearchEdits moves them after section changes and at every paint.
 */
#include "SearchHeader.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace lactora::ui {

SearchHeader::SearchHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionResized, this, &SearchHeader::layoutSearchEdits);
    connect(this, &QHeaderView::sectionMoved, this, &SearchHeader::layoutSearchEdits);
    connect(this, &QHeaderView::geometriesChanged, this, &SearchHeader::layoutSearchEdits);
}

int SearchHeader::captionHeight() const {
    // The base version leaves out the strip that this class's own sizeHint adds. With the strip
    // counted in, the edits would be placed one strip too low.
    return QHeaderView::sizeHint().height();
}

int SearchHeader::searchHeight() const {
    return searchVisible_ ? fontMetrics().height() + 8 : 0;
}

QSize SearchHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + searchHeight());
    return s;
}

void SearchHeader::setSearchVisible(bool visible) {
    searchVisible_ = visible;
    updateGeometry();
    layoutSearchEdits();
}

QLineEdit *SearchHeader::searchEdit(int logicalIndex) {
    // The reference points into the hash, so the new edit is stored by assigning to it. The key is
    // the logical index, so a cell stays with its column when the columns are reordered.
    QLineEdit *&edit = edits_[logicalIndex];
    if (!edit) {
        edit = new QLineEdit(viewport());
        edit->setFrame(false);
        connect(edit, &QLineEdit::textChanged, this,
                [this, logicalIndex](const QString &text) { emit searchEdited(logicalIndex, text); });
        layoutSearchEdits();
    }
    return edit;
}

void SearchHeader::layoutSearchEdits() {
    const int top = captionHeight();
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        QLineEdit *edit = it.value();
        const int logical = it.key();
        // An edit whose column has gone or is hidden is only hidden and keeps its text.
        const bool shown = searchVisible_ && logical < count() && !isSectionHidden(logical);
        edit->setVisible(shown);
        if (shown)
            edit->setGeometry(sectionViewportPosition(logical) + 1, top + 1, sectionSize(logical) - 2,
                              searchHeight() - 2);
    }
}

void SearchHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    QRect caption = rect;
    caption.setHeight(captionHeight());
    QHeaderView::paintSection(painter, caption, logicalIndex);
    if (searchVisible_) {
        const QRect search(rect.left(), caption.bottom() + 1, rect.width(), searchHeight());
        painter->fillRect(search, palette().base());
        painter->setPen(palette().color(QPalette::Mid));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
        // reduced by one.
        painter->drawRect(search.adjusted(0, 0, -1, -1));
    }
}

bool SearchHeader::viewportEvent(QEvent *event) {
    // Scrolling moves the sections without a signal of its own.
    if (event->type() == QEvent::Paint)
        layoutSearchEdits();
    return QHeaderView::viewportEvent(event);
}

} // namespace lactora::ui
