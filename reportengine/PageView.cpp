/*
 * Shows one report page as a sheet with a shadow on a grey background. The setters change page,
 * report or zoom, then resize the widget to sizeHint(), and paintEvent derives the sheet from that
 * same size, so the two must stay in step.
 */
#include "PageView.h"
#include "PagePainter.h"

#include <QPainter>

namespace rpt {

// Keeps a pointer to the report, which must stay alive while it is shown.
PageView::PageView(const PreparedReport &report, QWidget *parent) : QWidget(parent), m_report(&report) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void PageView::setPage(int page) {
    m_page = page;
    resize(sizeHint());
    update();
}

void PageView::setSource(const PreparedReport *report, int index) {
    m_report = report;
    m_page = index;
    resize(sizeHint());
    update();
}

void PageView::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    resize(sizeHint());
    update();
}

QSize PageView::sizeHint() const {
    // Without a valid page the size of an A4 sheet is used, and paintEvent leaves that sheet
    // blank.
    QSizeF px(mmToPx(210), mmToPx(297));
    if (m_report && m_page >= 0 && m_page < m_report->pageCount())
        px = m_report->page(m_page).sizePx();
    const double s = m_zoom * logicalDpiX() / 96.0;
    return QSize(qRound(px.width() * s) + 2 * kMargin, qRound(px.height() * s) + 2 * kMargin);
}

void PageView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QSize hint = sizeHint();
    const QRect paper(kMargin, kMargin, hint.width() - 2 * kMargin, hint.height() - 2 * kMargin);
    p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.fillRect(paper, Qt::white);
    if (!m_report || m_page < 0 || m_page >= m_report->pageCount())
        return;
    p.translate(paper.topLeft());
    paintPage(p, *m_report, m_page, m_zoom * logicalDpiX() / 96.0);
}

} // namespace rpt
