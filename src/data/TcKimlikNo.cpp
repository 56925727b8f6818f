/*
 * Computes the two check digits from the nine leading ones and tests a number by rebuilding it.
 */
#include "TcKimlikNo.h"

namespace lactora::tckimlik {

namespace {

QString withCheckDigits(const QString &nine) {
    int odd = 0, even = 0;
    for (int i = 0; i < 9; ++i)
        (i % 2 == 0 ? odd : even) += nine[i].digitValue();
    // The difference can be negative, and % keeps the sign: sums 1 and 36 give -29, then -9, then
    // 1.
    const int tenth = ((odd * 7 - even) % 10 + 10) % 10;
    const int eleventh = (odd + even + tenth) % 10;
    return nine + QString::number(tenth) + QString::number(eleventh);
}

} // namespace

bool isValid(const QString &number) {
    if (number.size() != 11 || number[0] == u'0')
        return false;
    // Letters must be refused first, as withCheckDigits adds digit values unchecked.
    for (QChar c : number)
        if (c < u'0' || c > u'9')
            return false;
    return withCheckDigits(number.left(9)) == number;
}

QString complete(const QString &nineDigits) {
    return withCheckDigits(nineDigits);
}

} // namespace lactora::tckimlik
