/*
 * Opens the registry database and offers its two tables, companies and users, each through an
 * editable dataset and a read-only list. All four share IBTransaction, so a commit or rollback
 * covers the pending edits of both tables. openRegistry must succeed before a dataset is opened
 * and may be called again for another directory.
 */
#include "TFrm_DataModule_Firma.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "Settings.h"

namespace lactora {

const char *const TFrm_DataModule_Firma::kAliasName = "Keta_Lactora_Firma_1021";

TFrm_DataModule_Firma::TFrm_DataModule_Firma(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("TFrm_DataModule_Firma"));
    // The condition decides the access: with one, the dataset is editable and re-reads its row by
    // select plus "where" and the condition; with null it is read-only and gets no re-read
    // statement. The condition is passed without the word "where".
    auto make = [this](const char *name, const char *select, const TableSpec *table, const char *condition) {
        auto *d = new Dataset(QString::fromLatin1(name), IBTransaction, this);
        d->setSql({QString::fromLatin1(select)});
        if (table) {
            d->setTable(table, condition ? Dataset::Access::ReadWrite : Dataset::Access::ReadOnly);
            if (condition)
                d->setRefreshSql(
                    {QString::fromLatin1(select), QStringLiteral("where ") + QString::fromLatin1(condition)});
        }
        return d;
    };
    Tbl_Firma_Tanim = make("Tbl_Firma_Tanim", "SELECT * FROM FIRMA_TANIM", &tables::firmaTanim(),
                           "FIRMA_TANIM.ID = :OLD_ID");
    Tbl_Kullanici =
        make("Tbl_Kullanici", "select * from kullanici", &tables::kullanici(), "KULLANICI.ID = :OLD_ID");
    Tbl_Firmalar = make("Tbl_Firmalar", "SELECT * FROM FIRMA_TANIM", &tables::firmaTanim(), nullptr);
    Tbl_Kullanicilar = make("Tbl_Kullanicilar", "select * from kullanici", &tables::kullanici(), nullptr);
    Ds_Firma_Tanim = new DatasetModel(Tbl_Firma_Tanim, this);
    Ds_Kullanici = new DatasetModel(Tbl_Kullanici, this);
    Ds_Firmalar = new DatasetModel(Tbl_Firmalar, this);
}

TFrm_DataModule_Firma::~TFrm_DataModule_Firma() {
    // Datasets hold prepared statements of the connection: close them first. A pending
    // write of the registry transaction becomes permanent here.
    qDeleteAll(QList<Dataset *>{Tbl_Firma_Tanim, Tbl_Kullanici, Tbl_Firmalar, Tbl_Kullanicilar});
    try {
        IBTransaction.commit();
        IBDatabase.close();
    } catch (const fb::Error &) {
    }
}

// The old connection is closed before the directory is checked, so an exception from the check or
// from opening leaves the registry closed.
void TFrm_DataModule_Firma::openRegistry(const DatabaseSettings &s) {
    for (Dataset *d : {Tbl_Firma_Tanim, Tbl_Kullanici, Tbl_Firmalar, Tbl_Kullanicilar})
        d->close();
    IBDatabase.close();
    settings::checkDatabaseDirectory(s.directory);
    IBDatabase.open(settings::registryDatabaseName(s.directory), s.user, s.password);
}

} // namespace lactora
