/*
 * Collects a month, a year, a location and a product for one kind of monthly report and hands them
 * to summary::runMonthly. The constructor opens the two lookup datasets before building the rows
 * that choose from them, and closeLists() closes both again. The kind decides which rows are
 * visible, which note appears and where the focus starts.
 */
#include "TFrm_Rapor_Filtre1.h"

#include "AppContext.h"
#include "Clock.h"
#include "Dataset.h"
#include "PropertyGrid.h"
#include "SummaryReports.h"
#include "TFrm_DataModule.h"

namespace lactora {

TFrm_Rapor_Filtre1::TFrm_Rapor_Filtre1(AppContext &context, summary::MonthlyKind kind, QWidget *parent)
    : ReportFilterWindow(
          context, QStringLiteral("TFrm_Rapor_Filtre1"),
          {QStringLiteral("MEVKI"), QStringLiteral("T1"), QStringLiteral("YIL"), QStringLiteral("URUN")},
          parent),
      kind_(kind) {
    TFrm_DataModule &dm = *context.dm;
    dm.Tbl_Mevkiler->open();
    dm.Tbl_Mevkiler->fetchAll();
    dm.Tbl_Stok_lkp->open();
    dm.Tbl_Stok_lkp->fetchAll();

    Grid->setDataset(filter());
    Grid->addCategory(QStringLiteral("Kayıt Sorgulama :"));
    const int mevki = addLocationRow(dm.Tbl_Mevkiler);
    const int ay = addMonthRows(clock::today());
    const int urun = Grid->addRow(
        QStringLiteral("URUN"), QStringLiteral("Ürün Adı"),
        ui::EditorSpec::lookupOf(dm.Tbl_Stok_lkp, QStringLiteral("ID"), QStringLiteral("STOK_ADI"), true));
    // Both rows are only hidden, so report() still reads MEVKI and URUN for this kind.
    if (kind == summary::MonthlyKind::PurchasesByProduct) {
        Grid->setRowVisible(mevki, false);
        Grid->setRowVisible(urun, false);
    }
    if (kind == summary::MonthlyKind::SalesByProduct)
        setNote(QStringLiteral("Ürün seçilirse yalnız o ürünün satışları raporlanır."));
    // The focus follows the hiding above: with the location row hidden, it starts on the month
    // instead.
    Grid->focusRow(kind == summary::MonthlyKind::PurchasesByProduct ? ay : mevki);
}

void TFrm_Rapor_Filtre1::open(AppContext &context, summary::MonthlyKind kind, QWidget *parent) {
    TFrm_Rapor_Filtre1 window(context, kind, parent);
    window.exec();
}

void TFrm_Rapor_Filtre1::report(TFrm_DataModule_Rapor::Mode mode) {
    summary::MonthlyFilter f;
    // T1 holds a month number in this window, not a date. An empty month or year becomes 0 through
    // toInt().
    f.month = filterValue(QStringLiteral("T1")).toInt();
    f.year = filterValue(QStringLiteral("YIL")).toInt();
    f.location = filterValue(QStringLiteral("MEVKI"));
    f.product = filterValue(QStringLiteral("URUN"));
    summary::runMonthly(context(), kind_, f, mode, this);
}

void TFrm_Rapor_Filtre1::closeLists() {
    context().dm->Tbl_Mevkiler->close();
    context().dm->Tbl_Stok_lkp->close();
}

} // namespace lactora
