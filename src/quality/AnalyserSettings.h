#pragma once

#include "AnalyserLine.h"

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// The company's layout of the analyser's lines (KALITE_AYAR), beside the tracking switch:
// every desktop on a shared database reads the same analyser the same way.
namespace lactora::quality {

// The stored layout; the usual one (";", ",", producer code then every measure) when none is
// stored or what is stored is not a layout.
AnalyserFormat analyserFormat(fb::Connection &db, fb::Transaction &tr);
// Stores it in `tr`; a layout with problems() is refused with them.
void setAnalyserFormat(fb::Connection &db, fb::Transaction &tr, const AnalyserFormat &format);

} // namespace lactora::quality
