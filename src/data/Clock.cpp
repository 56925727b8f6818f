#include "Clock.h"

#include <atomic>

namespace lactora::clock {

namespace {
// Milliseconds added to the machine's clock; zero unless a test moved it.
std::atomic<qint64> shiftMs{0};
} // namespace

QDateTime now() {
    const QDateTime real = QDateTime::currentDateTime();
    const qint64 shift = shiftMs.load(std::memory_order_relaxed);
    return shift == 0 ? real : real.addMSecs(shift);
}

QDate today() {
    return now().date();
}

QTime time() {
    return now().time();
}

void setNow(const QDateTime &moment) {
    shiftMs.store(moment.isValid() ? QDateTime::currentDateTime().msecsTo(moment) : 0,
                  std::memory_order_relaxed);
}

} // namespace lactora::clock
