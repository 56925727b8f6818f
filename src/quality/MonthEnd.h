#pragma once

#include "Error.h"
#include "Month.h"
#include "Pricing.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

// The month's quality difference of a location's producers: the preview of every producer's
// figures, the posting of each difference as one movement, and taking a posted month back.
namespace lactora::quality {

// Why a month cannot be posted or taken back, in Turkish. Nothing was written.
class Refusal : public Error {
public:
    using Error::Error;
};

struct PreviewRow {
    QVariant account;
    QString name;
    Deliveries deliveries;
    std::optional<LabResult> lab;
    Difference difference;
    bool posted = false; // his month is posted already (here or under another location)
};

struct Preview {
    Month month;
    QVariant location;
    PricingRule rule;
    QVector<PreviewRow> rows; // producers with purchases in the month, by name
    // Over all rows: quantity, the weighted fat and protein, the differences' sum.
    Decimal quantity{0, 4};
    std::optional<Decimal> fat;
    std::optional<Decimal> protein;
    Decimal total{0, 2};
};

struct PostedMonth {
    qint64 id = 0;
    QDateTime postedAt;
    QString postedBy;
    Decimal total{0, 2};
    int movements = 0;
};

// Done and total producers; returning false stops (posting then writes nothing).
using Progress = std::function<bool(int done, int total)>;

// The month's figures of the producers of a location and the locations below it. Refused
// when no pricing rule is in force in the month.
Preview preview(fb::Connection &db, const QVariant &location, const Month &month);

// The posting of the location's month, when there is one.
std::optional<PostedMonth> postedMonth(fb::Connection &db, const QVariant &location, const Month &month);

// Writes every non-zero difference as one movement on the month's last day, described
// "Kalite Farkı <month> <year>": a positive one (owed to the producer) as a collection, which
// raises his balance, a negative one as a payment, which lowers it. One transaction; refused
// (with nothing written) when the month is not over, is posted already for the location or
// for one of its producers, has no purchases, or when a producer with a difference has a valid
// e-Müstahsil Makbuzu covering the month's last day (it would not show the difference).
PostedMonth post(fb::Connection &db, const QVariant &location, const Month &month,
                 const Progress &progress = {});

// Removes a posted month as a whole: its movements and its figures, in one transaction.
// Refused when the month is not posted for the location, or when one of its differences is in
// a valid e-Müstahsil Makbuzu.
void takeBack(fb::Connection &db, const QVariant &location, const Month &month);

} // namespace lactora::quality
