#pragma once

#include "Fb.h"

#include <QObject>
#include <memory>

namespace lactora {

class Dataset;
class DatasetModel;
struct DatabaseSettings;

// The registry database: companies and users, one transaction for every registry window.
class TFrm_DataModule_Firma : public QObject {
    Q_OBJECT
public:
    explicit TFrm_DataModule_Firma(QObject *parent = nullptr);
    ~TFrm_DataModule_Firma() override;

    // Closes the registry connection, names it from the database directory and opens it.
    void openRegistry(const DatabaseSettings &settings);

    fb::Connection IBDatabase;
    fb::Transaction IBTransaction{IBDatabase};

    Dataset *Tbl_Firma_Tanim;
    Dataset *Tbl_Kullanici;
    Dataset *Tbl_Firmalar;
    Dataset *Tbl_Kullanicilar;

    DatasetModel *Ds_Firma_Tanim;
    DatasetModel *Ds_Kullanici;
    DatasetModel *Ds_Firmalar;

    static const char *const kAliasName;
};

} // namespace lactora
