#pragma once

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace lactora {

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// The figures of the "Grafikler" window, summed by the database over purchases
// (ALIS.ISLEM = 1) of accounts with the filters of the window: the daily and monthly
// charts over the daily totals (ALIS_GUNLUK, with the differences not folded yet), the
// largest producers over the monthly totals per account (ALIS_AYLIK) for the period's whole
// months and over the purchases for the days at its ends.
namespace charts {

struct Filter {
    QDate from, to;    // the period; the daily chart shows the month of `from`
    QVariant location; // PR_ID: that location and the ones below it; null for all
    QVariant product;  // STOK_KART ID; null for all
};

// Milk bought per day of a month, one series per village (a location at the top of the
// tree) holding the purchases of its collection points.
struct DailyByVillage {
    int year = 0, month = 0, days = 0;
    QStringList villages;                // sorted by name
    QVector<QVector<double>> quantities; // [village][day - 1]
    double total() const;
};

struct MonthFigures {
    int year = 0, month = 0;
    double quantity = 0;
    double amount = 0; // net amounts (GENEL_TOPLAM), what is owed for the month
    double gross = 0;  // quantity × price (TUTAR)
    // The average price paid per unit: gross amount over quantity; 0 without quantity.
    double averagePrice() const { return quantity > 0 ? gross / quantity : 0; }
};

struct Producer {
    qint64 id = 0;
    QString name;
    double quantity = 0;
};

DailyByVillage dailyByVillage(fb::Connection &db, fb::Transaction &tr, const Filter &filter);
// The twelve months up to the month of `to`, oldest first, months without purchases as 0.
QVector<MonthFigures> lastTwelveMonths(fb::Connection &db, fb::Transaction &tr, const Filter &filter);
// The producers with the largest quantity in the period, largest first (equal ones by key).
QVector<Producer> largestProducers(fb::Connection &db, fb::Transaction &tr, const Filter &filter,
                                   int count = 10);

// The location and every location below it; empty for a null location.
QVariantList locationsUnder(fb::Connection &db, fb::Transaction &tr, const QVariant &location);

} // namespace charts
} // namespace lactora
