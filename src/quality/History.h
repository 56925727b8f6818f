#pragma once

#include "Decimal.h"
#include "Month.h"

#include <QVariant>
#include <QVector>
#include <optional>

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// A producer's milk over the months, as the analyser's readings show it.
namespace lactora::quality {

struct MonthQuality {
    Month month;
    Decimal quantity{0, 4};         // every purchase of the month
    std::optional<Decimal> fat;     // weighted by quantity over the readings; none without
    std::optional<Decimal> protein; // the same
};

// The twelve months up to `last`, oldest first; a month without purchases has no quantity
// and no readings.
QVector<MonthQuality> lastTwelveMonths(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                                       const Month &last);

} // namespace lactora::quality
