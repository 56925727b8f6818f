/*
 * Builds the datasets of the company database once, in the constructor, and ties each to its SQL,
 * the transaction it reads in and, where it may write, its table and re-read statement. Lists read
 * in Transaction and send deletes through ListWrites, while entry datasets read and write in
 * Transaction1. openCompany then moves the connection to a company and installs the schema parts.
 * A timer calls renewTransactions every minute so that Transaction1 does not live on in an idle
 * program. The destructor takes the datasets down before it commits and closes.
 */
#include "TFrm_DataModule.h"

#include "AccountBalances.h"
#include "ChangeHistory.h"
#include "DailyTotals.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "Decimal.h"
#include "EmmSchema.h"
#include "MonthlyTotals.h"
#include "NumberFormat.h"
#include "QualitySchema.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace lactora {

const char *const TFrm_DataModule::kAliasName = "Keta_Lactora_1021";

namespace {

// Keeps one list entry per SQL line, so that callers can append a condition or an ORDER BY with
// "<<".
QStringList lines(std::initializer_list<const char *> l) {
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

// Already ends in a condition: an appended line must begin with "and" or be an ORDER BY, because a
// second "where" would be a syntax error.
const QStringList kAlisListeSelect = lines({
    "select stok_kart.stok_adi, cari_kart.unvani, alis.*",
    "from alis",
    "   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id)",
    "   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id)",
    "",
    "where cari_kart_id =:id",
});

// Has no condition, unlike the purchase select above, so the re-read built from it brings its own
// "where". The outer joins keep a sale whose account or product row is absent; its names are then
// null.
const QStringList kSatisListeSelect = lines({
    "select cari_kart.unvani,stok_kart.stok_adi, satis.*",
    "from satis",
    "    left outer join cari_kart on (satis.cari_kart_id = cari_kart.id)",
    "    left outer join stok_kart on (satis.stok_kart_id = stok_kart.id)",
});

// A price without a matching location or product still appears, with null in the joined columns.
const QStringList kOzelFiyatSelect = lines({
    "select ozel_fiyat.*,stok_kart.stok_adi, stok_kart.birim, mevki.pr_name ",
    "from ozel_fiyat",
    "   left join stok_kart on (ozel_fiyat.stok_id = stok_kart.id)",
    "   left join mevki on (ozel_fiyat.mevki_id = mevki.pr_id)",
});

} // namespace

// PR_ID is the key of MEVKI, whose list dataset is the master of this one.
QStringList TFrm_DataModule::cariListeSql() {
    return lines({"select * from CARI_KART", "WHERE CARI_GRUP_ID=:PR_ID", "ORDER BY ID "});
}

// Keeps the location condition beside the key, so an account that has moved to another location
// gives no row here.
QStringList TFrm_DataModule::cariListeRefreshSql() {
    return lines({"select * from CARI_KART", "WHERE CARI_GRUP_ID=:PR_ID", "and CARI_KART.ID = :OLD_ID"});
}

// The location comes from the account (cari_grup_id), not from the purchase, so the mevki join
// must stay after the cari_kart join. A purchase without an account has no location name either.
QStringList TFrm_DataModule::alisEntrySql() {
    return lines({
        "select  alis.*, stok_kart.stok_adi, cari_kart.unvani, ",
        "    cari_kart.adres_1, cari_kart.adres_2, mevki.pr_name ",
        "   from alis                                               ",
        "    left outer join stok_kart on (alis.stok_kart_id = stok_kart.id) ",
        "    left outer join cari_kart on (alis.cari_kart_id = cari_kart.id)  ",
        "    left outer join mevki on (cari_kart.cari_grup_id = mevki.pr_id)  ",
    });
}

// The first two literals have no comma between them and form one line, which makes five entries in
// the list.
QStringList TFrm_DataModule::satisEntrySql() {
    return lines({
        "select satis.*,cari_kart.unvani, cari_kart.adres_1, cari_kart.adres_2, "
        "mevki.pr_name,stok_kart.stok_adi ",
        "from satis ",
        "     left outer join cari_kart on (satis.cari_kart_id = cari_kart.id) ",
        "     left outer join mevki on (cari_kart.cari_grup_id = mevki.pr_id)   ",
        "     left outer join stok_kart on (satis.stok_kart_id = stok_kart.id) ",
    });
}

// The order matters: a master is made before the datasets that name it, and each dataset before
// its model. The transactions are members with initializers, so they exist before this body runs.
TFrm_DataModule::TFrm_DataModule(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("TFrm_DataModule"));
    registerDecimalType();

    // The toolkit's own texts (standard buttons, dialogs) in Turkish.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // A translator can only be installed into an application object. Without one, qtTranslator_
    // stays null, which the destructor checks.
    if (QCoreApplication::instance()) {
        qtTranslator_ = new QTranslator(this);
        if (qtTranslator_->load(QLocale(QLocale::Turkish), QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTranslator_);
    }

    using A = Dataset::Access;
    // The parent must be this object: all() finds datasets as direct children, and closing,
    // renewal and destruction go through all().
    auto make = [this](const char *name, fb::Transaction &tr, const QStringList &sql) {
        auto *d = new Dataset(QString::fromLatin1(name), tr, this);
        d->setSql(sql);
        return d;
    };
    // Passes on the address of the table spec, so never give it a temporary. Datasets that skip
    // this step, such as the lookups and totals, get no table to write.
    auto writes = [](Dataset *d, const TableSpec &t, A access, QStringList refresh) {
        d->setTable(&t, access);
        d->setRefreshSql(refresh);
    };

    Tbl_Mevki_Liste = make("Tbl_Mevki_Liste", Transaction, lines({"select * from mevki", "order by pr_id"}));
    Tbl_Mevki = make("Tbl_Mevki", Transaction1, lines({"select * from mevki"}));
    Tbl_Mevkiler = make("Tbl_Mevkiler", Transaction1, lines({"select * from mevki"}));
    // The key of this table is PR_ID, so the parameter is OLD_PR_ID; the other tables here use
    // OLD_ID. The three location datasets share this one statement.
    const QStringList mevkiRefresh = lines({"select * from mevki", "where MEVKI.PR_ID = :OLD_PR_ID"});
    writes(Tbl_Mevki_Liste, tables::mevki(), A::ReadOnly, mevkiRefresh);
    writes(Tbl_Mevki, tables::mevki(), A::ReadWrite, mevkiRefresh);
    writes(Tbl_Mevkiler, tables::mevki(), A::ReadWrite, mevkiRefresh);
    Tbl_Mevki->setDropMissingOnRefresh(true);
    Tbl_Mevkiler->setDropMissingOnRefresh(true);

    Tbl_Cari_Liste = make("Tbl_Cari_Liste", Transaction, cariListeSql());
    writes(Tbl_Cari_Liste, tables::cariKart(), A::DeleteOnly, cariListeRefreshSql());
    // First link of a chain: location, then account, then that account's purchase and sale lists,
    // which name Tbl_Cari_Liste as their master.
    Tbl_Cari_Liste->setMaster(Tbl_Mevki_Liste);
    // Transaction is read-only, so a delete from the list could not run in it.
    Tbl_Cari_Liste->setWriteTransaction(ListWrites);

    Tbl_Cari_Kart = make("Tbl_Cari_Kart", Transaction1, lines({"select * from CARI_KART"}));
    writes(Tbl_Cari_Kart, tables::cariKart(), A::ReadWrite,
           lines({"select * from CARI_KART", "where CARI_KART.ID = :OLD_ID"}));
    Tbl_Cari_Lkp = make("Tbl_Cari_Lkp", Transaction, lines({"select * from cari_kart"}));

    Tbl_Stok_Kart = make("Tbl_Stok_Kart", Transaction1, lines({"select * from stok_kart"}));
    writes(Tbl_Stok_Kart, tables::stokKart(), A::ReadWrite,
           lines({"select * from stok_kart", "where STOK_KART.ID = :OLD_ID"}));
    Tbl_Stok_lkp = make("Tbl_Stok_lkp", Transaction, lines({"select * from stok_kart"}));

    // Starts without a statement, so one must be set before it is opened; only the re-read is
    // fixed here.
    Tbl_Alis = make("Tbl_Alis", Transaction1, {});
    writes(Tbl_Alis, tables::alis(), A::ReadWrite,
           alisEntrySql() << QStringLiteral("where ALIS.ID = :OLD_ID"));
    // Appends to a copy, because the shared select is constant and also serves the re-read below.
    Tbl_Alis_Liste =
        make("Tbl_Alis_Liste", Transaction,
             QStringList(kAlisListeSelect) << QStringLiteral("ORDER BY alis.cari_kart_id,alis.tarih"));
    writes(Tbl_Alis_Liste, tables::alis(), A::DeleteOnly,
           QStringList(kAlisListeSelect) << QStringLiteral("and ALIS.ID = :OLD_ID"));
    Tbl_Alis_Liste->setMaster(Tbl_Cari_Liste);
    Tbl_Alis_Liste->setWriteTransaction(ListWrites);

    Tbl_Satis = make("Tbl_Satis", Transaction1, lines({"select *", "from satis"}));
    // Re-read with the names the entry statement joins, so that a changed product or
    // account is named at once on screen and on the receipt.
    writes(Tbl_Satis, tables::satis(), A::ReadWrite,
           satisEntrySql() << QStringLiteral("where SATIS.ID = :OLD_ID"));
    Tbl_Satis_Liste =
        make("Tbl_Satis_Liste", Transaction,
             QStringList(kSatisListeSelect) << QStringLiteral("ORDER BY satis.cari_kart_id,satis.tarih"));
    writes(Tbl_Satis_Liste, tables::satis(), A::DeleteOnly,
           QStringList(kSatisListeSelect) << QStringLiteral("where SATIS.ID = :OLD_ID"));
    Tbl_Satis_Liste->setMaster(Tbl_Cari_Liste);
    Tbl_Satis_Liste->setWriteTransaction(ListWrites);

    Tbl_Tanimlar = make("Tbl_Tanimlar", Transaction1, lines({"select * from TANIMLAR"}));
    writes(Tbl_Tanimlar, tables::tanimlar(), A::ReadWrite,
           lines({"select * from TANIMLAR", "where TANIMLAR.ID = :OLD_ID"}));

    // Writes the same table as Tbl_Alis, but its re-read joins only the account and product names,
    // without address or location.
    Tbl_Toplu_Alis = make("Tbl_Toplu_Alis", Transaction1, {});
    writes(Tbl_Toplu_Alis, tables::alis(), A::ReadWrite,
           lines({"select cari_kart.unvani, stok_kart.stok_adi, alis.*", "from alis",
                  "   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id)",
                  "   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id)",
                  "where ALIS.ID = :OLD_ID"}));
    // Writes SATIS like Tbl_Satis; its re-read joins the account name and no product.
    Tbl_Toplu_Odeme = make("Tbl_Toplu_Odeme", Transaction1, {});
    writes(Tbl_Toplu_Odeme, tables::satis(), A::ReadWrite,
           lines({"select cari_kart.unvani, satis.*", "from satis",
                  "   left outer join cari_kart on (satis.cari_kart_id = cari_kart.id)",
                  "where SATIS.ID = :OLD_ID"}));

    // Opening and re-read use the same select, so a re-read row has the same columns as the
    // others.
    Tbl_Ozel_Fiyat = make("Tbl_Ozel_Fiyat", Transaction1, kOzelFiyatSelect);
    writes(Tbl_Ozel_Fiyat, tables::ozelFiyat(), A::ReadWrite,
           QStringList(kOzelFiyatSelect) << QStringLiteral("where OZEL_FIYAT.ID = :OLD_ID"));

    // From here to Tbl_RU the datasets have neither statement nor table: the SQL is set at the
    // time of use, and they read in the read-only transaction.
    Tbl_Temp = make("Tbl_Temp", Transaction, {});
    Tbl_Tmp = make("Tbl_Tmp", Transaction, {});
    Tbl_Toplam1 = make("Tbl_Toplam1", Transaction, {});
    Tbl_Toplam11 = make("Tbl_Toplam11", Transaction, {});
    Tbl_Toplam2 = make("Tbl_Toplam2", Transaction, {});
    Tbl_Toplam22 = make("Tbl_Toplam22", Transaction, {});
    Tbl_Toplam3 = make("Tbl_Toplam3", Transaction, {});
    Tbl_Toplam4 = make("Tbl_Toplam4", Transaction, {});
    Tbl_Toplam5 = make("Tbl_Toplam5", Transaction, {});
    Tbl_Toplam6 = make("Tbl_Toplam6", Transaction, {});
    Tbl_Rapor1 = make("Tbl_Rapor1", Transaction, {});
    Tbl_Rapor11 = make("Tbl_Rapor11", Transaction, {});
    Tbl_Rapor2 = make("Tbl_Rapor2", Transaction, {});
    Tbl_Rapor22 = make("Tbl_Rapor22", Transaction, {});
    Tbl_GToplam = make("Tbl_GToplam", Transaction, {});
    Tbl_RU = make("Tbl_RU", Transaction, {});

    // Tbl_Temp and Tbl_Tmp get no model; every other dataset has one.
    auto ds = [this](Dataset *d) { return new DatasetModel(d, this); };
    Ds_Mevki_Liste = ds(Tbl_Mevki_Liste);
    Ds_Mevki = ds(Tbl_Mevki);
    Ds_Mevkiler = ds(Tbl_Mevkiler);
    Ds_Cari_Liste = ds(Tbl_Cari_Liste);
    Ds_Cari_Kart = ds(Tbl_Cari_Kart);
    Ds_Cari_Lkp = ds(Tbl_Cari_Lkp);
    Ds_Stok_Kart = ds(Tbl_Stok_Kart);
    DS_Stok_lkp = ds(Tbl_Stok_lkp);
    DS_Alis = ds(Tbl_Alis);
    Ds_Alis_Liste = ds(Tbl_Alis_Liste);
    DS_Satis = ds(Tbl_Satis);
    Ds_Satis_Liste = ds(Tbl_Satis_Liste);
    Ds_Tanimlar = ds(Tbl_Tanimlar);
    Ds_Toplu_Alis = ds(Tbl_Toplu_Alis);
    Ds_Toplu_Odeme = ds(Tbl_Toplu_Odeme);
    Ds_Ozel_Fiyat = ds(Tbl_Ozel_Fiyat);
    Ds_Toplam1 = ds(Tbl_Toplam1);
    Ds_Toplam11 = ds(Tbl_Toplam11);
    Ds_Toplam2 = ds(Tbl_Toplam2);
    Ds_Toplam22 = ds(Tbl_Toplam22);
    Ds_Toplam3 = ds(Tbl_Toplam3);
    Ds_Toplam4 = ds(Tbl_Toplam4);
    Ds_Toplam5 = ds(Tbl_Toplam5);
    Ds_Toplam6 = ds(Tbl_Toplam6);
    Ds_Rapor1 = ds(Tbl_Rapor1);
    Ds_Rapor11 = ds(Tbl_Rapor11);
    Ds_Rapor2 = ds(Tbl_Rapor2);
    Ds_Rapor22 = ds(Tbl_Rapor22);
    Ds_GToplam = ds(Tbl_GToplam);
    Ds_RU = ds(Tbl_RU);

    // The limit is 300000 ms and the timer ticks every 60000 ms, so a quiet transaction ends at
    // the first tick after it turns five minutes old, and a busy one is asked again a minute
    // later.
    Transaction1.setRenewAfter(kRenewAfterMs);
    renewal_ = new QTimer(this);
    renewal_->setInterval(60 * 1000);
    connect(renewal_, &QTimer::timeout, this, &TFrm_DataModule::renewTransactions);
    renewal_->start();

    // At start: money with 3 decimals, quantities with none, and no pattern yet.
    para_ondalik_format = new NumberFormat(3, 6, this);
    miktar_ondalik_format = new NumberFormat(0, 4, this);
}

// An empty name matches any name. Only direct children count, so a dataset created with another
// parent would be left out of closing and renewal.
QList<Dataset *> TFrm_DataModule::all() const {
    return findChildren<Dataset *>(QString(), Qt::FindDirectChildrenOnly);
}

// Deleting a dataset takes it out of this object's children, which does not disturb the loop
// because all() returns a list of its own.
TFrm_DataModule::~TFrm_DataModule() {
    // Datasets hold prepared statements of the connection: they go first.
    qDeleteAll(all());
    // Whatever no window committed or rolled back becomes permanent at the end.
    try {
        // An exception that left a destructor would end the program, so a database error stops at
        // the catch below.
        Transaction1.commit();
        ListWrites.commit();
        Transaction.commit();
        Database.close();
    } catch (const fb::Error &) {
    }
    if (qtTranslator_)
        QCoreApplication::removeTranslator(qtTranslator_);
}

// May be called again to change company. Errors are not caught here and reach the caller.
void TFrm_DataModule::openCompany(const DatabaseSettings &s, const QString &dataYol,
                                  const QString &programUser) {
    // Open datasets belong to the old connection, so they are closed before it is.
    for (Dataset *d : all())
        d->close();
    Database.close();
    Database.open(settings::companyDatabaseName(s.directory, dataYol), s.user, s.password);
    // Databases made before the history of changes existed get it when first opened. The
    // quality tables come first so that a new history records them at once.
    quality::ensureInstalled(Database);
    history::ensureInstalled(Database);
    daily::ensureInstalled(Database);
    balances::ensureInstalled(Database);
    monthly::ensureInstalled(Database);
    emm::ensureInstalled(Database);
    // Uses a short transaction of its own, committed at once, so that recording the user leaves
    // neither Transaction1 nor ListWrites active. It comes after the history is installed, since
    // the user is recorded for it.
    fb::Transaction tr(Database);
    history::setProgramUser(Database, tr, programUser);
    tr.commit();
}

void TFrm_DataModule::renewTransactions() {
    // The timer runs from construction on, so it also ticks before a company is opened.
    if (!Database.isOpen())
        return;
    try {
        // A dataset kept open on the edit transaction (the definitions record the main window
        // opens) holds its cursor until it has read its last row: it reads it now, so that an
        // idle desktop's transaction can end. A row being typed keeps it.
        if (Transaction1.isActive())
            for (Dataset *d : all())
                if (&d->transaction() == &Transaction1 && d->isOpen() && !d->isEditing() && d->canFetchMore())
                    d->fetchAll();
        // Called even when a dataset was skipped above because a row is being typed; the
        // transaction itself decides whether it is quiet and old enough. If reading the rows
        // fails, this call is missed and the next tick tries again.
        Transaction1.renewIfQuiet();
    } catch (const fb::Error &) {
        // A line down now: the next action says so, this quiet moment has nothing to say.
    }
}

namespace {
int decimalsOf(const QVariant &v) {
    // An empty value counts as 0.
    if (v.isNull())
        return 0;
    // A value that cannot be read as a number also gives 0, and a fraction is dropped: 2.75 gives
    // 2.
    const auto d = toDecimal(v);
    return d ? static_cast<int>(d->integerPart()) : 0;
}
} // namespace

// Reads the current row, so Tbl_Tanimlar must be open and on its record, and this must be called
// again after the setting changes. The format object is changed in place, so pointers to it stay
// valid.
void TFrm_DataModule::Para_Ondalik() {
    para_ondalik_format->apply(decimalsOf(Tbl_Tanimlar->value(QStringLiteral("PARA_ONDALIK"))));
}

// Works like Para_Ondalik on its own column and format; changing one setting does not refresh the
// other.
void TFrm_DataModule::Miktar_Ondalik() {
    miktar_ondalik_format->apply(decimalsOf(Tbl_Tanimlar->value(QStringLiteral("MIKTAR_ONDALIK"))));
}

} // namespace lactora
