#pragma once

#include "PreparedReport.h"

#include <QImage>

class QPainter;

namespace rpt {

// Paints one prepared page with its top-left corner at the painter's origin; scale is device pixels per
// template pixel (96 per inch).
void paintPage(QPainter &painter, const PreparedReport &report, int pageIndex, double scale);
// The page as a picture at the given resolution, white background.
QImage renderPageImage(const PreparedReport &report, int pageIndex, double dpi);

} // namespace rpt
