#include "PhoneNumber.h"

namespace lactora::phone {

const QString &gsmMask() {
    // An optional area code in parentheses, then three digits, a dash and four digits.
    static const QString mask = QStringLiteral("(999)000-0000;_");
    return mask;
}

std::optional<QString> toGsm(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
        else if (!c.isSpace() && !QStringLiteral("()-./+").contains(c))
            return std::nullopt; // letters and the like: not a number written some way
    }
    if (digits.size() == 12 && digits.startsWith(QStringLiteral("90")))
        digits.remove(0, 2);
    else if (digits.size() == 11 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() != 10 || digits.startsWith(u'0'))
        return std::nullopt;
    return QStringLiteral("(%1)%2-%3").arg(digits.left(3), digits.mid(3, 3), digits.mid(6));
}

} // namespace lactora::phone
