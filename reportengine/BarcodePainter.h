#pragma once

#include <QRectF>
#include <QString>
#include <QtGui/qrgb.h>

class QPainter;

namespace rpt {

// Draws data as a barcode of the given kind (Styles.h BarcodeKind) filling rect, bars as filled
// rectangles so that a PDF keeps them as vectors. False when the data cannot be encoded in that kind;
// then nothing is drawn.
bool paintBarcode(QPainter &p, const QRectF &rect, int kind, const QString &data, QRgb color);

} // namespace rpt
