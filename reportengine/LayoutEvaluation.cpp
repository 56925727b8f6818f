// What expressions read during a fill: data fields, variables, and aggregates with their bookkeeping.
#include "LayoutEngine_p.h"

#include "Clock.h"

#include <QRegularExpression>
#include <QtDebug>

namespace rpt {

using namespace layout;

namespace {

// The argument of an expression that is one call of SUM, as written; empty otherwise.
// Commas and parentheses inside quotes, <...> and nested calls do not end it.
QString sumArgument(const QString &expression) {
    static const QRegularExpression head(QStringLiteral("^\\s*SUM\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(expression);
    // The scan below tracks nesting, so in SUM(<DS."F">, Band) the comma after the closing > sits
    // at depth 0 and ends the argument, giving <DS."F">.
    if (!m.hasMatch())
        return {};
    int depth = 0, angle = 0;
    QChar quote;
    qsizetype end = -1;
    const qsizetype start = m.capturedEnd();
    for (qsizetype i = start; i < expression.size() && end < 0; ++i) {
        const QChar c = expression.at(i);
        // Inside quotes only the same quote character matters, so a parenthesis, comma or angle
        // bracket in a quoted name changes no counter.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'<') {
            ++angle;
        } else if (c == u'>' && angle > 0) {
            --angle;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if ((c == u',' || c == u')') && depth == 0 && angle == 0) {
            end = i;
        }
    }
    if (end < 0)
        return {};
    // The call must be the whole expression.
    qsizetype close = end;
    // Starts at the character that ended the argument and looks for the parenthesis closing SUM
    // itself. In SUM(a, f(b)) the one closing f takes d from 1 back to 0, and the next finds d at
    // 0 and stops the loop.
    for (int d = 0; close < expression.size(); ++close) {
        const QChar c = expression.at(close);
        if (c == u'(')
            ++d;
        else if (c == u')' && d-- == 0)
            break;
    }
    // SUM(a) / 2 is refused here: its value is not the plain sum of a column, so it must not be
    // linked to one.
    if (close >= expression.size() || !expression.mid(close + 1).trimmed().isEmpty())
        return {};
    return expression.mid(start, end - start);
}

// Two expressions that read the same value: "<DS."F">" and "DS."F"" alike, blanks and
// letter case aside.
QString expressionKey(QString text) {
    // Blanks go first, so that outer brackets with spaces around them are still found at the two
    // ends.
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    if (text.startsWith(u'<') && text.endsWith(u'>'))
        text = text.mid(1, text.size() - 2);
    return text.toLower();
}

// Ties the object to the first one in the data band whose only segment is the summed expression,
// storing that object's id and the aggregate's id. With no such column, o keeps its fields as they
// were.
void linkSumToColumn(CObject &o, const QString &expression, int aggregate, const CBand &data) {
    const QString argument = sumArgument(expression);
    if (argument.isEmpty())
        return;
    const QString key = expressionKey(argument);
    for (const CObject &c : data.objects)
        if (c.segments.size() == 1 && c.segments[0].isExpression &&
            expressionKey(c.segments[0].text) == key) {
            o.sumOfColumn = c.id;
            o.sumAggregate = aggregate;
            return;
        }
}

bool isName(const QString &name, QLatin1String builtin) {
    // "Page" and "Page#" are the same number.
    const qsizetype n = name.endsWith(QLatin1Char('#')) ? name.size() - 1 : name.size();
    return QStringView(name).left(n).compare(builtin, Qt::CaseInsensitive) == 0;
}

} // namespace

// Gives each aggregate call an id, decides when its state restarts and lists it under the data
// band that feeds it. The id is the index into aggs, which feedAggregates and aggregateValue rely
// on, so entries must not be reordered or removed afterwards.
void LayoutEngine::Impl::registerAggregates(CPage &p) {
    p.aggsByBand.assign(p.bands.size(), {});
    for (CBand &b : p.bands)
        for (CObject &o : b.objects)
            for (Segment &s : o.segments) {
                for (AggregateCall *call : s.expr.aggregateCalls()) {
                    int target = call->band.isEmpty() ? -1 : findBand(p, call->band);
                    // A call that names no band takes the data band of the group its own band
                    // belongs to, or else that of the first top-level group. With neither, target
                    // stays -1.
                    if (call->band.isEmpty()) {
                        const int g = b.group >= 0 ? b.group : (p.topGroups.empty() ? -1 : p.topGroups[0]);
                        target = g >= 0 ? p.groups[g].band : -1;
                    }
                    AggState st;
                    st.call = call;
                    // The role is tested before the group: a group header or footer restarts with
                    // its level, a page band with each page, and another band inside a group when
                    // that group begins. Other bands keep the default of AggState.
                    if (b.role == BandType::GroupHeader || b.role == BandType::GroupFooter) {
                        st.reset = Reset::GroupLevel;
                    } else if (b.role == BandType::PageFooter || b.role == BandType::PageHeader) {
                        st.reset = Reset::Page;
                    } else if (b.group >= 0) {
                        st.reset = Reset::Group;
                    }
                    st.group = b.group;
                    st.level = b.level;
                    // Must be read before push_back, while the size still equals the index of the
                    // new entry.
                    call->id = int(aggs.size());
                    b.showsAggregates = true;
                    aggs.push_back(st);
                    // A call without a data band keeps its id and state but gets on no band's
                    // list, so feedAggregates does not reach it.
                    if (target >= 0 && isDataBand(p.bands[target].type)) {
                        p.aggsByBand[target].push_back(call->id);
                        if (call->kind == AggregateKind::Sum && o.segments.size() == 1)
                            linkSumToColumn(o, s.text, call->id, p.bands[target]);
                    } else {
                        qWarning("report: %s in \"%s\" names no data band \"%s\"", "aggregate",
                                 qPrintable(o.name), qPrintable(call->band));
                        warn(o.name, s.text, QStringLiteral("toplamın veri bandı bulunamadı"));
                    }
                }
            }
}

// Looks up a field through two caches, dataset name to source and field name to index. Misses are
// cached too, as a null source or a negative index, and yield an invalid value.
QVariant LayoutEngine::Impl::fieldValue(const QString &dataset, const QString &field) {
    auto it = sourceByName.find(dataset);
    if (it == sourceByName.end())
        it = sourceByName.insert(dataset, sources.value(dataset.toLower()));
    ReportDataSource *ds = it.value();
    if (!ds)
        return {};
    QHash<QString, int> &cache = fieldCache[ds];
    auto f = cache.find(field);
    if (f == cache.end())
        f = cache.insert(field, ds->fieldIndex(field));
    if (f.value() < 0)
        return {};
    // -2 stands for "no override", so a stored row of -1 is still passed on as it is. Overrides
    // come from setRow and let a group read a row other than the source's current one.
    const int row = rowOverride.value(ds, -2);
    return ds->value(row == -2 ? ds->currentRow() : row, f.value());
}

// Built-in names are tried before the host's callback, so a host variable called Page or Date is
// not reached.
QVariant LayoutEngine::Impl::variable(const QString &name) {
    if (isName(name, QLatin1String("Page")))
        return pageNo;
    if (isName(name, QLatin1String("TotalPages")))
        return totalUnknown ? QVariant(QStringLiteral("…")) : QVariant(totalPages);
    // The innermost running group supplies the number; outside all groups it is 0.
    if (isName(name, QLatin1String("Line")))
        return active.empty() ? 0 : cp->groups[active.back()].line;
    if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return now().date();
    if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        return now().time();
    QVariant v;
    if (vars && vars(name, v))
        return v;
    // The lower-cased name is remembered, so a variable printed on every row is logged once.
    if (!warnedNames.contains(name.toLower())) {
        warnedNames.insert(name.toLower());
        qWarning("report: variable \"%s\" is unknown and prints empty", qPrintable(name));
    }
    return {};
}

// Reads the running state at the moment of printing. An average with no numbers is invalid rather
// than a division by zero; a sum of 30 over a count of 4 gives 7.5.
QVariant LayoutEngine::Impl::aggregateValue(int id) {
    if (id < 0 || id >= int(aggs.size()))
        return {};
    const AggState &a = aggs[id];
    switch (a.call->kind) {
    case AggregateKind::Sum:
        return a.sum;
    case AggregateKind::Count:
        return a.count;
    case AggregateKind::Avg:
        return a.count ? QVariant(a.sum / double(a.count)) : QVariant();
    case AggregateKind::Min:
        return a.min;
    case AggregateKind::Max:
        return a.max;
    }
    return {};
}

void LayoutEngine::Impl::feedAggregates(int band) {
    for (int id : cp->aggsByBand[band]) {
        AggState &a = aggs[id];
        if (!a.firstRow)
            a.firstRow = feedingRow;
        a.lastRow = feedingRow;
        // Counts rows without evaluating the argument, so rows whose value is not a number are
        // included.
        if (a.call->kind == AggregateKind::Count) {
            ++a.count;
            continue;
        }
        const QVariant v = Expression::evaluateArgument(*a.call, *this);
        // Non-numbers touch neither sum nor count: 10, a non-number and 20 average to 15, not 10.
        if (!isNumberValue(v))
            continue;
        const double d = v.toDouble();
        a.sum += d;
        ++a.count;
        if (!a.min.isValid() || d < a.min.toDouble())
            a.min = d;
        if (!a.max.isValid() || d > a.max.toDouble())
            a.max = d;
    }
}

// Page resets ignore the group. For GroupLevel, the given level and those nested deeper are
// cleared: a change at level 1 clears levels 1 and 2 but leaves the totals of level 0 running.
void LayoutEngine::Impl::resetAggregates(Reset kind, int group, int level) {
    for (AggState &a : aggs)
        if (a.reset == kind && (kind == Reset::Page || a.group == group) &&
            (kind != Reset::GroupLevel || a.level >= level))
            a.clear();
}

} // namespace rpt
