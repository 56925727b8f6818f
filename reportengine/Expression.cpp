/*
 * Parses the expressions embedded in a report's memo texts into trees and evaluates them against
 * an EvalContext, which supplies fields, variables and aggregate results. splitMemoText() cuts a
 * text into plain and expression segments, and Expression::parse() builds the tree by recursive
 * descent, one method per precedence level. Aggregates are not computed here: aggregateCalls()
 * hands out their nodes, evaluateArgument() evaluates the argument of one, and evaluate() asks the
 * context for the result by the id stored in the node. A parse error leaves the expression without
 * a tree, and such an expression evaluates to null.
 */
#include "Expression.h"
#include "Clock.h"
#include "Format.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace rpt {

// One node of the tree; `kind` decides which members count. Unary has one entry in args, Binary
// two, and Call as many as were written. Aggregate leaves args empty and keeps its argument and
// band in agg, so code that walks args alone does not reach an aggregate's argument.
struct ExprNode {
    enum Kind { Literal, Field, Name, Unary, Binary, Call, Aggregate } kind = Literal;
    QVariant literal;
    QString a, b; // dataset and field, variable name, operator, function name
    std::vector<std::shared_ptr<ExprNode>> args;
    AggregateCall agg;
};

namespace {

using NodePtr = std::shared_ptr<ExprNode>;
// Limits the parser's recursion. Each pair of parentheses passes through parseOr() and
// parseUnary() and so costs two levels: 49 nested pairs around a number reach depth 100 and are
// accepted, 50 are refused.
constexpr int kMaxDepth = 100;
// Counts binary operators only. A chain such as 1+1+1 is parsed in a loop and adds no parser
// depth, but its tree grows one level per operator, and evalNode() recurses through all of them.
constexpr int kMaxNodes = 2000;

// The names the parser accepts besides the aggregates, in upper case. evalCall() needs a branch
// for each new entry: a name without one falls through to its last line and returns the text of
// the first argument.
const char *const kFunctions[] = {
    "IIF",  "FORMATFLOAT", "FORMATDATETIME", "UPPERCASE", "LOWERCASE", "TRIM",      "LENGTH",
    "COPY", "POS",         "ROUND",          "INT",       "TRUNC",     "FRAC",      "ABS",
    "STR",  "FLOATTOSTR",  "INTTOSTR",       "VARTOSTR",  "DATETOSTR", "TIMETOSTR", "NOW"};

bool isKnownFunction(const QString &upper) {
    for (const char *f : kFunctions)
        if (upper == QLatin1String(f))
            return true;
    return false;
}

// Recursive descent from the loosest to the tightest binding: or/xor, and, not, comparison, + and
// -, * / div mod, sign, operand. A method returns null after an error, but a node that comes back
// is no proof of success; only an empty m_error is.
class Parser {
public:
    explicit Parser(const QString &s) : m_s(s) {}

    NodePtr parseAll() {
        NodePtr n = parseOr();
        skipSpace();
        // Whatever is left after a complete expression is an error, so "1 2" is refused at the 2
        // and not read as 1.
        if (n && m_pos < m_s.size())
            fail(QStringLiteral("beklenmeyen karakter '%1'").arg(m_s[m_pos]));
        // The error text decides, not n: after the operator limit is hit, binary() still returns a
        // node, one whose operands are null and which must not be evaluated.
        return m_error.isEmpty() ? n : nullptr;
    }
    QString error() const { return m_error; }

private:
    // A reference, not a copy: the string handed to the constructor must outlive the parser.
    const QString &m_s;
    qsizetype m_pos = 0;
    int m_depth = 0;
    int m_nodes = 0;
    QString m_error;

    // Counts the level up for the current scope and down again on every return path, so operands
    // that stand side by side do not add up.
    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &pp) : p(pp) { ++p.m_depth; }
        ~DepthGuard() { --p.m_depth; }
    };

    // Keeps the first message only, since callers further up may report a follow-up error while
    // unwinding. The position is shown counted from 1. The null result lets callers write "return
    // fail(...)".
    NodePtr fail(const QString &msg) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 (konum %2)").arg(msg).arg(m_pos + 1);
        return nullptr;
    }
    void skipSpace() {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }
    bool peekChar(QChar c) {
        skipSpace();
        return m_pos < m_s.size() && m_s[m_pos] == c;
    }
    bool takeChar(QChar c) {
        if (!peekChar(c))
            return false;
        ++m_pos;
        return true;
    }
    static bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // A keyword operator such as "and" must not be the start of a longer name.
    bool takeWord(const char *word) {
        skipSpace();
        const QLatin1String w(word);
        if (m_s.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_s.size() && identPart(m_s[end]))
            return false;
        m_pos = end;
        return true;
    }
    // Returns an empty string, with only spaces consumed, when no identifier starts here.
    QString readIdent() {
        skipSpace();
        const qsizetype start = m_pos;
        if (m_pos < m_s.size() && identStart(m_s[m_pos])) {
            while (m_pos < m_s.size() && identPart(m_s[m_pos]))
                ++m_pos;
            // One '#' may end a name, so "Line#" is read as a single identifier.
            if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char('#'))
                ++m_pos;
        }
        return m_s.mid(start, m_pos - start);
    }
    bool readQuoted(QChar q, QString &out) {
        // m_pos is on the opening quote; a doubled quote stands for itself.
        ++m_pos;
        out.clear();
        while (m_pos < m_s.size()) {
            if (m_s[m_pos] == q) {
                if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == q) {
                    out += q;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return true;
            }
            out += m_s[m_pos++];
        }
        fail(QStringLiteral("kapanmayan tırnak"));
        return false;
    }

    NodePtr binary(const QString &op, NodePtr l, NodePtr r) {
        // Long operator chains evaluate recursively; a memo never needs more than this.
        if (++m_nodes > kMaxNodes) {
            fail(QStringLiteral("ifade çok uzun"));
            // Dropping the operands keeps the tree from growing further. parseOr() and parseAnd()
            // stop at the null right operand; the other levels pass the hollow node up, and
            // parseAll() discards it because an error is recorded.
            l.reset();
            r.reset();
        }
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->a = op;
        n->args = {std::move(l), std::move(r)};
        return n;
    }

    // "or" and "xor" share one level and group from the left: "a or b xor c" is "(a or b) xor c".
    // Parentheses and function arguments start again here, which is why the depth is checked at
    // this point.
    NodePtr parseOr() {
        DepthGuard g(*this);
        if (m_depth > kMaxDepth)
            return fail(QStringLiteral("ifade çok derin"));
        NodePtr l = parseAnd();
        while (l) {
            if (takeWord("or"))
                l = binary(QStringLiteral("or"), l, parseAnd());
            else if (takeWord("xor"))
                l = binary(QStringLiteral("xor"), l, parseAnd());
            else
                break;
            // binary() was called without looking at the right operand first, so a failed
            // parseAnd() shows up here as a null second argument.
            if (!l->args[1])
                return nullptr;
        }
        return l;
    }
    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (l && takeWord("and")) {
            l = binary(QStringLiteral("and"), l, parseNot());
            if (!l->args[1])
                return nullptr;
        }
        return l;
    }
    // Binds looser than a comparison: "not a = b" means "not (a = b)". The depth is counted only
    // when a "not" was read, because a run of them recurses here without passing parseOr().
    NodePtr parseNot() {
        if (takeWord("not")) {
            DepthGuard g(*this);
            if (m_depth > kMaxDepth)
                return fail(QStringLiteral("ifade çok derin"));
            NodePtr inner = parseNot();
            if (!inner)
                return nullptr;
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Unary;
            n->a = QStringLiteral("not");
            n->args = {inner};
            return n;
        }
        return parseCompare();
    }
    // Takes at most one comparison. In "a = b = c" the second "=" remains unread and ends up as an
    // unexpected character, unless parentheses group the first pair.
    NodePtr parseCompare() {
        NodePtr l = parseAdd();
        if (!l)
            return nullptr;
        skipSpace();
        // The two-character operators must come first; otherwise "<=" would match as "<" and leave
        // a "=" where an operand is expected.
        static const char *const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char *op : ops) {
            const QLatin1String o(op);
            if (m_s.mid(m_pos, o.size()) == o) {
                m_pos += o.size();
                NodePtr r = parseAdd();
                return r ? binary(QString(o), l, r) : nullptr;
            }
        }
        return l;
    }
    // Looping instead of recursing on the right side makes the operators group from the left:
    // 10-3-2 is (10-3)-2 = 5.
    NodePtr parseAdd() {
        NodePtr l = parseMul();
        while (l) {
            QString op;
            if (takeChar(QLatin1Char('+')))
                op = QStringLiteral("+");
            else if (takeChar(QLatin1Char('-')))
                op = QStringLiteral("-");
            else
                break;
            NodePtr r = parseMul();
            if (!r)
                return nullptr;
            l = binary(op, l, r);
        }
        return l;
    }
    NodePtr parseMul() {
        NodePtr l = parseUnary();
        while (l) {
            QString op;
            if (takeChar(QLatin1Char('*')))
                op = QStringLiteral("*");
            else if (takeChar(QLatin1Char('/')))
                op = QStringLiteral("/");
            else if (takeWord("div"))
                op = QStringLiteral("div");
            else if (takeWord("mod"))
                op = QStringLiteral("mod");
            else
                break;
            NodePtr r = parseUnary();
            if (!r)
                return nullptr;
            l = binary(op, l, r);
        }
        return l;
    }
    // A sign binds tighter than multiplication, and signs may be stacked: "--5" is 5. A plus sign
    // leaves no node behind.
    NodePtr parseUnary() {
        DepthGuard g(*this);
        if (m_depth > kMaxDepth)
            return fail(QStringLiteral("ifade çok derin"));
        if (takeChar(QLatin1Char('+')))
            return parseUnary();
        if (takeChar(QLatin1Char('-'))) {
            NodePtr inner = parseUnary();
            if (!inner)
                return nullptr;
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Unary;
            n->a = QStringLiteral("-");
            n->args = {inner};
            return n;
        }
        return parsePrimary();
    }

    NodePtr literal(const QVariant &v) {
        auto n = std::make_shared<ExprNode>();
        n->literal = v;
        return n;
    }

    // The text of a reference: Dataset."Field", Dataset.Field or a plain name.
    NodePtr reference(const QString &dataset, const QString &field) {
        auto n = std::make_shared<ExprNode>();
        // A null field, not merely an empty one, marks a plain variable name. Both callers refuse
        // an empty field name before they get here.
        if (field.isNull()) {
            n->kind = ExprNode::Name;
            n->a = dataset;
        } else {
            n->kind = ExprNode::Field;
            n->a = dataset;
            n->b = field;
        }
        return n;
    }

    NodePtr parseAngleReference() {
        // m_pos is just past '<'.
        const qsizetype end = m_s.indexOf(QLatin1Char('>'), m_pos);
        if (end < 0)
            return fail(QStringLiteral("kapanmayan '<'"));
        const QString inner = m_s.mid(m_pos, end - m_pos).trimmed();
        m_pos = end + 1;
        // Only the first dot separates: <A.B.C> is field "B.C" of dataset "A".
        const qsizetype dot = inner.indexOf(QLatin1Char('.'));
        if (inner.isEmpty())
            return fail(QStringLiteral("boş alan adı"));
        if (dot < 0)
            return reference(inner, QString());
        QString field = inner.mid(dot + 1).trimmed();
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2);
        const QString ds = inner.left(dot).trimmed();
        if (ds.isEmpty() || field.isEmpty())
            return fail(QStringLiteral("geçersiz alan adı"));
        return reference(ds, field);
    }

    NodePtr parseNumber() {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && m_s[m_pos].isDigit())
            ++m_pos;
        // The dot is taken only when a digit follows, so "1." is read as 1 and leaves the dot
        // unread.
        if (m_pos + 1 < m_s.size() && m_s[m_pos] == QLatin1Char('.') && m_s[m_pos + 1].isDigit()) {
            ++m_pos;
            while (m_pos < m_s.size() && m_s[m_pos].isDigit())
                ++m_pos;
        }
        if (m_pos < m_s.size() && (m_s[m_pos] == QLatin1Char('e') || m_s[m_pos] == QLatin1Char('E'))) {
            // Looks ahead with its own index: without a digit after the "e" and its sign, m_pos
            // stays before the "e" and the number ends there.
            qsizetype p = m_pos + 1;
            if (p < m_s.size() && (m_s[p] == QLatin1Char('+') || m_s[p] == QLatin1Char('-')))
                ++p;
            if (p < m_s.size() && m_s[p].isDigit()) {
                m_pos = p;
                while (m_pos < m_s.size() && m_s[m_pos].isDigit())
                    ++m_pos;
            }
        }
        const QString text = m_s.mid(start, m_pos - start);
        bool ok = false;
        // Whole numbers stay integers. Text with a fraction or exponent, or a value too large for
        // 64 bits, fails this conversion and becomes a double.
        const qlonglong i = text.toLongLong(&ok);
        if (ok)
            return literal(i);
        return literal(text.toDouble());
    }

    // The opening parenthesis is already consumed. The number of arguments is not checked here;
    // evalCall() treats missing ones as null.
    NodePtr parseArgsInto(const NodePtr &call) {
        if (takeChar(QLatin1Char(')')))
            return call;
        do {
            NodePtr a = parseOr();
            if (!a)
                return nullptr;
            call->args.push_back(a);
        } while (takeChar(QLatin1Char(',')));
        if (!takeChar(QLatin1Char(')')))
            return fail(QStringLiteral("')' bekleniyor"));
        return call;
    }

    // Reads what follows the opening parenthesis: Count(band) or Sum(expression, band), either
    // with a further flags argument. For the kinds other than Count the band may be left out, and
    // agg.band then stays as it was created.
    NodePtr parseAggregate(AggregateKind kind) {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Aggregate;
        n->agg.kind = kind;
        if (kind != AggregateKind::Count) {
            NodePtr arg = parseOr();
            if (!arg)
                return nullptr;
            n->agg.arg = arg;
            if (!takeChar(QLatin1Char(','))) {
                if (!takeChar(QLatin1Char(')')))
                    return fail(QStringLiteral("')' bekleniyor"));
                return n;
            }
        }
        n->agg.band = readIdent();
        if (n->agg.band.isEmpty())
            return fail(QStringLiteral("bant adı bekleniyor"));
        // The optional flags argument changes nothing here.
        if (takeChar(QLatin1Char(','))) {
            if (!parseOr())
                return nullptr;
        }
        if (!takeChar(QLatin1Char(')')))
            return fail(QStringLiteral("')' bekleniyor"));
        return n;
    }

    NodePtr parsePrimary() {
        skipSpace();
        if (m_pos >= m_s.size())
            return fail(QStringLiteral("ifade eksik"));
        const QChar c = m_s[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            NodePtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (!takeChar(QLatin1Char(')')))
                return fail(QStringLiteral("')' bekleniyor"));
            return inner;
        }
        if (c == QLatin1Char('<')) {
            ++m_pos;
            return parseAngleReference();
        }
        // At the start of an operand both quote characters make a text literal. Double quotes name
        // a field only after a dot or inside angle brackets.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            if (!readQuoted(c, s))
                return nullptr;
            return literal(s);
        }
        if (c.isDigit())
            return parseNumber();
        if (!identStart(c))
            return fail(QStringLiteral("beklenmeyen karakter '%1'").arg(c));
        const QString ident = readIdent();
        // QString::toUpper() does not follow the locale, so "iif" becomes "IIF" on a Turkish
        // system too and matches the function table.
        const QString upper = ident.toUpper();
        if (upper == QLatin1String("TRUE"))
            return literal(true);
        if (upper == QLatin1String("FALSE"))
            return literal(false);
        if (upper == QLatin1String("NULL") || upper == QLatin1String("NIL"))
            return literal(QVariant());
        if (takeChar(QLatin1Char('.'))) {
            skipSpace();
            QString field;
            if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char('"')) {
                if (!readQuoted(QLatin1Char('"'), field))
                    return nullptr;
            } else {
                field = readIdent();
            }
            if (field.isEmpty())
                return fail(QStringLiteral("alan adı bekleniyor"));
            return reference(ident, field);
        }
        if (takeChar(QLatin1Char('('))) {
            static const std::pair<const char *, AggregateKind> aggs[] = {{"SUM", AggregateKind::Sum},
                                                                          {"COUNT", AggregateKind::Count},
                                                                          {"AVG", AggregateKind::Avg},
                                                                          {"MIN", AggregateKind::Min},
                                                                          {"MAX", AggregateKind::Max}};
            for (const auto &[name, kind] : aggs)
                if (upper == QLatin1String(name))
                    return parseAggregate(kind);
            // Unknown functions are refused while parsing, so a misspelt name is reported with its
            // position instead of failing during evaluation.
            if (!isKnownFunction(upper))
                return fail(QStringLiteral("bilinmeyen işlev %1").arg(ident));
            auto call = std::make_shared<ExprNode>();
            call->kind = ExprNode::Call;
            call->a = upper;
            return parseArgsInto(call);
        }
        return reference(ident, QString());
    }
};

// Decides conditions: null, zero, empty text, "0" and "false" in any case count as false. Other
// text is true, even "0.0", and so are the remaining types, such as dates.
bool truthy(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    if (isNumberValue(v))
        return v.toDouble() != 0;
    if (v.userType() == QMetaType::QString) {
        const QString s = v.toString();
        return !s.isEmpty() && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && s != "0";
    }
    return true;
}

bool isText(const QVariant &v) {
    return v.userType() == QMetaType::QString || v.userType() == QMetaType::QChar;
}
bool isNull(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

// Reads v as a number if that is possible. Null counts as 0 and text may use a decimal comma:
// "12,5" gives 12.5. "1.234,50" turns into "1.234.50" and is refused; `out` is meaningful only
// when the result is true.
bool numericLike(const QVariant &v, double &out) {
    if (isNumberValue(v) || v.userType() == QMetaType::Bool) {
        out = toNumber(v);
        return true;
    }
    if (isNull(v)) {
        out = 0;
        return true;
    }
    if (isText(v)) {
        bool ok = false;
        out = QString(v.toString().trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok;
    }
    return false;
}

QDateTime asDateTime(const QVariant &v) {
    if (v.userType() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// Returns -1, 0 or 1. Two dates compare as points in time, a number against anything that reads as
// one compares numerically, and the rest compares as text.
int compareValues(const QVariant &l, const QVariant &r) {
    if (isDateValue(l) && isDateValue(r)) {
        const QDateTime a = asDateTime(l), b = asDateTime(r);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    double a = 0, b = 0;
    // At least one side must be a real number: 5 equals "5,0", but the texts "10" and "9" compare
    // as text, which puts "10" first.
    if ((isNumberValue(l) || isNumberValue(r)) && numericLike(l, a) && numericLike(r, b))
        return a < b ? -1 : (a > b ? 1 : 0);
    const int c = defaultText(l).compare(defaultText(r));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Turns infinity and NaN into null, so an overflowing calculation does not pass such a value on.
QVariant numberResult(double d) {
    if (!std::isfinite(d))
        return {};
    return d;
}

// Declared ahead because evalBinary() and evalCall() call back into it for their operands.
QVariant evalNode(const ExprNode &n, EvalContext &ctx);

QVariant evalBinary(const ExprNode &n, EvalContext &ctx) {
    const QString &op = n.a;
    // "and" and "or" come before the operands are evaluated below, so the right side is evaluated
    // only when the left one has not already decided the result.
    if (op == QLatin1String("and"))
        return truthy(evalNode(*n.args[0], ctx)) && truthy(evalNode(*n.args[1], ctx));
    if (op == QLatin1String("or"))
        return truthy(evalNode(*n.args[0], ctx)) || truthy(evalNode(*n.args[1], ctx));
    const QVariant l = evalNode(*n.args[0], ctx);
    const QVariant r = evalNode(*n.args[1], ctx);
    if (op == QLatin1String("xor"))
        return truthy(l) != truthy(r);
    if (op == QLatin1String("="))
        return compareValues(l, r) == 0;
    if (op == QLatin1String("<>"))
        return compareValues(l, r) != 0;
    if (op == QLatin1String("<"))
        return compareValues(l, r) < 0;
    if (op == QLatin1String(">"))
        return compareValues(l, r) > 0;
    if (op == QLatin1String("<="))
        return compareValues(l, r) <= 0;
    if (op == QLatin1String(">="))
        return compareValues(l, r) >= 0;
    if (op == QLatin1String("+")) {
        // Text on either side turns "+" into joining: "No " + 5 gives "No 5". This has to be
        // tested before the numeric case.
        if (isText(l) || isText(r))
            return defaultText(l) + defaultText(r);
        // The number counts days, and fractions are kept: adding 0.5 moves the date on by 43200
        // seconds, to noon if it had no time part. A pure time value is left out.
        if (isDateValue(l) && !isDateValue(r) && l.userType() != QMetaType::QTime)
            return asDateTime(l).addSecs(qint64(std::llround(toNumber(r) * 86400.0)));
    }
    // The difference is in days, with a fraction for the time of day: from 06:00 to 18:00 on the
    // same date is 0.5.
    if (op == QLatin1String("-") && isDateValue(l) && isDateValue(r))
        return double(asDateTime(r).secsTo(asDateTime(l))) / 86400.0;
    // Null on both sides stays null instead of turning into a number.
    if (isNull(l) && isNull(r))
        return {};
    const double a = toNumber(l), b = toNumber(r);
    if (op == QLatin1String("+"))
        return numberResult(a + b);
    if (op == QLatin1String("-"))
        return numberResult(a - b);
    if (op == QLatin1String("*"))
        return numberResult(a * b);
    // Division by zero gives null, not an error.
    if (op == QLatin1String("/"))
        return b == 0 ? QVariant() : numberResult(a / b);
    // div and mod first cut both operands to whole numbers: 7.9 div 2 is 3. The sign of mod
    // follows the left operand, so -7 mod 3 is -1. The bound of 9e18 lies just below the 64-bit
    // limit, beyond which the casts would be undefined.
    const double ia = std::trunc(a), ib = std::trunc(b);
    if (ib == 0 || !std::isfinite(ia) || std::fabs(ia) > 9e18 || std::fabs(ib) > 9e18)
        return {};
    if (op == QLatin1String("div"))
        return qlonglong(ia) / qlonglong(ib);
    if (op == QLatin1String("mod"))
        return qlonglong(ia) % qlonglong(ib);
    return {};
}

QVariant evalCall(const ExprNode &n, EvalContext &ctx) {
    const QString &f = n.a;
    const auto argc = n.args.size();
    // Evaluates an argument each time it is called, and only then; an argument that was not
    // written gives null.
    auto arg = [&](size_t i) { return i < argc ? evalNode(*n.args[i], ctx) : QVariant(); };
    if (f == QLatin1String("IIF")) {
        if (argc != 3)
            return {};
        // Only the chosen branch is evaluated. IIF therefore has to be handled before a0 is
        // fetched below, or its condition would be evaluated twice.
        return truthy(arg(0)) ? arg(1) : arg(2);
    }
    if (f == QLatin1String("NOW"))
        return now();
    const QVariant a0 = arg(0);
    if (f == QLatin1String("FORMATFLOAT"))
        return formatFloatPattern(toNumber(arg(1)), a0.toString());
    if (f == QLatin1String("FORMATDATETIME"))
        return formatDateTimePattern(asDateTime(arg(1)), a0.toString());
    // Report text follows Turkish case rules, where "i" becomes "İ" and "ı" becomes "I"; a plain
    // toUpper() would merge the two letters.
    if (f == QLatin1String("UPPERCASE"))
        return QLocale(QLocale::Turkish).toUpper(defaultText(a0));
    if (f == QLatin1String("LOWERCASE"))
        return QLocale(QLocale::Turkish).toLower(defaultText(a0));
    if (f == QLatin1String("TRIM"))
        return defaultText(a0).trimmed();
    if (f == QLatin1String("LENGTH"))
        return qlonglong(defaultText(a0).size());
    if (f == QLatin1String("COPY")) {
        const QString s = defaultText(a0);
        const double start = toNumber(arg(1)), len = toNumber(arg(2));
        // Positions count from 1. The negated comparisons also catch NaN, and checking start
        // against the size keeps the cast below in range.
        if (!(start >= 1) || !(len >= 0) || start > s.size())
            return QString();
        // COPY('abcdef', 2, 3) gives "bcd". The length is capped at the text size before the cast,
        // so a huge value simply means "to the end".
        return s.mid(qsizetype(start) - 1, qsizetype(std::min(len, double(s.size()))));
    }
    // The text to look for is the first argument. indexOf() gives -1 for no match, so adding 1
    // yields 0 for "not found" and positions from 1 otherwise.
    if (f == QLatin1String("POS"))
        return qlonglong(defaultText(arg(1)).indexOf(defaultText(a0)) + 1);
    if (f == QLatin1String("ROUND")) {
        const int digits = std::clamp(int(toNumber(arg(1))), 0, 15);
        const double scale = std::pow(10.0, digits);
        // Halves round away from zero: for 1.25 and one digit, 12.5 becomes 13 and the result is
        // 1.3.
        return numberResult(std::round(toNumber(a0) * scale) / scale);
    }
    if (f == QLatin1String("INT") || f == QLatin1String("TRUNC"))
        return numberResult(std::trunc(toNumber(a0)));
    if (f == QLatin1String("FRAC")) {
        const double d = toNumber(a0);
        // The fraction keeps the sign: -1.25 gives -0.25.
        return numberResult(d - std::trunc(d));
    }
    if (f == QLatin1String("ABS"))
        return numberResult(std::fabs(toNumber(a0)));
    if (f == QLatin1String("DATETOSTR"))
        return asDateTime(a0).date().toString(QStringLiteral("dd.MM.yyyy"));
    if (f == QLatin1String("TIMETOSTR"))
        return (a0.userType() == QMetaType::QTime ? a0.toTime() : asDateTime(a0).time())
            .toString(QStringLiteral("HH:mm:ss"));
    // STR, FLOATTOSTR, INTTOSTR, VARTOSTR
    return defaultText(a0);
}

QVariant evalNode(const ExprNode &n, EvalContext &ctx) {
    switch (n.kind) {
    case ExprNode::Literal:
        return n.literal;
    case ExprNode::Field:
        return ctx.fieldValue(n.a, n.b);
    case ExprNode::Name:
        return ctx.variable(n.a);
    case ExprNode::Unary: {
        const QVariant v = evalNode(*n.args[0], ctx);
        if (n.a == QLatin1String("not"))
            return !truthy(v);
        // The negative of null stays null, whereas "not" above turns null into true.
        if (isNull(v))
            return {};
        return numberResult(-toNumber(v));
    }
    case ExprNode::Binary:
        return evalBinary(n, ctx);
    case ExprNode::Call:
        return evalCall(n, ctx);
    case ExprNode::Aggregate:
        // A negative id means that no result is assigned to this call, and its value is null.
        return n.agg.id >= 0 ? ctx.aggregateValue(n.agg.id) : QVariant();
    }
    return {};
}

// Lists the aggregates from left to right. It follows args only, so an aggregate inside another
// one's argument is not listed.
void collectAggregates(ExprNode &n, std::vector<AggregateCall *> &out) {
    if (n.kind == ExprNode::Aggregate)
        out.push_back(&n.agg);
    for (auto &c : n.args)
        collectAggregates(*c, out);
}

bool usesName(const ExprNode &n, const QString &name) {
    if (n.kind == ExprNode::Name && n.a.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    // An aggregate's argument hangs on agg and not on args, so it has to be searched separately.
    if (n.kind == ExprNode::Aggregate && n.agg.arg && usesName(*n.agg.arg, name))
        return true;
    for (const auto &c : n.args)
        if (usesName(*c, name))
            return true;
    return false;
}

} // namespace

// `error` is written only on failure; on success the caller's string keeps its old content.
Expression Expression::parse(const QString &text, QString *error) {
    Parser p(text);
    Expression e;
    e.m_root = p.parseAll();
    if (!e.m_root && error)
        *error = p.error().isEmpty() ? QStringLiteral("geçersiz ifade") : p.error();
    return e;
}

QVariant Expression::evaluate(EvalContext &ctx) const {
    return m_root ? evalNode(*m_root, ctx) : QVariant();
}

// The pointers lead into the tree itself, so what the caller stores through them is what
// evaluate() later reads. They are valid only as long as the tree exists.
std::vector<AggregateCall *> Expression::aggregateCalls() {
    std::vector<AggregateCall *> out;
    if (m_root)
        collectAggregates(*m_root, out);
    return out;
}

// Evaluates the argument on its own against the given context; a call without one, such as Count,
// gives null.
QVariant Expression::evaluateArgument(const AggregateCall &call, EvalContext &ctx) {
    return call.arg ? evalNode(*call.arg, ctx) : QVariant();
}

bool Expression::usesVariable(const QString &name) const {
    return m_root && usesName(*m_root, name);
}

namespace {
// The last '#' outside quotes and angle-bracket references that a kind letter and a format follow.
void takeInlineFormat(TextSegment &seg) {
    const QString &s = seg.text;
    qsizetype found = -1;
    QChar quote;
    int angle = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('<')) {
            ++angle;
        } else if (c == QLatin1Char('>')) {
            // Clamped at zero, because a '>' used as a comparison has no opening partner and would
            // otherwise hide a '#' that follows.
            angle = std::max(0, angle - 1);
        } else if (c == QLatin1Char('#') && angle == 0 && i + 2 < s.size() &&
                   QStringLiteral("nfdbNFDB").contains(s[i + 1])) {
            found = i;
        }
    }
    // A '#' at the very start has no expression before it and is left alone. Otherwise "Total
    // #n%2.2f" splits into the expression "Total" and the format "n%2.2f", without the '#'.
    if (found <= 0)
        return;
    seg.format = s.mid(found + 1);
    seg.text = s.left(found).trimmed();
}
} // namespace

// Cuts a memo text at its top-level brackets, keeping the order: "Sum: [x] TL" gives plain "Sum:
// ", expression "x" and plain " TL". Empty plain pieces are dropped, but "[]" still yields an
// expression segment with empty text.
std::vector<TextSegment> splitMemoText(const QString &text) {
    std::vector<TextSegment> out;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the matching ']' while skipping quoted strings and nested brackets.
        int depth = 0;
        qsizetype j = i;
        QChar quote;
        for (; j < n; ++j) {
            const QChar c = text[j];
            // A doubled quote needs no special case: the first one closes the string and the
            // second reopens it at once. Quotes outside brackets do not reach this scan, so an
            // apostrophe in plain text has no effect.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            else if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= n) { // no closing bracket: the rest is plain text
            // The rest joins the plain text collected so far, and the check after the loop emits
            // both as one segment.
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty())
            out.push_back({false, literal, {}});
        literal.clear();
        // j is on the matching ']', so the segment holds what lies between the brackets; nested
        // brackets stay in it for the expression parser.
        TextSegment seg{true, text.mid(i + 1, j - i - 1), {}};
        takeInlineFormat(seg);
        out.push_back(std::move(seg));
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.push_back({false, literal, {}});
    return out;
}

} // namespace rpt
