#include "InstalledObjects.h"

#include "Fb.h"

#include <optional>

namespace lactora {

namespace {

std::optional<QString> installedVersion(fb::Connection &db, const QString &table, bool &tableExists) {
    fb::Transaction tr(db);
    auto st = db.statement(
        QStringLiteral("select rdb$description from rdb$relations where rdb$relation_name = ?"), tr);
    st->setParam(0, table);
    st->open(tr);
    tableExists = st->fetch();
    std::optional<QString> version;
    if (tableExists && !st->value(0).isNull())
        version = st->value(0).toString().trimmed();
    st->closeCursor();
    tr.commit();
    return version;
}

} // namespace

void ensureInstalledVersion(fb::Connection &db, const QString &table, const QString &version,
                            const std::function<void(bool tableExists)> &install) {
    bool tableExists = false;
    if (installedVersion(db, table, tableExists) == version)
        return;
    try {
        install(tableExists);
    } catch (const fb::Error &) {
        // Another program may have installed it at the same moment.
        if (installedVersion(db, table, tableExists) != version)
            throw;
    }
}

} // namespace lactora
