/*
 * Opens the registry and one company database, both newly created, and checks what the data
 * modules offer before any window exists: number formats, generated keys, the statements, master
 * links and transactions of their datasets, and the error for a company that was not created.
 * initTestCase opens the two modules once and the slots share them in declaration order. A slot
 * that posts rows therefore rolls them back before it ends, so the next one starts from the same
 * data. Slots that need an untouched module build their own.
 */
#include "Dataset.h"
#include "Fb.h"
#include "NumberFormat.h"
#include "SqlHelper.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QtTest>

using namespace lactora;

class TestDataModules : public QObject {
    Q_OBJECT
    test::TestDatabases dbs;
    // Both modules are declared after dbs, so they are destroyed before it even when
    // cleanupTestCase has not reset them.
    std::unique_ptr<TFrm_DataModule_Firma> firma;
    std::unique_ptr<TFrm_DataModule> dm;

    // Reopens the table, posts both values without committing, then lets the module turn the
    // stored row into its two formats. The caller has to roll Transaction1 back.
    void setDecimals(const QVariant &para, const QVariant &miktar) {
        dm->Tbl_Tanimlar->close();
        dm->Tbl_Tanimlar->open();
        dm->Tbl_Tanimlar->setValue("PARA_ONDALIK", para);
        dm->Tbl_Tanimlar->setValue("MIKTAR_ONDALIK", miktar);
        dm->Tbl_Tanimlar->post();
        dm->Para_Ondalik();
        dm->Miktar_Ondalik();
    }

private slots:
    void initTestCase() {
        dbs.createRegistry();
        dbs.createCompany("FIRMA1");
        firma = std::make_unique<TFrm_DataModule_Firma>();
        dm = std::make_unique<TFrm_DataModule>();
        firma->openRegistry(dbs.settings());
        dm->openCompany(dbs.settings(), "FIRMA1");
        // The row must exist and be committed first, because setDecimals edits the current row and
        // does not append one.
        fb::Transaction t(dm->Database);
        test::Sql(dm->Database, t).exec("insert into TANIMLAR (ID) values (1)");
        t.commit();
    }

    void qtTextsAreTurkish() {
        // Without a loaded translation, translate returns the source text "&Yes" and the
        // comparison fails.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("&Evet"));
        QCOMPARE(QLocale().language(), QLocale::Turkish);
    }

    void formatsStartWithThreeAndZeroDecimals() {
        // A module that has opened no company already has usable formats: the constructor supplies
        // 3 and 0 decimals, with no pattern yet.
        TFrm_DataModule fresh;
        QCOMPARE(fresh.para_ondalik_format->decimals(), 3);
        QCOMPARE(fresh.miktar_ondalik_format->decimals(), 0);
        QVERIFY(fresh.para_ondalik_format->displayPattern().isEmpty());
    }

    void decimalsFromTheDefinitions() {
        setDecimals(2, 3);
        // The part after the semicolon is for negative numbers; 2 decimals give two zeros after
        // the point.
        QCOMPARE(dm->para_ondalik_format->displayPattern(), QString(",0.00 ;-,0.00 "));
        QCOMPARE(dm->miktar_ondalik_format->decimals(), 3);
        // Out of range: both keep what they had.
        setDecimals(7, 5);
        QCOMPARE(dm->para_ondalik_format->decimals(), 2);
        QCOMPARE(dm->miktar_ondalik_format->decimals(), 3);
        setDecimals(-1, -1);
        QCOMPARE(dm->para_ondalik_format->decimals(), 2);
        // Empty counts as 0.
        setDecimals(QVariant(), QVariant());
        QCOMPARE(dm->para_ondalik_format->decimals(), 0);
        QCOMPARE(dm->para_ondalik_format->displayPattern(), QString(",0 ;-,0 "));
        QCOMPARE(dm->miktar_ondalik_format->decimals(), 0);
        // Takes back the three posts that were made, so the row is again as initTestCase stored
        // it.
        dm->Transaction1.rollbackRetaining();
    }

    void registryRowsAcceptOnlyAKey() {
        firma->Tbl_Firma_Tanim->open();
        firma->Tbl_Firma_Tanim->append();
        firma->Tbl_Firma_Tanim->post();
        firma->Tbl_Kullanici->open();
        firma->Tbl_Kullanici->append();
        firma->Tbl_Kullanici->post();
        // Companies and users draw from one generator: their keys never repeat each other.
        QVERIFY(firma->Tbl_Kullanici->value("ID").toInt() > firma->Tbl_Firma_Tanim->value("ID").toInt());
        // Discards both rows, which were posted with nothing but their generated keys.
        firma->IBTransaction.rollbackRetaining();
        firma->Tbl_Firma_Tanim->close();
        firma->Tbl_Kullanici->close();
    }

    void catalogueStatements() {
        QCOMPARE(dm->Tbl_Cari_Liste->sqlText(),
                 QString("select * from CARI_KART\nWHERE CARI_GRUP_ID=:PR_ID\nORDER BY ID "));
        QCOMPARE(dm->Tbl_Cari_Liste->master(), dm->Tbl_Mevki_Liste);
        QCOMPARE(dm->Tbl_Alis_Liste->master(), dm->Tbl_Cari_Liste);
        QCOMPARE(dm->Tbl_Satis_Liste->master(), dm->Tbl_Cari_Liste);
        // Addresses are compared: the entry dataset must share Transaction1 itself, while lists
        // and scratch queries share Transaction.
        QCOMPARE(&dm->Tbl_Alis->transaction(), &dm->Transaction1);
        QCOMPARE(&dm->Tbl_Alis_Liste->transaction(), &dm->Transaction);
        QCOMPARE(&dm->Tbl_Tmp->transaction(), &dm->Transaction);
        QCOMPARE(dm->Tbl_Alis->table()->generator, QString("GEN_ALIS_ID"));
        QCOMPARE(dm->Tbl_Toplu_Odeme->table()->generator, QString("GEN_SATIS_ID"));
        // Every statement that the program starts with prepares against the schema.
        for (Dataset *d : dm->findChildren<Dataset *>())
            if (!d->sql().isEmpty())
                d->prepare();
        // No check for empty text here: a dataset of this module without a statement fails the
        // slot.
        for (Dataset *d : firma->findChildren<Dataset *>())
            d->prepare();
    }

    void missingCompanyDatabaseGivesTheClientError() {
        TFrm_DataModule other;
        try {
            other.openCompany(dbs.settings(), "YOK");
            QFAIL("opened");
        } catch (const fb::Error &e) {
            QVERIFY(!e.message().isEmpty());
        }
        // A failed open must leave the connection closed, not half open.
        QVERIFY(!other.Database.isOpen());
    }

    void cleanupTestCase() {
        dm.reset();
        firma.reset();
    }
};

QTEST_GUILESS_MAIN(TestDataModules)
#include "tst_datamodules.moc"
