#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The program's one clock. Everything that asks "which day is it" (default dates, periods,
// backup names and their rotation, the demo data) asks here, so that a test can say which
// day it is instead of depending on the machine's calendar.
namespace lactora::clock {

QDateTime now();
QDate today();
QTime time();

// Makes the clock show `moment` now and run on from there, as the real clock does.
// An invalid moment goes back to the machine's clock.
void setNow(const QDateTime &moment);

} // namespace lactora::clock
