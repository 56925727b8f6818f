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
const QString kVersion = QStringLiteral("emm 2");

// From "emm 1": its unique keys held a second cancelled document of the same producer and
// period (or a purchase's second cancelled line) as a duplicate, so a document could not be
// cancelled twice over. The keys are made again as in the script.
const char *const kFromVersion1[] = {
    "DROP INDEX UX_EMM_BELGE_DONEM",
    "DROP INDEX UX_EMM_BELGE_SATIR_ALIS",
    "CREATE UNIQUE INDEX UX_EMM_BELGE_DONEM ON EMM_BELGE COMPUTED BY "
    "(IIF(AKTIF = 1, CARI_KART_ID || '/' || TARIH1 || '/' || TARIH2, NULL))",
    "CREATE UNIQUE INDEX UX_EMM_BELGE_SATIR_ALIS ON EMM_BELGE_SATIR COMPUTED BY (IIF(AKTIF = 1, ALIS_ID, "
    "NULL))",
    "CREATE INDEX IX_EMM_BELGE_SATIR_ALIS ON EMM_BELGE_SATIR (ALIS_ID)",
};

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
        if (!tableExists) {
            runSqlStatements(db, splitSqlScript(script()));
        } else {
            QStringList upgrade;
            for (const char *sql : kFromVersion1)
                upgrade << QString::fromLatin1(sql);
            runSqlStatements(db, upgrade);
        }
        fb::Transaction tr(db);
        db.executeImmediate(QStringLiteral("COMMENT ON TABLE EMM_BELGE IS '%1'").arg(kVersion), tr);
        tr.commit();
    });
}

} // namespace lactora::emm
