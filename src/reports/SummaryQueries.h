#pragma once

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace lactora {

class Dataset;
namespace fb {
class Connection;
class Transaction;
} // namespace fb

// The statements behind the summary reports, line by line, with their parameters.
namespace summary {

struct Query {
    QStringList lines;
    QVariantMap params;
};

// General status report: the account's movements of one kind in the period. The designer
// gets them unsorted, the preview by date.
enum class Movements { Purchases, Collections, Sales, Payments };
Query movementsOf(Movements kind, bool forDesign, int account, const QDate &t1, const QDate &t2);
// The account's all-time totals: AGT, TGT, SGT, OGT.
Query allTimeTotals(int account);

// Lists over many accounts.
enum class ListKind { Accounts = 1, Balances = 2, Purchased = 3, Sold = 4 };
struct ListFilter {
    QVariant location; // PR_ID, null for every location
    QDate t1, t2;      // a period only when both are given
};
QString listTemplate(ListKind kind);
bool listOffersDates(ListKind kind);
Query accountList(ListKind kind, const ListFilter &filter);

// A month as a grid of days.
enum class MonthlyKind { PurchasesByAccount = 1, PurchasesByProduct = 2, SalesByProduct = 3 };
struct MonthlyFilter {
    int month = 1;
    int year = 2000;
    QVariant location; // PR_ID, null for all
    QVariant product;  // stock ID, null for all
};
QString monthlyTemplate(MonthlyKind kind);
// The columns of the grid: the row's key and name columns, TGUN, GUN_01 .. GUN_31.
QStringList monthlyColumns(MonthlyKind kind);
// The statement the grid is read with: sums per row id and day.
QString dailySumsSql(MonthlyKind kind, bool located, bool product);
// Reads the month into `grid` as rows held in memory. The database sums per row key and
// day, and the days are spread into their columns here: the same rows, order, columns
// and numbers as summing every day column in the database, at a fraction of the work.
void fillMonthlyGrid(Dataset &grid, fb::Connection &db, fb::Transaction &tr, MonthlyKind kind,
                     const MonthlyFilter &filter);

} // namespace summary
} // namespace lactora
