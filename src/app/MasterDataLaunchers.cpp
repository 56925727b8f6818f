#include "Launchers.h"

#include "AccountCommands.h"
#include "ChangeHistoryWindow.h"
#include "DateEdit.h"
#include "TFRMANAFORM.h"
#include "TFrm_Cari_Grup.h"
#include "TFrm_Firma_Tanimlari.h"
#include "TFrm_Kullanici.h"
#include "TFrm_Ozel_Fiyat.h"
#include "TFrm_Stok_Karti.h"

namespace lactora::launch {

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
    } else if (key == QStringLiteral("Kullanıcı Tanımları")) {
        TFrm_Kullanici window(context, &main);
        window.exec();
    } else if (key == QStringLiteral("Şirketim")) {
        TFrm_Firma_Tanimlari window(context, &main);
        window.exec();
    } else if (key == QStringLiteral("Değişiklik Geçmişi")) {
        ChangeHistoryWindow window(context, main.tarih1()->date(), main.tarih2()->date(), &main);
        window.exec();
        // A movement brought back shows in the lists at once.
        if (window.restoredAny())
            main.btnSorgulaClick();
    } else if (key == QStringLiteral("BtnHesapEkle") || key == QStringLiteral("BtnHesapDegistir")) {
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
