#include "Launchers.h"

#include "AppContext.h"
#include "Dataset.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Kalite_Farki.h"
#include "TFrm_Kalite_Kurallari.h"
#include "TFrm_Kalite_Lab.h"
#include "TFrm_Kalite_Raporu.h"
#include "TFrm_Olcum_Aktar.h"
#include "TreeList.h"

namespace lactora::launch {

namespace {

// The location in view is the one most likely meant; none for "Tüm Mevkiler".
QVariant locationInView(TFRMANAFORM &main) {
    Dataset *locations = main.context().dm->Tbl_Mevki_Liste;
    return locations->isOpen() && !main.mevkiTree()->isAllNodeCurrent()
               ? locations->value(QStringLiteral("PR_ID"))
               : QVariant();
}

} // namespace

bool quality(TFRMANAFORM &main, const QString &key) {
    AppContext &context = main.context();
    if (key == QStringLiteral("Kalite Fiyat Kuralları")) {
        TFrm_Kalite_Kurallari window(context, &main);
        window.exec();
        return true;
    }
    if (key == QStringLiteral("Aylık Kalite Raporu")) {
        TFrm_Kalite_Raporu window(context, locationInView(main), &main);
        window.exec();
        return true;
    }
    if (key == QStringLiteral("Laboratuvar Sonuçları")) {
        TFrm_Kalite_Lab window(context, locationInView(main), &main);
        window.exec();
        return true;
    }
    if (key == QStringLiteral("Analizörden Ölçüm Aktar")) {
        TFrm_Olcum_Aktar window(context, locationInView(main), &main);
        // The readings show in the lists at once.
        if (window.exec() == QDialog::Accepted)
            main.btnSorgulaClick();
        return true;
    }
    if (key != QStringLiteral("Kalite Farkı"))
        return false;
    const QVariant here = locationInView(main);
    TFrm_Kalite_Farki window(context, main.userName(), here, &main);
    window.exec();
    // The posted or removed movements show in the lists at once.
    if (window.changedMovements())
        main.btnSorgulaClick();
    return true;
}

} // namespace lactora::launch
