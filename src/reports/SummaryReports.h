#pragma once

#include "SummaryQueries.h"
#include "TFrm_DataModule_Rapor.h"

class QWidget;

namespace lactora {

struct AppContext;

// The summary reports of the "Yazdır" menu: each fills its query datasets, runs the
// report with its template and closes the datasets when the preview or designer is gone.
namespace summary {

using Mode = TFrm_DataModule_Rapor::Mode;

// The state of one account over a period, with its all-time totals.
void runGeneralStatus(AppContext &context, const QVariant &account, const QDate &t1, const QDate &t2,
                      Mode mode, QWidget *parent);
// "Hesap Ekstresi": the account's movements of the period with a running balance.
void runAccountStatement(AppContext &context, const QVariant &account, const QDate &t1, const QDate &t2,
                         Mode mode, QWidget *parent);
void runList(AppContext &context, ListKind kind, const ListFilter &filter, Mode mode, QWidget *parent);
void runMonthly(AppContext &context, MonthlyKind kind, const MonthlyFilter &filter, Mode mode,
                QWidget *parent);

// A template over rows held in memory as Fr_RU, with the company as Fr_Firma; the rows are
// gone when the preview or designer is.
void runRows(AppContext &context, const QString &templateName, const QString &exportName,
             const QStringList &columns, const QVector<QVector<QVariant>> &rows, Mode mode, QWidget *parent);

// The file name an export of the report suggests: the report and its period.
QString exportName(const QString &report, const QDate &t1, const QDate &t2);

} // namespace summary
} // namespace lactora
