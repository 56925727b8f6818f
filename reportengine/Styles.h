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

} // namespace rpt
