#pragma once

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// Every account's purchase and sale totals of all time (CARI_BAKIYE), kept by the database
// itself: triggers append the difference of every write, and folding sums an account's
// differences into one row. For every account the table's sums always equal his movements'
// (Σ ALIS.GENEL_TOPLAM, Σ SATIS.TUTAR); the balance list reads them instead of ten years of
// movements.
namespace lactora::balances {

// Creates the table, its triggers and the folding procedure, and fills it from the movements,
// when the database does not have them in this program's version. Cheap when it has.
void ensureInstalled(fb::Connection &db);

// Fills the table again from the movements, in the transaction given (after the movements
// were written with the triggers off).
void rebuild(fb::Connection &db, fb::Transaction &tr);

// Folds in a transaction of its own; returns how many rows it folded, or -1 when another
// desktop was folding at that moment (nothing changed then; the sums are right either way).
int fold(fb::Connection &db);

} // namespace lactora::balances
