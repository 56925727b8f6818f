#include "DailyTotals.h"

#include "Fb.h"
#include "InstalledObjects.h"
#include "SqlScript.h"

static void initDailyTotalsResources() {
    Q_INIT_RESOURCE(daily_totals);
}

namespace lactora::daily {

namespace {

// Bumped whenever the script's objects change; the comment on ALIS_GUNLUK holds it.
const QString kVersion = QStringLiteral("gunluk 1");

QString script() {
    initDailyTotalsResources();
    return schemaResource(QStringLiteral(":/db/daily_totals.sql"));
}

void install(fb::Connection &db, bool tableExists) {
    if (!tableExists)
        runSqlStatements(db, splitSqlScript(script()));
    // The totals are filled and the triggers switched on in one transaction: a purchase
    // committed before it is in the totals, one written after it leaves a difference.
    fb::Transaction tr(db);
    for (const char *sql : {
             "DELETE FROM ALIS_GUNLUK_FARK",
             "DELETE FROM ALIS_GUNLUK",
             "INSERT INTO ALIS_GUNLUK (TARIH, MEVKI_ID, STOK_KART_ID, MIKTAR, TUTAR, GENEL_TOPLAM, ADET) "
             "SELECT a.TARIH, c.CARI_GRUP_ID, a.STOK_KART_ID, COALESCE(SUM(a.MIKTAR), 0), "
             "COALESCE(SUM(a.TUTAR), 0), COALESCE(SUM(a.GENEL_TOPLAM), 0), COUNT(*) "
             "FROM ALIS a JOIN CARI_KART c ON (c.ID = a.CARI_KART_ID) "
             "WHERE a.ISLEM = 1 AND a.TARIH IS NOT NULL GROUP BY 1, 2, 3",
             "ALTER TRIGGER ALIS_GUNLUK_IZLE ACTIVE",
             "ALTER TRIGGER CARI_KART_GUNLUK_IZLE ACTIVE",
         })
        db.executeImmediate(QString::fromLatin1(sql), tr);
    db.executeImmediate(QStringLiteral("COMMENT ON TABLE ALIS_GUNLUK IS '%1'").arg(kVersion), tr);
    tr.commit();
}

} // namespace

void ensureInstalled(fb::Connection &db) {
    ensureInstalledVersion(db, QStringLiteral("ALIS_GUNLUK"), kVersion,
                           [&](bool tableExists) { install(db, tableExists); });
}

int fold(fb::Connection &db) {
    return foldDifferences(db, QStringLiteral("ALIS_GUNLUK_BIRLESTIR"));
}

} // namespace lactora::daily
