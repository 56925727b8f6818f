#pragma once

#include "Decimal.h"
#include "Month.h"
#include "Pricing.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

// A month's laboratory results of a location's producers, as the entry window lists and
// stores them together.
namespace lactora::quality {

struct LabRow {
    QVariant account;
    QString name;
    std::optional<LabResult> lab; // none: no result stored
    bool posted = false;          // his month's difference is posted: the result stays
};

// Every producer of the location and the locations below it (every location for none), by
// name, with his result of the month.
QVector<LabRow> labRows(fb::Connection &db, const QVariant &location, const Month &month);

// A result as typed: a count the Turkish way ("150.000"), empty for none. Puts it into
// `value` or returns the sentence that says what is wrong.
QString parseCount(const QString &what, const QString &text, std::optional<qint64> &value);
// The same check of a count held as a number.
QString checkCount(const QString &what, const std::optional<Decimal> &number, std::optional<qint64> &value);

// Whether a result says nothing: no counts and no antibiotic found. Such a result is removed
// rather than stored.
bool isEmptyResult(const LabResult &lab);

struct LabChange {
    QVariant account;
    QString name; // for the refusal
    LabResult lab;
};

// Stores the changed results in one transaction, an empty one removing the stored result.
// Refused as a whole, with nothing written, when the month of one of them is posted (the
// names listed) or the database refuses one.
void saveLabResults(fb::Connection &db, const Month &month, const QVector<LabChange> &changes);

} // namespace lactora::quality
