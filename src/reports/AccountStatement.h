#pragma once

#include "Decimal.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

namespace lactora {

class Dataset;
namespace fb {
class Connection;
class Transaction;
} // namespace fb

// "Hesap Ekstresi": one account's movements of a period in the order they happened, each
// with its net amount and the balance after it, between the balance brought forward and
// the closing balance. The balance is the one of "Toplamlar": purchases (net) and
// collections add, sales and payments subtract.
namespace statement {

enum class Kind { BroughtForward = 0, Purchase = 1, Collection = 2, Sale = 3, Payment = 4 };
QString kindText(Kind kind);

struct Line {
    Kind kind = Kind::Purchase;
    qint64 id = 0; // key in ALIS or SATIS; 0 for the brought-forward line
    QDate date;
    QTime time;
    QVariant documentNo, description, product, quantity, unitPrice, amount, deductions;
    Decimal net;     // signed: what the line adds to the balance
    Decimal balance; // after the line
};

struct Statement {
    QVariant account;
    QDate from, to;
    Decimal opening;     // every movement dated before the period
    Decimal periodTotal; // the period's movements: the period balance of "Toplamlar"
    Decimal closing;     // opening + periodTotal
    QVector<Line> lines; // the period's movements, by date, time, side and key
};

// The two statements the account statement reads: the sums before the period, and the
// movements of the period, merged by the database.
QString openingSql();
QString movementsSql();

Statement build(fb::Connection &db, fb::Transaction &tr, const QVariant &account, const QDate &from,
                const QDate &to);

// The columns of the statement's rows as the report sees them.
QStringList columns();
// Fills `rows` (held in memory) with the brought-forward line, then one row per movement.
void fill(Dataset &rows, const Statement &s);

} // namespace statement
} // namespace lactora
