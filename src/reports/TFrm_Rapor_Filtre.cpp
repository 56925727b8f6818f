/*
 * Asks for a location and, for the kinds of list that offer them, two dates, then passes the
 * answers to summary::runList. The constructor opens the location dataset and binds the grid to
 * the filter whose field names it gave the base class. report() reads the answers back under those
 * same names, so a name changed in one place must change in the other. closeLists() closes the
 * dataset that the constructor opened.
 */
#include "TFrm_Rapor_Filtre.h"

#include "AppContext.h"
#include "Dataset.h"
#include "PropertyGrid.h"
#include "SummaryReports.h"
#include "TFrm_DataModule.h"

namespace lactora {

TFrm_Rapor_Filtre::TFrm_Rapor_Filtre(AppContext &context, summary::ListKind kind, QWidget *parent)
    : ReportFilterWindow(context, QStringLiteral("TFrm_Rapor_Filtre"),
                         {QStringLiteral("MEVKI"), QStringLiteral("T1"), QStringLiteral("T2")}, parent),
      kind_(kind) {
    Dataset *locations = context.dm->Tbl_Mevkiler;
    locations->open();
    locations->fetchAll();
    Grid->setDataset(filter());
    Grid->addCategory(QStringLiteral("Kayıt Sorgulama :"));
    const int mevki = addLocationRow(locations);
    const int heading = Grid->addCategory(QStringLiteral("Başlangıç ve Bitiş Tarihi Giriniz :"));
    const int t1 =
        Grid->addRow(QStringLiteral("T1"), QStringLiteral("Başlangıç Tarihi"), ui::EditorSpec::date(true));
    const int t2 =
        Grid->addRow(QStringLiteral("T2"), QStringLiteral("Bitiş Tarihi"), ui::EditorSpec::date(true));
    // The date rows are hidden, not left out: T1 and T2 stay fields of the filter, and report()
    // reads them whatever the kind.
    if (!summary::listOffersDates(kind)) {
        for (int row : {heading, t1, t2})
            Grid->setRowVisible(row, false);
    }
    Grid->focusRow(mevki);
}

void TFrm_Rapor_Filtre::open(AppContext &context, summary::ListKind kind, QWidget *parent) {
    TFrm_Rapor_Filtre window(context, kind, parent);
    window.exec();
}

void TFrm_Rapor_Filtre::report(TFrm_DataModule_Rapor::Mode mode) {
    summary::ListFilter f;
    f.location = filterValue(QStringLiteral("MEVKI"));
    // An empty field gives an invalid QDate here, not today's date.
    f.t1 = filterValue(QStringLiteral("T1")).toDate();
    f.t2 = filterValue(QStringLiteral("T2")).toDate();
    summary::runList(context(), kind_, f, mode, this);
}

void TFrm_Rapor_Filtre::closeLists() {
    context().dm->Tbl_Mevkiler->close();
}

} // namespace lactora
