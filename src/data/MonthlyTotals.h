#pragma once

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// Purchase quantities per month, account and product (ALIS_AYLIK), kept by the database
// itself: a trigger appends the difference of every write to ALIS_AYLIK_FARK, and folding
// moves those differences into ALIS_AYLIK. The sum of both tables always equals the
// purchases (ALIS.ISLEM = 1) of accounts by month and product; the chart of the largest
// producers reads a row per producer and month from it instead of every delivery.
namespace lactora::monthly {

// Creates the tables, the trigger and the folding procedure, and fills the totals from the
// purchases, when the database does not have them in this program's version. Cheap when it
// has: one query.
void ensureInstalled(fb::Connection &db);

// Fills the totals again from the purchases, in the transaction given (after purchases were
// written with the trigger off).
void rebuild(fb::Connection &db, fb::Transaction &tr);

// Folds the differences in a transaction of its own and returns how many it folded, or -1
// when another desktop was folding the same ones at that moment (nothing changed then; the
// totals are right either way).
int fold(fb::Connection &db);

} // namespace lactora::monthly
