#pragma once

#include <QString>

namespace lactora::tckimlik {

// Eleven digits, the first not 0, the last two the check digits of the first nine and ten.
bool isValid(const QString &number);
// The number that the nine leading digits begin, with its two check digits.
QString complete(const QString &nineDigits);

} // namespace lactora::tckimlik
