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

} // namespace lactora
