/*
 * Reads, keeps and stores one switch, held in row 1 of KALITE_AYAR. isTracking and setTracking
 * work in the caller's transaction, while keptTracking remembers the answer as a property of the
 * data module.
 */
#include "Tracking.h"

#include "Fb.h"
#include "TFrm_DataModule.h"

#include <QVariant>

namespace lactora::quality {

bool isTracking(fb::Connection &db, fb::Transaction &tr) {
    auto st = db.statement(QStringLiteral("select TAKIP from KALITE_AYAR where ID = 1"), tr);
    st->open(tr);
    // A company without the row counts as not tracking.
    if (!st->fetch())
        return false;
    const bool on = st->value(0).toBool();
    st->closeCursor();
    return on;
}

namespace {
// The connection's generation with the switch: a company opened again reads it again.
constexpr char kKept[] = "keptQualityTracking";
} // namespace

bool keptTracking(TFrm_DataModule &dm) {
    const QVariantList kept = dm.property(kKept).toList();
    // A property never set or cleared gives an empty list, which fails the size test and leads to
    // a fresh read.
    if (kept.size() == 2 && kept[0].toInt() == dm.Database.generation())
        return kept[1].toBool();
    const bool on = isTracking(dm.Database, dm.Transaction1);
    dm.setProperty(kKept, QVariantList{dm.Database.generation(), on});
    return on;
}

void forgetKeptTracking(TFrm_DataModule &dm) {
    dm.setProperty(kKept, QVariant());
}

// Leaves the kept value alone; forgetKeptTracking must follow for keptTracking to see the change.
void setTracking(fb::Connection &db, fb::Transaction &tr, bool on) {
    auto st = db.statement(
        QStringLiteral("update or insert into KALITE_AYAR (ID, TAKIP) values (1, :T) matching (ID)"), tr);
    st->setParam(QStringLiteral("T"), on);
    st->execute(tr);
}

} // namespace lactora::quality
