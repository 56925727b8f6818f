#include "EmmSchema.h"

#include "Fb.h"
#include "InstalledObjects.h"
#include "QualitySchema.h"
#include "SqlScript.h"

static void initEmmResources() {
    Q_INIT_RESOURCE(emm_schema);
}

namespace lactora::emm {

namespace {

// Bumped whenever the script's objects change; the comment on EMM_BELGE holds it.
const QString kVersion = QStringLiteral("emm 3");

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

// From "emm 2": documents carry the producer's posted quality differences, and a posted
// difference inside a valid document is protected.
const char *const kFromVersion2[] = {
    "ALTER TABLE EMM_BELGE ADD KALITE_FARKI D_MONEY",
};
// The script's triggers made again as they stand there.
const char *const kTriggersOfVersion3[] = {"EMM_BELGE_KORUMA", "KALITE_FARK_EMM_KORUMA"};

bool exists(fb::Connection &db, const QString &sql) {
    fb::Transaction tr(db);
    auto st = db.statement(sql, tr);
    st->open(tr);
    const bool there = st->fetch() && st->value(0).toInt() > 0;
    st->closeCursor();
    tr.commit();
    return there;
}

QString script() {
    initEmmResources();
    return schemaResource(QStringLiteral(":/db/emm.sql"));
}

} // namespace

void ensureInstalled(fb::Connection &db) {
    // Documents carry the posted quality differences: those tables come first.
    quality::ensureInstalled(db);
    ensureInstalledVersion(db, QStringLiteral("EMM_BELGE"), kVersion, [&](bool tableExists) {
        if (!tableExists) {
            runSqlStatements(db, splitSqlScript(script()));
        } else {
            QStringList upgrade;
            if (!exists(db, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = "
                                           "'IX_EMM_BELGE_SATIR_ALIS'")))
                for (const char *sql : kFromVersion1)
                    upgrade << QString::fromLatin1(sql);
            if (!exists(db, QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME "
                                           "= 'EMM_BELGE' and RDB$FIELD_NAME = 'KALITE_FARKI'")))
                for (const char *sql : kFromVersion2)
                    upgrade << QString::fromLatin1(sql);
            for (const QString &statement : splitSqlScript(script()))
                for (const char *trigger : kTriggersOfVersion3)
                    if (statement.startsWith(
                            QStringLiteral("CREATE TRIGGER %1 ").arg(QLatin1String(trigger))))
                        upgrade << QStringLiteral("CREATE OR ALTER") + statement.mid(6);
            runSqlStatements(db, upgrade);
        }
        fb::Transaction tr(db);
        db.executeImmediate(QStringLiteral("COMMENT ON TABLE EMM_BELGE IS '%1'").arg(kVersion), tr);
        tr.commit();
    });
}

} // namespace lactora::emm
