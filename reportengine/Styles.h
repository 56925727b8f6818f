#pragma once

#include "Format.h"
#include "PreparedReport.h"
#include "TemplateModel.h"

namespace rpt {

// Readers for the look attributes of template objects, with the defaults the files leave out.
QRgb parseColor(const QString &text, QRgb def); // blue-green-red integers or clXxx names
QString colorToAttr(QRgb c);
int parseFrameTyp(const QString &text);
ItemStyle readItemStyle(const TemplateNode &obj);
DisplayFormat readDisplayFormat(const TemplateNode &obj);
QStringList knownAttributes(const QString &elementType);

// The barcode kinds the painter draws; 0 for a type it does not know.
enum BarcodeKind {
    BarcodeCode128 = 1,
    BarcodeEan13,
    BarcodeEan8,
    BarcodeCode39,
    BarcodeQr,
    BarcodeDataMatrix
};
int barcodeKind(const QString &barType);

} // namespace rpt
