#pragma once

#include "Decimal.h"

namespace lactora {

// A number as plain text without trailing zeros, nor a point when nothing follows it:
// "1250.5", "10".
QString shortText(const Decimal &d);

} // namespace lactora
