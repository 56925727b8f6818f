/*
 * Configures an in-place list editor over Tbl_Stok_Kart and adds two rules to its base class.
 * mayDelete refuses to delete a product that purchases or sales refer to, and afterConfirm brings
 * the shared product lookup up to date.
 */
#include "TFrm_Stok_Karti.h"

#include "AppContext.h"
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "TFrm_DataModule.h"

namespace lactora {

using ui::EditorSpec;
using ui::GridAggregate;
using ui::GridBand;

TFrm_Stok_Karti::TFrm_Stok_Karti(AppContext &context, QWidget *parent)
    : ListEditorWindow(context, context.dm->Tbl_Stok_Kart, QStringLiteral("Ürün"), parent) {
    setObjectName(QStringLiteral("TFrm_Stok_Karti"));
    setWindowTitle(QStringLiteral("Ürün Tanımları"));
    TFrm_DataModule &dm = *context_.dm;
    Grid->addColumn(QStringLiteral("STOK_ADI"), QStringLiteral("Ürün Adı"), 259);
    Grid->addColumn(QStringLiteral("BIRIM"), QStringLiteral("Birim"), 84);
    Grid->addColumn(QStringLiteral("BIRIM_FIYAT"), QStringLiteral("Fiyat"), 104, GridBand::Middle,
                    EditorSpec::number(dm.para_ondalik_format));
    Grid->setFooter(QStringLiteral("STOK_ADI"), GridAggregate::Count);
    Grid->setModel(dm.Ds_Stok_Kart);
    finishSetup(QStringLiteral("STOK_ADI"));
}

// Probes ALIS and then SATIS for the ID of the current row; the second query runs only if the
// first finds nothing. When a movement exists the user is told here, so the caller needs nothing
// but the false.
bool TFrm_Stok_Karti::mayDelete() {
    TFrm_DataModule &dm = *context_.dm;
    const QVariant id = dataset_->value(QStringLiteral("ID"));
    // Movements of every kind and date count.
    const bool moved =
        conventions::probe(*dm.Tbl_Tmp, QStringLiteral("select  *  from ALIS where  STOK_KART_ID = :ID"),
                           id) ||
        conventions::probe(*dm.Tbl_Tmp, QStringLiteral("select  *  from SATIS where  STOK_KART_ID = :ID"),
                           id);
    if (moved)
        ui::MessageBox::information(this, QStringLiteral("Hareket gören kayıt silinemez !"));
    return !moved;
}

// A closed lookup is left closed: the windows that need it open it themselves and read the current
// products then.
void TFrm_Stok_Karti::afterConfirm() {
    // The product drop-downs of the other windows read this list.
    if (context_.dm->Tbl_Stok_lkp->isOpen())
        context_.dm->Tbl_Stok_lkp->fullRefresh();
}

} // namespace lactora
