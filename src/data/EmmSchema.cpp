#include "EmmSchema.h"

#include "Error.h"
#include "Fb.h"
#include "InstalledObjects.h"
#include "SqlScript.h"

#include <QFile>

static void initEmmResources() {
    Q_INIT_RESOURCE(emm_schema);
}

namespace lactora::emm {

namespace {

// Bumped whenever the script's objects change; the comment on EMM_BELGE holds it.
const QString kVersion = QStringLiteral("emm 1");

QString script() {
    initEmmResources();
    QFile f(QStringLiteral(":/db/emm.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Şema dosyası bulunamadı: %1").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

void ensureInstalled(fb::Connection &db) {
    ensureInstalledVersion(db, QStringLiteral("EMM_BELGE"), kVersion, [&](bool tableExists) {
        if (!tableExists)
            runSqlStatements(db, splitSqlScript(script()));
        fb::Transaction tr(db);
        db.executeImmediate(QStringLiteral("COMMENT ON TABLE EMM_BELGE IS '%1'").arg(kVersion), tr);
        tr.commit();
    });
}

} // namespace lactora::emm
