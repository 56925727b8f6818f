/*
 * Lays out the collection window over the purchase-side entry dataset; unlike the purchase window
 * it adds money rows instead of goods rows, and no totals.
 */
#include "TFrm_Tahsilat.h"

#include "AppContext.h"
#include "TFrm_DataModule.h"

namespace lactora {

TFrm_Tahsilat::TFrm_Tahsilat(AppContext &context, QWidget *parent)
    : EntryWindow(context,
                  {"TFrm_Tahsilat", context.dm->Tbl_Alis, context.dm->DS_Alis,
                   QStringLiteral("Tahsilat Makbuzu Yazdır"), QStringLiteral("Tahsilat_Makbuzu.fr3"), false,
                   context.dm->Tbl_Alis_Liste, false},
                  parent) {
    addHeadRows(QStringLiteral("TAHSİLAT İŞLEMİ"));
    addMoneyRows();
    addNotesRow();
}

} // namespace lactora
