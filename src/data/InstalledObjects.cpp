/*
 * Keeps the program's own database objects at the wanted version, reads schema scripts and runs
 * folding procedures. The version check reads a table's comment, calls the installer if it
 * differs, and after a failure reads again to see whether the wanted version is there anyway. Each
 * database query here runs in its own short transaction.
 */
#include "InstalledObjects.h"

#include "Error.h"
#include "Fb.h"

#include <QFile>

#include <optional>

namespace lactora {

namespace {

// Empty both for a missing table and for one without a comment; tableExists tells them apart. The
// name is compared as the system table stores it, in upper case unless it was created quoted.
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
    // An empty optional equals no version, so a missing comment leads to an install.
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

QString schemaResource(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Şema dosyası bulunamadı: %1").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

int foldDifferences(fb::Connection &db, const QString &procedure) {
    fb::Transaction tr(db);
    try {
        // An object name can't be a "?" parameter, so it goes into the text.
        auto st = db.statement(QStringLiteral("select FOLDED from %1").arg(procedure), tr);
        st->execute(tr);
        const int folded = st->value(0).toInt();
        tr.commit();
        return folded;
    } catch (const fb::DbError &e) {
        // Only a conflict is expected here; other database errors go on to the caller.
        if (e.kind() != fb::DbErrorKind::Conflict)
            throw;
        // Another desktop is folding the same differences: its transaction does the work.
        tr.rollback();
        return -1;
    }
}

} // namespace lactora
