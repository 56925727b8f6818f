#pragma once

#include "PreparedReport.h"

#include <QImage>
#include <memory>

class QPainter;
class QPrinter;

namespace rpt {

// Paints the pages of one report; fonts and metrics are made once for all the pages it paints, which
// is what exports and printing want.
class PagePainter {
public:
    explicit PagePainter(const PreparedReport &report);
    ~PagePainter();
    // Paints one page with its top-left corner at the painter's origin; scale is device pixels per
    // template pixel (96 per inch).
    void paint(QPainter &painter, int pageIndex, double scale);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Prints pages fromPage..toPage (1-based; 0: to the last), each on paper of its own size;
// false when the printer could not be started.
bool printPages(const PreparedReport &report, QPrinter &printer, int fromPage = 1, int toPage = 0);

// The same for a single page.
void paintPage(QPainter &painter, const PreparedReport &report, int pageIndex, double scale);
// The page as a picture at the given resolution, white background.
QImage renderPageImage(const PreparedReport &report, int pageIndex, double dpi);

} // namespace rpt
