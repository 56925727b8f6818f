#pragma once

#include "Workbook.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Which field of an account each column of a producers' list goes to, recognised by the
// Turkish header written above it.
namespace lactora::producers {

enum class Field {
    None,
    Name,
    TcNo,
    Village,
    Point,
    Gsm,
    Phone,
    FatherName,
    BirthPlace,
    BirthDate,
    Bagkur,
    BagkurNo,
    TaxOffice,
    TaxNo,
    Address,
    Notes,
    Balance,
};

// Every field, None first, in the order the mapping offers them.
const QVector<Field> &allFields();
// "Ünvanı/Adı", "T.C. No" ... as the program names them; "(aktarılmaz)" for None.
QString fieldCaption(Field f);
// A stable name to remember a mapping by ("name", "tcNo" ...).
QString fieldKey(Field f);
Field fieldOfKey(const QString &key);

// A header reduced to what tells it apart: letter case folded the Turkish way, Turkish
// letters as their Latin bases, no blanks, dots or other signs ("T.C. Kimlik No" ->
// "tckimlikno", "ADI SOYADI" -> "adisoyadi").
QString normalizeHeader(const QString &header);
// The field a header names; None when none.
Field fieldOfHeader(const QString &header);

// Where the header row is and what its columns are.
struct Layout {
    int headerRow = -1;     // 0-based row of the sheet; -1 when none was found
    QStringList headers;    // as written, one per column
    QVector<Field> mapping; // one per column
    bool isValid() const { return headerRow >= 0; }
    // The same list written again gives the same key, whatever its letter case.
    QString headerSetKey() const;
};

// The first of the sheet's first rows that names the producer's name column and most
// other columns; columns may stand in any order. A field named twice goes to its first
// column only.
Layout findLayout(const sheets::Sheet &sheet, int rowsToSearch = 20);

} // namespace lactora::producers
