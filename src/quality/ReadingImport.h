#pragma once

#include "AnalyserLine.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

// The readings of a day's deliveries taken from a file the analyser's software wrote: each
// row is read in the company's layout of the analyser's lines and goes to a purchase of its
// producer on that day in the chosen location.
namespace lactora::quality {

struct ImportedReading {
    int row = 0; // the file's row number
    QString producer;
    QString name;
    QVariant purchase;
    Reading reading;
};

struct RefusedReading {
    int row = 0;
    QString producer;
    QString reason;
};

struct ReadingImportPlan {
    QVector<ImportedReading> rows;
    QVector<RefusedReading> refused;
    bool headerSkipped = false;
};

// Checks the rows of a file (each a row of cells) against the purchases of the day: a row
// whose producer (his code, else his account number) has no purchase that day in the
// location, or whose month's quality difference is posted, is refused with its reason, as is
// a row that is no reading. A producer's second row goes to his second purchase of the day,
// in the order they were entered. A first row that holds no number is the file's header.
ReadingImportPlan planReadingImport(fb::Connection &db, const QVector<QStringList> &rows,
                                    const AnalyserFormat &format, const QDate &day, const QVariant &location);

// Writes the rows' readings in one transaction; the values a row has replace those stored for
// the delivery, the others stay. Nothing is written when the database refuses one.
void writeReadingImport(fb::Connection &db, const QVector<ImportedReading> &rows);

} // namespace lactora::quality
