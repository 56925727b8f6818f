/*
 * Turns numeric values into text by patterns with a positive and a negative section. apply sets
 * the decimals and builds both patterns together; the format methods turn a variant into a Decimal
 * and pass it to formatWithPattern, which does the work. What can't be read as a number is shown
 * as its plain text.
 */
#include "NumberFormat.h"

namespace lactora {

// Null gives nothing. The scale matters for doubles alone; other values keep the decimals they
// have.
std::optional<Decimal> toDecimal(const QVariant &v, int scaleForDouble) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return Decimal::fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(v.toDouble(), scaleForDouble);
    default:
        return Decimal::parse(v.toString());
    }
}

// The patterns stay empty until the first apply, and formatting then uses plain grouping.
NumberFormat::NumberFormat(int decimals, int maxDecimals, QObject *parent)
    : QObject(parent), decimals_(decimals), maxDecimals_(maxDecimals) {}

// For 2 this gives ",0.00 ;-,0.00 ", with a blank after the digits in both sections.
QString NumberFormat::displayPatternFor(int n) {
    const QString digits = n > 0 ? QStringLiteral(",0.") + QString(n, u'0') : QStringLiteral(",0");
    return digits + QStringLiteral(" ;-") + digits + u' ';
}

// Without decimals the edit pattern has no trailing blank.
QString NumberFormat::editPatternFor(int n) {
    return n == 0 ? QStringLiteral(",0;-,0") : displayPatternFor(n);
}

bool NumberFormat::apply(int n) {
    if (n < 0 || n > maxDecimals_)
        return false;
    decimals_ = n;
    displayPattern_ = displayPatternFor(n);
    editPattern_ = editPatternFor(n);
    // Sent last, so that listeners read the new decimals and patterns together.
    emit changed();
    return true;
}

QString NumberFormat::formatWithPattern(const Decimal &value, const QString &pattern, int decimals,
                                        const QLocale &locale) {
    // If the value can't be brought to this many decimals, it is used as it is. The sign is then
    // taken from the rounded value.
    const Decimal rounded = value.rescaled(decimals).value_or(value);
    const QStringList sections = pattern.split(u';');
    const bool negative = rounded.isNegative();
    QString section = sections.value(negative && sections.size() > 1 ? 1 : 0);
    const bool grouping = pattern.isEmpty() || section.contains(u',');
    // Literal text before the first and after the last digit placeholder.
    qsizetype firstDigit = -1, lastDigit = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#' || c == u',' || c == u'.') {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        }
    }
    QString prefix = firstDigit < 0 ? QString() : section.left(firstDigit);
    QString suffix = lastDigit < 0 ? QString() : section.mid(lastDigit + 1);
    // With a single section nothing else would show the minus.
    if (negative && sections.size() < 2)
        prefix = u'-' + prefix;

    QString intDigits = rounded.integerDigits();
    if (grouping && intDigits.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        // The size of the leading group: 1234567 has 7 digits, so lead is 1 and separators go
        // before positions 1 and 4, giving 1.234.567 in Turkish. With 6 digits lead is 0, and the
        // test i > 0 prevents a separator in front.
        const qsizetype lead = intDigits.size() % 3;
        for (qsizetype i = 0; i < intDigits.size(); ++i) {
            if (i > 0 && (i - lead) % 3 == 0)
                grouped += sep;
            grouped += intDigits[i];
        }
        intDigits = grouped;
    }
    QString text = prefix + intDigits;
    // The decimals come from the argument, not from the zeros in the pattern.
    if (decimals > 0)
        text += locale.decimalPoint() + rounded.fractionDigits();
    return text + suffix;
}

QString NumberFormat::format(const Decimal &value) const {
    return formatWithPattern(value, displayPattern_, decimals_, turkish());
}

QString NumberFormat::format(const QVariant &value) const {
    const auto d = toDecimal(value);
    if (!d)
        return value.isNull() ? QString() : value.toString();
    return format(*d);
}

QString NumberFormat::formatEdit(const QVariant &value) const {
    const auto d = toDecimal(value);
    if (!d)
        return value.isNull() ? QString() : value.toString();
    return formatWithPattern(*d, editPattern_, decimals_, turkish());
}

} // namespace lactora
