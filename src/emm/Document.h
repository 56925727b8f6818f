#pragma once

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>

// An e-Müstahsil Makbuzu as it is issued: the producer receipt of one producer and period,
// one line per purchase, with the deductions the database computed and stored.
namespace lactora::emm {

// The six deductions of a purchase, in the order of the ALIS columns.
constexpr int kDeductionCount = 6;

struct DeductionKind {
    const char *column;  // ALIS column; its rate is column + "_ORAN"
    const char *caption; // as the user knows it
    const char *taxCode; // GİB's tax type code; null when the e-document has none
    const char *taxName; // GİB's name of the tax
};
const std::array<DeductionKind, kDeductionCount> &deductionKinds();

// The buyer: the company, from its registry row.
struct Supplier {
    QString vkn;
    QString title;
    QString street;
    QString district;
    QString city;
    QString postalCode;
    QString taxOffice;
    QString phone;
    QString fax;
    QString email;
    QString web;
};

struct Producer {
    QVariant id;
    QVariant locationId;
    QString name; // UNVANI
    QString tcNo;
    QString street;
    QString district;
    QString city;
};

struct Line {
    qint64 purchaseId = 0;
    QDate date;
    QString product;
    QString unit;
    Decimal quantity, price, amount;
    std::array<Decimal, kDeductionCount> deductions{};
    std::array<Decimal, kDeductionCount> rates{};
    Decimal deductionTotal, net;
};

// A deduction at one rate, summed over the lines that have it.
struct TaxGroup {
    int kind = 0; // index into deductionKinds()
    Decimal rate;
    Decimal taxable;
    Decimal amount;
};

struct Totals {
    Decimal quantity{0, 4}, amount{0, 2}, deductionTotal{0, 2}, net{0, 2};
    std::array<Decimal, kDeductionCount> deductions{};
    QVector<TaxGroup> taxes; // by deduction, then rate
};

// Sums of the stored values of the lines; nothing is computed again.
Totals totalsOf(const QVector<Line> &lines);

// A posted quality difference of one of the producer's months in the period: paid on top of
// the purchases when positive, taken off them when negative. It was posted as a collection or
// a payment without deductions, so the document carries it the same way: as a charge or an
// allowance on the whole document, outside the deductions' base.
struct QualityDifference {
    QDate date;          // the month's last day, the day of its movement
    QString description; // as the movement is described: "Kalite Farkı <ay yıl>"
    Decimal quantity;    // the month's litres
    Decimal perLitre;
    Decimal amount; // signed
};

// The differences' sum, signed.
Decimal differenceTotal(const QVector<QualityDifference> &differences);

struct Document {
    QString number; // series, year, nine-digit sequence: 16 characters
    QString uuid;   // the ETTN
    QDateTime issuedAt;
    QDate from, to;
    Supplier supplier;
    Producer producer;
    QVector<Line> lines;                    // by date, then purchase
    QVector<QualityDifference> differences; // by date
};

// What the producer is paid: the lines' net and the quality differences.
Decimal payableOf(const Document &doc);

// UN/ECE Recommendation 20 code of a unit as the products name it ("LT" → "LTR", "KG" →
// "KGM"); empty when unknown.
QString unitCode(const QString &unit);
// A 10-digit tax number (VKN) with its check digit, or an 11-digit T.C. number of a sole
// proprietor.
bool isValidTaxNumber(const QString &number);
// The producer's first names and family name: the last word of the name is the family name.
// Empty parts when the name has fewer than two words.
std::pair<QString, QString> splitName(const QString &name);

} // namespace lactora::emm
