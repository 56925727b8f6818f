#pragma once

#include "Decimal.h"
#include "ProducerColumns.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>
#include <optional>

// The rows of a producers' list read into accounts, each checked before anything is
// written.
namespace lactora::producers {

struct Producer {
    int row = 0; // the file's row number, as the spreadsheet shows it
    QString name;
    QString tcNo;
    QString village;
    QString point;
    QString gsm;   // "(532)123-4567"
    QString phone; // the same format
    QString fatherName;
    QString birthPlace;
    QDate birthDate;
    std::optional<bool> bagkur;
    QString bagkurNo;
    QString taxOffice;
    QString taxNo;
    QString address;
    QString notes;
    std::optional<Decimal> balance; // positive: the business owes the producer
};

struct Refusal {
    int row = 0;
    QString reason;
};

struct CheckedRows {
    QVector<Producer> producers; // the rows that passed every check
    QVector<Refusal> refused;    // in the file's order, every reason of a row in one text
    bool hasDefaultLocation = false;
};

// Values written the Turkish way and the others usual in such lists.
namespace values {
// "1.250,50", "1250.5", "-300", "1.250 TL", a number cell; nothing when it is no amount.
std::optional<Decimal> amount(const sheets::Cell &cell);
// Evet/Hayır, E/H, 1/0, X, Var/Yok into `value`; an empty cell is no value. False when the
// cell holds something else.
bool bagkur(const sheets::Cell &cell, std::optional<bool> &value);
// "15.03.1970", "15/03/1970", "1970-03-15", a date cell or a day number.
std::optional<QDate> date(const sheets::Cell &cell);
// The cell as text: names keep their letters, whole numbers lose a float's ".0".
QString text(const sheets::Cell &cell);
} // namespace values

// Reads every row below the header row. Empty rows and rows of nothing but formulas (the
// totals under an exported list) are passed over. `existingTcNos` are the T.C. numbers
// the company already has; a row without a location is refused unless
// `hasDefaultLocation`.
CheckedRows checkRows(const sheets::Sheet &sheet, const Layout &layout, const QSet<QString> &existingTcNos,
                      bool hasDefaultLocation);

} // namespace lactora::producers
