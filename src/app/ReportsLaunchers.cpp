#include "Launchers.h"

#include "AppContext.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Toplam.h"

namespace lactora::launch {

bool reports(TFRMANAFORM &main, const QString &key) {
    if (key == QLatin1String("BtnToplamlar")) {
        AppContext &context = main.context();
        Dataset *cari = context.dm->Tbl_Cari_Liste;
        // With no account listed the sums are those of account 0: nothing.
        const QVariant account =
            cari->isOpen() && cari->currentRow() >= 0 ? cari->value(QStringLiteral("id")) : QVariant(0);
        TFrm_Toplam::open(context, account, main.tarih1()->date(), main.tarih2()->date(), &main);
        return true;
    }
    return false;
}

} // namespace lactora::launch
