#pragma once

#include "Decimal.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>

namespace lactora {

// A shared display setting for money or quantities: a number of decimals and the
// two-section patterns (",0.00 ;-,0.00 ") that grids and editors show values with.
class NumberFormat : public QObject {
    Q_OBJECT
public:
    NumberFormat(int decimals, int maxDecimals, QObject *parent = nullptr);

    int decimals() const { return decimals_; }
    int maxDecimals() const { return maxDecimals_; }
    const QString &displayPattern() const { return displayPattern_; }
    const QString &editPattern() const { return editPattern_; }

    // Applies n decimals with their patterns; a value outside 0..maxDecimals changes
    // nothing. Returns whether it was applied.
    bool apply(int n);

    // The value in the display pattern, in the given locale (Turkish by default); without
    // a pattern: the decimals, thousands separators, no trailing blank.
    QString format(const QVariant &value) const;
    QString formatEdit(const QVariant &value) const;
    QString format(const Decimal &value) const;

    static QString displayPatternFor(int n);
    static QString editPatternFor(int n);
    // Formats with a two-section pattern in a locale.
    static QString formatWithPattern(const Decimal &value, const QString &pattern, int decimals,
                                     const QLocale &locale);
    static QLocale turkish() { return QLocale(QLocale::Turkish, QLocale::Turkey); }

signals:
    void changed();

private:
    int decimals_;
    int maxDecimals_;
    QString displayPattern_;
    QString editPattern_;
};

// Any numeric QVariant (Decimal, integer, double, numeric text) as a Decimal.
std::optional<Decimal> toDecimal(const QVariant &value, int scaleForDouble = 6);

} // namespace lactora
