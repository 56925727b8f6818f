/*
 * Opens the producer receipts window when the menu key is its own, handing over the company, user,
 * date range and selected account from the main form. The result tells whether the key was
 * handled, not what the user did in the window.
 */
#include "Launchers.h"

#include "AppContext.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Mustahsil_Makbuzlari.h"

namespace lactora::launch {

bool emm(TFRMANAFORM &main, const QString &key) {
    if (key != QStringLiteral("e-Müstahsil Makbuzları"))
        return false;
    AppContext &context = main.context();
    Dataset *cari = context.dm->Tbl_Cari_Liste;
    // With the list closed or no row selected, the account is an invalid QVariant.
    const QVariant account =
        cari->isOpen() && cari->currentRow() >= 0 ? cari->value(QStringLiteral("ID")) : QVariant();
    TFrm_Mustahsil_Makbuzlari window(context, main.companyCode(), main.userName(), main.tarih1()->date(),
                                     main.tarih2()->date(), account, &main);
    window.exec();
    return true;
}

} // namespace lactora::launch
