#pragma once

#include <QDateTime>
#include <functional>

namespace rpt {

// The moment [Date], [Time] and NOW() print. The host gives its own clock so that a
// report printed under a moved clock shows the same day as the rest of the program.
QDateTime now();
void setClock(std::function<QDateTime()> clock);

} // namespace rpt
