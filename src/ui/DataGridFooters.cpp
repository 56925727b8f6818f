// The footers: a count or a sum under a column, worked out over every row once the rows settle.
#include "DataGrid.h"

#include "BandView.h"
#include "GridFilterModel.h"
#include "GridFooter.h"
#include "NumberFormat.h"

namespace lactora::ui {

namespace {
// Counts the 0 and # places straight after the first dot of the pattern's first section:
// "#,##0.00;-#,##0.00" gives 2, "#,##0" gives 0.
int patternDecimals(const QString &pattern) {
    const QString section = pattern.section(u';', 0, 0);
    const qsizetype dot = section.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
        ++n;
    return n;
}
} // namespace

void DataGrid::setFooter(const QString &field, GridAggregate aggregate, const QString &pattern) {
    if (GridColumn *c = column(field)) {
        c->aggregate = aggregate;
        c->footerPattern = pattern;
    }
    applyColumns();
    scheduleFooters();
}

// Several requests in a row lead to one queued pass. The dirty flag is set even when a pass is
// already queued, as footerText may have cleared it in the meantime.
void DataGrid::scheduleFooters() {
    footersDirty_ = true;
    if (footersScheduled_)
        return;
    footersScheduled_ = true;
    QMetaObject::invokeMethod(this, &DataGrid::updateFooters, Qt::QueuedConnection);
}

void DataGrid::updateFooters() {
    // Cleared before the dirty test: a queued call that finds nothing to do must still let the
    // next request queue a pass.
    footersScheduled_ = false;
    if (!footersDirty_)
        return;
    // Cleared before the work starts, so that a request made while the rows are read marks the
    // footers dirty again and gets its own pass.
    footersDirty_ = false;
    footerTexts_.clear();
    for (GridFooter *f : footers_)
        f->clearTexts();
    bool any = false;
    for (const GridColumn &c : columns_)
        any = any || (c.aggregate != GridAggregate::None && c.source >= 0);
    if (!any || !model_)
        return;
    // Totals are over the whole list, not the rows read so far.
    if (Dataset *d = dataset())
        d->fetchAll();
    for (const GridColumn &c : columns_) {
        if (c.aggregate == GridAggregate::None || c.source < 0)
            continue;
        QString text;
        if (c.aggregate == GridAggregate::Count) {
            const Decimal count = Decimal::fromInt(proxy_->rowCount());
            text = c.footerPattern.isEmpty()
                       ? QString::number(proxy_->rowCount())
                       : NumberFormat::formatWithPattern(count, c.footerPattern, 0, NumberFormat::turkish());
        } else {
            Decimal sum;
            bool overflow = false;
            for (int r = 0; r < proxy_->rowCount() && !overflow; ++r) {
                const auto v = toDecimal(proxy_->index(r, c.source).data(Qt::EditRole));
                // A cell that gives no number is left out of the sum; it does not stop it.
                if (!v)
                    continue;
                const auto next = sum.plus(*v);
                overflow = !next;
                sum = next.value_or(sum);
            }
            if (!c.footerPattern.isEmpty())
                text = NumberFormat::formatWithPattern(sum, c.footerPattern, patternDecimals(c.footerPattern),
                                                       NumberFormat::turkish());
            else
                text = c.editing.displayText(QVariant::fromValue(sum));
        }
        // Kept under the upper-case field name, the form in which footerText looks it up.
        footerTexts_.insert(c.field.toUpper(), text);
        footer(c.band)->setText(c.source, text, c.editing.effectiveAlignment());
        // A total wider than its column widens the column rather than losing digits.
        const int needed = footer(c.band)->widthFor(text, c.editing.effectiveAlignment());
        if (bandView(c.band)->columnWidth(c.source) < needed)
            bandView(c.band)->setColumnWidth(c.source, needed);
    }
}

QString DataGrid::footerText(const QString &field) {
    // Works out a pending change at once, so the caller does not get a text from before it. The
    // call still in the queue then finds the footers up to date and returns.
    if (footersDirty_)
        updateFooters();
    return footerTexts_.value(field.toUpper());
}

} // namespace lactora::ui
