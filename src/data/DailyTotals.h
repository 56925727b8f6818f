#pragma once

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

// Purchase totals per day, location and product (ALIS_GUNLUK), kept by the database
// itself: triggers append the difference of every write to ALIS_GUNLUK_FARK, and folding
// moves those differences into ALIS_GUNLUK. The sum of both tables always equals the
// purchases (ALIS.ISLEM = 1) of accounts by date, their account's location and product;
// folding only keeps it small.
namespace lactora::daily {

// Creates the tables, the triggers and the folding procedure, and fills the totals from
// the purchases, when the database does not have them in this program's version (a
// database made before they existed). Cheap when it has: one query.
void ensureInstalled(fb::Connection &db);

// Folds the differences in a transaction of its own and returns how many it folded, or
// -1 when another desktop was folding the same ones at that moment (nothing changed
// then; the totals are right either way).
int fold(fb::Connection &db);

} // namespace lactora::daily
