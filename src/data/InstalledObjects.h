#pragma once

#include <QString>
#include <functional>

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

namespace lactora {

// Objects the program adds to company databases itself (tables, triggers, procedures)
// carry their version as the comment of their table. Runs `install` when the table is
// missing or has another version; it is told whether the table exists. When installing
// fails because another program installed the same version at that moment, that counts
// as done. Cheap when the version is there: one query.
void ensureInstalledVersion(fb::Connection &db, const QString &table, const QString &version,
                            const std::function<void(bool tableExists)> &install);

// The text of a schema script compiled into the program (":/db/…"); the caller has made its
// resource known (Q_INIT_RESOURCE) first.
QString schemaResource(const QString &path);

// Runs a procedure that folds kept differences into their totals (it returns FOLDED), in a
// transaction of its own. Returns how many it folded, or -1 when another desktop was folding
// the same rows at that moment: nothing changed then, and the totals are right either way.
int foldDifferences(fb::Connection &db, const QString &procedure);

} // namespace lactora
