#pragma once

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariant>

namespace lactora {
class Dataset;
namespace fb {
class Connection;
class Transaction;
} // namespace fb
} // namespace lactora

// Fat and protein as the purchase windows type them beside the quantity: the entry
// statement carries the delivery's reading as two more fields, a typed value is stored in the
// purchase's own transaction, and a reading far from the producer's usual one is pointed out.
namespace lactora::quality {

// The fields the entry statement adds (the reading's YAG and PROTEIN).
QString fatField();
QString proteinField();
bool isReadingField(const QString &field);

// The entry statement of purchases (with its condition) with the two reading fields. The
// purchase's own columns and their writes stay as they were; the readings are written apart.
QStringList withReadings(const QStringList &entrySql);

// Stores the reading typed on the entry's current row in the entry's transaction, keeping
// what else the analyser measured for the delivery. When the database refuses it (a posted
// month), the row shows the stored reading again and the refusal is thrown.
void saveTypedReading(fb::Connection &db, Dataset &entry);

// A producer's usual fat and protein: the averages of his last ten readings.
struct UsualReading {
    double fat = 0;
    int fatCount = 0;
    double protein = 0;
    int proteinCount = 0;
};
// By producer: those of a location, or one producer, from readings of deliveries up to a day.
QHash<int, UsualReading> usualReadingsOfLocation(fb::Connection &db, fb::Transaction &tr,
                                                 const QVariant &location, const QDate &upTo);
UsualReading usualReadingOf(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                            const QDate &upTo);

// Whether a typed reading is far from the usual one: more than 15 % of it away, which a
// misplaced decimal or the wrong producer's sample gives, and a day's variation does not.
bool isFarFromUsual(const QVariant &reading, double usual, int count);

} // namespace lactora::quality
