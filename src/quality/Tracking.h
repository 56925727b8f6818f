#pragma once

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// Whether the company records the quality of its milk (KALITE_AYAR.TAKIP): the entry windows
// then take fat and protein beside the quantity. A company setting, not a desktop one, so that
// every desktop on a shared database enters the same.
namespace lactora::quality {

bool isTracking(fb::Connection &db, fb::Transaction &tr);
// Stores the switch in `tr`; the caller commits or rolls back with the rest of its window.
void setTracking(fb::Connection &db, fb::Transaction &tr, bool on);

} // namespace lactora::quality
