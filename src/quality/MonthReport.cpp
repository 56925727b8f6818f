/*
 * Flattens a month-end preview into the table the report reads. reportColumns names fourteen
 * columns, and reportRows fills them by position: seven values of the producer, then seven that
 * are the same on every row. A column added or moved in one must be changed likewise in the other.
 */
#include "MonthReport.h"

namespace lactora::quality {

namespace {

QVariant dec(const std::optional<Decimal> &d) {
    return d ? QVariant::fromValue(*d) : QVariant();
}

} // namespace

QStringList reportColumns() {
    return {QStringLiteral("UNVANI"),      QStringLiteral("MIKTAR"),         QStringLiteral("YAG"),
            QStringLiteral("PROTEIN"),     QStringLiteral("SINIF"),          QStringLiteral("LITRE_FARK"),
            QStringLiteral("TUTAR"),       QStringLiteral("TOPLAM_MIKTAR"),  QStringLiteral("ORT_YAG"),
            QStringLiteral("ORT_PROTEIN"), QStringLiteral("ORT_LITRE_FARK"), QStringLiteral("TOPLAM_TUTAR"),
            QStringLiteral("DONEM"),       QStringLiteral("MEVKI")};
}

std::optional<Decimal> averagePerLitre(const Preview &preview) {
    if (preview.quantity.isZero())
        return std::nullopt;
    // A total of 150.00 over 10000 litres gives 0.0150. The quotient is itself optional, and dec
    // turns a missing one into a null cell.
    return preview.total.dividedBy(preview.quantity, 4);
}

QVector<QVector<QVariant>> reportRows(const Preview &preview, const QString &locationName) {
    // Built once, before the loop, in the order of the columns from TOPLAM_MIKTAR to MEVKI. A
    // preview without producers yields no rows, so these figures do not appear either.
    const QVector<QVariant> footer = {QVariant::fromValue(preview.quantity),
                                      dec(preview.fat),
                                      dec(preview.protein),
                                      dec(averagePerLitre(preview)),
                                      QVariant::fromValue(preview.total),
                                      preview.month.title(),
                                      locationName};
    QVector<QVector<QVariant>> rows;
    rows.reserve(preview.rows.size());
    for (const PreviewRow &r : preview.rows) {
        const Difference &d = r.difference;
        // Averages without readings and an empty class name become null variants, so the report
        // can tell them from a zero or a text.
        QVector<QVariant> row = {r.name,
                                 QVariant::fromValue(r.deliveries.quantity),
                                 dec(d.fat),
                                 dec(d.protein),
                                 d.className.isEmpty() ? QVariant() : QVariant(d.className),
                                 QVariant::fromValue(d.perLitre),
                                 QVariant::fromValue(d.total)};
        rows.push_back(row << footer);
    }
    return rows;
}

} // namespace lactora::quality
