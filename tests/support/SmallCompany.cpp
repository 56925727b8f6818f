/*
 * Puts starting rows into company databases for tests. One function creates a company, opens it
 * through objects the caller owns and commits a few seed rows; the other only inserts, through a
 * Sql the caller already has, and leaves the commit to the caller.
 */
#include "SmallCompany.h"

#include "Settings.h"

namespace lactora::test {

QString openSmallCompany(TestDatabases &dbs, const QString &dataYol, fb::Connection &conn,
                         std::unique_ptr<fb::Transaction> &tx, std::unique_ptr<Sql> &sql) {
    const QString name = settings::companyDatabaseName(dbs.settings().directory, dataYol);
    dbs.createCompany(dataYol);
    conn.open(name, dbs.settings().user, dbs.settings().password);
    // Sql keeps references to the connection and to *tx, so both must outlive it.
    tx = std::make_unique<fb::Transaction>(conn);
    sql = std::make_unique<Sql>(conn, *tx);
    sql->exec(
        "insert into TANIMLAR (ID, STOPAJ, BAGKUR, BORSA, FON, SSDF, DIGER) values (1, 1, 2, 0.2, 0.5, 0, "
        "0)");
    sql->exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
    sql->exec("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 14.5)");
    // Retaining commits the rows but keeps the transaction open, so the Sql built on it stays
    // usable.
    tx->commitRetaining();
    return name;
}

// perDay divides, so it must not be 0. With perDay 3, i = 7 gives ID 107, ISLEM 2, 2025-11-22,
// account 11, product 1 and 8.75.
void fillOlderCompany(Sql &s, int purchases, int perDay) {
    s.exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
    s.exec("insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'SÜT', 'LT', 14.5)");
    s.exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (10, 1, 'ALİ KAYA')");
    s.exec("insert into CARI_KART (ID, UNVANI) values (11, 'MEVKİSİZ')");
    // Every seventh a collection, every fifth without a product.
    for (int i = 0; i < purchases; ++i)
        s.exec(QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) "
                              "values (%1, %2, dateadd(%3 day to date '2025-11-20'), %4, %5, %6)")
                   .arg(100 + i)
                   .arg(i % 7 == 0 ? 2 : 1)
                   .arg(i / perDay)
                   .arg(10 + i % 2)
                   .arg(i % 5 == 0 ? QStringLiteral("null") : QStringLiteral("1"))
                   .arg(i * 1.25));
}

} // namespace lactora::test
