/*
 * Lays out the payment window over the sales-side entry dataset, adding head, money and notes rows
 * in that order and naming the receipt template to print.
 */
#include "TFrm_Odeme.h"

#include "AppContext.h"
#include "TFrm_DataModule.h"

namespace lactora {

TFrm_Odeme::TFrm_Odeme(AppContext &context, QWidget *parent)
    : EntryWindow(context,
                  {"TFrm_Odeme", context.dm->Tbl_Satis, context.dm->DS_Satis,
                   QStringLiteral("Tediye Makbuzu Yazdır"), QStringLiteral("Tediye_Makbuzu.fr3"), false,
                   context.dm->Tbl_Satis_Liste, false},
                  parent) {
    addHeadRows(QStringLiteral("ÖDEME İŞLEMİ"));
    addMoneyRows();
    addNotesRow();
}

} // namespace lactora
