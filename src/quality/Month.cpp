/*
 * Builds the Turkish texts of a month, each from the one before: the name, the title with the
 * year, and the movement's description.
 */
#include "Month.h"

#include <QStringList>

namespace lactora::quality {

QString monthName(int month) {
    static const QStringList names = {
        QStringLiteral("Ocak"),   QStringLiteral("Şubat"),   QStringLiteral("Mart"),
        QStringLiteral("Nisan"),  QStringLiteral("Mayıs"),   QStringLiteral("Haziran"),
        QStringLiteral("Temmuz"), QStringLiteral("Ağustos"), QStringLiteral("Eylül"),
        QStringLiteral("Ekim"),   QStringLiteral("Kasım"),   QStringLiteral("Aralık"),
    };
    // A month outside 1 to 12 gives an empty name instead of an index out of range.
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString Month::title() const {
    return QStringLiteral("%1 %2").arg(monthName(month)).arg(year);
}

QString differenceDescription(const Month &month) {
    return QStringLiteral("Kalite Farkı ") + month.title();
}

} // namespace lactora::quality
