/*
 * Opens the windows for definitions and accounts by the key of the menu item or button, and
 * afterwards brings the main window up to date. Each window is modal and lives on the stack, so
 * its result can still be read after exec returns. The main window reloads only where the result
 * says that something it shows may have changed. An unknown key returns false and opens nothing.
 */
#include "Launchers.h"

#include "AccountCommands.h"
#include "AppContext.h"
#include "ChangeHistoryWindow.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "ProducerImportWindow.h"
#include "TFRMANAFORM.h"
#include "TFrm_Cari_Grup.h"
#include "TFrm_DataModule.h"
#include "TFrm_Firma_Tanimlari.h"
#include "TFrm_Kullanici.h"
#include "TFrm_Ozel_Fiyat.h"
#include "TFrm_Stok_Karti.h"
#include "TreeList.h"

namespace lactora::launch {

// The result tells whether the key is known here, not whether the user saved: a cancelled window
// returns true as well.
bool masterData(TFRMANAFORM &main, const QString &key) {
    AppContext &context = main.context();
    if (key == QStringLiteral("Mevki Tanımla")) {
        TFrm_Cari_Grup window(context, &main);
        if (window.exec() == QDialog::Accepted)
            main.refreshLocations();
    } else if (key == QStringLiteral("Ürün Tanımla")) {
        TFrm_Stok_Karti window(context, &main);
        window.exec();
    } else if (key == QStringLiteral("Özel Fiyat")) {
        TFrm_Ozel_Fiyat window(context, &main);
        window.exec();
    } else if (key == QStringLiteral("Excel'den Hesap Aktar")) {
        // Rows without a village go, unless the user says otherwise, to the location in view.
        Dataset *locations = context.dm->Tbl_Mevki_Liste;
        // The name is read only from an open dataset and with a single location chosen. With the
        // node for all locations current, the import starts with an empty name.
        const QString here = locations->isOpen() && !main.mevkiTree()->isAllNodeCurrent()
                                 ? locations->value(QStringLiteral("PR_NAME")).toString()
                                 : QString();
        ProducerImportWindow window(context, here, &main);
        if (window.exec() == QDialog::Accepted) {
            // The locations are reloaded before the move, so showAccount works on the list as it
            // stands after the import.
            main.refreshLocations();
            main.showAccount(window.firstAccount());
        }
    } else if (key == QStringLiteral("Kullanıcı Tanımları")) {
        TFrm_Kullanici window(context, &main);
        window.exec();
    } else if (key == QStringLiteral("Şirketim")) {
        TFrm_Firma_Tanimlari window(context, &main);
        window.exec();
    } else if (key == QStringLiteral("Değişiklik Geçmişi")) {
        ChangeHistoryWindow window(context, main.tarih1()->date(), main.tarih2()->date(), &main);
        window.exec();
        // A movement brought back shows in the lists at once; an import taken back leaves
        // the tree and the account list.
        if (window.importUndone())
            main.refreshLocations();
        // Tested apart from importUndone, since one visit to the window can do both and each needs
        // its own refresh.
        if (window.restoredAny())
            main.btnSorgulaClick();
    } else if (key == QStringLiteral("BtnHesapEkle") || key == QStringLiteral("BtnHesapDegistir")) {
        // Both keys end in the same step, so the key is compared again to choose between adding
        // and changing. An empty result means that no account was saved, and the main window then
        // stays where it is.
        const auto saved = key == QStringLiteral("BtnHesapEkle") ? accounts::addAccount(context, &main)
                                                                 : accounts::changeAccount(context, &main);
        // The main window moves to the saved account's location and the account.
        if (saved)
            main.showAccount(*saved);
    } else if (key == QStringLiteral("BtnHesapSil")) {
        accounts::deleteAccount(context, &main);
    } else {
        return false;
    }
    return true;
}

} // namespace lactora::launch
