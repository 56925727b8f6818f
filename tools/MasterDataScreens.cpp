/*
 * Opens the master data windows one after another over the main window's context and saves a
 * picture of each. Each window lives in its own block, so it is destroyed before the next one is
 * built. The results are gathered into one flag that is true only if each picture taken was saved.
 */
#include "Screens.h"

#include "AppContext.h"
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "TFRMANAFORM.h"
#include "TFrm_Cari_Grup.h"
#include "TFrm_Cari_Kart.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_Firma_Tanimlari.h"
#include "TFrm_Kullanici.h"
#include "TFrm_Ozel_Fiyat.h"
#include "TFrm_Stok_Karti.h"

namespace lactora::screens {

// Each window is photographed as it opens and then cancelled, so that nothing is written.
bool masterData(TFRMANAFORM &main, const QString &dir) {
    AppContext &context = main.context();
    TFrm_DataModule &dm = *context.dm;
    bool ok = true;
    {
        TFrm_Cari_Grup w(context, &main);
        // save() stands on the left of && so that it runs even after an earlier failure; the other
        // way round, one failed picture would skip the rest.
        ok = save(&w, dir) && ok;
        w.btnIptalClick();
    }
    // Without a current account there is no ID to load, so the card's picture is left out and the
    // result is not affected.
    if (dm.Tbl_Cari_Liste->currentRow() >= 0) {
        Dataset *card = dm.Tbl_Cari_Kart;
        card->close();
        card->setSql({QStringLiteral("Select * from CARI_KART where  ID = :ID")});
        card->prepare();
        card->setParamAt(0, dm.Tbl_Cari_Liste->value(QStringLiteral("ID")));
        card->open();
        TFrm_Cari_Kart w(context, TFrm_Cari_Kart::Mode::ExistingAccount, QVariant(), &main);
        ok = save(&w, dir) && ok;
        w.btnIptalClick();
    }
    {
        TFrm_Stok_Karti w(context, &main);
        ok = save(&w, dir) && ok;
        w.btnIptalClick();
    }
    {
        TFrm_Ozel_Fiyat w(context, &main);
        ok = save(&w, dir) && ok;
        w.btnIptalClick();
    }
    {
        TFrm_Kullanici w(context, &main);
        ok = save(&w, dir) && ok;
    }
    {
        TFrm_Firma_Tanimlari w(context, &main);
        ok = save(&w, dir) && ok;
    }
    return ok;
}

} // namespace lactora::screens
