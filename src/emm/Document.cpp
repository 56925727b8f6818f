/*
 * Holds the tables and arithmetic that a producer receipt rests on: the deduction kinds, the sums
 * over its lines, unit codes, the tax number check and the splitting of names. The sums add stored
 * values and never multiply a rate by an amount. The functions touch no database and keep no state
 * beyond constant tables.
 */
#include "Document.h"

#include "TcKimlikNo.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace lactora::emm {

// The position in this table is the index k used for Line::deductions, Line::rates and
// TaxGroup::kind, so a reordering here must be matched wherever those arrays are filled.
const std::array<DeductionKind, kDeductionCount> &deductionKinds() {
    // GİB's e-Müstahsil Makbuzu knows four deductions; SSDF and "Diğer" have no code there.
    static const std::array<DeductionKind, kDeductionCount> kinds = {{
        {"STOPAJ", "Stopaj", "0003", "G. V. Stopaj"},
        {"BORSA", "Borsa", "8001", "Borsa Tescil Ücreti"},
        {"FON", "Fon", "9040", "Mera Fonu"},
        {"BAGKUR", "Bağkur", "SGK_PRIM", "SGK Prim Kesintisi"},
        {"SSDF", "SSDF", nullptr, nullptr},
        {"DIGER", "Diğer", nullptr, nullptr},
    }};
    return kinds;
}

Totals totalsOf(const QVector<Line> &lines) {
    Totals t;
    t.deductions.fill(Decimal(0, 2));
    for (const Line &l : lines) {
        t.quantity += l.quantity;
        t.amount += l.amount;
        t.deductionTotal += l.deductionTotal;
        t.net += l.net;
        for (int k = 0; k < kDeductionCount; ++k) {
            t.deductions[k] += l.deductions[k];
            // A line joins a tax group if it has either an amount or a rate, so a deduction that
            // came to 0.00 at a real rate still counts in the taxable base. Lines of 100.00 and
            // 50.00 at the same rate give one group with taxable 150.00; another rate opens a
            // second.
            if (l.deductions[k].isZero() && l.rates[k].isZero())
                continue;
            auto it = std::find_if(t.taxes.begin(), t.taxes.end(),
                                   [&](const TaxGroup &g) { return g.kind == k && g.rate == l.rates[k]; });
            if (it == t.taxes.end()) {
                t.taxes.append(TaxGroup{k, l.rates[k], Decimal(0, 2), Decimal(0, 2)});
                // Appending can move the vector's storage, so the iterator is taken anew.
                it = t.taxes.end() - 1;
            }
            it->taxable += l.amount;
            it->amount += l.deductions[k];
        }
    }
    std::stable_sort(t.taxes.begin(), t.taxes.end(), [](const TaxGroup &a, const TaxGroup &b) {
        return a.kind != b.kind ? a.kind < b.kind : a.rate < b.rate;
    });
    return t;
}

Decimal differenceTotal(const QVector<QualityDifference> &differences) {
    Decimal sum(0, 2);
    for (const QualityDifference &d : differences)
        sum += d.amount;
    return sum;
}

// A net of 950.00 with a difference of -20.00 pays 930.00. The result can be negative;
// Issuer::reasonsFor refuses that.
Decimal payableOf(const Document &doc) {
    return totalsOf(doc.lines).net + differenceTotal(doc.differences);
}

QString unitCode(const QString &unit) {
    static const QHash<QString, QString> codes = {
        {QStringLiteral("LT"), QStringLiteral("LTR")},    {QStringLiteral("L"), QStringLiteral("LTR")},
        {QStringLiteral("LİTRE"), QStringLiteral("LTR")}, {QStringLiteral("LITRE"), QStringLiteral("LTR")},
        {QStringLiteral("KG"), QStringLiteral("KGM")},    {QStringLiteral("KİLO"), QStringLiteral("KGM")},
        {QStringLiteral("KILO"), QStringLiteral("KGM")},  {QStringLiteral("KİLOGRAM"), QStringLiteral("KGM")},
        {QStringLiteral("GR"), QStringLiteral("GRM")},    {QStringLiteral("GRAM"), QStringLiteral("GRM")},
        {QStringLiteral("TON"), QStringLiteral("TNE")},   {QStringLiteral("ADET"), QStringLiteral("C62")},
        {QStringLiteral("AD"), QStringLiteral("C62")},
    };
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Turkish upper-casing turns "litre" into "LİTRE", while "LITRE" typed in capitals keeps its
    // plain I, hence both spellings in the table. "lt." becomes "LT" and gives "LTR".
    return codes.value(turkish.toUpper(unit.trimmed()).remove(QLatin1Char('.')));
}

bool isValidTaxNumber(const QString &number) {
    if (number.size() == 11)
        return tckimlik::isValid(number);
    static const QRegularExpression tenDigits(QStringLiteral("^\\d{10}$"));
    if (!tenDigits.match(number).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        const int t = (number[i].digitValue() + 9 - i) % 10;
        if (t == 0)
            continue;
        int v = (t << (9 - i)) % 9;
        // A remainder of 0 counts as 9; since t is 1 to 9 here, that happens just for t = 9. For
        // 1234567890 each t is 0, the sum stays 0 and the expected last digit is 0, so it passes.
        sum += v == 0 ? 9 : v;
    }
    return (10 - sum % 10) % 10 == number[9].digitValue();
}

std::pair<QString, QString> splitName(const QString &name) {
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return {};
    return {words.mid(0, words.size() - 1).join(QLatin1Char(' ')), words.last()};
}

} // namespace lactora::emm
