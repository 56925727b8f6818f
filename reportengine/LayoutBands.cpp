// Bands measured and placed, in page columns too, with a new page where a band does not fit.
#include "LayoutEngine_p.h"

#include <algorithm>

namespace rpt {

using namespace layout;

QString LayoutEngine::Impl::memoText(CObject &o, bool &hasNumber, double &number) {
    hasNumber = false;
    if (!o.hasExpressions) {
        QString s;
        for (const Segment &seg : o.segments)
            s += seg.text;
        return s;
    }
    QString s;
    for (const Segment &seg : o.segments) {
        if (!seg.isExpression) {
            s += seg.text;
            continue;
        }
        const QVariant v = seg.expr.evaluate(*this);
        s += formatValue(v, seg.hasFormat ? seg.format : o.format);
        if (o.segments.size() == 1 && isNumberValue(v)) {
            hasNumber = true;
            number = v.toDouble();
        }
    }
    return s;
}

Measured LayoutEngine::Impl::measure(CBand &b) {
    Measured m;
    m.height = b.height;
    m.items.reserve(b.objects.size());
    std::vector<size_t> maxHeight, bottom;
    for (CObject &o : b.objects) {
        PreparedItem it;
        it.kind = o.kind;
        it.style = o.style;
        it.rect = o.rect;
        if (o.type == ObjectType::Memo) {
            const ItemStyle &st = out->style(o.style);
            const double textWidth = o.rect.width() - 2 * st.gapX;
            it.wrapped = o.wordWrap && textWidth > 1;
            if (o.hasExpressions || !o.staticReady) {
                const QString raw = memoText(o, it.hasNumber, it.number);
                it.text = wrapText(raw, metrics.get(o.style, st), textWidth, o.wordWrap);
                if (!o.hasExpressions) {
                    o.staticText = it.text;
                    o.staticReady = true;
                }
            } else {
                it.text = o.staticText;
            }
            if (o.stretch != Stretch::None) {
                const double need = textHeight(it.text, metrics.get(o.style, st)) + 2 * st.gapY;
                it.rect.setHeight(std::max(it.rect.height(), need));
                if (o.stretch == Stretch::MaxHeight)
                    maxHeight.push_back(m.items.size());
            }
            if (it.text.isEmpty() && st.frame == 0 && qAlpha(st.fillColor) == 0)
                continue;
            if (drafting && o.usesTotalPages) {
                // The page total is not known while the draft is made: show a mark in its place, but
                // keep the size the counting pass has always used so that the page breaks stay put.
                bool n = false;
                double v = 0;
                totalUnknown = true;
                const QString raw = memoText(o, n, v);
                totalUnknown = false;
                it.text = wrapText(raw, metrics.get(o.style, st), textWidth, o.wordWrap);
            }
        } else if (o.type == ObjectType::Barcode) {
            bool n = false;
            double v = 0;
            it.text = memoText(o, n, v);
            if (it.text.isEmpty())
                continue;
        } else if (o.type == ObjectType::RichText) {
            if (o.richText.isEmpty()) {
                // Not readable as rich text: its plain text, as a memo would print it.
                const ItemStyle &st = out->style(o.style);
                it.kind = PreparedItem::Text;
                it.wrapped = o.rect.width() - 2 * st.gapX > 1;
                it.text = wrapText(o.richPlain, metrics.get(o.style, st), o.rect.width() - 2 * st.gapX, true);
            } else {
                it.text = o.richText;
            }
        } else if (o.type == ObjectType::Picture) {
            if (o.image < 0)
                continue;
            it.style = o.image;
        }
        it.body = b.role == BandType::GroupHeader || isDataBand(b.role);
        if (it.hasNumber && feedingBand == &b) {
            it.column = o.id;
            it.row = feedingRow;
        }
        if (it.hasNumber && o.sumAggregate >= 0 && aggs[size_t(o.sumAggregate)].firstRow) {
            it.sumOf = o.sumOfColumn;
            it.sumFrom = aggs[size_t(o.sumAggregate)].firstRow;
            it.sumTo = aggs[size_t(o.sumAggregate)].lastRow;
        }
        if (o.align == Align::Bottom)
            bottom.push_back(m.items.size());
        m.height = std::max(m.height, it.rect.bottom());
        m.items.push_back(std::move(it));
    }
    for (size_t i : maxHeight)
        m.items[i].rect.setBottom(m.height);
    for (size_t i : bottom)
        m.items[i].rect.moveBottom(m.height);
    return m;
}

// Page columns fill across, then down: a row of columns ends when the last column is used or a band
// that spans the page comes.
void LayoutEngine::Impl::endColumnRow() {
    if (column > 0) {
        y += columnRowHeight;
        column = 0;
        columnRowHeight = 0;
    }
}

void LayoutEngine::Impl::place(const Measured &m, bool columnar) {
    double x = cp->left;
    if (columnar) {
        x += cp->columnX[size_t(column)];
    } else {
        endColumnRow();
    }
    if (!countOnly)
        for (PreparedItem it : m.items) {
            it.rect.translate(x, y);
            page->add(it);
        }
    if (columnar) {
        columnRowHeight = std::max(columnRowHeight, m.height);
        if (++column >= int(cp->columnX.size()))
            endColumnRow();
        return;
    }
    y += m.height;
}

void LayoutEngine::Impl::printRaw(int bi) {
    for (int depth = 0; bi >= 0 && depth <= 64; ++depth) {
        const CBand &b = cp->bands[bi];
        if (b.visible)
            place(measure(cp->bands[bi]));
        bi = b.child;
    }
}

// A band in a page column keeps its child bands below it in the same column.
Measured LayoutEngine::Impl::measureCell(CBand &b) {
    Measured m = measure(b);
    if (!b.columnar)
        return m;
    int c = b.child;
    for (int depth = 0; c >= 0 && depth <= 64; ++depth) {
        CBand &cb = cp->bands[c];
        if (cb.visible) {
            Measured cm = measure(cb);
            for (PreparedItem &it : cm.items) {
                it.rect.translate(0, m.height);
                m.items.push_back(std::move(it));
            }
            m.height += cm.height;
        }
        c = cb.child;
    }
    return m;
}

// A data band row feeds its aggregates once its page is known, so that page totals are right and
// a running total in the band itself includes the row.
void LayoutEngine::Impl::printBand(int bi, bool feed) {
    if (bi < 0 || cancelled)
        return;
    CBand &b = cp->bands[bi];
    feedingBand = feed ? &b : nullptr;
    if (feed)
        feedingRow = ++rowCount;
    if (!b.columnar)
        endColumnRow();
    if (b.startNewPage && y > contentTop + 0.01) {
        finishPage(false);
        newPage();
    }
    if (!b.visible) {
        // Printed only for its child band.
        if (feed && !cp->aggsByBand[bi].empty())
            feedAggregates(bi);
        printBand(b.child);
        return;
    }
    Measured m = measureCell(b);
    bool remeasure = false;
    if (y + m.height > bottomLimit + 0.01 && (y > contentTop + 0.01 || column > 0)) {
        finishPage(false);
        newPage();
        remeasure = true; // page numbers may have changed
    }
    if (feed && !cp->aggsByBand[bi].empty()) {
        feedAggregates(bi);
        remeasure = remeasure || b.showsAggregates;
    }
    if (remeasure)
        m = measureCell(b);
    feedingBand = nullptr;
    place(m, b.columnar);
    if (b.child >= 0 && !b.columnar)
        printBand(b.child);
}

} // namespace rpt
