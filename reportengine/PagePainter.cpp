#include "PagePainter.h"
#include "TextWrap.h"

#include <QPaintDevice>
#include <QPainter>
#include <optional>

namespace rpt {

namespace {
void drawFrame(QPainter &p, const QRectF &r, const ItemStyle &s) {
    if (!s.frame)
        return;
    p.setPen(QPen(QColor(s.frameColor), s.frameWidth, Qt::SolidLine, Qt::SquareCap));
    if (s.frame & FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (s.frame & FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (s.frame & FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (s.frame & FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Fonts and metrics of one report's styles, made once per painted page.
struct StyleCache {
    WrapMetrics &metrics;
    double dpiY;
    std::vector<std::optional<QFont>> fonts;
    const QFont &font(int index, const ItemStyle &s) {
        if (size_t(index) >= fonts.size())
            fonts.resize(size_t(index) + 1);
        if (!fonts[size_t(index)]) {
            QFont f = s.font();
            f.setPointSizeF(s.fontSize * 96.0 / dpiY);
            fonts[size_t(index)] = f;
        }
        return *fonts[size_t(index)];
    }
};

void drawText(QPainter &p, const PreparedItem &it, const ItemStyle &s, StyleCache &cache) {
    const QRectF &r = it.rect;
    if (qAlpha(s.fillColor))
        p.fillRect(r, QColor(s.fillColor));
    if (!it.text.isEmpty()) {
        // Lines were broken with 96-dpi metrics; place them with the same metrics so that the page looks
        // the same at every resolution.
        const QFontMetricsF &fm = cache.metrics.get(it.style, s);
        p.setFont(cache.font(it.style, s));
        p.setPen(QColor(s.textColor));
        const QStringList lines = it.text.split(QLatin1Char('\n'));
        const double ls = fm.lineSpacing();
        const double total = lines.size() * ls;
        double y = r.top() + 1.0;
        if (s.align & Qt::AlignBottom)
            y = r.bottom() - 1.0 - total;
        else if (s.align & Qt::AlignVCenter)
            y = r.top() + (r.height() - total) / 2;
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        for (const QString &line : lines) {
            const double w = fm.horizontalAdvance(line);
            double x = r.left() + kGapX;
            if (s.align & Qt::AlignRight)
                x = r.right() - kGapX - w;
            else if (s.align & Qt::AlignHCenter)
                x = r.left() + (r.width() - w) / 2;
            p.drawText(QPointF(x, y + fm.ascent()), line);
            y += ls;
        }
        p.restore();
    }
    drawFrame(p, r, s);
}
} // namespace

void paintPage(QPainter &p, const PreparedReport &report, int pageIndex, double scale) {
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return;
    WrapMetrics metrics; // style indices belong to one report
    StyleCache cache{metrics, p.device() ? double(p.device()->logicalDpiY()) : 96.0, {}};
    p.save();
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &it : report.page(pageIndex).items()) {
        switch (it.kind) {
        case PreparedItem::Text:
            drawText(p, it, report.style(it.style), cache);
            break;
        case PreparedItem::Line: {
            const ItemStyle &s = report.style(it.style);
            p.setPen(QPen(QColor(s.frameColor), s.frameWidth));
            p.drawLine(it.rect.topLeft(), it.rect.bottomRight());
            break;
        }
        case PreparedItem::Rect:
        case PreparedItem::Ellipse: {
            const ItemStyle &s = report.style(it.style);
            p.setPen(QPen(QColor(s.frameColor), s.frameWidth));
            p.setBrush(qAlpha(s.fillColor) ? QBrush(QColor(s.fillColor)) : QBrush(Qt::NoBrush));
            if (it.kind == PreparedItem::Rect)
                p.drawRect(it.rect);
            else
                p.drawEllipse(it.rect);
            p.setBrush(Qt::NoBrush);
            break;
        }
        case PreparedItem::Image: {
            if (it.style < 0)
                break;
            const QImage &img = report.image(it.style);
            QSizeF size = img.size().scaled(it.rect.size().toSize(), Qt::KeepAspectRatio);
            QRectF target(it.rect.topLeft(), size);
            p.drawImage(target, img);
            break;
        }
        }
    }
    p.restore();
}

QImage renderPageImage(const PreparedReport &report, int pageIndex, double dpi) {
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return {};
    const QSizeF px = report.page(pageIndex).sizePx() * (dpi / 96.0);
    QImage img(std::max(1, qRound(px.width())), std::max(1, qRound(px.height())), QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, report, pageIndex, dpi / 96.0);
    return img;
}

} // namespace rpt
