#pragma once

#include "PreparedReport.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <memory>
#include <vector>

namespace rpt {

// Inner gaps of a memo between its frame and its text, in pixels.
constexpr double kGapX = 2.0;

// Font metrics at 96 pixels per inch, the unit of templates, whatever the screen is.
class WrapMetrics {
public:
    WrapMetrics();
    const QFontMetricsF &get(const ItemStyle &style);
    // The same, remembered by the style's index in one report: the layout asks for every memo it fills.
    const QFontMetricsF &get(int styleIndex, const ItemStyle &style);

private:
    std::vector<const QFontMetricsF *> m_byIndex;
    QImage m_device;
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_cache;
};

// Breaks text into lines that fit width; explicit line breaks are kept.
QString wrapText(const QString &text, const QFontMetricsF &fm, double width, bool wordWrap);
double textHeight(const QString &wrapped, const QFontMetricsF &fm);

} // namespace rpt
