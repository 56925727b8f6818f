#include "Launchers.h"

#include "AppContext.h"
#include "Dataset.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Kalite_Farki.h"
#include "TFrm_Kalite_Kurallari.h"
#include "TreeList.h"

namespace lactora::launch {

bool quality(TFRMANAFORM &main, const QString &key) {
    AppContext &context = main.context();
    if (key == QStringLiteral("Kalite Fiyat Kuralları")) {
        TFrm_Kalite_Kurallari window(context, &main);
        window.exec();
        return true;
    }
    if (key != QStringLiteral("Kalite Farkı"))
        return false;
    // The location in view is the one most likely meant.
    Dataset *locations = context.dm->Tbl_Mevki_Liste;
    const QVariant here = locations->isOpen() && !main.mevkiTree()->isAllNodeCurrent()
                              ? locations->value(QStringLiteral("PR_ID"))
                              : QVariant();
    TFrm_Kalite_Farki window(context, main.userName(), here, &main);
    window.exec();
    // The posted or removed movements show in the lists at once.
    if (window.changedMovements())
        main.btnSorgulaClick();
    return true;
}

} // namespace lactora::launch
