/*
 * Fills the bulk-entry wizard with what a payment batch needs: the texts and datasets, the grid
 * columns, the queries and the starting values of a row. The wizard base gets its setup first, and
 * the constructor then lays out the grid. The hooks further down supply the account query, the
 * batch query with its parameters, and the rows. Generated rows and the batch query share the same
 * three keys, TARIH, SAAT and ISLEM 2, so a change to one side has to be made on the other.
 */
#include "TFrm_Toplu_Odeme.h"

#include "AppContext.h"
#include "Clock.h"
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "EditorSpec.h"
#include "TFrm_DataModule.h"

#include <QTableView>

namespace lactora {

using ui::EditorSpec;
using ui::GridAggregate;
using ui::GridBand;

namespace {
// A free function because its result is passed to the base constructor, before any member of the
// form exists. The datasets and models are borrowed from the data module, which therefore has to
// be set in the context by then.
BulkWizard::Setup setupOf(TFrm_DataModule &dm) {
    BulkWizard::Setup s;
    s.className = "TFrm_Toplu_Odeme";
    s.caption = QStringLiteral("Toplu Ödeme İşlemleri");
    s.headerTitle = QStringLiteral("Toplu Ödeme İşleleri :");
    s.headerText =
        QStringLiteral("Bu bölümde toplu olarak müstahsillere ait ödeme işlemlerini yapabilirsiniz.\n"
                       "Toplu Ödeme işlemleri için yönergeleri takip ediniz.");
    s.selectionText = QStringLiteral("Bu adımda ödeme  yapılacak kayıtlar için tarih ve mevki seçiniz.\n"
                                     "Seçimler yapıldıktan sonra \"İleri>>\" butonuna tıklayınız.");
    s.sidePicture = true;
    s.dateCaption = QStringLiteral("Ödeme Tarihi :");
    s.timeCaption = QStringLiteral("Ödeme Saati :");
    s.batchTitle = QStringLiteral("Toplu Ödeme  İşlemleri :");
    s.batchText = QStringLiteral("Aşağıda toplu ödeme yapılacak müstahsiller listelenmektedir.\n"
                                 "Listeden müstahsil silmek için \"Satır Sil\" butonuna tıklayın.");
    s.rowButtonsAbove = true;
    s.notFound = QStringLiteral("Toplu ödeme için  kayıt bulunamadı !");
    s.created = QStringLiteral("Toplu Ödeme Bilgileri Oluşturuldu.");
    s.batch = dm.Tbl_Toplu_Odeme;
    s.batchModel = dm.Ds_Toplu_Odeme;
    s.locations = dm.Tbl_Mevki;
    s.locationModel = dm.Ds_Mevki;
    s.lookups = {dm.Tbl_Cari_Lkp};
    s.list = dm.Tbl_Satis_Liste;
    return s;
}
} // namespace

TFrm_Toplu_Odeme::TFrm_Toplu_Odeme(AppContext &context, QWidget *parent)
    : BulkWizard(context, setupOf(*context.dm), parent) {
    TFrm_DataModule &dm = *context.dm;
    ui::DataGrid *g = batchGrid();
    g->setRowIndicator(true);
    g->addColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 80, GridBand::Middle, EditorSpec::date());
    g->addColumn(QStringLiteral("SAAT"), QStringLiteral("Saat"), 60, GridBand::Middle, EditorSpec::time());
    // The time is a column but stays hidden: generateRow() gives each generated row the same batch
    // time.
    g->setColumnVisible(QStringLiteral("SAAT"), false);
    g->addColumn(QStringLiteral("CARI_KART_ID"), QStringLiteral("Adı Soyadı"), 190, GridBand::Middle,
                 EditorSpec::lookupOf(dm.Tbl_Cari_Lkp, QStringLiteral("ID"), QStringLiteral("UNVANI")));
    g->addColumn(QStringLiteral("EVRAK_NO"), QStringLiteral("Evrak No"), 80, GridBand::Middle);
    g->addColumn(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 180, GridBand::Middle);
    g->addColumn(QStringLiteral("TUTAR"), QStringLiteral("Tutar"), 100, GridBand::Middle,
                 EditorSpec::number(dm.para_ondalik_format));
    g->addColumn(QStringLiteral("ID"), QString(), 0, GridBand::Middle, EditorSpec::number());
    g->setColumnVisible(QStringLiteral("ID"), false);
    // The footer counts rows under the name and adds up the amounts, so the size and total of the
    // batch can be read before it is committed.
    g->setFooter(QStringLiteral("CARI_KART_ID"), GridAggregate::Count);
    g->setFooter(QStringLiteral("TUTAR"), GridAggregate::Sum);
}

// Only the group is filtered: each CARI_KART row whose CARI_GRUP_ID equals the :pmevki parameter
// is selected, with no condition on its state.
QString TFrm_Toplu_Odeme::accountSql() const {
    return QStringLiteral("Select * from CARI_KART where  CARI_GRUP_ID=:pmevki");
}

// Appends the condition to the shared entry query. Date and time together single out one batch,
// and ISLEM=2 keeps rows of other kinds entered at the same moment out of it.
QStringList TFrm_Toplu_Odeme::batchSql() const {
    return TFrm_DataModule::satisEntrySql()
           << QStringLiteral("     WHERE TARIH=:P1 AND SAAT=:P2 AND ISLEM=2");
}

// The time is bound as text in whole seconds, for example "14:05:09", so a fraction of a second
// never reaches the comparison with SAAT.
QVariantMap TFrm_Toplu_Odeme::batchParams(const QDate &date, const QTime &time) const {
    return {{QStringLiteral("P1"), date}, {QStringLiteral("P2"), time.toString(QStringLiteral("HH:mm:ss"))}};
}

void TFrm_Toplu_Odeme::batchOpened() {
    // In the order of creation, whatever order the accounts came in.
    batchGrid()
        ->view(GridBand::Middle)
        ->sortByColumn(batch().fieldIndex(QStringLiteral("ID")), Qt::AscendingOrder);
}

// ISLEM has to stay 2 here, or the rows would not match the condition in batchSql(). TUTAR is left
// unset, as it is the field to be typed.
void TFrm_Toplu_Odeme::generateRow(const QVariant &account, const QDate &date) {
    conventions::startRow(batch(), {{QStringLiteral("CARI_KART_ID"), account},
                                    {QStringLiteral("TARIH"), date},
                                    {QStringLiteral("SAAT"), batchTime()},
                                    {QStringLiteral("ISLEM"), 2}});
}

// No account is given, so it has to be chosen in the row. The time is rebuilt from hour, minute
// and second to drop the milliseconds, the same precision batchParams() uses.
void TFrm_Toplu_Odeme::addRowByHand() {
    const QTime now = clock::time();
    conventions::startRow(batch(), {{QStringLiteral("TARIH"), clock::today()},
                                    {QStringLiteral("SAAT"), QTime(now.hour(), now.minute(), now.second())},
                                    {QStringLiteral("ISLEM"), 2}});
}

} // namespace lactora
