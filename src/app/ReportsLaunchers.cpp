/*
 * Starts totals, charts, statements and list reports by their key. What depends on an account or a
 * period takes both from the main window at the moment of the call: the account from the current
 * row of the account list, the dates from its two date fields. The list and monthly reports get
 * only their kind and open a filter window. Keys are compared as whole texts, and an unknown one
 * returns false.
 */
#include "Launchers.h"

#include "AppContext.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "SummaryReports.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Grafikler.h"
#include "TFrm_Rapor_Filtre.h"
#include "TFrm_Rapor_Filtre1.h"
#include "TFrm_Toplam.h"

namespace lactora::launch {

namespace {

// The account selected in the main window; with none listed, account 0: nothing.
QVariant selectedAccount(AppContext &context) {
    // The row is checked as well as the open state, because an open list can be empty and then has
    // no current row to read an id from.
    Dataset *cari = context.dm->Tbl_Cari_Liste;
    return cari->isOpen() && cari->currentRow() >= 0 ? cari->value(QStringLiteral("id")) : QVariant(0);
}

} // namespace

bool reports(TFRMANAFORM &main, const QString &key) {
    using summary::ListKind;
    using summary::MonthlyKind;
    AppContext &context = main.context();
    if (key == QLatin1String("BtnToplamlar")) {
        TFrm_Toplam::open(context, selectedAccount(context), main.tarih1()->date(), main.tarih2()->date(),
                          &main);
        return true;
    }
    // Printing the report and designing its layout share one call, so both run on the same account
    // and dates.
    if (key == QLatin1String("Genel Durum Raporu") ||
        key == QStringLiteral("Çıktı Tasarla : Genel Durum Raporu")) {
        // Only the design item starts with "Çıktı": "Çıktı Tasarla : Genel Durum Raporu" gives
        // Design, and the plain "Genel Durum Raporu" gives Print.
        const auto mode =
            key.startsWith(QStringLiteral("Çıktı")) ? summary::Mode::Design : summary::Mode::Print;
        summary::runGeneralStatus(context, selectedAccount(context), main.tarih1()->date(),
                                  main.tarih2()->date(), mode, &main);
        return true;
    }
    if (key == QLatin1String("BtnGrafikler")) {
        TFrm_Grafikler window(context, main.tarih1()->date(), main.tarih2()->date(), &main);
        window.exec();
        return true;
    }
    if (key == QStringLiteral("Hesap Ekstresi")) {
        summary::runAccountStatement(context, selectedAccount(context), main.tarih1()->date(),
                                     main.tarih2()->date(), summary::Mode::Print, &main);
        return true;
    }
    // These texts must match the menu items letter for letter, since the key is the item's own
    // text. "Alış Toplam", for example, opens the filter with ListKind::Purchased.
    const QList<QPair<QString, ListKind>> lists = {
        {QStringLiteral("Hesap Listesi"), ListKind::Accounts},
        {QStringLiteral("Bakiye Listesi"), ListKind::Balances},
        {QStringLiteral("Alış Toplam"), ListKind::Purchased},
        {QStringLiteral("Satış Toplam"), ListKind::Sold},
    };
    for (const auto &[item, kind] : lists) {
        if (key == item) {
            TFrm_Rapor_Filtre::open(context, kind, &main);
            return true;
        }
    }
    // The monthly reports have a kind type and a filter window of their own, hence a second table.
    // The spaces around the colon are part of the key.
    const QList<QPair<QString, MonthlyKind>> monthly = {
        {QStringLiteral("Aylık Alış Toplam : Hesaba Göre"), MonthlyKind::PurchasesByAccount},
        {QStringLiteral("Aylık Alış Toplam : Ürünlere Göre"), MonthlyKind::PurchasesByProduct},
        {QStringLiteral("Aylık Satış Toplam : Ürünlere Göre"), MonthlyKind::SalesByProduct},
    };
    for (const auto &[item, kind] : monthly) {
        if (key == item) {
            TFrm_Rapor_Filtre1::open(context, kind, &main);
            return true;
        }
    }
    return false;
}

} // namespace lactora::launch
