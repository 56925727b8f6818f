/*
 * Lays out the sale window over the same entry dataset as payments, with goods rows where the
 * payment window has its money rows.
 */
#include "TFrm_Satis.h"

#include "AppContext.h"
#include "TFrm_DataModule.h"

namespace lactora {

TFrm_Satis::TFrm_Satis(AppContext &context, QWidget *parent)
    : EntryWindow(context,
                  {"TFrm_Satis", context.dm->Tbl_Satis, context.dm->DS_Satis,
                   QStringLiteral("Satış Fişi Yazdır"), QStringLiteral("Satis_Fisi.fr3"), true,
                   context.dm->Tbl_Satis_Liste, false},
                  parent) {
    addHeadRows(QStringLiteral("SATIŞ İŞLEMİ"));
    addGoodsRows();
    addNotesRow();
}

} // namespace lactora
