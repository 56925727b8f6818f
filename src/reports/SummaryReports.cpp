/*
 * Fills the data module's report datasets and shows them through the report runner, as a preview
 * or in the designer. Each run follows the same path: a guard takes the datasets, they are filled,
 * the suggested export name is set, and runReport binds them to the names the template uses. The
 * name has to be set before runReport, which takes it for that one run and then clears it.
 * runReport is modal, so the datasets stay open while the window shows and the guard closes them
 * after it. Tbl_RU is shared by the statement, the lists, the monthly grid and the in-memory rows,
 * so each run replaces what the one before it left.
 */
#include "SummaryReports.h"

#include "AccountBalances.h"

#include "AccountStatement.h"
#include "AppContext.h"
#include "Conventions.h"
#include "Dataset.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"

#include <QLocale>
#include <initializer_list>

namespace lactora::summary {

namespace {

// Closes the report's query datasets however the run ends.
class ClosedAfterwards {
public:
    // Declared before the first fill, so a query that throws still leads to the close. It holds
    // plain pointers: the datasets belong to the data module and must outlive the run.
    ClosedAfterwards(std::initializer_list<Dataset *> datasets) : datasets_(datasets) {}
    ~ClosedAfterwards() {
        for (Dataset *d : datasets_)
            d->close();
    }
    // A copy would close the datasets at its own end, while the report of the first guard may
    // still be showing them.
    ClosedAfterwards(const ClosedAfterwards &) = delete;
    ClosedAfterwards &operator=(const ClosedAfterwards &) = delete;

private:
    QList<Dataset *> datasets_;
};

void run(Dataset &dataset, const Query &q) {
    conventions::runQuery(dataset, q.lines, q.params);
}

QString listTitle(ListKind kind) {
    switch (kind) {
    case ListKind::Accounts:
        return QStringLiteral("Hesap Listesi");
    case ListKind::Balances:
        return QStringLiteral("Bakiye Listesi");
    case ListKind::Purchased:
        return QStringLiteral("Alış Toplam");
    case ListKind::Sold:
        return QStringLiteral("Satış Toplam");
    }
    // Reached only by a value outside the enumerators; the report then has an empty title.
    return {};
}

QString monthlyTitle(MonthlyKind kind) {
    switch (kind) {
    case MonthlyKind::PurchasesByAccount:
        return QStringLiteral("Aylık Alış Toplam - Hesaba Göre");
    case MonthlyKind::PurchasesByProduct:
        return QStringLiteral("Aylık Alış Toplam - Ürünlere Göre");
    case MonthlyKind::SalesByProduct:
        return QStringLiteral("Aylık Satış Toplam - Ürünlere Göre");
    }
    return {};
}

} // namespace

// Both dates must be valid for the period to appear: "Satış Toplam" for the whole of March 2024
// gives "Satış Toplam 01.03.2024-31.03.2024", with one date missing just "Satış Toplam". The three
// texts go in with one arg call, so a "%2" inside an account's title is not taken for a
// placeholder.
QString exportName(const QString &report, const QDate &t1, const QDate &t2) {
    const QString format = QStringLiteral("dd.MM.yyyy");
    if (t1.isValid() && t2.isValid())
        return QStringLiteral("%1 %2-%3").arg(report, t1.toString(format), t2.toString(format));
    return report;
}

void runGeneralStatus(AppContext &context, const QVariant &account, const QDate &t1, const QDate &t2,
                      Mode mode, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    // A null account or one that is not a number becomes 0, and 0 keeps the account's title out of
    // the export name below.
    const int id = account.toInt();
    const bool design = mode == Mode::Design;
    ClosedAfterwards closed{dm.Tbl_Rapor1, dm.Tbl_Rapor11, dm.Tbl_Rapor2, dm.Tbl_Rapor22, dm.Tbl_GToplam};
    run(*dm.Tbl_Rapor1, movementsOf(Movements::Purchases, design, id, t1, t2));
    run(*dm.Tbl_Rapor11, movementsOf(Movements::Collections, design, id, t1, t2));
    run(*dm.Tbl_Rapor2, movementsOf(Movements::Sales, design, id, t1, t2));
    run(*dm.Tbl_Rapor22, movementsOf(Movements::Payments, design, id, t1, t2));
    // The totals take no dates, so they stay the same whatever period the four movement queries
    // cover.
    run(*dm.Tbl_GToplam, allTimeTotals(id));
    QString name = QStringLiteral("Genel Durum Raporu");
    // The title is not looked up by id: it is read from Tbl_Cari_Liste, which the template also
    // prints as Fr_R. The caller must have that list on the account it passes, or the heading and
    // the movements belong to different accounts.
    const QString title = dm.Tbl_Cari_Liste->value(QStringLiteral("UNVANI")).toString();
    if (id != 0 && !title.isEmpty())
        name += u' ' + title;
    context.rapor->setExportName(exportName(name, t1, t2));
    context.rapor->runReport(QStringLiteral("1.fr3"), mode,
                             {{QStringLiteral("Fr_Firma"), context.firma->Ds_Firmalar},
                              {QStringLiteral("Fr_R1"), dm.Ds_Rapor1},
                              {QStringLiteral("Fr_R11"), dm.Ds_Rapor11},
                              {QStringLiteral("Fr_R2"), dm.Ds_Rapor2},
                              {QStringLiteral("Fr_R22"), dm.Ds_Rapor22},
                              {QStringLiteral("Fr_R"), dm.Ds_Cari_Liste},
                              {QStringLiteral("FR_GT"), dm.Ds_GToplam}},
                             parent);
}

void runAccountStatement(AppContext &context, const QVariant &account, const QDate &t1, const QDate &t2,
                         Mode mode, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    // Tbl_Cari_Liste is left out of the guard on purpose: this run reads it but did not open it.
    ClosedAfterwards closed{dm.Tbl_RU};
    statement::fill(*dm.Tbl_RU, statement::build(dm.Database, dm.Transaction, account, t1, t2));
    QString name = QStringLiteral("Hesap Ekstresi");
    const QString title = dm.Tbl_Cari_Liste->value(QStringLiteral("UNVANI")).toString();
    if (account.toInt() != 0 && !title.isEmpty())
        name += u' ' + title;
    context.rapor->setExportName(exportName(name, t1, t2));
    context.rapor->runReport(QStringLiteral("Hesap_Ekstresi.fr3"), mode,
                             {{QStringLiteral("Fr_Firma"), context.firma->Ds_Firmalar},
                              {QStringLiteral("Fr_R"), dm.Ds_Cari_Liste},
                              {QStringLiteral("Fr_RU"), dm.Ds_RU}},
                             parent);
}

void runList(AppContext &context, ListKind kind, const ListFilter &filter, Mode mode, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    ClosedAfterwards closed{dm.Tbl_RU};
    // Needs a kind that offers dates and both ends of the period. With only one date set the list
    // is named without a period, and balances count as all-time and are folded first.
    const bool period = listOffersDates(kind) && filter.t1.isValid() && filter.t2.isValid();
    // The all-time balances come from the kept totals: their differences are folded first,
    // so that each account has a row or two to read.
    if (kind == ListKind::Balances && !period)
        balances::fold(dm.Database);
    run(*dm.Tbl_RU, accountList(kind, filter));
    context.rapor->setExportName(period ? exportName(listTitle(kind), filter.t1, filter.t2)
                                        : listTitle(kind));
    context.rapor->runReport(
        listTemplate(kind), mode,
        {{QStringLiteral("Fr_Firma"), context.firma->Ds_Firmalar}, {QStringLiteral("Fr_RU"), dm.Ds_RU}},
        parent);
}

// The parameter exportName hides the function of that name here, so the text is used as given; a
// period has to be in it already.
void runRows(AppContext &context, const QString &templateName, const QString &exportName,
             const QStringList &columns, const QVector<QVector<QVariant>> &rows, Mode mode, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    ClosedAfterwards closed{dm.Tbl_RU};
    // An earlier run may have left its statement in Tbl_RU; it is closed and its SQL cleared
    // before the local rows take its place.
    dm.Tbl_RU->close();
    dm.Tbl_RU->clearSql();
    dm.Tbl_RU->openLocal(columns, rows);
    context.rapor->setExportName(exportName);
    context.rapor->runReport(
        templateName, mode,
        {{QStringLiteral("Fr_Firma"), context.firma->Ds_Firmalar}, {QStringLiteral("Fr_RU"), dm.Ds_RU}},
        parent);
}

void runMonthly(AppContext &context, MonthlyKind kind, const MonthlyFilter &filter, Mode mode,
                QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    ClosedAfterwards closed{dm.Tbl_RU};
    fillMonthlyGrid(*dm.Tbl_RU, dm.Database, dm.Transaction, kind, filter);
    const QString month = QLocale(QLocale::Turkish).standaloneMonthName(filter.month);
    // The year is a number, so it goes in with a second arg call after the two texts: month 3 of
    // 2024 ends the name with "Mart 2024".
    context.rapor->setExportName(QStringLiteral("%1 %2 %3").arg(monthlyTitle(kind), month).arg(filter.year));
    context.rapor->runReport(
        monthlyTemplate(kind), mode,
        {{QStringLiteral("Fr_Firma"), context.firma->Ds_Firmalar}, {QStringLiteral("Fr_RU"), dm.Ds_RU}},
        parent);
}

} // namespace lactora::summary
