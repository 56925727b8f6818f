/*
 * Serves the current time from a replaceable host function, falling back to the system's local
 * time while none is set.
 */
#include "Clock.h"

namespace rpt {

namespace {
std::function<QDateTime()> &hostClock() {
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime now() {
    const auto &clock = hostClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock) {
    hostClock() = std::move(clock);
}

} // namespace rpt
