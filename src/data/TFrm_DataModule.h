#pragma once

#include "Fb.h"

#include <QObject>

class QTimer;
class QTranslator;

namespace lactora {

class Dataset;
class DatasetModel;
class NumberFormat;
struct DatabaseSettings;

// The company database: its connection, the list transaction `Transaction`, the edit
// transaction `Transaction1`, every dataset of the company and the shared number formats.
//
// A desktop stays open all day, so neither transaction may hold the engine's oldest
// snapshot: the lists read in a read-only read-committed transaction, which the engine
// counts as committed from its start (their deletes go through `ListWrites`, committed at
// once), and `Transaction1` is committed for good and started afresh at a quiet moment once
// it is `kRenewAfterMs` old (README, "Desktops open all day").
class TFrm_DataModule : public QObject {
    Q_OBJECT
public:
    explicit TFrm_DataModule(QObject *parent = nullptr);
    ~TFrm_DataModule() override;

    // Closes the company connection, names it from the directory and DATA_YOL, opens it.
    // The program user is recorded with every change made through this connection.
    void openCompany(const DatabaseSettings &settings, const QString &dataYol,
                     const QString &programUser = {});

    // Decimals of money and quantities from the current row of Tbl_Tanimlar.
    void Para_Ondalik();
    void Miktar_Ondalik();

    fb::Connection Database;
    fb::Transaction Transaction{Database, fb::Transaction::Kind::ReadOnlyReadCommitted};
    fb::Transaction Transaction1{Database};
    fb::Transaction ListWrites{Database};

    static constexpr qint64 kRenewAfterMs = 5 * 60 * 1000;
    // Ends `Transaction1` for good when it is quiet and old enough; a timer asks every minute.
    void renewTransactions();

    Dataset *Tbl_Mevki_Liste;
    Dataset *Tbl_Mevki;
    Dataset *Tbl_Mevkiler;
    Dataset *Tbl_Cari_Liste;
    Dataset *Tbl_Cari_Kart;
    Dataset *Tbl_Cari_Lkp;
    Dataset *Tbl_Stok_Kart;
    Dataset *Tbl_Stok_lkp;
    Dataset *Tbl_Alis;
    Dataset *Tbl_Alis_Liste;
    Dataset *Tbl_Satis;
    Dataset *Tbl_Satis_Liste;
    Dataset *Tbl_Tanimlar;
    Dataset *Tbl_Toplu_Alis;
    Dataset *Tbl_Toplu_Odeme;
    Dataset *Tbl_Ozel_Fiyat;
    Dataset *Tbl_Temp;
    Dataset *Tbl_Tmp;
    Dataset *Tbl_Toplam1;
    Dataset *Tbl_Toplam11;
    Dataset *Tbl_Toplam2;
    Dataset *Tbl_Toplam22;
    Dataset *Tbl_Toplam3;
    Dataset *Tbl_Toplam4;
    Dataset *Tbl_Toplam5;
    Dataset *Tbl_Toplam6;
    Dataset *Tbl_Rapor1;
    Dataset *Tbl_Rapor11;
    Dataset *Tbl_Rapor2;
    Dataset *Tbl_Rapor22;
    Dataset *Tbl_GToplam;
    Dataset *Tbl_RU;

    DatasetModel *Ds_Mevki_Liste;
    DatasetModel *Ds_Mevki;
    DatasetModel *Ds_Mevkiler;
    DatasetModel *Ds_Cari_Liste;
    DatasetModel *Ds_Cari_Kart;
    DatasetModel *Ds_Cari_Lkp;
    DatasetModel *Ds_Stok_Kart;
    DatasetModel *DS_Stok_lkp;
    DatasetModel *DS_Alis;
    DatasetModel *Ds_Alis_Liste;
    DatasetModel *DS_Satis;
    DatasetModel *Ds_Satis_Liste;
    DatasetModel *Ds_Tanimlar;
    DatasetModel *Ds_Toplu_Alis;
    DatasetModel *Ds_Toplu_Odeme;
    DatasetModel *Ds_Ozel_Fiyat;
    DatasetModel *Ds_Toplam1;
    DatasetModel *Ds_Toplam11;
    DatasetModel *Ds_Toplam2;
    DatasetModel *Ds_Toplam22;
    DatasetModel *Ds_Toplam3;
    DatasetModel *Ds_Toplam4;
    DatasetModel *Ds_Toplam5;
    DatasetModel *Ds_Toplam6;
    DatasetModel *Ds_Rapor1;
    DatasetModel *Ds_Rapor11;
    DatasetModel *Ds_Rapor2;
    DatasetModel *Ds_Rapor22;
    DatasetModel *Ds_GToplam;
    DatasetModel *Ds_RU;

    NumberFormat *para_ondalik_format;
    NumberFormat *miktar_ondalik_format;

    // The statement lines of the purchase and sale entry datasets, without a condition.
    static QStringList alisEntrySql();
    static QStringList satisEntrySql();
    // The account list of the selected location, and its re-read of one account.
    static QStringList cariListeSql();
    static QStringList cariListeRefreshSql();

    static const char *const kAliasName;

private:
    QList<Dataset *> all() const;
    QTranslator *qtTranslator_ = nullptr;
    QTimer *renewal_ = nullptr;
};

} // namespace lactora
