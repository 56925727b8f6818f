#include "BarcodePainter.h"
#include "Styles.h"

#include <QFont>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace rpt {

namespace {
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

int symbology(int kind) {
    switch (kind) {
    case BarcodeEan13:
    case BarcodeEan8: // the length of the data tells the two apart
        return BARCODE_EANX;
    case BarcodeCode39:
        return BARCODE_CODE39;
    case BarcodeQr:
        return BARCODE_QRCODE;
    case BarcodeDataMatrix:
        return BARCODE_DATAMATRIX;
    default:
        return BARCODE_CODE128;
    }
}
} // namespace

bool paintBarcode(QPainter &p, const QRectF &outer, int kind, const QString &data, QRgb color,
                  int quarterTurns) {
    if (data.isEmpty() || outer.width() <= 0 || outer.height() <= 0)
        return false;
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym)
        return false;
    sym->symbology = symbology(kind);
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = (kind == BarcodeQr || kind == BarcodeDataMatrix) ? 0 : 1;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0)
        return false;
    const zint_vector &v = *sym->vector;
    // The symbol is laid out upright in a box of the turned size, and the painter turns that box into
    // the object's rectangle; so bars, circles and the human-readable text turn together.
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    const bool across = quarterTurns % 2 == 1;
    const QRectF rect(QPointF(0, 0), across ? outer.size().transposed() : outer.size());
    double sx = rect.width() / v.width, sy = rect.height() / v.height;
    QPointF origin = rect.topLeft();
    if (kind == BarcodeQr || kind == BarcodeDataMatrix) {
        // Two-dimensional symbols keep their modules square, centred in the object.
        sx = sy = std::min(sx, sy);
        origin += QPointF((rect.width() - v.width * sx) / 2, (rect.height() - v.height * sy) / 2);
    }
    p.save();
    p.translate(outer.center());
    p.rotate(-90.0 * quarterTurns); // counter-clockwise, as the designers count angles
    p.translate(-rect.width() / 2, -rect.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(color));
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next) {
        if (r->colour == 8) // white: the background is already white paper
            continue;
        p.drawRect(QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy));
    }
    for (const zint_vector_circle *c = v.circles; c; c = c->next)
        p.drawEllipse(QPointF(origin.x() + c->x * sx, origin.y() + c->y * sy), c->diameter * sx / 2,
                      c->diameter * sy / 2);
    p.setPen(QColor(color));
    for (const zint_vector_string *s = v.strings; s; s = s->next) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(std::max(1, int(s->fsize * sy)));
        p.setFont(f);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        const double w = QFontMetricsF(f).horizontalAdvance(text);
        double x = origin.x() + s->x * sx;
        if (s->halign == 0)
            x -= w / 2;
        else if (s->halign == 2)
            x -= w;
        p.drawText(QPointF(x, origin.y() + s->y * sy), text);
    }
    p.restore();
    return true;
}

} // namespace rpt
