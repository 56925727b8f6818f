/*
 * Paints the program's icons and pictures at whatever size the caller asks for, and picks the form
 * font. The milk can is drawn by one helper, which the program icon, the login picture and the
 * about logo share; the purchase icon is simply the program icon. Each function fills its pixmap
 * before painting, because a new QPixmap starts with undefined content.
 */
#include "Artwork.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lactora::artwork {

namespace {
const QColor kBlue(30, 80, 150);
const QColor kYellow(254, 213, 71);

// A milk can: the program's emblem.
void drawCan(QPainter &p, const QRectF &r) {
    p.setRenderHint(QPainter::Antialiasing);
    // All measures are fractions of the rectangle, so the can scales with it. The shapes are
    // painted from back to front, and the yellow band has to follow the body to lie over it.
    const qreal w = r.width(), h = r.height();
    QPainterPath body;
    body.moveTo(r.left() + w * 0.22, r.top() + h * 0.30);
    body.lineTo(r.left() + w * 0.78, r.top() + h * 0.30);
    body.lineTo(r.left() + w * 0.86, r.top() + h * 0.95);
    body.lineTo(r.left() + w * 0.14, r.top() + h * 0.95);
    body.closeSubpath();
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(210, 215, 225));
    g.setColorAt(0.5, Qt::white);
    g.setColorAt(1, QColor(170, 178, 190));
    // The outline grows with the can but is never thinner than 1: a width of 128 gives 4, a width
    // of 16 would give 0.5 and gets 1.
    p.setPen(QPen(kBlue, std::max<qreal>(1, w / 32)));
    p.setBrush(g);
    p.drawPath(body);
    p.drawRect(QRectF(r.left() + w * 0.34, r.top() + h * 0.12, w * 0.32, h * 0.18));
    p.setBrush(kBlue);
    p.drawRect(QRectF(r.left() + w * 0.30, r.top() + h * 0.06, w * 0.40, h * 0.08));
    p.setBrush(kYellow);
    p.drawRect(QRectF(r.left() + w * 0.17, r.top() + h * 0.55, w * 0.66, h * 0.14));
}
} // namespace

QFont formFont() {
    QFont f(QStringLiteral("Tahoma"));
    // Qt would quietly substitute some other family for a missing one, so the list of installed
    // families is checked to control the replacement.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        f = QFont(QStringLiteral("DejaVu Sans"));
    f.setPointSize(8);
    return f;
}

QPixmap programIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawCan(p, QRectF(0, 0, size, size));
    return pm;
}

QPixmap loginPicture(const QSize &size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(200, 225, 250));
    sky.setColorAt(1, QColor(150, 205, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 6, 6);
    // The can is a square of 0.7 of the shorter side, centred, 6 pixels above the bottom edge. A
    // picture of 300 by 200 gives a side of 140 at x 80, y 54.
    const qreal s = std::min(size.width(), size.height()) * 0.7;
    drawCan(p, QRectF((size.width() - s) / 2, size.height() - s - 6, s, s));
    return pm;
}

QPixmap aboutLogo(const QSize &size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, kBlue);
    g.setColorAt(1, QColor(90, 150, 220));
    p.fillRect(pm.rect(), g);
    // The can takes a square at the left edge, and the texts start at x = height to clear it. The
    // name sits at the bottom of the upper two thirds and the line below it at the top of the last
    // third, so they meet: at a height of 90, both touch y 60.
    drawCan(p, QRectF(12, 10, size.height() - 20, size.height() - 20));
    QFont f(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(size.height(), 0, size.width() - size.height(), size.height() * 2 / 3),
               Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("KETA LACTORA"));
    f.setPointSize(9);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(size.height(), size.height() * 2 / 3, size.width() - size.height(), size.height() / 3),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Süt Toplama ve Cari Takip"));
    return pm;
}

QPixmap listIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(kBlue, 2));
    // Multiplying by i before dividing keeps the rounding from adding up: at size 24 the lines lie
    // at y 4, 8, 13 and 18.
    for (int i = 0; i < 4; ++i)
        p.drawLine(size / 6, size / 5 + i * size / 5, size * 5 / 6, size / 5 + i * size / 5);
    return pm;
}

QPixmap purchaseIcon(int size) {
    return programIcon(size);
}

QPixmap saleIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 110, 40), 2));
    p.setBrush(QColor(120, 200, 120));
    // The inset of 2 leaves room for the outline, half of whose width of 2 falls outside the
    // ellipse.
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), size / 2, QFont::Bold));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("₺"));
    return pm;
}

} // namespace lactora::artwork
