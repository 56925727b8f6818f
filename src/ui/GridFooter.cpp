#include "GridFooter.h"

#include <QHeaderView>
#include <QPainter>

namespace lactora::ui {

namespace {
// Between the cell's frame and its text, on each side.
constexpr int kPadding = 3;

// Blanks that a pattern puts on the far side of the aligned edge (" ,0" right-aligned)
// may fall outside the cell; those at the aligned edge keep the number off it.
QString textToFit(const QString &text, Qt::Alignment alignment) {
    if (alignment & Qt::AlignRight) {
        qsizetype i = 0;
        while (i < text.size() && text.at(i) == u' ')
            ++i;
        return text.mid(i);
    }
    if (alignment & Qt::AlignHCenter)
        return text;
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}
} // namespace

GridFooter::GridFooter(QHeaderView *header, QWidget *parent) : QWidget(parent), header_(header) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
}

void GridFooter::setText(int logicalIndex, const QString &text, Qt::Alignment alignment) {
    texts_.insert(logicalIndex, {text, alignment});
    update();
}

void GridFooter::clearTexts() {
    texts_.clear();
    update();
}

int GridFooter::widthFor(const QString &text, Qt::Alignment alignment) const {
    return fontMetrics().horizontalAdvance(textToFit(text, alignment)) + 2 * kPadding + 1;
}

QSize GridFooter::sizeHint() const {
    return {0, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Where the header starts in its view: past the frame and a row indicator, if any.
    const int offset = header_->geometry().left();
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        if (it.key() >= header_->count() || header_->isSectionHidden(it.key()))
            continue;
        const QRect cell(offset + header_->sectionViewportPosition(it.key()), 2,
                         header_->sectionSize(it.key()), height() - 4);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        // A column narrowed by hand shows that digits are missing rather than hiding them.
        const QRect inner = cell.adjusted(kPadding, 0, -kPadding, 0);
        const Qt::Alignment alignment = it.value().second;
        QString text = it.value().first;
        if (fontMetrics().horizontalAdvance(text) > inner.width())
            text = fontMetrics().elidedText(textToFit(text, alignment), Qt::ElideRight, inner.width());
        p.drawText(inner, int(alignment | Qt::AlignVCenter), text);
    }
}

} // namespace lactora::ui
