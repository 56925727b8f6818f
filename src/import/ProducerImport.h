#pragma once

#include "Decimal.h"
#include "ProducerRows.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <functional>

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// Writing checked producers into a company: their locations, accounts and opening
// balances, all in the caller's transaction.
namespace lactora::producers {

// The description of an opening balance movement.
inline const QString kOpeningBalanceText = QStringLiteral("Devir");

// The T.C. numbers the company's accounts already have.
QSet<QString> existingTcNos(fb::Connection &db, fb::Transaction &tr);
// The day before the company's first movement, or today when it has none.
QDate defaultBalanceDate(fb::Connection &db, fb::Transaction &tr);

struct WriteOptions {
    // Where rows without a village or collection point go; found or created at the top.
    QString defaultLocation;
    QDate balanceDate;
    // The file's name, as the change history shows the import.
    QString source = {};
};

struct WriteSummary {
    int accounts = 0;
    int firstAccount = 0; // key of the first account written
    int locationsCreated = 0;
    int credits = 0; // balances the business owes (written as collections)
    int debits = 0;  // balances the producer owes (written as payments)
    Decimal creditTotal{0, 2};
    Decimal debitTotal{0, 2};
};

// Accounts written so far and in all.
using Progress = std::function<void(int done, int total)>;

// How many locations writing these producers would create; writes nothing.
int plannedLocations(fb::Connection &db, fb::Transaction &tr, const QVector<Producer> &rows,
                     const QString &defaultLocation);

// Writes the producers in `tr`, which the caller commits, or rolls back when this throws.
// A village that does not exist becomes a top-level location and a collection point a
// location below its village; existing ones are matched by name, letter case folded the
// Turkish way. Each balance becomes one movement described "Devir" on the balance date:
// a positive one (the business owes the producer) a collection, which raises the
// account's balance, a negative one a payment, which lowers it. The import's own row in
// the change history names all it wrote, so that it can be taken back as one.
WriteSummary writeProducers(fb::Connection &db, fb::Transaction &tr, const QVector<Producer> &rows,
                            const WriteOptions &options, const Progress &progress = {});

} // namespace lactora::producers
