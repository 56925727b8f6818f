#include "TFrm_Rapor_Filtre1.h"

#include "AppContext.h"
#include "Clock.h"
#include "Dataset.h"
#include "PropertyGrid.h"
#include "SummaryReports.h"
#include "TFrm_DataModule.h"

#include <QDate>

namespace lactora {

namespace {

const char *const kMonths[] = {"OCAK",   "ŞUBAT",   "MART",  "NİSAN", "MAYIS", "HAZİRAN",
                               "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM",  "KASIM", "ARALIK"};

// Years that can be reported: far enough back for the files a business keeps, and the
// next one for a report made ahead.
constexpr int kYearsBack = 20;

} // namespace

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

    const QDate today = clock::today();
    QVector<QVector<QVariant>> months, years;
    for (int m = 1; m <= 12; ++m)
        months.append({m, QString::fromUtf8(kMonths[m - 1])});
    for (int y = today.year() - kYearsBack; y <= today.year() + 1; ++y)
        years.append({y, QString::number(y)});
    months_ = new Dataset(QStringLiteral("Aylar"), dm.Transaction, this);
    months_->openLocal({QStringLiteral("AY"), QStringLiteral("AD")}, months);
    years_ = new Dataset(QStringLiteral("Yillar"), dm.Transaction, this);
    years_->openLocal({QStringLiteral("YIL"), QStringLiteral("AD")}, years);

    filter()->setValue(QStringLiteral("T1"), today.month());
    filter()->setValue(QStringLiteral("YIL"), today.year());
    filter()->post();

    Grid->setDataset(filter());
    Grid->addCategory(QStringLiteral("Kayıt Sorgulama :"));
    const int mevki = addLocationRow(dm.Tbl_Mevkiler);
    ui::EditorSpec month = ui::EditorSpec::lookupOf(months_, QStringLiteral("AY"), QStringLiteral("AD"));
    month.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int ay = Grid->addRow(QStringLiteral("T1"), QStringLiteral("Ay Seçiniz"), month);
    ui::EditorSpec year = ui::EditorSpec::lookupOf(years_, QStringLiteral("YIL"), QStringLiteral("AD"));
    year.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Grid->addRow(QStringLiteral("YIL"), QStringLiteral("Yıl"), year);
    const int urun = Grid->addRow(
        QStringLiteral("URUN"), QStringLiteral("Ürün Adı"),
        ui::EditorSpec::lookupOf(dm.Tbl_Stok_lkp, QStringLiteral("ID"), QStringLiteral("STOK_ADI"), true));
    if (kind == summary::MonthlyKind::PurchasesByProduct) {
        Grid->setRowVisible(mevki, false);
        Grid->setRowVisible(urun, false);
    }
    if (kind == summary::MonthlyKind::SalesByProduct)
        setNote(QStringLiteral("Ürün seçilirse yalnız o ürünün satışları raporlanır."));
    Grid->focusRow(kind == summary::MonthlyKind::PurchasesByProduct ? ay : mevki);
}

void TFrm_Rapor_Filtre1::open(AppContext &context, summary::MonthlyKind kind, QWidget *parent) {
    TFrm_Rapor_Filtre1 window(context, kind, parent);
    window.exec();
}

void TFrm_Rapor_Filtre1::report(TFrm_DataModule_Rapor::Mode mode) {
    summary::MonthlyFilter f;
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
