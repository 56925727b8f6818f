/*
 * Takes pictures of the four movement entry windows, then of the totals and the charts for the
 * main window's date range. Each entry window gets one sample value on its dataset before the
 * picture and is cancelled after it. The account is the current row of the account list, read once
 * and used for the movements and the totals alike.
 */
#include "Screens.h"

#include "AppContext.h"
#include "Conventions.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "Decimal.h"
#include "EntryWindow.h"
#include "MovementCommands.h"
#include "PropertyGrid.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Grafikler.h"
#include "TFrm_Toplam.h"

#include <memory>

namespace lactora::screens {

bool movements(TFRMANAFORM &main, const QString &dir) {
    using lactora::movements::Kind;
    AppContext &context = main.context();
    TFrm_DataModule &dm = *context.dm;
    const QVariant account = dm.Tbl_Cari_Liste->value(QStringLiteral("ID"));
    // A typical value of each kind, so that the computed rows show something.
    const QList<QPair<Kind, QPair<QString, Decimal>>> kinds = {
        {Kind::Purchase, {QStringLiteral("MIKTAR"), Decimal(1250, 1)}},
        {Kind::Collection, {QStringLiteral("TUTAR"), Decimal(50000, 2)}},
        {Kind::Sale, {QStringLiteral("MIKTAR"), Decimal(2, 0)}},
        {Kind::Payment, {QStringLiteral("TUTAR"), Decimal(150000, 2)}},
    };
    bool ok = true;
    for (const auto &[kind, value] : kinds) {
        // A movement that can't be started ends the whole run, so the remaining kinds, the totals
        // and the charts are not photographed.
        if (!lactora::movements::startMovement(context, kind, account))
            return false;
        std::unique_ptr<QDialog> window(lactora::movements::createWindow(context, kind, &main));
        // The cast is unchecked: it relies on createWindow() returning an EntryWindow for each of
        // the four kinds.
        auto *entry = static_cast<EntryWindow *>(window.get());
        Dataset *dataset = entry->grid()->dataset();
        dataset->setValue(value.first, QVariant::fromValue(value.second));
        conventions::refreshAfterChange(*dataset);
        // Unlike &&, the &= operator evaluates save() even when ok is already false.
        ok &= save(window.get(), dir);
        // Nothing of the pictures stays in the database.
        entry->btnIptalClick();
    }
    // The queries run before the window is built, with the same account and dates that the main
    // window shows.
    TFrm_Toplam::runQueries(dm, account, main.tarih1()->date(), main.tarih2()->date());
    TFrm_Toplam toplam(context, &main);
    ok &= save(&toplam, dir);
    toplam.reject();
    TFrm_Grafikler charts(context, main.tarih1()->date(), main.tarih2()->date(), &main);
    ok &= save(&charts, dir);
    charts.reject();
    return ok;
}

} // namespace lactora::screens
