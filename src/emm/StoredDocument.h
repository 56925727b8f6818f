#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <QVector>

// An issued document read back from its stored XML, for printing: what was issued, not what
// the purchases hold now (a cancelled document's purchases may have changed since).
namespace lactora::emm {

// The fields of one printed line, in order.
const QStringList &printedLineFields();
// One row per CreditNoteLine: SIRA, TARIH, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, TUTAR, the
// four deductions by tax code (STOPAJ, BORSA, FON, BAGKUR), KESINTI_TOPLAM, GENEL_TOPLAM.
QVector<QVector<QVariant>> printedLines(const QByteArray &xml);

} // namespace lactora::emm
