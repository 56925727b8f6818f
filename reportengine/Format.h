#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace rpt {

enum class FormatKind { Text, Numeric, DateTime, Boolean };

// How a memo shows the values of its expressions.
struct DisplayFormat {
    FormatKind kind = FormatKind::Text;
    QString formatStr;
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
};

// A number is anything but text, dates and times that converts to double: the host hands over its exact
// decimal type this way.
bool isNumberValue(const QVariant &v);
bool isDateValue(const QVariant &v);
double toNumber(const QVariant &v);

QString formatNumber(double v, int decimals, bool thousands, QChar dec = QLatin1Char(','),
                     QChar thou = QLatin1Char('.'));
// Shown when no display format applies: Turkish decimal comma, dates as dd.MM.yyyy.
QString defaultText(const QVariant &v);
QString formatValue(const QVariant &v, const DisplayFormat &f);
// The format written after '#' in an expression ("n%2.2n", "f#,##0.00", "ddd.mm.yyyy", "bHayır,Evet"),
// with the separators of the memo's own format.
DisplayFormat inlineDisplayFormat(const QString &text, const DisplayFormat &memo);

// "%2.2n", "%d", "%.3f", "%g" with text around them.
QString formatPrintf(const QVariant &v, const QString &fmt, QChar dec = QLatin1Char(','),
                     QChar thou = QLatin1Char('.'));
// "#,##0.00;-#,##0.00" style patterns.
QString formatFloatPattern(double v, const QString &pattern, QChar dec = QLatin1Char(','),
                           QChar thou = QLatin1Char('.'));
// "dd.mm.yyyy hh:nn:ss" style patterns; month names in Turkish.
QString formatDateTimePattern(const QDateTime &dt, const QString &pattern);

} // namespace rpt
