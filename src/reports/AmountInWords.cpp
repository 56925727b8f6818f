/*
 * Spells an amount from its decimal text instead of by arithmetic. decimalText supplies the
 * digits, Tutar_Yaziyla cuts the whole part into six groups of three, groupText spells each, and
 * mode picks the parts returned.
 */
#include "AmountInWords.h"

#include <cmath>

namespace {

const char *const kOnes[] = {"", "BİR", "İKİ", "ÜÇ", "DÖRT", "BEŞ", "ALTI", "YEDİ", "SEKİZ", "DOKUZ"};
const char *const kTens[] = {"",     "ON",     "YİRMİ",  "OTUZ",   "KIRK",
                             "ELLİ", "ALTMIŞ", "YETMİŞ", "SEKSEN", "DOKSAN"};
// Highest group first, matching the loop's g from 0 to 5; the last group has no name.
const char *const kGroups[] = {"KATRİLYON", "TRİLYON", "MİLYAR", "MİLYON", "BİN", ""};

QString word(const char *const table[], QChar digit) {
    return QString::fromUtf8(table[digit.digitValue()]);
}

// Shortest plain decimal text of the value rounded to 15 significant digits, always with a '.', so the
// result does not depend on the user's locale.
QString decimalText(double value) {
    if (!std::isfinite(value) || value >= 1e18)
        return QStringLiteral("0"); // beyond eighteen digits there is nothing to spell
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Only amounts of 10^15 and more, or tiny ones below one kuruş, get here.
        text = value >= 1 ? QString::number(text.toDouble(), 'f', 0) : QStringLiteral("0");
    }
    return text;
}

// Needs exactly three digits. A hundred is plain YÜZ, without BİR before it, and "000" gives no
// text, not even the group's name.
QString groupText(const QString &digits, int group) {
    QString s;
    const QChar h = digits[0], t = digits[1], u = digits[2];
    if (h == QLatin1Char('1'))
        s += QStringLiteral("YÜZ");
    else if (h != QLatin1Char('0'))
        s += word(kOnes, h) + QStringLiteral("YÜZ");
    if (t != QLatin1Char('0'))
        s += word(kTens, t);
    if (u != QLatin1Char('0'))
        s += word(kOnes, u);
    if (!s.isEmpty())
        s += QString::fromUtf8(kGroups[group]);
    return s;
}

} // namespace

QString Tutar_Yaziyla(int mode, double amount) {
    const bool negative = amount < 0;
    QString text = decimalText(negative ? -amount : amount);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".00");
    const qsizetype sep = text.indexOf(QLatin1Char('.'));
    // 1234.5 becomes "000000000000001234" and "50": group 4 is "001", group 5 is "234", and the
    // result reads BİNİKİYÜZOTUZDÖRT and ELLİ.
    const QString integer = text.left(sep).rightJustified(18, QLatin1Char('0'));
    const QString fraction = text.mid(sep + 1, 2).leftJustified(2, QLatin1Char('0'));

    QString lira;
    for (int g = 0; g < 6; ++g) {
        QString part = groupText(integer.mid(g * 3, 3), g);
        // One thousand is said BİN. Just the bare group changes: 21000 stays YİRMİBİRBİN.
        if (g == 4 && part == QStringLiteral("BİRBİN"))
            part = QStringLiteral("BİN");
        lira += part;
    }
    QString kurus;
    if (fraction[0] != QLatin1Char('0'))
        kurus += word(kTens, fraction[0]);
    if (fraction[1] != QLatin1Char('0'))
        kurus += word(kOnes, fraction[1]);
    if (negative)
        lira.prepend(QStringLiteral("EKSİ "));

    switch (mode) {
    case 0:
        return lira + QStringLiteral(".TL / ") + kurus + QStringLiteral(".Kr ");
    case 1:
        return lira + QStringLiteral(".TL ");
    case 2:
        return kurus + QStringLiteral(".Kr ");
    default:
        return {};
    }
}
