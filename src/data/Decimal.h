#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace lactora {

// An exact fixed-point number: value = units / 10^scale. NUMERIC columns travel as this
// type between the database and the screen so that no amount passes through a binary
// float.
class Decimal {
public:
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {}
    static Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }

    // Parses "-1234.5", "1234,50", "1.234,50" (Turkish grouping) or "1,234.50". A single
    // separator followed by exactly three digits is taken as a decimal separator unless
    // grouping is evident; blanks are ignored. Returns nothing for text that is no number
    // or does not fit in 64 bits.
    static std::optional<Decimal> parse(const QString &text);
    // Parses a number as a user types it here: "," separates the decimals and "." only
    // groups thousands, in groups of three ("1.250" and "1250" are one thousand two
    // hundred fifty, "1.250,75" has decimals; "125.5", "1,2,3" and "1.2.3" are refused).
    static std::optional<Decimal> parseInput(const QString &text);
    // Rounds a double to the given scale (for values that come from the user as doubles).
    static Decimal fromDouble(double v, int scale);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    // Rounded half away from zero; nothing when the result does not fit.
    std::optional<Decimal> rescaled(int scale) const;
    Decimal abs() const { return Decimal(units_ < 0 ? -units_ : units_, scale_); }

    std::optional<Decimal> plus(const Decimal &o) const;
    std::optional<Decimal> minus(const Decimal &o) const;
    // Exact product (scales add); nothing on overflow.
    std::optional<Decimal> times(const Decimal &o) const;
    // Quotient to `scale` decimals, rounded half away from zero; nothing when dividing by
    // zero or when the result does not fit.
    std::optional<Decimal> dividedBy(const Decimal &o, int scale) const;

    Decimal operator+(const Decimal &o) const; // throws std::overflow_error on overflow
    Decimal operator-(const Decimal &o) const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }

    std::strong_ordering operator<=>(const Decimal &o) const;
    bool operator==(const Decimal &o) const { return (*this <=> o) == 0; }

    // Plain text with "." and all digits of the scale: "-1234.50".
    QString toString() const;
    double toDouble() const;
    std::int64_t integerPart() const;
    // Digits of the absolute value: integer part and exactly `scale()` fraction digits.
    QString integerDigits() const;
    QString fractionDigits() const;

private:
    std::int64_t units_ = 0;
    int scale_ = 0;
};

// Registers the QVariant converters (to double and QString) once.
void registerDecimalType();

} // namespace lactora

Q_DECLARE_METATYPE(lactora::Decimal)
