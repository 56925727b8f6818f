#include "MonthlyTotals.h"

#include "Fb.h"
#include "InstalledObjects.h"
#include "SqlScript.h"

static void initMonthlyTotalsResources() {
    Q_INIT_RESOURCE(monthly_totals);
}

namespace lactora::monthly {

namespace {

// Bumped whenever the script's objects change; the comment on ALIS_AYLIK holds it.
const QString kVersion = QStringLiteral("aylik 1");

void install(fb::Connection &db, bool tableExists) {
    if (!tableExists) {
        initMonthlyTotalsResources();
        runSqlStatements(db, splitSqlScript(schemaResource(QStringLiteral(":/db/monthly_totals.sql"))));
    }
    // Filled and the trigger switched on in one transaction: a purchase committed before it
    // is in the totals, one written after it leaves a difference.
    fb::Transaction tr(db);
    rebuild(db, tr);
    db.executeImmediate(QStringLiteral("ALTER TRIGGER ALIS_AYLIK_IZLE ACTIVE"), tr);
    db.executeImmediate(QStringLiteral("COMMENT ON TABLE ALIS_AYLIK IS '%1'").arg(kVersion), tr);
    tr.commit();
}

} // namespace

void rebuild(fb::Connection &db, fb::Transaction &tr) {
    for (const char *sql :
         {"DELETE FROM ALIS_AYLIK_FARK", "DELETE FROM ALIS_AYLIK",
          "INSERT INTO ALIS_AYLIK (AY, CARI_KART_ID, STOK_KART_ID, MIKTAR, ADET) "
          "SELECT DATEADD(1 - EXTRACT(DAY FROM TARIH) DAY TO TARIH), CARI_KART_ID, STOK_KART_ID, "
          "COALESCE(SUM(MIKTAR), 0), COUNT(*) FROM ALIS "
          "WHERE ISLEM = 1 AND TARIH IS NOT NULL AND CARI_KART_ID IS NOT NULL GROUP BY 1, 2, 3"})
        db.executeImmediate(QString::fromLatin1(sql), tr);
}

void ensureInstalled(fb::Connection &db) {
    ensureInstalledVersion(db, QStringLiteral("ALIS_AYLIK"), kVersion,
                           [&](bool tableExists) { install(db, tableExists); });
}

int fold(fb::Connection &db) {
    return foldDifferences(db, QStringLiteral("ALIS_AYLIK_BIRLESTIR"));
}

} // namespace lactora::monthly
