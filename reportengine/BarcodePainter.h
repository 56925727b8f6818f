#pragma once

#include <QRectF>
#include <QString>
#include <QtGui/qrgb.h>

class QPainter;

namespace rpt {

// Draws data as a barcode of the given kind (Styles.h BarcodeKind) filling rect, bars as filled
// rectangles so that a PDF keeps them as vectors. quarterTurns turns the picture counter-clockwise by
// that many right angles inside rect: at one or three the bars run across and the code reads along the
// height. False when the data cannot be encoded in that kind; then nothing is drawn.
bool paintBarcode(QPainter &p, const QRectF &rect, int kind, const QString &data, QRgb color,
                  int quarterTurns = 0);

} // namespace rpt
