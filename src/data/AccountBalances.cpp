#include "AccountBalances.h"

#include "Fb.h"
#include "InstalledObjects.h"
#include "SqlScript.h"

static void initAccountBalancesResources() {
    Q_INIT_RESOURCE(account_balances);
}

namespace lactora::balances {

namespace {

// Bumped whenever the script's objects change; the comment on CARI_BAKIYE holds it.
const QString kVersion = QStringLiteral("bakiye 1");

QString script() {
    initAccountBalancesResources();
    return schemaResource(QStringLiteral(":/db/account_balances.sql"));
}

void install(fb::Connection &db, bool tableExists) {
    if (!tableExists)
        runSqlStatements(db, splitSqlScript(script()));
    // Filled and the triggers switched on in one transaction: a movement committed before it
    // is in the sums, one written after it leaves a difference.
    fb::Transaction tr(db);
    rebuild(db, tr);
    for (const char *sql :
         {"ALTER TRIGGER ALIS_BAKIYE_IZLE ACTIVE", "ALTER TRIGGER SATIS_BAKIYE_IZLE ACTIVE"})
        db.executeImmediate(QString::fromLatin1(sql), tr);
    db.executeImmediate(QStringLiteral("COMMENT ON TABLE CARI_BAKIYE IS '%1'").arg(kVersion), tr);
    tr.commit();
}

} // namespace

void rebuild(fb::Connection &db, fb::Transaction &tr) {
    for (const char *sql :
         {"DELETE FROM CARI_BAKIYE",
          "INSERT INTO CARI_BAKIYE (CARI_KART_ID, ALIS_GENEL, ALIS_ADET, SATIS_TUTAR, SATIS_ADET) "
          "SELECT CARI_KART_ID, SUM(GENEL_TOPLAM), COUNT(GENEL_TOPLAM), 0, 0 FROM ALIS "
          "WHERE CARI_KART_ID IS NOT NULL AND GENEL_TOPLAM IS NOT NULL GROUP BY CARI_KART_ID",
          "INSERT INTO CARI_BAKIYE (CARI_KART_ID, ALIS_GENEL, ALIS_ADET, SATIS_TUTAR, SATIS_ADET) "
          "SELECT CARI_KART_ID, 0, 0, SUM(TUTAR), COUNT(TUTAR) FROM SATIS "
          "WHERE CARI_KART_ID IS NOT NULL AND TUTAR IS NOT NULL GROUP BY CARI_KART_ID"})
        db.executeImmediate(QString::fromLatin1(sql), tr);
}

void ensureInstalled(fb::Connection &db) {
    ensureInstalledVersion(db, QStringLiteral("CARI_BAKIYE"), kVersion,
                           [&](bool tableExists) { install(db, tableExists); });
}

int fold(fb::Connection &db) {
    return foldDifferences(db, QStringLiteral("CARI_BAKIYE_BIRLESTIR"));
}

} // namespace lactora::balances
