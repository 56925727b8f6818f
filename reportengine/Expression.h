#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace rpt {

// What an expression reads from the running report.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant fieldValue(const QString &dataset, const QString &field) = 0;
    // Built-in names (Page#, Date ...) and the host's variables; names without letter case.
    virtual QVariant variable(const QString &name) = 0;
    virtual QVariant aggregateValue(int id) = 0;
};

enum class AggregateKind { Sum, Count, Avg, Min, Max };

struct ExprNode;

// SUM(<expr>, Band): the layout engine numbers these and feeds them as the band prints.
struct AggregateCall {
    AggregateKind kind = AggregateKind::Sum;
    QString band;
    std::shared_ptr<const ExprNode> arg; // empty for COUNT
    int id = -1;
};

class Expression {
public:
    Expression() = default;
    // Parses one expression, the text between square brackets of a memo.
    static Expression parse(const QString &text, QString *error = nullptr);

    bool isValid() const { return m_root != nullptr; }
    QVariant evaluate(EvalContext &ctx) const;

    std::vector<AggregateCall *> aggregateCalls();
    static QVariant evaluateArgument(const AggregateCall &call, EvalContext &ctx);
    // Whether a variable name (without letter case) occurs, e.g. "TotalPages#".
    bool usesVariable(const QString &name) const;

private:
    std::shared_ptr<ExprNode> m_root;
};

// Splits memo text into literal runs and bracketed expressions. An expression may end in a display
// format of its own after '#': a kind letter (n, f numbers, d dates, b booleans) and the format, as in
// "[<DS."TUTAR"> #n%2.2n]" or "[Date #ddd/mm/yyyy]"; names ending in '#' such as "Page#" are not formats.
struct TextSegment {
    bool isExpression = false;
    QString text;
    QString format; // "n%2.2n", "ddd/mm/yyyy": kind letter first; empty when none
};
std::vector<TextSegment> splitMemoText(const QString &text);

} // namespace rpt
