/*
 * Asks for a location, month and year and produces the quality report for them. The constructor
 * opens the location list and sets up the filter with last month as the default. report turns the
 * filter into a Month, computes the preview and passes its rows to summary::runRows, and
 * closeLists closes the location list again.
 */
#include "TFrm_Kalite_Raporu.h"

#include "AppContext.h"
#include "Clock.h"
#include "Dataset.h"
#include "Fb.h"
#include "MonthReport.h"
#include "PropertyGrid.h"
#include "SummaryReports.h"
#include "TFrm_DataModule.h"

namespace lactora {

namespace {

QString locationName(TFrm_DataModule &dm, const QVariant &location) {
    if (location.isNull())
        return QStringLiteral("Tüm Mevkiler");
    auto st =
        dm.Database.statement(QStringLiteral("select PR_NAME from MEVKI where PR_ID = :L"), dm.Transaction);
    st->setParam(QStringLiteral("L"), location);
    st->open(dm.Transaction);
    // An id without a record gives an empty name, not an error.
    const QString name = st->fetch() ? st->value(0).toString() : QString();
    st->closeCursor();
    return name;
}

} // namespace

TFrm_Kalite_Raporu::TFrm_Kalite_Raporu(AppContext &context, const QVariant &location, QWidget *parent)
    : ReportFilterWindow(context, QStringLiteral("TFrm_Kalite_Raporu"),
                         {QStringLiteral("MEVKI"), QStringLiteral("T1"), QStringLiteral("YIL")}, parent) {
    TFrm_DataModule &dm = *context.dm;
    dm.Tbl_Mevkiler->open();
    dm.Tbl_Mevkiler->fetchAll();
    // A location handed in is preselected; a null one leaves the filter blank, which means all
    // locations.
    if (!location.isNull()) {
        filter()->setValue(QStringLiteral("MEVKI"), location);
        filter()->post();
    }
    Grid->setDataset(filter());
    Grid->addCategory(QStringLiteral("Kayıt Sorgulama :"));
    const int mevki = addLocationRow(dm.Tbl_Mevkiler);
    // The month that ended last is the one usually reported.
    addMonthRows(clock::today().addMonths(-1));
    setNote(QStringLiteral("Mevki boş bırakılırsa tüm mevkilerin üreticileri raporlanır."));
    Grid->focusRow(mevki);
}

void TFrm_Kalite_Raporu::report(TFrm_DataModule_Rapor::Mode mode) {
    TFrm_DataModule &dm = *context().dm;
    // T1 holds the month and YIL the year, while Month takes the year first.
    const quality::Month month{filterValue(QStringLiteral("YIL")).toInt(),
                               filterValue(QStringLiteral("T1")).toInt()};
    const QVariant location = filterValue(QStringLiteral("MEVKI"));
    const quality::Preview p = quality::preview(dm.Database, location, month);
    // An empty page says less than a sentence; the designer still opens on no rows.
    if (p.rows.isEmpty() && mode == TFrm_DataModule_Rapor::Mode::Print)
        throw quality::Refusal(
            QStringLiteral("Bu mevkinin üreticilerinden %1 içinde alış yok; raporlanacak bir şey yok.")
                .arg(month.title()));
    // With no rows this point is reached in any mode but Print, which was refused above. The name
    // serves both the title and the rows.
    const QString name = locationName(dm, location);
    summary::runRows(context(), QStringLiteral("Kalite_Raporu.fr3"),
                     QStringLiteral("Kalite Raporu %1 %2").arg(name, month.title()), quality::reportColumns(),
                     quality::reportRows(p, name), mode, this);
}

void TFrm_Kalite_Raporu::closeLists() {
    context().dm->Tbl_Mevkiler->close();
}

} // namespace lactora
