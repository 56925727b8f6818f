#pragma once

#include "Decimal.h"
#include "Month.h"
#include "Pricing.h"

#include <QStringList>
#include <QVariant>
#include <optional>

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// What the analyser measured in a delivery (KALITE_OLCUM) and what the laboratory found in a
// producer's month (KALITE_LAB), with the checks of typed values.
namespace lactora::quality {

enum class Measure { Fat, Protein, SolidsNotFat, Density, AddedWater };

struct Reading {
    std::optional<Decimal> fat;          // %
    std::optional<Decimal> protein;      // %
    std::optional<Decimal> solidsNotFat; // %
    std::optional<Decimal> density;      // g/ml
    std::optional<Decimal> addedWater;   // %

    bool isEmpty() const { return !fat && !protein && !solidsNotFat && !density && !addedWater; }
};

// The caption of a measure as the user sees it ("Yağ %").
QString caption(Measure m);
// The decimals a measure is stored with.
int decimals(Measure m);

// A value as the user typed it, the Turkish way ("3,75"); empty text is no value. Puts the
// value into `value` and returns an empty string, or returns the Turkish sentence that says
// what is wrong (not a number, out of range, too many decimals) and leaves `value` alone.
QString parseTyped(Measure m, const QString &text, std::optional<Decimal> &value);

// What is out of range in a reading, one sentence each.
QStringList checkReading(const Reading &reading);

// The reading of a purchase; an empty one when it has none.
Reading readingOf(fb::Connection &db, fb::Transaction &tr, const QVariant &purchaseId);
// Stores the reading of a purchase in `tr`; an empty reading removes it. Throws an Error with
// the sentences of checkReading, or the database's refusal (a posted month).
void saveReading(fb::Connection &db, fb::Transaction &tr, const QVariant &purchaseId, const Reading &reading);

// A laboratory result from the values of BAKTERI, SOMATIK and ANTIBIYOTIK.
LabResult labResultFrom(const QVariant &bacteria, const QVariant &somatic, const QVariant &antibiotic);
// The laboratory result of a producer's month; none when there is none.
std::optional<LabResult> labResultOf(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                                     const Month &month);
// Stores it in `tr` (replacing an earlier one); negative counts are refused.
void saveLabResult(fb::Connection &db, fb::Transaction &tr, const QVariant &account, const Month &month,
                   const LabResult &lab);

} // namespace lactora::quality
