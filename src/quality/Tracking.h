#pragma once

namespace lactora {
class TFrm_DataModule;
} // namespace lactora

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// Whether the company records the quality of its milk (KALITE_AYAR.TAKIP): the entry windows
// then take fat and protein beside the quantity. A company setting, not a desktop one, so that
// every desktop on a shared database enters the same.
namespace lactora::quality {

bool isTracking(fb::Connection &db, fb::Transaction &tr);
// The switch as this desktop keeps it, like the definitions record the main window keeps
// open: read once after the company is opened and again after "Ayarlar" is left, not at every
// "Tekli Alış" (on a slow line each read is a round trip).
bool keptTracking(TFrm_DataModule &dm);
void forgetKeptTracking(TFrm_DataModule &dm);
// Stores the switch in `tr`; the caller commits or rolls back with the rest of its window.
void setTracking(fb::Connection &db, fb::Transaction &tr, bool on);

} // namespace lactora::quality
