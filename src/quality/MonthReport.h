#pragma once

#include "MonthEnd.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

// The rows of the monthly quality report: one per producer of the month-end preview, each
// carrying the footer's figures too, since the report engine cannot weight an average.
namespace lactora::quality {

// UNVANI, MIKTAR, YAG, PROTEIN, SINIF, LITRE_FARK, TUTAR, then the footer's TOPLAM_MIKTAR,
// ORT_YAG, ORT_PROTEIN, ORT_LITRE_FARK, TOPLAM_TUTAR and the title's DONEM and MEVKI.
QStringList reportColumns();

// The preview's rows for the report; `locationName` heads it.
QVector<QVector<QVariant>> reportRows(const Preview &preview, const QString &locationName);

// The difference per litre over the whole month: the total over the quantity, 4 decimals;
// none without quantity.
std::optional<Decimal> averagePerLitre(const Preview &preview);

} // namespace lactora::quality
