#include "QualitySchema.h"

#include "ChangeHistory.h"
#include "Fb.h"
#include "InstalledObjects.h"
#include "SqlScript.h"

static void initQualityResources() {
    Q_INIT_RESOURCE(quality_schema);
}

namespace lactora::quality {

namespace {

// Bumped whenever the script's objects change; the comment on KALITE_OLCUM holds it.
const QString kVersion = QStringLiteral("kalite 2");

QString script() {
    initQualityResources();
    return schemaResource(QStringLiteral(":/db/quality.sql"));
}

// "kalite 1" had no settings of the analyser's lines.
void addAnalyserColumns(fb::Connection &db) {
    fb::Transaction tr(db);
    auto st = db.statement(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where "
                                          "RDB$RELATION_NAME = 'KALITE_AYAR' and RDB$FIELD_NAME = "
                                          "'ANALIZOR_ALANLAR'"),
                           tr);
    st->open(tr);
    const bool there = st->fetch() && st->value(0).toInt() > 0;
    st->closeCursor();
    tr.commit();
    if (there)
        return;
    runSqlStatements(
        db, {QStringLiteral("ALTER TABLE KALITE_AYAR ADD ANALIZOR_AYIRAC VARCHAR(1) CHARACTER SET UTF8, "
                            "ADD ANALIZOR_ONDALIK VARCHAR(1) CHARACTER SET UTF8, "
                            "ADD ANALIZOR_ALANLAR VARCHAR(200) CHARACTER SET UTF8, "
                            "ADD CONSTRAINT CK_KALITE_AYAR_ONDALIK CHECK "
                            "(ANALIZOR_ONDALIK IN (',', '.'))")});
    // The history's triggers name each column: made again with the new ones.
    history::recordNewTables(db);
}

} // namespace

void ensureInstalled(fb::Connection &db) {
    ensureInstalledVersion(db, QStringLiteral("KALITE_OLCUM"), kVersion, [&](bool tableExists) {
        if (!tableExists) {
            runSqlStatements(db, splitSqlScript(script()));
            // A database that had its history before these tables: record them too.
            history::recordNewTables(db);
        } else {
            addAnalyserColumns(db);
        }
        fb::Transaction tr(db);
        db.executeImmediate(QStringLiteral("COMMENT ON TABLE KALITE_OLCUM IS '%1'").arg(kVersion), tr);
        tr.commit();
    });
}

} // namespace lactora::quality
