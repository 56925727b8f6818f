#include "Tracking.h"

#include "Fb.h"

namespace lactora::quality {

bool isTracking(fb::Connection &db, fb::Transaction &tr) {
    auto st = db.statement(QStringLiteral("select TAKIP from KALITE_AYAR where ID = 1"), tr);
    st->open(tr);
    if (!st->fetch())
        return false;
    const bool on = st->value(0).toBool();
    st->closeCursor();
    return on;
}

void setTracking(fb::Connection &db, fb::Transaction &tr, bool on) {
    auto st = db.statement(
        QStringLiteral("update or insert into KALITE_AYAR (ID, TAKIP) values (1, :T) matching (ID)"), tr);
    st->setParam(QStringLiteral("T"), on);
    st->execute(tr);
}

} // namespace lactora::quality
