/*
 * Puts a recursive walk of MEVKI in front of a caller's query, which can then join m to reach a
 * whole branch of the location tree.
 */
#include "LocationTree.h"

#include "Fb.h"

namespace lactora::quality {

namespace {

QString locationTreeSql(bool everyLocation) {
    return QStringLiteral("with recursive m as (select PR_ID from MEVKI where %1 "
                          "union all select k.PR_ID from MEVKI k join m on k.PR_PARENT = m.PR_ID) ")
        .arg(everyLocation ? QStringLiteral("PR_PARENT = -1") : QStringLiteral("PR_ID = :L"));
}

} // namespace

std::shared_ptr<fb::Statement> locationTreeStatement(fb::Connection &db, fb::Transaction &tr,
                                                     const QVariant &location, const QString &select) {
    auto st = db.statement(locationTreeSql(location.isNull()) + select, tr);
    // The parameter :L exists only in the text for one location; without a location the walk
    // starts from the rows whose parent is -1.
    if (!location.isNull())
        st->setParam(QStringLiteral("L"), location);
    return st;
}

} // namespace lactora::quality
