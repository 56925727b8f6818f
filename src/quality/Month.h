#pragma once

#include <QDate>
#include <QString>

namespace lactora::quality {

// One calendar month.
struct Month {
    int year = 0;
    int month = 0;

    bool isValid() const { return year >= 2000 && year <= 2999 && month >= 1 && month <= 12; }
    QDate first() const { return QDate(year, month, 1); }
    QDate last() const { return first().addMonths(1).addDays(-1); }
    // "Kasım 2026"
    QString title() const;
    static Month of(const QDate &date) { return Month{date.year(), date.month()}; }
    bool operator==(const Month &) const = default;
};

// The Turkish name of a month, 1 to 12 ("Ocak" ... "Aralık").
QString monthName(int month);

// The description of the movement that carries a month's quality difference:
// "Kalite Farkı Kasım 2026".
QString differenceDescription(const Month &month);

} // namespace lactora::quality
