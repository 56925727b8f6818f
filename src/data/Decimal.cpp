/*
 * Does exact decimal arithmetic on a 64-bit count of units and a power-of-ten scale. Calculations
 * widen to 128 bits, bring operands to a common scale where needed, and check that the result fits
 * before narrowing it again. The named operations return nothing when it does not fit, while the
 * operators built on them throw. Text is read by two parsers, a strict one for typed Turkish
 * numbers and a lenient one that works out which separator marks the decimals.
 */
#include "Decimal.h"
#include "DecimalText.h"

#include <QStringList>
#include <QtGlobal>
#include <cmath>
#include <stdexcept>

namespace lactora {
namespace {

using i128 = __int128;

// A negative n gives 1, so callers choose the direction of scaling themselves. The result fits in
// 128 bits up to n = 38.
constexpr i128 pow10i(int n) {
    i128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

bool fits(i128 v) {
    return v >= INT64_MIN && v <= INT64_MAX;
}

// Divides rounding half away from zero.
i128 divRound(i128 v, i128 d) {
    // Needs d > 0, because the remainder is made positive and compared with d as it stands. For
    // -25 / 10 the quotient is -2 and the remainder 5; twice 5 reaches 10, so the result is -3.
    i128 q = v / d;
    i128 r = v % d;
    if (r < 0)
        r = -r;
    if (2 * r >= d)
        q += (v < 0) ? -1 : 1;
    return q;
}

// The target scale must not be below that of d, since this only multiplies: 1.5 at scale 3 becomes
// 15 * 100 = 1500. With scales up to 18 the product stays below 10^37.
i128 scaledTo(const Decimal &d, int scale) {
    return static_cast<i128>(d.units()) * pow10i(scale - d.scale());
}

} // namespace

std::optional<Decimal> Decimal::parseInput(const QString &input) {
    QString t = input.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1).trimmed();
    }
    const qsizetype comma = t.indexOf(u',');
    // The two searches agree when there is one comma or none, so only a second comma is refused.
    if (comma != t.lastIndexOf(u','))
        return std::nullopt;
    const QString whole = comma < 0 ? t : t.left(comma);
    const QString fraction = comma < 0 ? QString() : t.mid(comma + 1);
    const QStringList groups = whole.split(u'.');
    // Grouping: a first group of one to three digits, then groups of exactly three.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString &g = groups[i];
        // A lone group may be empty if decimals follow, so ",5" is read as 0.5. "125.5" is refused
        // because its second group has one digit.
        const bool sized = groups.size() == 1 ? !g.isEmpty() || !fraction.isEmpty()
                           : i == 0           ? g.size() >= 1 && g.size() <= 3
                                              : g.size() == 3;
        if (!sized)
            return std::nullopt;
        // Comparing with the ASCII range refuses digits of other scripts, which the arithmetic
        // below could not convert.
        for (QChar c : g)
            if (c < u'0' || c > u'9')
                return std::nullopt;
    }
    for (QChar c : fraction)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    if (fraction.size() > MaxScale)
        return std::nullopt;
    const QString digits = groups.join(QString()) + fraction;
    if (digits.isEmpty())
        return std::nullopt;
    i128 v = 0;
    for (QChar c : digits) {
        v = v * 10 + (c.unicode() - u'0');
        // Checked after each digit, so v cannot outgrow 128 bits however long the text is. The
        // sign is applied later, which leaves the lowest 64-bit value out of reach.
        if (v > static_cast<i128>(INT64_MAX))
            return std::nullopt;
    }
    // "1.250,75" arrives here as 125075 with two fraction digits.
    return Decimal(static_cast<std::int64_t>(negative ? -v : v), static_cast<int>(fraction.size()));
}

std::optional<Decimal> Decimal::parse(const QString &input) {
    QString t;
    t.reserve(input.size());
    for (QChar c : input)
        if (!c.isSpace())
            t.append(c);
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return std::nullopt;
    const int dots = t.count(u'.');
    const int commas = t.count(u',');
    QChar decimalSep;
    // When both kinds occur, the one that comes last marks the decimals: "," in "1.234,50" and "."
    // in "1,234.50".
    if (dots && commas) {
        decimalSep = t.lastIndexOf(u'.') > t.lastIndexOf(u',') ? u'.' : u',';
    } else if (dots + commas == 1) {
        // A lone separator is a decimal one even before three digits, so "1.250" gives 1250 units
        // at scale 3, where parseInput reads one thousand two hundred fifty.
        decimalSep = dots ? u'.' : u',';
    } else if (dots + commas > 1) {
        // Several of one kind only: they are thousands separators.
        decimalSep = QChar();
    }
    QString intPart, fracPart;
    bool seenSep = false;
    for (QChar c : t) {
        if (!decimalSep.isNull() && c == decimalSep) {
            if (seenSep)
                return std::nullopt;
            seenSep = true;
            continue;
        }
        // Grouping is only skipped, without checking group sizes, but it may not appear after the
        // decimal separator.
        if (c == u'.' || c == u',') {
            if (seenSep)
                return std::nullopt;
            continue; // grouping
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        (seenSep ? fracPart : intPart).append(c);
    }
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    // Trailing zeros are dropped only while there are more than 18 decimals, so "1.50" keeps its
    // scale of 2.
    while (fracPart.size() > 1 && fracPart.endsWith(u'0') && fracPart.size() > MaxScale)
        fracPart.chop(1);
    if (fracPart.size() > MaxScale)
        return std::nullopt;
    i128 v = 0;
    for (QChar c : intPart + fracPart) {
        v = v * 10 + (c.unicode() - u'0');
        if (v > static_cast<i128>(INT64_MAX))
            return std::nullopt;
    }
    if (negative)
        v = -v;
    return Decimal(static_cast<std::int64_t>(v), static_cast<int>(fracPart.size()));
}

Decimal Decimal::fromDouble(double v, int scale) {
    const double scaled = std::round(v * std::pow(10.0, scale));
    // The limit lies just under the largest 64-bit integer, so the cast below stays in range. NaN
    // and infinities throw here as well.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18)
        throw std::overflow_error("Sayı çok büyük");
    return Decimal(static_cast<std::int64_t>(scaled), scale);
}

std::optional<Decimal> Decimal::rescaled(int scale) const {
    if (scale < 0 || scale > MaxScale)
        return std::nullopt;
    i128 v;
    // Raising the scale is exact and can only fail by not fitting. Lowering it rounds: 1.25 at
    // scale 1 is 125 / 10, which gives 13 units, or 1.3.
    if (scale >= scale_)
        v = static_cast<i128>(units_) * pow10i(scale - scale_);
    else
        v = divRound(units_, pow10i(scale_ - scale));
    if (!fits(v))
        return std::nullopt;
    return Decimal(static_cast<std::int64_t>(v), scale);
}

std::optional<Decimal> Decimal::plus(const Decimal &o) const {
    // The finer scale is kept so that no digit is lost: 1.5 + 0.25 becomes 150 + 25 = 175 at scale
    // 2.
    const int s = std::max(scale_, o.scale_);
    const i128 v = scaledTo(*this, s) + scaledTo(o, s);
    if (!fits(v))
        return std::nullopt;
    return Decimal(static_cast<std::int64_t>(v), s);
}

std::optional<Decimal> Decimal::minus(const Decimal &o) const {
    return plus(Decimal(-o.units_, o.scale_));
}

std::optional<Decimal> Decimal::times(const Decimal &o) const {
    i128 v = static_cast<i128>(units_) * o.units_;
    int s = scale_ + o.scale_;
    // Two factors of scale 10 give scale 20, so two digits are rounded away to get back to 18.
    for (; s > MaxScale; --s)
        v = divRound(v, 10);
    // Dropping trailing zeros keeps the value exact.
    for (; !fits(v) && s > 0 && v % 10 == 0; --s)
        v /= 10;
    if (!fits(v))
        return std::nullopt;
    return Decimal(static_cast<std::int64_t>(v), s);
}

std::optional<Decimal> Decimal::dividedBy(const Decimal &o, int scale) const {
    // A zero divisor has to be refused before the division, whatever its scale.
    if (o.units_ == 0 || scale < 0 || scale > MaxScale)
        return std::nullopt;
    // units/10^s1 / (ounits/10^s2) = units * 10^(scale + s2 - s1) / ounits, in units of 10^-scale.
    const int shift = scale + o.scale_ - scale_;
    if (shift > 19) // beyond 128 bits; no quantity or amount of ours comes near
        return std::nullopt;
    i128 numerator = units_;
    i128 denominator = o.units_;
    if (shift >= 0)
        numerator *= pow10i(shift);
    else
        denominator *= pow10i(-shift);
    // divRound needs a positive divisor, so the sign moves to the numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const i128 v = divRound(numerator, denominator);
    if (!fits(v))
        return std::nullopt;
    return Decimal(static_cast<std::int64_t>(v), scale);
}

Decimal Decimal::operator+(const Decimal &o) const {
    auto r = plus(o);
    if (!r)
        throw std::overflow_error("Sayı çok büyük");
    return *r;
}

Decimal Decimal::operator-(const Decimal &o) const {
    auto r = minus(o);
    if (!r)
        throw std::overflow_error("Sayı çok büyük");
    return *r;
}

std::strong_ordering Decimal::operator<=>(const Decimal &o) const {
    // Values are compared and not their stored form, so 1.5 and 1.50 are equal. operator== relies
    // on this.
    const int s = std::max(scale_, o.scale_);
    const i128 a = scaledTo(*this, s), b = scaledTo(o, s);
    return a < b   ? std::strong_ordering::less
           : a > b ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

QString Decimal::integerDigits() const {
    // Negating in 128 bits also works for the lowest 64-bit value, which has no positive
    // counterpart in 64 bits.
    i128 v = units_;
    if (v < 0)
        v = -v;
    v /= pow10i(scale_);
    return QString::number(static_cast<qulonglong>(v));
}

QString Decimal::fractionDigits() const {
    if (scale_ == 0)
        return {};
    i128 v = units_;
    if (v < 0)
        v = -v;
    v %= pow10i(scale_);
    // Padding restores leading zeros: 1.05 leaves 5 after the modulo and must give "05".
    return QString::number(static_cast<qulonglong>(v)).rightJustified(scale_, u'0');
}

QString Decimal::toString() const {
    // The sign comes from the units, because the integer digits of -0.50 are just "0".
    QString s = units_ < 0 ? QStringLiteral("-") : QString();
    s += integerDigits();
    if (scale_ > 0)
        s += u'.' + fractionDigits();
    return s;
}

QString shortText(const Decimal &d) {
    QString s = d.toString();
    // Only zeros after a point may go: "2.50" becomes "2.5" and "3.00" becomes "3", but "100"
    // stays whole.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

double Decimal::toDouble() const {
    // Units and the power of ten both exact in a double: one correctly rounded division
    // gives the nearest double to the exact value, as reading the text would.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Up to 2^53 every integer has an exact double, and 10^22 is the largest power of ten that
    // does.
    constexpr std::int64_t exact = std::int64_t(1) << 53;
    if (units_ >= -exact && units_ <= exact && scale_ >= 0 && scale_ <= 22)
        return double(units_) / powers[scale_];
    // Otherwise through text: the nearest double to the exact value.
    return toString().toDouble();
}

std::int64_t Decimal::integerPart() const {
    // The division cuts toward zero, so -1.75 gives -1.
    return static_cast<std::int64_t>(static_cast<i128>(units_) / pow10i(scale_));
}

void registerDecimalType() {
    static const bool done = [] {
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace lactora
