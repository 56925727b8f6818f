/*
 * Turns report values into the text a memo shows, by default with a decimal comma and dots between
 * thousands. formatValue() picks the route: a numeric format goes to formatPrintf() when it
 * contains a percent sign and to formatFloatPattern() otherwise, a date format goes to
 * formatDateTimePattern(), and a value that no format fits falls back to defaultText(). Both
 * numeric routes share formatNumber() for rounding, grouping and the sign. inlineDisplayFormat()
 * builds the DisplayFormat for a format written inside an expression, ready to be passed to
 * formatValue().
 */
#include "Format.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace rpt {

bool isDateValue(const QVariant &v) {
    const int t = v.userType();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

bool isNumberValue(const QVariant &v) {
    // A typed null is rejected before the type is looked at, so a null number is not taken for 0.
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.userType()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    // A boolean would convert to double, so it has to be ruled out by type; toNumber() handles it
    // in a branch of its own.
    case QMetaType::Bool:
        return false;
    default:
        return v.canConvert<double>();
    }
}

double toNumber(const QVariant &v) {
    if (isNumberValue(v))
        return v.toDouble();
    if (v.userType() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.userType() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble();
    }
    return 0.0;
}

QString formatNumber(double v, int decimals, bool thousands, QChar dec, QChar thou) {
    // Infinity and NaN print as nothing.
    if (!std::isfinite(v))
        return {};
    decimals = std::clamp(decimals, 0, 15);
    // The digits are made from the absolute value, so that the grouping below counts digits only
    // and never a minus sign.
    QString digits = QString::number(std::fabs(v), 'f', decimals);
    // The sign is decided after rounding: -0.004 with two decimals has the digits "0.00" and
    // prints as "0,00", not "-0,00".
    const bool negative = v < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    const QString fracPart = digits.section(QLatin1Char('.'), 1, 1);
    // Separators go in from the right, so an insertion never shifts the positions still to come:
    // 1234567 becomes 1234.567 at index 4, then 1.234.567 at index 1.
    if (thousands && !thou.isNull())
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, thou);
    QString out = negative ? QStringLiteral("-") + intPart : intPart;
    if (decimals > 0)
        out += dec + fracPart;
    return out;
}

namespace {
QString shortestNumber(double v, QChar dec) {
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0,3.
    QString s = QString::number(v, 'g', 15);
    // Below 1e15 the 'g' form turns to an exponent for very small values: 0.00001 gives "1e-05",
    // which is written again without decimals as "0". Larger values keep their exponent.
    if (s.contains(QLatin1Char('e')) && std::fabs(v) < 1e15)
        s = QString::number(v, 'f', 0);
    s.replace(QLatin1Char('.'), dec);
    return s;
}
} // namespace

QString defaultText(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.userType()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight is shown as a plain date.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    default:
        break;
    }
    if (isNumberValue(v))
        return shortestNumber(v.toDouble(), QLatin1Char(','));
    return v.toString();
}

QString formatPrintf(const QVariant &v, const QString &fmt, QChar dec, QChar thou) {
    static const QRegularExpression re(QStringLiteral("%(-?)(\\d*)(?:\\.(\\d+))?([dfnmgesxDFNMGESX])"));
    const QRegularExpressionMatch m = re.match(fmt);
    // A format without a placeholder is returned as it stands and the value is not shown.
    if (!m.hasMatch())
        return fmt;
    const QChar kind = m.captured(4).at(0).toLower();
    const QString precText = m.captured(3);
    // -1 marks a missing precision, which differs from a written 0: "%n" gives two decimals,
    // "%.0n" gives none.
    const int prec = precText.isEmpty() ? -1 : precText.toInt();
    const double d = toNumber(v);
    QString body;
    switch (kind.toLatin1()) {
    case 'd':
        // Halves round away from zero here, so 2.5 prints as 3; the precision is ignored.
        body = formatNumber(std::round(d), 0, false, dec, thou);
        break;
    case 'f':
        body = formatNumber(d, prec < 0 ? 2 : prec, false, dec, thou);
        break;
    case 'n':
    case 'm':
        body = formatNumber(d, prec < 0 ? 2 : prec, true, dec, thou);
        break;
    case 'e':
        body = QString::number(d, 'e', prec < 0 ? 6 : prec).replace(QLatin1Char('.'), dec);
        break;
    case 's':
        body = v.toString();
        break;
    case 'x':
        body = QString::number(qint64(d), 16).toUpper();
        break;
    default: // 'g'
        body = isNumberValue(v) ? shortestNumber(d, dec) : defaultText(v);
        break;
    }
    // The width only pads with spaces and never cuts: "%8.2f" turns 12.5 into "   12,50", and a
    // minus after the percent sign puts the spaces on the right.
    const int width = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    if (body.size() < width)
        body = m.captured(1).isEmpty() ? body.rightJustified(width) : body.leftJustified(width);
    // Only the first placeholder is replaced; the text on both sides of it is kept.
    return fmt.left(m.capturedStart()) + body + fmt.mid(m.capturedEnd());
}

QString formatFloatPattern(double v, const QString &pattern, QChar dec, QChar thou) {
    // Sections stand for positive, negative and zero values in that order; one that is missing or
    // empty falls back to the first.
    const QStringList sections = pattern.split(QLatin1Char(';'));
    QString sec = sections.value(0);
    bool withSign = true;
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        sec = sections[1];
        withSign = false; // the negative section writes its own sign
    } else if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        sec = sections[2];
    }
    static const QRegularExpression placeholders(QStringLiteral("[0#][0#,.]*|\\.[0#]+"));
    const QRegularExpressionMatch m = placeholders.match(sec);
    // A section of pure text replaces the number: "0.00;-0.00;-" prints 0 as "-".
    if (!m.hasMatch())
        return sec;
    const QString num = m.captured();
    const int point = int(num.indexOf(QLatin1Char('.')));
    // A comma left of the point turns grouping on; where it stands does not matter, groups are
    // always of three digits.
    const bool thousands = num.left(point < 0 ? num.size() : point).contains(QLatin1Char(','));
    int minDec = 0, maxDec = 0;
    if (point >= 0)
        for (QChar c : num.mid(point + 1)) {
            if (c == QLatin1Char('0'))
                ++minDec, ++maxDec;
            else if (c == QLatin1Char('#'))
                ++maxDec;
        }
    // All the decimals the pattern permits are written first, then the optional ones are taken off
    // below. With "0.##", 1.5 goes from "1,50" to "1,5", and 2 goes from "2,00" to "2," and then
    // to "2".
    QString body = formatNumber(withSign ? v : std::fabs(v), maxDec, thousands, dec, thou);
    for (int extra = maxDec - minDec; extra > 0 && body.endsWith(QLatin1Char('0')); --extra)
        body.chop(1);
    if (body.endsWith(dec))
        body.chop(1);
    return sec.left(m.capturedStart()) + body + sec.mid(m.capturedEnd());
}

QString formatDateTimePattern(const QDateTime &dt, const QString &pattern) {
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    QString out;
    bool lastWasHour = false;
    int i = 0;
    const int n = int(pattern.size());
    // Counts how often the letter repeats from the current position, without letter case; the
    // length of the run selects the form of the output.
    auto runOf = [&](QChar c) {
        int j = i;
        while (j < n && pattern[j].toLower() == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(pattern.indexOf(c, i + 1));
            // Quoted text is copied without its quotes; when the closing quote is absent, the rest
            // of the pattern counts as quoted.
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += dt.time().hour() < 12 ? QStringLiteral("ÖÖ") : QStringLiteral("ÖS");
            i += 5;
            continue;
        }
        const int len = runOf(lc);
        const QDate d = dt.date();
        const QTime t = dt.time();
        switch (lc.toLatin1()) {
        case 'd':
            if (len >= 4)
                out += tr.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (len == 3)
                out += tr.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += QString::number(d.day()).rightJustified(len, QLatin1Char('0'));
            break;
        case 'm':
            // "m" means minutes only right after an hour: "hh:mm" prints the minute, "dd.mm" the
            // month. Three or more letters are a month name even there.
            if (lastWasHour && len <= 2)
                out += QString::number(t.minute()).rightJustified(len, QLatin1Char('0'));
            else if (len >= 4)
                out += tr.monthName(d.month(), QLocale::LongFormat);
            else if (len == 3)
                out += tr.monthName(d.month(), QLocale::ShortFormat);
            else
                out += QString::number(d.month()).rightJustified(len, QLatin1Char('0'));
            break;
        case 'y':
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(d.year());
            break;
        case 'h':
            out += QString::number(t.hour()).rightJustified(std::min(len, 2), QLatin1Char('0'));
            break;
        case 'n':
            out += QString::number(t.minute()).rightJustified(std::min(len, 2), QLatin1Char('0'));
            break;
        case 's':
            out += QString::number(t.second()).rightJustified(std::min(len, 2), QLatin1Char('0'));
            break;
        case 'z':
            out += QString::number(t.msec()).rightJustified(len >= 3 ? 3 : 1, QLatin1Char('0'));
            break;
        case '/':
            // The slash stands for the date separator, which is a dot in Turkish dates.
            out += QLatin1Char('.');
            break;
        default:
            out += QString(len, c);
            break;
        }
        // Spaces and colons leave the flag alone, so the "mm" of "hh:mm" still sees the hour
        // before it. Any other run resets it, including the minutes themselves.
        if (lc != QLatin1Char(' ') && lc != QLatin1Char(':'))
            lastWasHour = (lc == QLatin1Char('h'));
        i += len;
    }
    return out;
}

QString formatValue(const QVariant &v, const DisplayFormat &f) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (f.kind) {
    case FormatKind::Numeric:
        if (f.formatStr.isEmpty() || !(isNumberValue(v) || v.userType() == QMetaType::QString))
            break;
        // Text is formatted as a number only if it reads as one: "12,5" is, while "abc" is shown
        // unchanged instead of as 0.
        if (v.userType() == QMetaType::QString && !isNumberValue(v)) {
            bool ok = false;
            QString(v.toString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok)
                break;
        }
        if (f.formatStr.contains(QLatin1Char('%')))
            return formatPrintf(v, f.formatStr, f.decimalSeparator, f.thousandSeparator);
        return formatFloatPattern(toNumber(v), f.formatStr, f.decimalSeparator, f.thousandSeparator);
    case FormatKind::DateTime:
        if (f.formatStr.isEmpty())
            break;
        if (v.userType() == QMetaType::QDate)
            return formatDateTimePattern(QDateTime(v.toDate(), QTime(0, 0)), f.formatStr);
        // A time alone needs some date to make a QDateTime; date letters in the pattern would
        // print this one.
        if (v.userType() == QMetaType::QTime)
            return formatDateTimePattern(QDateTime(QDate(1899, 12, 30), v.toTime()), f.formatStr);
        if (v.userType() == QMetaType::QDateTime)
            return formatDateTimePattern(v.toDateTime(), f.formatStr);
        break;
    case FormatKind::Boolean: {
        const QStringList names = f.formatStr.split(QLatin1Char(','));
        // The name for false comes first, as in "Hayır,Evet". Without exactly two names the value
        // gets its default text.
        if (names.size() == 2) {
            const bool b = isNumberValue(v) ? v.toDouble() != 0 : v.toBool();
            return names[b ? 1 : 0];
        }
        break;
    }
    case FormatKind::Text:
        break;
    }
    return defaultText(v);
}

DisplayFormat inlineDisplayFormat(const QString &text, const DisplayFormat &memo) {
    // Starting from the memo's format carries over its separators; kind and format string are both
    // replaced.
    DisplayFormat f = memo;
    // The kind letter is not part of the pattern: "ddd/mm/yyyy" leaves "dd/mm/yyyy", so the day
    // prints as two digits and not as a day name.
    f.formatStr = text.mid(1);
    switch (text.isEmpty() ? 0 : text[0].toLower().toLatin1()) {
    case 'n':
    case 'f':
        f.kind = FormatKind::Numeric;
        break;
    case 'd':
        f.kind = FormatKind::DateTime;
        break;
    case 'b':
        f.kind = FormatKind::Boolean;
        break;
    default:
        f.kind = FormatKind::Text;
        break;
    }
    return f;
}

} // namespace rpt
