#include "GridFooter.h"

#include <QHeaderView>
#include <QPainter>

namespace lactora::ui {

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

QSize GridFooter::sizeHint() const {
    return {0, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const int offset = header_->parentWidget() ? header_->parentWidget()->contentsRect().left() : 0;
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        if (it.key() >= header_->count() || header_->isSectionHidden(it.key()))
            continue;
        const QRect cell(offset + header_->sectionViewportPosition(it.key()), 2,
                         header_->sectionSize(it.key()), height() - 4);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(cell.adjusted(3, 0, -3, 0), int(it.value().second | Qt::AlignVCenter), it.value().first);
    }
}

} // namespace lactora::ui
