// libFuzzer entry: parses arbitrary text as memo text and evaluates every expression in it.
#include "reportengine/Expression.h"
#include "reportengine/Format.h"

#include <QDate>
#include <cstdint>

namespace {
class Context : public rpt::EvalContext {
public:
    // The length of the field name picks the type of the value, so the input itself decides
    // whether an expression meets a number, a text, a date or a null. "ABCD" gives 1234.5 and
    // "ABC" an invalid QVariant.
    QVariant fieldValue(const QString &, const QString &field) override {
        switch (field.size() % 4) {
        case 0:
            return 1234.5;
        case 1:
            return QStringLiteral("metin");
        case 2:
            return QDate(2024, 2, 29);
        default:
            return QVariant();
        }
    }
    // Gives negative, zero and positive integers: a three-letter name yields 0, a one-letter name
    // -2.
    QVariant variable(const QString &name) override { return qlonglong(name.size()) - 3; }
    QVariant aggregateValue(int id) override { return id; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Context ctx;
    rpt::DisplayFormat formats[3];
    formats[1].kind = rpt::FormatKind::Numeric;
    // The start of the same input also serves as format string, so odd patterns are tried without
    // a second input.
    formats[1].formatStr = text.left(12);
    formats[2].kind = rpt::FormatKind::DateTime;
    formats[2].formatStr = text.left(12);
    for (const rpt::TextSegment &s : rpt::splitMemoText(text)) {
        if (!s.isExpression)
            continue;
        rpt::Expression e = rpt::Expression::parse(s.text);
        // aggregateValue echoes this number back.
        for (rpt::AggregateCall *call : e.aggregateCalls())
            call->id = 1;
        const QVariant v = e.evaluate(ctx);
        for (const rpt::DisplayFormat &f : formats)
            (void)rpt::formatValue(v, f);
        if (!s.format.isEmpty())
            (void)rpt::formatValue(v, rpt::inlineDisplayFormat(s.format, formats[0]));
    }
    return 0;
}
