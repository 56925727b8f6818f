#include "QualitySchema.h"

#include "ChangeHistory.h"
#include "Error.h"
#include "Fb.h"
#include "InstalledObjects.h"
#include "SqlScript.h"

#include <QFile>

static void initQualityResources() {
    Q_INIT_RESOURCE(quality_schema);
}

namespace lactora::quality {

namespace {

// Bumped whenever the script's objects change; the comment on KALITE_OLCUM holds it.
const QString kVersion = QStringLiteral("kalite 1");

QString script() {
    initQualityResources();
    QFile f(QStringLiteral(":/db/quality.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Şema dosyası bulunamadı: %1").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

void ensureInstalled(fb::Connection &db) {
    ensureInstalledVersion(db, QStringLiteral("KALITE_OLCUM"), kVersion, [&](bool tableExists) {
        if (!tableExists) {
            runSqlStatements(db, splitSqlScript(script()));
            // A database that had its history before these tables: record them too.
            history::recordNewTables(db);
        }
        fb::Transaction tr(db);
        db.executeImmediate(QStringLiteral("COMMENT ON TABLE KALITE_OLCUM IS '%1'").arg(kVersion), tr);
        tr.commit();
    });
}

} // namespace lactora::quality
