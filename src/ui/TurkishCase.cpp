/*
 * Compares text regardless of case by folding both sides the same way, one character at a time.
 */
#include "TurkishCase.h"

namespace lactora::ui {

QString turkishFold(QStringView text) {
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        // Both special letters must be caught before toLower, which would turn "I" into "i". Here
        // "ISI" folds to "ısı", so it does not match "isi".
        if (c == u'I')
            folded += QChar(0x0131); // ı
        else if (c == QChar(0x0130)) // İ
            folded += u'i';
        else
            folded += c.toLower();
    }
    return folded;
}

bool turkishContains(QStringView text, QStringView part, Qt::CaseSensitivity cs) {
    if (cs == Qt::CaseSensitive)
        return text.contains(part);
    return turkishFold(text).contains(turkishFold(part));
}

bool turkishStartsWith(QStringView text, QStringView part, Qt::CaseSensitivity cs) {
    if (cs == Qt::CaseSensitive)
        return text.startsWith(part);
    return turkishFold(text).startsWith(turkishFold(part));
}

} // namespace lactora::ui
