// Pages begun and finished: frame, title, page header and footer, headers printed again, roll paper cut.
#include "LayoutEngine_p.h"

#include <algorithm>
#include <limits>

namespace rpt {

using namespace layout;

// A band and the children that follow it, as they are laid out at the bottom of a page.
double LayoutEngine::Impl::chainHeight(int bi) const {
    double h = 0;
    for (int depth = 0; bi >= 0 && depth <= 64; ++depth) {
        if (cp->bands[bi].visible)
            h += cp->bands[bi].height;
        bi = cp->bands[bi].child;
    }
    return h;
}

void LayoutEngine::Impl::newPage() {
    ++pageNo;
    page = &target->addPage(cp->paperMm);
    y = cp->top;
    column = 0;
    columnRowHeight = 0;
    const double paperH = mmToPx(cp->paperMm.height());
    bottomLimit = cp->endless ? std::numeric_limits<double>::max() / 4 : paperH - cp->bottom;
    if (cp->pageFooter >= 0 && !cp->endless)
        bottomLimit -= chainHeight(cp->pageFooter);
    if (cp->frameStyle >= 0 && !countOnly) {
        PreparedItem frame;
        frame.style = cp->frameStyle;
        frame.rect = QRectF(cp->left, cp->top, mmToPx(cp->paperMm.width()) - cp->left - cp->right,
                            paperH - cp->top - cp->bottom);
        page->add(frame);
    }
    resetAggregates(Reset::Page);
    const bool first = pageNo == firstPageOfTemplate;
    if (first)
        printRaw(cp->title);
    if (cp->pageHeader >= 0 && (!first || cp->bands[cp->pageHeader].printOnFirst))
        printRaw(cp->pageHeader);
    for (int gi : active) {
        const DataGroup &g = cp->groups[gi];
        if (g.header >= 0 && cp->bands[g.header].reprint)
            printRaw(g.header);
        for (int gh : g.groupHeaders)
            if (cp->bands[gh].reprint)
                printRaw(gh);
    }
    contentTop = y;
}

void LayoutEngine::Impl::finishPage(bool last) {
    if (cp->endless) {
        if (cp->pageFooter >= 0 && !(last && !cp->bands[cp->pageFooter].printOnLast))
            printRaw(cp->pageFooter);
        // The paper is cut where the content ends, never shorter than its width.
        const double height = std::max(pxToMm(y + cp->bottom), cp->paperMm.width());
        page->setPaperMm(QSizeF(cp->paperMm.width(), height));
        return;
    }
    if (cp->pageFooter < 0)
        return;
    const CBand &f = cp->bands[cp->pageFooter];
    if ((last && !f.printOnLast) || (pageNo == firstPageOfTemplate && !f.printOnFirst))
        return;
    column = 0;
    columnRowHeight = 0;
    y = mmToPx(cp->paperMm.height()) - cp->bottom - chainHeight(cp->pageFooter);
    printRaw(cp->pageFooter);
}

} // namespace rpt
